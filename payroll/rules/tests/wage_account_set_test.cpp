/*
 * Tests wage account sets from their text form down to the table: "!" lists, name and length
 * checks, then storing, finding, overwriting and deleting. Tests that need files create their own
 * PayrollFolder. Two of them overwrite bytes on disk, to show that damage is reported as a failed
 * read with an error text and can be told from a record that is merely absent. Month records and
 * the texts of a monthly save are checked here in the same way.
 */
#include "payroll/rules/wage_account_set.h"

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "payroll/rules/month_wage_checks.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/tests/payroll_fixture.h"

namespace kelvra {
namespace {

using namespace payroll_testing;
using Names = std::vector<std::string>;

TEST(WageAccountSet, BangListsRoundTrip) {
  EXPECT_EQ(JoinBangList({}), "");
  EXPECT_EQ(SplitBangList(""), Names{});
  EXPECT_EQ(JoinBangList({"基本工资", "奖金"}), "基本工资!奖金");
  EXPECT_EQ(SplitBangList("基本工资!奖金"), (Names{"基本工资", "奖金"}));
  EXPECT_EQ(SplitBangList("a!!b"), (Names{"a", "", "b"}));
  // Earnings and deductions join as lists: an empty side adds no blank column.
  WageAccountSet s;
  s.earnings = {"基本工资"};
  EXPECT_EQ(JoinBangList(s.Items()), "基本工资");
  s.deductions = {"社保"};
  s.earnings.clear();
  EXPECT_EQ(JoinBangList(s.Items()), "社保");
}

TEST(WageAccountSet, NamesAndItemsAreChecked) {
  struct Case {
    const char* name;
    bool ok;
  } names[] = {{"行政", true},    {"2024车间", true}, {"", false},     {"  ", false},
               {"a!b", false},    {"a&b", false},     {"..", false},   {"a\\b", false},
               {"a/b", false},    {"c:", false},      {"x..y", false}, {"a*", false},
               {"销售部", false},  // already a set
               {"a|b", false},    {".隐藏", false}};
  for (const Case& c : names)
    EXPECT_EQ(CheckAccountSetName(c.name, {"销售部"}).empty(), c.ok) << U8(c.name);
  // "\" inside a two-byte character is no path character.
  EXPECT_TRUE(CheckAccountSetName("\xD5\x5C", {}).empty());

  // Item names follow fewer rules than set names: blanks, "!" or "&" and repeats are refused, but
  // path characters are not looked for.
  EXPECT_TRUE(CheckWageItemName("奖金", {"基本工资"}).empty());
  EXPECT_FALSE(CheckWageItemName("", {}).empty());
  EXPECT_FALSE(CheckWageItemName("奖!金", {}).empty());
  EXPECT_FALSE(CheckWageItemName("奖&金", {}).empty());
  EXPECT_FALSE(CheckWageItemName("奖金", {"奖金"}).empty());

  WageAccountSet s = ExampleSet();
  EXPECT_EQ(CheckAccountSet(s, {}), "");
  s.deductions.push_back("奖金");  // repeated across earnings and deductions
  EXPECT_NE(CheckAccountSet(s, {}), "");
  // Starts again from a valid set, since the repeated item would be reported before the member
  // names are looked at.
  s = ExampleSet();
  // Joined into a list, this one name would come back as two, 张 and 三.
  s.memberNames.push_back("张!三");
  EXPECT_NE(CheckAccountSet(s, {}), "");
}

TEST(WageAccountSetTable, StoreFindOverwriteAndDefaults) {
  PayrollFolder pf;
  TableDatabase db;
  WageAccountSet a = ExampleSet("行政");
  pf.AddSet(a);
  WageAccountSet b;
  b.name = "车间";
  b.ledgerAccount = "制造费用";  // detail empty: "工资" on its own
  pf.AddSet(b);

  std::vector<WageAccountSet> sets;
  ASSERT_TRUE(ReadWageAccountSets(db, pf.Sets(), "", &sets));
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].name, "行政");
  EXPECT_EQ(sets[0].ledgerAccount, "管理费用");
  EXPECT_EQ(sets[0].detailAccount, "工资");
  EXPECT_EQ(sets[0].Items(), (Names{"基本工资", "奖金", "社保"}));
  EXPECT_EQ(sets[0].memberNumbers, (Names{"001", "002"}));
  EXPECT_EQ(sets[1].ledgerAccount, "制造费用");
  EXPECT_EQ(sets[1].detailAccount, "工资");
  EXPECT_TRUE(sets[1].memberNames.empty());
  EXPECT_TRUE(sets[1].earnings.empty());

