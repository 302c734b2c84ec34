#include "payroll/rules/wage_statistics.h"

#include <gtest/gtest.h>

#include "payroll/rules/tests/payroll_fixture.h"

namespace kelvra {
namespace {

using namespace payroll_testing;
using Cents = std::vector<int64_t>;

// A stored month: members and items as its own header had them, rows of cells (members, then
// the totals row).
MonthWageRecord Month(const char* set, int year, int month, const char* header, const char* data,
                      int64_t gross = 0, int64_t deductions = 0) {
  MonthWageRecord r;
  r.setName = set;
  r.year = std::to_string(year);
  r.month = std::to_string(month);
  r.header = header;
  r.data = data;
  r.grossCents = gross;
  r.deductionCents = deductions;
  return r;
}

const std::vector<std::string> kItems = {"基本工资", "奖金", "社保"};

std::vector<MonthWageRecord> Records() {
  return {
      // The items in another order than the set has them now, and without 奖金.
      Month("一车间", 2023, 11, "张三!李四&社保!基本工资", "10!1000!990&20!2000!1980&30!3000!2970",
            300000, 3000),
      Month("一车间", 2023, 12, "张三&基本工资!奖金!社保",
            "1000.01!0.02!0.03!1000&1000.01!0.02!0.03!1000", 100003, 3),
      Month("一车间", 2024, 1, "", ""),  // an empty month: skipped, later months still count
      Month("一车间", 2024, 2, "李四!张三&基本工资!奖金!社保", "1!2!3!0&4!5!6!3&5!7!9!3", 1200,
            900),
      Month("一车间", 2024, 3, "李四&基本工资!奖金!社保", "7!0!0!7&7!0!0!7", 700, 0),
      Month("一车间", 2024, 11, "张三&基本工资!奖金!社保", "9!9!9!9&9!9!9!9", 1800, 900),
      Month("二车间", 2024, 2, "王五&基本工资", "50&50", 5000, 0),
      Month("三车间", 2022, 2, "王五&基本工资", "50&50", 5000, 0),
  };
}

TEST(WageStatistics, StoredMonthsAreReadBack) {
  PayrollFolder folder;
  TableDatabase db;
  std::vector<MonthWageRecord> records;
  ASSERT_TRUE(ReadMonthWageRecords(db, folder.Months(), "", &records));
  EXPECT_TRUE(records.empty());
  for (const MonthWageRecord& r : Records())
    ASSERT_TRUE(WriteMonthWageRecord(db, folder.Months(), "", r));
  ASSERT_TRUE(ReadMonthWageRecords(db, folder.Months(), "", &records));
  ASSERT_EQ(records.size(), Records().size());
  EXPECT_EQ(records[3].data, Records()[3].data);
  EXPECT_EQ(records[3].grossCents, 1200);
  EXPECT_EQ(SetWageStatistics(records, {2023, 11, 2024, 12}, "一车间", kItems).size(), 5u);
  EXPECT_FALSE(ReadMonthWageRecords(db, folder.Root() + "\\gzk\\none.edb", "", &records));
}

TEST(WageStatistics, PeriodComparesYearAndMonthTogether) {
  StatisticsPeriod winter{2023, 11, 2024, 2};
  EXPECT_TRUE(winter.Contains(2023, 11));
  EXPECT_TRUE(winter.Contains(2023, 12));
  EXPECT_TRUE(winter.Contains(2024, 2));
  EXPECT_FALSE(winter.Contains(2023, 10));
  EXPECT_FALSE(winter.Contains(2024, 3));
  StatisticsPeriod long_{2023, 3, 2024, 5};
  EXPECT_TRUE(long_.Contains(2023, 12));  // not only March to May of each year
  EXPECT_FALSE(long_.Contains(2024, 6));
}

TEST(WageStatistics, SetMonthsAcrossAYearEndByTheirOwnHeaders) {
  auto rows = SetWageStatistics(Records(), {2023, 11, 2024, 12}, "一车间", kItems);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].year, 2023);
  EXPECT_EQ(rows[0].month, 11);
  EXPECT_EQ(rows[0].cents, (Cents{300000, 0, 3000, 297000}));
  EXPECT_EQ(rows[1].month, 12);
  EXPECT_EQ(rows[1].cents, (Cents{100001, 2, 3, 100000}));
  EXPECT_EQ(rows[2].month, 2);  // January's empty table is left out, not the end
  EXPECT_EQ(rows[2].cents, (Cents{500, 700, 900, 300}));
  EXPECT_EQ(rows[2].year, 2024);
  EXPECT_EQ(rows[3].month, 3);
  EXPECT_EQ(rows[4].year, 2024);
  EXPECT_EQ(rows[4].month, 11);  // sorted by date: 11 after 3
  // Two stored records of one month add up.
  auto twice = Records();
  twice.push_back(twice[4]);
  rows = SetWageStatistics(twice, {2024, 3, 2024, 3}, "一车间", kItems);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cents, (Cents{1400, 0, 0, 1400}));
  // The same month of two years stays apart.
  twice.push_back(Month("一车间", 2023, 3, "李四&基本工资!奖金!社保", "1!0!0!1&1!0!0!1"));
  rows = SetWageStatistics(twice, {2023, 1, 2024, 12}, "一车间", kItems);
  EXPECT_EQ(rows.size(), 6u);
}

