#include "payroll/rules/month_wages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/journal.h"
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

// Every file below a folder, as relative paths ("gzk\\gzjl.edb"; a folder as "lsk\\").
void CollectNames(const std::string& folder, const std::string& prefix,
                  std::vector<std::string>* out) {
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(folder, &entries)) << folder;
  for (const FolderEntry& e : entries) {
    const std::string rel = prefix + e.name;
    if (e.isFolder) {
      out->push_back(rel + "\\");
      CollectNames(JoinPath(folder, e.name), rel + "\\", out);
    } else {
      out->push_back(rel);
    }
  }
}
std::vector<std::string> FileNames(const std::string& root) {
  std::vector<std::string> names;
  CollectNames(root, "", &names);
  std::sort(names.begin(), names.end());
  return names;
}
// What a payroll program folder holds when no save is under way.
std::vector<std::string> FreshNames() {
  return {"gzk\\", "gzk\\gzjl.edb", "gzk\\gzjl.edt", "gzk\\gzzt.edb", "gzk\\gzzt.edt",
          "hsk\\", "hsk\\pz.edb",   "hsk\\pz.edt",   "lsk\\"};
}

// The bytes of the four files a save changes.
using Files = std::map<std::string, std::string>;
Files SavedFiles(const PayrollFolder& pf) {
  Files f;
  for (const char* rel : {"gzk\\gzjl.edb", "gzk\\gzjl.edt", "hsk\\pz.edb", "hsk\\pz.edt"})
    EXPECT_TRUE(ReadWholeFile(JoinPath(pf.Root(), rel), &f[rel], nullptr)) << rel;
  return f;
}
void PutFiles(const PayrollFolder& pf, const Files& files) {
  for (const auto& [rel, bytes] : files)
    ASSERT_TRUE(WriteWholeFile(JoinPath(pf.Root(), rel), bytes, nullptr)) << rel;
}

class SeamGuard {
 public:
  ~SeamGuard() {
    SetFileChangeSeam({});
    SetFileFailCountdown(0);
  }
};

// What the next start runs before anything opens the data: the journal's recovery, then the
// payroll's own for the older form. Returns the messages it would show.
std::vector<std::string> NextStart(const std::string& root) {
  std::vector<std::string> messages;
  JournalRecovery journal = RecoverJournal(root);
  if (journal.outcome != JournalRecovery::Outcome::kNothing) messages.push_back(journal.message);
  EXPECT_NE(journal.outcome, JournalRecovery::Outcome::kFailed) << U8(journal.message);
  if (journal.outcome != JournalRecovery::Outcome::kNothing) {
    EXPECT_EQ(U8(journal.operation), U8("保存工资"));
  }
  MonthWageSaveRecovery wages = RecoverMonthWageSave(root);
  EXPECT_TRUE(wages.ok) << U8(wages.message);
  if (!wages.message.empty()) messages.push_back(wages.message);
  return messages;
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
  EXPECT_EQ(U8(debit[6].Text()), U8("发放本月工资(行政)"));
  EXPECT_EQ(U8(debit[7].Text()), U8("管理费用"));  // no ledger account: the defaults
  EXPECT_EQ(U8(debit[9].Text()), U8("工资"));
  EXPECT_EQ(U8(credit[7].Text()), U8("现金"));
  EXPECT_EQ(credit[9].Text(), "");
  EXPECT_EQ(debit[10].Number(), 1234567890.12);
  EXPECT_EQ(credit[11].Number(), 1234567890.12);
  EXPECT_EQ(debit[3].Number(), 7);
  EXPECT_EQ(U8(debit[23].Text()), U8("行政"));
  EXPECT_EQ(debit[24].ValueKind(), TableValue::Kind::Logical);
  v.ledgerAccount = "制造费用";
  v.detailAccount = "";
  EXPECT_EQ(U8(VoucherLine(v, 1, 1)[7].Text()), U8("制造费用"));
  EXPECT_EQ(VoucherLine(v, 1, 1)[9].Text(), "");  // the set's detail account, even when empty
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
  // Nothing of the saves stays beside the tables: no note, no staged or set-aside file, no copy.
  EXPECT_EQ(FileNames(pf.Root()), FreshNames());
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
  ASSERT_TRUE(ReadWholeFile(pf.Months(), &before, nullptr));
  ASSERT_TRUE(DeleteFileAt(pf.Vouchers()));
  std::string why;
  EXPECT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "5000"), &why),
            MonthWageSaveOutcome::Failed);
  EXPECT_EQ(SaveMonthWages(db, Request(pf, "行政", "4", "5000"), &why),
            MonthWageSaveOutcome::Failed);
  EXPECT_FALSE(why.empty());
  std::string after;
  ASSERT_TRUE(ReadWholeFile(pf.Months(), &after, nullptr));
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

