#include "payroll/rules/month_wages.h"

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "core/table/table_io.h"
#include "core/text/money.h"
#include "payroll/rules/tests/payroll_fixture.h"
#include "payroll/rules/wage_table.h"
#include "payroll/rules/wage_voucher.h"

#ifndef _WIN32
#include <unistd.h>
#include <sys/wait.h>
#endif

namespace kelvra {
namespace {

using namespace payroll_testing;
using Lines = std::vector<std::string>;

// A save request for the example set's grid with A's and B's amounts.
MonthWageSaveRequest Request(const PayrollFolder& pf, const std::string& set, const char* month,
                             const char* aBase, int day = 15) {
  GridModel g;
  WageAccountSet s = ExampleSet(set);
  WageTableHeader h{s.Items(), s.EarningCount()};
  LayOutWageTable(g, s.memberNames, h);
  g.SetCellText(2, 1, aBase);
  g.SetCellText(2, 2, "200");
  g.SetCellText(2, 3, "50");
  g.SetCellText(3, 1, "800.5");
  for (int r = 2; r <= 3; ++r) ComputeRowResult(g, r, h.splitCount);
  WageTotals t = WageTableTotals(g, h.splitCount);
  MonthWageSaveRequest q;
  q.programFolder = pf.Root();
  q.payrollFolder = pf.Payroll();
  q.accountingFolder = pf.Accounting();
  q.password = pf.Password();
  q.setName = set;
  q.yearText = "2024";
  q.monthText = month;
  q.data = WageTableData(g);
  q.header = WageTableHeaderText(g, h);
  q.splitCount = h.splitCount;
  q.grossCents = t.gross;
  q.deductionCents = t.deductions;
  q.netCents = t.net;
  q.operatorName = "yyy";
  q.todaysDay = day;
  return q;
}

TEST(WageVoucher, LinesAndTheClampedDay) {
  EXPECT_EQ(VoucherDay(2024, 2, 30), 29);
  EXPECT_EQ(VoucherDay(2023, 2, 31), 28);
  EXPECT_EQ(VoucherDay(2024, 4, 31), 30);
  EXPECT_EQ(VoucherDay(2024, 3, 31), 31);
  WageVoucher v;
  v.year = 2024;
  v.month = 3;
  v.day = 5;
  v.setName = "行政";
  v.netCents = 123456789012LL;
  v.operatorName = "yyy";
  std::vector<TableValue> debit = VoucherLine(v, 1, 7), credit = VoucherLine(v, 2, 7);
  ASSERT_EQ(debit.size(), 25u);
  ASSERT_EQ(credit.size(), 25u);
  EXPECT_EQ(U8(debit[6].text()), U8("发放本月工资(行政)"));
  EXPECT_EQ(U8(debit[7].text()), U8("管理费用"));  // no ledger account: the defaults
  EXPECT_EQ(U8(debit[9].text()), U8("工资"));
  EXPECT_EQ(U8(credit[7].text()), U8("现金"));
  EXPECT_EQ(credit[9].text(), "");
  EXPECT_EQ(debit[10].number(), 1234567890.12);
  EXPECT_EQ(credit[11].number(), 1234567890.12);
  EXPECT_EQ(debit[3].number(), 7);
  EXPECT_EQ(U8(debit[23].text()), U8("行政"));
  EXPECT_EQ(debit[24].kind(), TableValue::Kind::Logical);
  v.ledgerAccount = "制造费用";
  v.detailAccount = "";
  EXPECT_EQ(U8(VoucherLine(v, 1, 1)[7].text()), U8("制造费用"));
  EXPECT_EQ(VoucherLine(v, 1, 1)[9].text(), "");  // the set's detail account, even when empty
}

TEST(MonthWageSave, FirstSaveAppendsAndTheNextRewrites) {
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  pf.AddSet(ExampleSet("车间"));
  TableDatabase db;
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
  EXPECT_EQ(pf.MonthRecordCount(), 1u);
  auto r = FindMonthWageRecord(db, pf.Months(), "", "行政", "2024", "3");
  ASSERT_TRUE(r);
  EXPECT_EQ(U8(r->header), U8("A!B&基本工资!奖金!社保"));
  EXPECT_EQ(r->splitCount, 2);
  EXPECT_EQ(r->grossCents, 200050);  // 1000 + 200 + 800.50
  EXPECT_EQ(r->deductionCents, 5000);
  EXPECT_EQ(r->data, "1000.00!200.00!50.00!1150.00&800.50!!!800.50&1800.50!200.00!50.00!1950.50");
  EXPECT_EQ(pf.VoucherLines(), U8s(Lines{"2024/3/15 1 1 管理费用 工资 1950.5 0 行政",
                                         "2024/3/15 1 2 现金  0 1950.5 行政"}));
  // Saving again rewrites the same record and replaces the voucher, keeping its number.
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "2000", 31)), MonthWageSaveOutcome::Saved);
  EXPECT_EQ(pf.MonthRecordCount(), 1u);
  r = FindMonthWageRecord(db, pf.Months(), "", "行政", "2024", "3");
  EXPECT_EQ(r->grossCents, 300050);
  EXPECT_EQ(pf.VoucherLines(), U8s(Lines{"2024/3/31 1 1 管理费用 工资 2950.5 0 行政",
                                         "2024/3/31 1 2 现金  0 2950.5 行政"}));
  // Another set's March: its own record and the next voucher number; the first set's stay.
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "车间", "3", "10")), MonthWageSaveOutcome::Saved);
  EXPECT_EQ(pf.MonthRecordCount(), 2u);
  Lines lines = pf.VoucherLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], U8("2024/3/15 2 1 管理费用 工资 960.5 0 车间"));
  // February saved on the 30th is dated the 29th.
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "2", "1", 30)), MonthWageSaveOutcome::Saved);
  EXPECT_EQ(pf.VoucherLines().back(), U8("2024/2/29 1 2 现金  0 951.5 行政"));
  // Re-saving March of 行政 numbers above what remains of March.
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1")), MonthWageSaveOutcome::Saved);
  EXPECT_EQ(pf.VoucherLines().back(), U8("2024/3/15 3 2 现金  0 951.5 行政"));
  EXPECT_FALSE(TableFileExists(JoinPath(pf.Root(), "lsk\\gzbc.swp")));
}