TEST(WageStatistics, EmployeeMonthsGoOnAfterAMonthWithoutThem) {
  auto rows = EmployeeWageStatistics(Records(), {2023, 1, 2024, 12}, "一车间", kItems, "张三");
  ASSERT_EQ(rows.size(), 4u);  // not in March 2024, back in November
  EXPECT_EQ(rows[0].cents, (Cents{100000, 0, 1000, 99000}));
  EXPECT_EQ(rows[1].cents, (Cents{100001, 2, 3, 100000}));
  EXPECT_EQ(rows[2].cents, (Cents{400, 500, 600, 300}));  // second row in February's header
  EXPECT_EQ(rows[3].month, 11);
  EXPECT_TRUE(
      EmployeeWageStatistics(Records(), {2023, 1, 2024, 12}, "一车间", kItems, "赵六").empty());
}

TEST(WageStatistics, OverallTotalsPerSetInThePeriod) {
  auto rows = OverallWageTotals(Records(), {2023, 12, 2024, 2});
  ASSERT_EQ(rows.size(), 2u);  // 三车间 has nothing in the period
  std::map<std::string, SetTotalsRow> by;
  for (auto& r : rows) by[r.setName] = r;
  EXPECT_EQ(by["一车间"].grossCents, 101203);
  EXPECT_EQ(by["一车间"].deductionCents, 903);
  EXPECT_EQ(by["二车间"].grossCents, 5000);

  GridModel g;
  LayOutOverallTotals(g, rows);
  ASSERT_EQ(g.RowCount(), 4);
  EXPECT_EQ(U8(g.CellText(0, 0)), U8("帐套名称"));
  EXPECT_EQ(U8(g.CellText(3, 0)), U8("累计"));
  EXPECT_EQ(g.CellText(3, 1), "1062.03");
  EXPECT_EQ(g.CellText(3, 2), "9.03");
  EXPECT_EQ(g.CellText(3, 3), "1053.00");
}

TEST(WageStatistics, MonthGridHasTheTotalsOfItsRows) {
  GridModel g;
  // Amounts a float cannot hold to the cent.
  std::vector<MonthStatisticsRow> rows = {{2024, 1, {123456789, 1, 0, 123456790}},
                                          {2024, 2, {1, 1, 1, 1}}};
  LayOutMonthStatistics(g, {kItems, 2}, rows);
  ASSERT_EQ(g.RowCount(), 5);
  EXPECT_EQ(U8(g.CellText(0, 0)), U8("月份"));
  EXPECT_EQ(U8(g.CellText(2, 0)), U8("2024年1月"));
  EXPECT_EQ(g.CellText(2, 1), "1234567.89");
  EXPECT_EQ(g.CellText(4, 1), "1234567.90");
  EXPECT_EQ(g.CellText(4, 4), "1234567.91");
  // A rebuild takes the sums off the old columns first.
  LayOutMonthStatistics(g, {{"基本工资"}, 1}, {});
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.CellText(2, 1), "0.00");
}

}  // namespace
}  // namespace kelvra
