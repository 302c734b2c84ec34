#include "payroll/rules/wage_account_set.h"

#include <gtest/gtest.h>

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

  EXPECT_TRUE(CheckWageItemName("奖金", {"基本工资"}).empty());
  EXPECT_FALSE(CheckWageItemName("", {}).empty());
  EXPECT_FALSE(CheckWageItemName("奖!金", {}).empty());
  EXPECT_FALSE(CheckWageItemName("奖&金", {}).empty());
  EXPECT_FALSE(CheckWageItemName("奖金", {"奖金"}).empty());

  WageAccountSet s = ExampleSet();
  EXPECT_EQ(CheckAccountSet(s, {}), "");
  s.deductions.push_back("奖金");  // repeated across earnings and deductions
  EXPECT_NE(CheckAccountSet(s, {}), "");
  s = ExampleSet();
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
  ASSERT_TRUE(DeleteRecordsOfSet(db, pf.Sets(), "", "行政", &had));
  EXPECT_FALSE(had);
  ASSERT_TRUE(ReadWageAccountSets(db, pf.Sets(), "", &sets));
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].name, "车间");
}

TEST(WageAccountSetTable, AMissingTableIsReported) {
  TableDatabase db;
  std::vector<WageAccountSet> sets;
  EXPECT_FALSE(ReadWageAccountSets(db, "/nonexistent/gzzt.edb", "", &sets));
  EXPECT_FALSE(StoreWageAccountSet(db, "/nonexistent/gzzt.edb", "", ExampleSet()));
}

}  // namespace
}  // namespace kelvra