// The disk full from one write on, for every write of the save, through the table store's
// writes and through the file services' (the journal's note and its renames): the save says
// what failed and leaves the month and its voucher as they were. When the full disk refused the
// journal's undo too, its note stays and the next start puts the old tables back.
TEST(MonthWageSave, AFullDiskAtAnyWriteLeavesTheOldMonthAndSaysWhatFailed) {
  SeamGuard guard;
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  TableDatabase db;
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
  const Files old = SavedFiles(pf);
  for (bool fileSeam : {false, true}) {
    int saved = 0, undoFailed = 0;
    for (uint64_t n = 1; n < 400 && !saved; ++n) {
      auto seen = std::make_shared<uint64_t>(0);
      if (fileSeam) {
        SetFileChangeSeam([seen, n](FileChange, const std::string&) { return ++*seen < n; });
      } else {
        SetFileFailCountdown(n);
      }
      std::string why;
      MonthWageSaveOutcome outcome = SaveMonthWages(db, Request(pf, "行政", "3", "5000"), &why);
      SetFileChangeSeam({});
      SetFileFailCountdown(0);
      db.CloseAll();
      const std::string at = std::string(fileSeam ? "file change " : "table write ") +
                             std::to_string(n) + ": " + U8(why);
      if (outcome == MonthWageSaveOutcome::Saved) {
        // Only the removal of the set-aside old tables may have failed; the next start ends it.
        NextStart(pf.Root());
        EXPECT_EQ(SavedState(pf), "new") << at;
        saved = static_cast<int>(n);
        break;
      }
      ASSERT_EQ(outcome, MonthWageSaveOutcome::Failed) << at;
      EXPECT_FALSE(why.empty()) << at;
      EXPECT_NE(why.find(MonthWageSaveMessage(MonthWageSaveOutcome::Saved)), 0u);
      if (PathExists(JoinPath(pf.Root(), kJournalNoteName))) {
        // Putting back or clearing up failed as well: the message names the note, or where the
        // old and the new data lie when the swap had begun.
        if (why.find("原有数据在：") != std::string::npos) ++undoFailed;
        EXPECT_TRUE(why.find(kJournalNoteName) != std::string::npos ||
                    why.find("数据在：") != std::string::npos)
            << at;
        std::vector<std::string> told = NextStart(pf.Root());
        ASSERT_EQ(told.size(), 1u) << at;
        EXPECT_NE(told[0].find("保存工资"), std::string::npos) << at;
      } else {
        // Nothing needs a next start: the tables are the old ones already, byte for byte.
        EXPECT_EQ(SavedFiles(pf), old) << at;
        NextStart(pf.Root());
      }
      ASSERT_EQ(SavedState(pf), "old") << at;
      ASSERT_EQ(SavedFiles(pf), old) << at;
      ASSERT_EQ(FileNames(pf.Root()), FreshNames()) << at;
    }
    EXPECT_GT(saved, 3) << "the save never got through";
    if (fileSeam) {
      EXPECT_GT(undoFailed, 0) << "no full disk hit the swap";
    }
    PutFiles(pf, old);
  }
}

// A run that ended with a full disk left the log of another voucher line beside a staged copy:
// the log is whole and its counters fit every fresh copy of the voucher table, so opening the
// next save's copy would replay it. The next save builds its copies afresh.
TEST(MonthWageSave, AStagedLeftoverOfAnEarlierRunIsNeverReplayed) {
  SeamGuard guard;
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  TableDatabase db;
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
  const std::string staged = JoinPath(pf.Root(), "hsk\\~jn.pz.edb");
  WageVoucher v;
  v.year = 2024;
  v.month = 3;
  v.day = 1;
  v.setName = "车间";
  v.netCents = 777700;
  bool left = false;
  for (uint64_t n = 1; n < 20 && !left; ++n) {
    PutFiles(pf, {{"hsk\\~jn.pz.edb", SavedFiles(pf)["hsk\\pz.edb"]},
                  {"hsk\\~jn.pz.edt", SavedFiles(pf)["hsk\\pz.edt"]}});
    TableDatabase other;
    ASSERT_TRUE(other.Open(staged));
    ASSERT_TRUE(other.Append(VoucherLine(v, 1, 9)));
    SetFileFailCountdown(n);
    other.Flush();
    SetFileFailCountdown(0);
    other.CloseAll();
    left = IsRegularFile(staged + ".wal");
  }
  ASSERT_TRUE(left) << "no full disk left the log";
  ASSERT_TRUE(DeleteFileAt(staged));
  ASSERT_TRUE(DeleteFileAt(MemoPathOf(staged)));
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "5000")), MonthWageSaveOutcome::Saved);
  EXPECT_EQ(SavedState(pf), "new");
  EXPECT_EQ(pf.VoucherLines().size(), 2u);
  EXPECT_EQ(FileNames(pf.Root()), FreshNames());
}