TEST(MonthWageSave, RefusesMissingOrBadTimeAndSets) {
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  TableDatabase db;
  struct Case {
    const char* set;
    const char* year;
    const char* month;
    MonthWageSaveOutcome want;
  } cases[] = {
      {"行政", "", "3", MonthWageSaveOutcome::MissingTime},
      {"行政", "2024", "", MonthWageSaveOutcome::MissingTime},
      {"行政", "1999", "3", MonthWageSaveOutcome::BadYear},
      {"行政", "3001", "3", MonthWageSaveOutcome::BadYear},
      {"行政", "..\\x", "3", MonthWageSaveOutcome::BadYear},
      {"行政", "二〇二四", "3", MonthWageSaveOutcome::BadYear},
      {"行政", "2024", "13", MonthWageSaveOutcome::MissingTime},
      {"", "2024", "3", MonthWageSaveOutcome::MissingSet},
      {"..\\..\\x", "2024", "3", MonthWageSaveOutcome::MissingSet},
      {"已删除", "2024", "3", MonthWageSaveOutcome::MissingSet},
  };
  for (const Case& c : cases) {
    MonthWageSaveRequest q = Request(pf, "行政", "3", "1");
    q.setName = c.set;
    q.yearText = c.year;
    q.monthText = c.month;
    EXPECT_EQ(SaveMonthWages(db, q), c.want) << U8(c.set) << " " << U8(c.year) << " " << c.month;
  }
  EXPECT_EQ(pf.MonthRecordCount(), 0u);
  EXPECT_TRUE(pf.VoucherLines().empty());
}