  // Saving again overwrites the same record.
  a.earnings.push_back("补贴");
  a.memberNames = {"B"};
  a.memberNumbers = {"002"};
  // Only the name identifies the record: the count of sets stays at 2 while the earnings grow from
  // 2 to 3 and the members shrink to one.
  pf.AddSet(a);
  ASSERT_TRUE(ReadWageAccountSets(db, pf.Sets(), "", &sets));
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].EarningCount(), 3);
  EXPECT_EQ(sets[0].memberNumbers, Names{"002"});
  auto found = FindWageAccountSet(db, pf.Sets(), "", "车间");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->ledgerAccount, "制造费用");
  EXPECT_FALSE(FindWageAccountSet(db, pf.Sets(), "", "无此帐套"));

  bool had = false;
  ASSERT_TRUE(DeleteRecordsOfSet(db, pf.Sets(), "", "行政", &had));
  EXPECT_TRUE(had);
  // Deleting a set that is already gone succeeds; only had, reset by the call, tells that nothing
  // matched.
  ASSERT_TRUE(DeleteRecordsOfSet(db, pf.Sets(), "", "行政", &had));
  EXPECT_FALSE(had);
  ASSERT_TRUE(ReadWageAccountSets(db, pf.Sets(), "", &sets));
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].name, "车间");
}

TEST(WageAccountSetTable, AMissingTableIsReported) {
  // One db serves both calls, which works because a failed open is closed again before the
  // function returns.
  TableDatabase db;
  std::vector<WageAccountSet> sets;
  EXPECT_FALSE(ReadWageAccountSets(db, "/nonexistent/gzzt.edb", "", &sets));
  EXPECT_FALSE(StoreWageAccountSet(db, "/nonexistent/gzzt.edb", "", ExampleSet()));
}

// Twenty characters of two bytes fill the 40 bytes of 帐套 exactly; the 21st does not fit.
std::string Chars(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "薪";
  return s;
}

// Limits count bytes: 帐套 and 总账科目 take 40, 明细科目 takes 60. Twenty and thirty two-byte characters
// just fit, and one byte more, 41 or 61, is refused.
TEST(WageAccountSet, TextsLongerThanTheirFieldsAreRefusedBeforeAnythingIsWritten) {
  EXPECT_EQ(CheckAccountSetName(Chars(20), {}), "");
  EXPECT_EQ(U8(CheckAccountSetName(Chars(21), {})),
            U8("帐套名称最多40个字节（一个汉字占2个字节），现在是42个字节"));
  struct Case {
    std::string ledger, detail;
    const char* field;  // named in the message; nullptr: fits
  } cases[] = {
      {"", "", nullptr},  // the defaults
      {Chars(20), Chars(30), nullptr},
      {Chars(20) + "x", "", "总账科目最多40"},
      {"", Chars(30) + "x", "明细科目最多60"},
  };
  for (const Case& c : cases) {
    WageAccountSet s = ExampleSet();
    s.ledgerAccount = c.ledger;
    s.detailAccount = c.detail;
    const std::string error = CheckAccountSet(s, {});
    if (!c.field) {
      EXPECT_EQ(error, "") << U8(c.ledger) << " " << U8(c.detail);
    } else {
      // rfind with position 0 can match only at the start, so this tests that the message begins
      // with the field's name.
      EXPECT_EQ(U8(error).rfind(U8(c.field), 0), 0u) << U8(error);
    }
  }

  // The store itself refuses what does not fit its own fields, and the table stays as it was.
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  TableDatabase db;
  // The first set has a new name of 42 bytes and would be appended; the second exists and would be
  // overwritten, with a detail account of 62 bytes against 60. Both must be refused before the
  // table changes.
  for (WageAccountSet s : {ExampleSet(Chars(21)), ExampleSet("行政")}) {
    if (s.name == "行政") s.detailAccount = Chars(31);
    std::string error;
    EXPECT_FALSE(StoreWageAccountSet(db, pf.Sets(), "", s, &error)) << U8(s.name);
    EXPECT_NE(error, "") << U8(s.name);
    std::vector<WageAccountSet> sets;
    ASSERT_TRUE(ReadWageAccountSets(db, pf.Sets(), "", &sets));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name, "行政");
    EXPECT_EQ(sets[0].detailAccount, "工资");
  }
}