#ifndef _WIN32
// A save killed at every write point, counted once by the table store's crash countdown and
// once by the file services' seam: after the next start's recovery the month record and its
// voucher are both old or both new, every table file is wholly the old or the new one, and no
// note, staged, set-aside or temporary file stays.
TEST(MonthWageSave, KilledAtAnyPointTheNextStartLeavesBothOldOrBothNew) {
  for (const char* password : {"", "pw"}) {
    for (bool fileSeam : {false, true}) {
      PayrollFolder pf(password);
      pf.AddSet(ExampleSet("行政"));
      TableDatabase db;
      ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
      const Files old = SavedFiles(pf);
      // The same save uninterrupted, for the bytes it leaves (an enciphered table's pages take
      // fresh nonces, so only plain tables compare by bytes).
      ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "5000")), MonthWageSaveOutcome::Saved);
      const Files fresh = SavedFiles(pf);
      const bool byBytes = !*password;
      int completed = 0, olds = 0, news = 0, told = 0;
      const int step = *password && !fileSeam ? 5 : 1;
      for (int n = 1; n < 3000 && !completed; n += step) {
        PutFiles(pf, old);
        ASSERT_EQ(FileNames(pf.Root()), FreshNames());
        SetFileFlushesSkippedForTests(true);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          TableDatabase child;
          int seen = 0;
          if (fileSeam) {
            SetFileChangeSeam([&seen, n](FileChange, const std::string&) {
              if (++seen == n) _exit(77);
              return true;
            });
          } else {
            SetFileKillCountdown(static_cast<uint64_t>(n));
          }
          MonthWageSaveOutcome o = SaveMonthWages(child, Request(pf, "行政", "3", "5000"));
          _exit(o == MonthWageSaveOutcome::Saved ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        SetFileFlushesSkippedForTests(false);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        const std::string at = std::string(fileSeam ? "file change " : "table write ") +
                               std::to_string(n) + (*password ? " (enciphered)" : "");
        ASSERT_TRUE(code == 0 || code == 77) << "save ended with " << code << " at " << at;
        if (code == 0) completed = n;
        told += NextStart(pf.Root()).empty() ? 0 : 1;
        const std::string state = SavedState(pf);
        ASSERT_TRUE(state == "old" || state == "new") << "killed at " << at << ": " << state;
        if (code == 0) {
          EXPECT_EQ(state, "new") << at;
        }
        (state == "old" ? olds : news)++;
        const Files now = SavedFiles(pf);
        if (state == "old") {
          EXPECT_EQ(now, old) << at;
        } else if (byBytes) {
          EXPECT_EQ(now, fresh) << at;
        }
        ASSERT_EQ(FileNames(pf.Root()), FreshNames()) << at;
      }
      const std::string what = std::string(fileSeam ? "file seam" : "table countdown") +
                               (*password ? ", enciphered" : "");
      std::printf("%s: the save completed at point %d; %d kills left the old month, %d the new\n",
                  what.c_str(), completed, olds, news);
      EXPECT_GT(completed, fileSeam ? 3 : 10) << what;
      EXPECT_GT(olds, 0) << what;
      EXPECT_GT(told, 0) << what;
      if (fileSeam) {
        EXPECT_GT(news, 1) << "no kill fell after the commit point, " << what;
      }
    }
  }
}
#endif

// ---------------------------------------------------------------- the older form