TEST(MonthWageSave, AMissingVoucherTableChangesNothing) {
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  TableDatabase db;
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
  std::string before;
  ASSERT_TRUE(TableReadWholeFile(pf.Months(), &before));
  ASSERT_TRUE(TableRemoveFile(pf.Vouchers()));
  std::string why;
  EXPECT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "5000"), &why),
            MonthWageSaveOutcome::Failed);
  EXPECT_EQ(SaveMonthWages(db, Request(pf, "行政", "4", "5000"), &why),
            MonthWageSaveOutcome::Failed);
  EXPECT_FALSE(why.empty());
  std::string after;
  ASSERT_TRUE(TableReadWholeFile(pf.Months(), &after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(FindMonthWageRecord(db, pf.Months(), "", "行政", "2024", "3")->grossCents, 200050);
}

// The month record and its voucher, read back: "old", "new" or what is wrong.
std::string SavedState(const PayrollFolder& pf) {
  TableDatabase db;
  bool readable = false;
  auto r = FindMonthWageRecord(db, pf.Months(), pf.Password(), "行政", "2024", "3", &readable);
  if (!readable) return "gzjl unreadable: " + U8(db.LastError());
  Lines lines = pf.VoucherLines();
  if (!r || lines.size() != 2) return "record or voucher lost";
  std::string month = r->grossCents == 200050 ? "old" : r->grossCents == 600050 ? "new" : "??";
  std::string voucher = lines[0].find(" 1950.5 ") != std::string::npos   ? "old"
                        : lines[0].find(" 5950.5 ") != std::string::npos ? "new"
                                                                         : "??";
  return month == voucher ? month : "month " + month + " voucher " + voucher;
}

// Every write, flush and rename of the save refused in turn (a full disk): the save reports
// the failure and leaves the month and its voucher as they were.
TEST(MonthWageSave, ARefusedWriteAnywhereRollsBack) {
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  TableDatabase db;
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
  int saved = 0;
  for (uint64_t n = 1; n < 400 && !saved; ++n) {
    MonthWageSaveRequest q = Request(pf, "行政", "3", "5000");
    TableSetFailCountdown(n);
    MonthWageSaveOutcome outcome = SaveMonthWages(db, q);
    TableSetFailCountdown(0);
    db.CloseAll();
    // When the full disk refused the restore too, the note stays and the next open of the
    // payroll puts the copies back.
    bool pending = TableFileExists(JoinPath(pf.Root(), "lsk\\gzbc.swp"));
    ASSERT_TRUE(RecoverMonthWageSave(pf.Root()));
    std::string state = SavedState(pf);
    if (outcome == MonthWageSaveOutcome::Saved) {
      EXPECT_FALSE(pending);
      EXPECT_EQ(state, "new") << "refused at " << n;
      saved = static_cast<int>(n);
    } else {
      ASSERT_EQ(outcome, MonthWageSaveOutcome::Failed) << n;
      ASSERT_EQ(state, "old") << "refused at " << n
                              << (pending ? " (restored at the next open)" : "");
    }
  }
  EXPECT_GT(saved, 10) << "the save never got through";
}

#ifndef _WIN32
// A save killed at every write point: after the next start's recovery the month and its
// voucher are both old or both new.
TEST(MonthWageSave, KilledAtAnyPointLeavesBothOldOrBothNew) {
  for (const char* password : {"", "pw"}) {
    PayrollFolder pf(password);
    pf.AddSet(ExampleSet("行政"));
    TableDatabase db;
    ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
    std::string jlOld, pzOld;
    ASSERT_TRUE(TableReadWholeFile(pf.Months(), &jlOld));
    ASSERT_TRUE(TableReadWholeFile(pf.Vouchers(), &pzOld));
    int completed = 0, olds = 0, news = 0;
    int step = *password ? 5 : 1;
    for (int n = 1; n < 2000 && !completed; n += step) {
      ASSERT_TRUE(TableWriteFileAtomic(pf.Months(), jlOld));
      ASSERT_TRUE(TableWriteFileAtomic(pf.Vouchers(), pzOld));
      TableSetSkipFlushForTests(true);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        TableDatabase child;
        TableSetCrashCountdown(static_cast<uint64_t>(n));
        MonthWageSaveOutcome o = SaveMonthWages(child, Request(pf, "行政", "3", "5000"));
        _exit(o == MonthWageSaveOutcome::Saved ? 0 : 3);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      TableSetSkipFlushForTests(false);
      ASSERT_TRUE(WIFEXITED(status));
      int code = WEXITSTATUS(status);
      ASSERT_TRUE(code == 0 || code == 77) << "save ended with " << code << " at " << n;
      if (code == 0) completed = n;
      ASSERT_TRUE(RecoverMonthWageSave(pf.Root())) << n;
      std::string state = SavedState(pf);
      ASSERT_TRUE(state == "old" || state == "new") << "killed at " << n << ": " << state;
      (state == "old" ? olds : news)++;
      if (code == 0) {
        EXPECT_EQ(state, "new");
      }
    }
    EXPECT_GT(completed, 10);
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0) << "no kill fell after the save's last write";
  }
}
#endif

}  // namespace
}  // namespace kelvra