TEST(WageAccountSetTable, ADamagedTableIsAFailedReadNeverAnEmptyList) {
  PayrollFolder pf;
  pf.AddSet(ExampleSet("行政"));
  // The first memo (the members' list) claims a length far beyond its file.
  const std::string memo = MemoPathOf(pf.Sets());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(memo, &bytes, nullptr));
  ASSERT_GT(bytes.size(), 516u);
  // Puts FF FF FF 7F at offset 512, which is 2147483647 when read with the low byte first.
  for (size_t i = 0; i < 4; ++i) bytes[512 + i] = i == 3 ? '\x7F' : '\xFF';
  ASSERT_TRUE(WriteWholeFile(memo, bytes, nullptr));
  TableDatabase db;
  std::vector<WageAccountSet> sets;
  std::string error;
  EXPECT_FALSE(ReadWageAccountSets(db, pf.Sets(), "", &sets, &error));
  EXPECT_TRUE(sets.empty());
  EXPECT_NE(error, "");
  EXPECT_FALSE(FindWageAccountSet(db, pf.Sets(), "", "行政", &error));
  EXPECT_NE(error, "");
  // Not found in a table that reads is no failure.
  PayrollFolder fresh;
  // error still holds the text of the failed call above, so finding it empty below also shows that
  // the call clears it first.
  EXPECT_FALSE(FindWageAccountSet(db, fresh.Sets(), "", "行政", &error));
  EXPECT_EQ(error, "");
}

// The set name is tried at 40 and 42 bytes and the operator name at 21 against 20. The other texts
// stay fixed, so a refusal can only come from the one that the case changes.
TEST(MonthWageTexts, EveryTextTheSaveWritesIsCheckedAgainstItsField) {
  struct Case {
    std::string set, year, operatorName;
    const char* message;  // its start; nullptr: fits
  } cases[] = {
      {"行政", "2024", "yyy", nullptr},
      {Chars(20), "2024", "yyy", nullptr},  // 40 bytes, and the voucher summary's 53 fit
      {Chars(21), "2024", "yyy", "帐套名称最多40"},
      {"行政", "2024", std::string(21, 'o'), "凭证的制单人最多20"},
  };
  for (const Case& c : cases) {
    MonthWageSaveRequest q;
    q.setName = c.set;
    q.yearText = c.year;
    q.monthText = "3";
    q.operatorName = c.operatorName;
    const std::string error = CheckMonthWageTexts(q, "管理费用", "工资");
    if (!c.message) {
      EXPECT_EQ(U8(error), "") << U8(c.set);
    } else {
      EXPECT_EQ(U8(error).rfind(U8(c.message), 0), 0u) << U8(error);
    }
  }
}

TEST(MonthWageRecords, ADamagedRecordIsAFailedRead) {
  PayrollFolder pf;
  TableDatabase db;
  MonthWageRecord r;
  r.setName = "行政";
  r.year = "2024";
  r.month = "3";
  r.data = "1!2&3!4";
  r.header = "A!B&x!y";
  r.splitCount = 1;
  ASSERT_TRUE(WriteMonthWageRecord(db, pf.Months(), "", r));
  bool readable = false;
  std::string error;
  // The record is read once intact, so that the later failure can only come from the bytes changed
  // in between.
  ASSERT_TRUE(FindMonthWageRecord(db, pf.Months(), "", "行政", "2024", "3", &readable, &error));
  EXPECT_TRUE(readable);
  EXPECT_EQ(error, "");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(pf.Months(), &bytes, nullptr));
  // Overwrites sixteen bytes, from the 61st to the 46th counted from the end of the file. The
  // table holds just the one record, so the damage meets no other.
  for (size_t i = 0; i < 16; ++i) bytes[bytes.size() - 1 - 60 + i] = '\xFF';
  ASSERT_TRUE(WriteWholeFile(pf.Months(), bytes, nullptr));
  // An absent record and an unreadable one both return nothing; readable and error separate the
  // two.
  EXPECT_FALSE(FindMonthWageRecord(db, pf.Months(), "", "行政", "2024", "3", &readable, &error));
  EXPECT_FALSE(readable);
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace kelvra