// What a save of the older form left when it was killed after its note: the copies in lsk, the
// note with the absolute paths of the program folder it ran in, and the live tables already
// holding the new month without its voucher.
void LeaveOlderFormSave(const PayrollFolder& pf, const std::string& noteFolder,
                        bool withMonthFile) {
  const std::string lsk = JoinPath(pf.Root(), "lsk");
  struct Pair {
    const char *file, *copy;
  };
  std::vector<Pair> pairs = {{"hsk\\pz.edb", "pzbf.edb"},
                             {"hsk\\pz.edt", "pzbf.edt"},
                             {"gzk\\gzjl.edb", "jlbf.edb"},
                             {"gzk\\gzjl.edt", "jlbf.edt"}};
  if (withMonthFile) pairs.push_back({"gzk\\行政2024年3月", "wjbf"});
  std::string note;
  for (const Pair& p : pairs) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(JoinPath(pf.Root(), p.file), &bytes, nullptr)) << p.file;
    ASSERT_TRUE(WriteWholeFile(JoinPath(lsk, p.copy), bytes, nullptr));
    note +=
        JoinPath(noteFolder, p.file) + "\t" + JoinPath(JoinPath(noteFolder, "lsk"), p.copy) + "\n";
  }
  ASSERT_TRUE(WriteWholeFile(JoinPath(lsk, "gzbc.swp"), note, nullptr));
  // The new month record written in place, its voucher not yet.
  MonthWageSaveRequest q = Request(pf, "行政", "3", "5000");
  MonthWageRecord r;
  r.setName = q.setName;
  r.year = q.yearText;
  r.month = q.monthText;
  r.data = q.data;
  r.header = q.header;
  r.splitCount = q.splitCount;
  r.grossCents = q.grossCents;
  r.deductionCents = q.deductionCents;
  TableDatabase db;
  ASSERT_TRUE(WriteMonthWageRecord(db, pf.Months(), pf.Password(), r));
}

// The first case: a month's save of the older form killed after its note; the next
// start undoes it at once, so a later 演示数据库 and the payroll window find nothing to copy
// back over the new data. The note came from a program folder elsewhere (the program was moved
// since): its paths are read below this program folder.
TEST(MonthWageSave, AnOlderFormSaveIsUndoneAtStartInAMovedFolderAndNeverAgain) {
  for (const char* from : {"", "D:\\旧的程序\\凯乐人事工资"}) {
    PayrollFolder pf;
    pf.AddSet(ExampleSet("行政"));
    TableDatabase db;
    ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
    const std::string monthFile = JoinPath(pf.Payroll(), "行政2024年3月");
    ASSERT_TRUE(WriteWholeFile(monthFile, "old month file", nullptr));
    const Files old = SavedFiles(pf);
    LeaveOlderFormSave(pf, *from ? from : pf.Root(), true);
    ASSERT_TRUE(WriteWholeFile(monthFile, "new month file", nullptr));
    ASSERT_EQ(SavedState(pf), "month new voucher old");

    MonthWageSaveRecovery r = RecoverMonthWageSave(pf.Root());
    EXPECT_TRUE(r.ok) << U8(r.message);
    EXPECT_EQ(U8(r.message),
              U8("上次中断的“保存工资”已经撤销，工资记录和凭证保持该次保存之前的样子。"));
    EXPECT_EQ(SavedState(pf), "old");
    EXPECT_EQ(SavedFiles(pf), old);
    std::string month;
    ASSERT_TRUE(ReadWholeFile(monthFile, &month, nullptr));
    EXPECT_EQ(month, "old month file");
    std::vector<std::string> names = FreshNames();
    names.push_back("gzk\\行政2024年3月");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FileNames(pf.Root()), names) << "the note and the copies go";

    // 清理 → 演示数据库 replaces the data; then 工资管理 loads and saves: nothing comes back.
    ASSERT_TRUE(DeleteFileAt(monthFile));
    for (const char* key : {"gzjl", "pz"}) {
      const TableSchema* schema = FindTableSchema(key);
      ASSERT_TRUE(db.CreateTable(SchemaPath(*schema, pf.Root()), schema->fields));
    }
    EXPECT_TRUE(RecoverMonthWageSave(pf.Root()).message.empty()) << "a second start does nothing";
    EXPECT_FALSE(FindMonthWageRecord(db, pf.Months(), "", "行政", "2024", "3"));
    ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "4", "10")), MonthWageSaveOutcome::Saved);
    EXPECT_FALSE(FindMonthWageRecord(db, pf.Months(), "", "行政", "2024", "3"));
    EXPECT_EQ(pf.MonthRecordCount(), 1u);
    EXPECT_EQ(pf.VoucherLines().size(), 2u);
  }
}

// A note naming anything but the save's own files and their copies is not guessed at: nothing
// is put back, the note stays, the message says which line, and no save runs over it.
TEST(MonthWageSave, AnOlderFormNoteWithForeignPathsIsRefusedAndNamed) {
  const char* lines[] = {
      "D:\\p\\rsk\\hmc.edb\tD:\\p\\lsk\\jlbf.edb",          // another module's table
      "D:\\p\\gzk\\gzjl.edb\tD:\\p\\lsk\\pzbf.edb",         // the wrong copy
      "D:\\p\\gzk\\gzjl.edb\tE:\\q\\lsk\\jlbf.edb",         // the copy in another folder
      "D:\\p\\gzk\\gzzt.edb\tD:\\p\\lsk\\wjbf",             // not a month file
      "D:\\p\\gzk\\..\\..\\x\tD:\\p\\lsk\\wjbf",            // a way out
      "D:\\p\\gzk\\gzjl.edb",                               // no copy
      "D:\\p\\gzk\\gzjl.edb\tD:\\p\\lsk\\jlbf.edb\tD:\\x",  // a third field
  };
  for (const char* line : lines) {
    PayrollFolder pf;
    pf.AddSet(ExampleSet("行政"));
    TableDatabase db;
    ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
    LeaveOlderFormSave(pf, "D:\\p", false);
    const std::string note = JoinPath(pf.Root(), "lsk\\gzbc.swp");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(note, &text, nullptr));
    text += std::string(line) + "\n";
    ASSERT_TRUE(WriteWholeFile(note, text, nullptr));
    const Files before = SavedFiles(pf);

    MonthWageSaveRecovery r = RecoverMonthWageSave(pf.Root());
    EXPECT_FALSE(r.ok) << line;
    EXPECT_NE(r.message.find("无法撤销"), std::string::npos) << U8(r.message);
    EXPECT_NE(r.message.find(line), std::string::npos) << U8(r.message);
    EXPECT_EQ(SavedFiles(pf), before) << line;
    EXPECT_TRUE(IsRegularFile(note));
    std::string why;
    EXPECT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "9"), &why),
              MonthWageSaveOutcome::Failed);
    EXPECT_NE(why.find("gzbc.swp"), std::string::npos) << U8(why);
    EXPECT_EQ(SavedFiles(pf), before) << line;
  }
}

#ifndef _WIN32
// The start killed while it puts an older-form save's copies back: the next start does it
// again, whole.
TEST(MonthWageSave, AnOlderFormUndoKilledAtAnyPointIsDoneAgainAtTheNextStart) {
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  TableDatabase db;
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
  const Files old = SavedFiles(pf);
  LeaveOlderFormSave(pf, "D:\\p", false);
  const Files cut = SavedFiles(pf);
  const std::string note = JoinPath(pf.Root(), "lsk\\gzbc.swp");
  std::string noteText;
  ASSERT_TRUE(ReadWholeFile(note, &noteText, nullptr));
  int completed = 0;
  for (int n = 1; n < 200 && !completed; ++n) {
    PutFiles(pf, cut);
    PutFiles(pf, {{"lsk\\pzbf.edb", old.at("hsk\\pz.edb")},
                  {"lsk\\pzbf.edt", old.at("hsk\\pz.edt")},
                  {"lsk\\jlbf.edb", old.at("gzk\\gzjl.edb")},
                  {"lsk\\jlbf.edt", old.at("gzk\\gzjl.edt")}});
    ASSERT_TRUE(WriteWholeFile(note, noteText, nullptr));
    SetFileFlushesSkippedForTests(true);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SetFileKillCountdown(static_cast<uint64_t>(n));
      _exit(RecoverMonthWageSave(pf.Root()).ok ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    SetFileFlushesSkippedForTests(false);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << n;
    if (code == 0) completed = n;
    NextStart(pf.Root());
    ASSERT_EQ(SavedFiles(pf), old) << "killed at " << n;
    ASSERT_EQ(FileNames(pf.Root()), FreshNames()) << "killed at " << n;
  }
  EXPECT_GT(completed, 5);
}
#endif

TEST(MonthWageSave, AnOlderFormNoteWhoseCopyIsGoneChangesNothing) {
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  TableDatabase db;
  ASSERT_EQ(SaveMonthWages(db, Request(pf, "行政", "3", "1000")), MonthWageSaveOutcome::Saved);
  LeaveOlderFormSave(pf, "D:\\p", false);
  ASSERT_TRUE(DeleteFileAt(JoinPath(pf.Root(), "lsk\\pzbf.edt")));
  const Files before = SavedFiles(pf);
  MonthWageSaveRecovery r = RecoverMonthWageSave(pf.Root());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("pzbf.edt"), std::string::npos) << U8(r.message);
  EXPECT_EQ(SavedFiles(pf), before);
}

}  // namespace
}  // namespace kelvra
