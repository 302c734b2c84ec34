/*
 * Tests the readers that fetch commission data from a program folder: the scheme text, the tiers,
 * the reduction factor and a month's sales. Each test gets its own fixture, which makes the tck
 * and xsk folders, and creates its tables there as it goes, so the missing-table cases have to
 * come before the Create calls. The values read are then passed to the commission rules to check
 * that the two fit together.
 */
#include "payroll/rules/commission_sources.h"

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/table/schema_catalogue.h"
#include "core/text/datetime.h"
#include "payroll/rules/tests/payroll_fixture.h"

namespace kelvra {
namespace {

using namespace payroll_testing;

class CommissionFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolderPath(folder_.Root() + "\\tck");
    MakeFolderPath(folder_.Root() + "\\xsk");
  }
  // An empty `path` means the schema's usual place; sales tables pass their own, since their file
  // name depends on the year. The path is returned so that the caller can open the table.
  std::string Create(const char* key, const std::string& path = {}) {
    const TableSchema* schema = FindTableSchema(key);
    std::string p = path.empty() ? SchemaPath(*schema, folder_.Root()) : path;
    EXPECT_TRUE(db_.CreateTable(p, schema->fields)) << db_.LastError();
    return p;
  }
  std::string SalesTable(int year) {
    return Create("spltw", folder_.Root() + "\\xsk\\" + SalesLineFileName(std::to_string(year)));
  }
  // Dates every sale on the 15th, well away from the month's edges, which have a test of their
  // own. The table is closed again so that the reader under test opens it itself.
  void Sell(const std::string& path, int year, int month, const char* seller, double amount,
            const char* link, double stated) {
    ASSERT_TRUE(db_.Open(path));
    ASSERT_TRUE(db_.Append({"1", TableValue::Date(MakeDate(year, month, 15)), "c", "p", 1.0, amount,
                            seller, link, stated}))
        << db_.LastError();
    db_.Close();
  }
  PayrollFolder folder_;
  TableDatabase db_;
};

TEST_F(CommissionFolder, SchemeTiersAndReductionFactor) {
  EXPECT_EQ(ReadCommissionSchemeText(folder_.Root()), "");  // no tc.ini: switched off
  ASSERT_TRUE(WriteIniText(folder_.Root() + "\\tck\\tc.ini", "tcfa", "xzfa", "1"));
  EXPECT_EQ(ReadCommissionSchemeText(folder_.Root()), "1");

  // No tables: no tiers, no factor. Tables that cannot be read: told.
  std::string error = "x";
  // The error starts as "x", so finding it empty afterwards shows that the reader cleared it.
  EXPECT_TRUE(ReadCommissionTiers(db_, folder_.Root(), "", &error).empty());
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadReductionFactor(db_, folder_.Root(), "", &error), "");
  EXPECT_EQ(error, "");
  // Files that exist but hold no table must set an error, unlike the missing ones above, though
  // the returned value is empty in both cases.
  for (const char* key : {"zetc", "fcbl"})
    ASSERT_TRUE(
        WriteWholeFile(SchemaPath(*FindTableSchema(key), folder_.Root()), "not a table", nullptr));
  EXPECT_TRUE(ReadCommissionTiers(db_, folder_.Root(), "", &error).empty());
  EXPECT_NE(error, "");
  EXPECT_EQ(ReadReductionFactor(db_, folder_.Root(), "", &error), "");
  EXPECT_NE(error, "");
  // Takes the place of the junk file written above.
  std::string tiers = Create("zetc");
  ASSERT_TRUE(db_.Open(tiers));
  ASSERT_TRUE(db_.Append({0.0, 1000.0, 0.02}));
  ASSERT_TRUE(db_.Append({1000.0, 3000.0, 0.03}));
  db_.Close();
  auto read = ReadCommissionTiers(db_, folder_.Root(), "", &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(read.size(), 2u);
  // 100000 cents is 1000.00, the upper bound of the first tier and the lower bound of the second,
  // and the second one holds it.
  EXPECT_DOUBLE_EQ(TierRate(read, 100000), 0.03);

  std::string schemes = Create("fcbl");
  // A readable table without records counts as no factor, not as an error.
  EXPECT_EQ(ReadReductionFactor(db_, folder_.Root(), "", &error), "");  // no record
  EXPECT_EQ(error, "");
  ASSERT_TRUE(db_.Open(schemes));
  ASSERT_TRUE(db_.Append({"固定比例", "0", "0", "0.8", "0.05"}));
  ASSERT_TRUE(db_.Append({"分段比例1", "0", "0", "0.5", "0.05"}));
  db_.Close();
  // The 0.8 comes from the 固定比例 record, not the 0.5 of the other one. This call also leaves out
  // the error argument.
  EXPECT_EQ(ReadReductionFactor(db_, folder_.Root(), ""), "0.8");
}

TEST_F(CommissionFolder, MonthSalesFromTheirYearsTable) {
  std::vector<SaleLine> sales;
  EXPECT_EQ(ReadMonthSales(db_, folder_.Root(), "", {2024, 4}, &sales), SalesRead::kMissing);
  std::string y2024 = SalesTable(2024);
  // The year is spelt in letters in the file name: 2, 0, 2, 4 become b, j, b, d.
  EXPECT_TRUE(IsRegularFile(folder_.Root() + "\\xsk\\bjbdspltw.edb"));
  Sell(y2024, 2024, 4, "张三", 1500, "", 12.5);
  Sell(y2024, 2024, 4, "张三", 500, "客户甲", 0);
  // A May line in the same year's table, which the April read has to leave out.
  Sell(y2024, 2024, 5, "张三", 9999, "", 99);
  ASSERT_EQ(ReadMonthSales(db_, folder_.Root(), "", {2024, 4}, &sales), SalesRead::kRead);
  ASSERT_EQ(sales.size(), 2u);
  // The table holds 1500 and 12.5; the lines read hold cents, 150000 and 1250.
  EXPECT_EQ(sales[0].amount, 150000);
  EXPECT_EQ(sales[0].statedCommission, 1250);
  EXPECT_FALSE(sales[0].linked);
  EXPECT_TRUE(sales[1].linked);
  const std::vector<CommissionTier> tiers = {{"0", "1000", "0.02"}, {"1000", "3000", "0.03"}};
  // The whole 2000.00 picks the 0.03 tier: 1500 × 0.03 = 45, plus the linked 500 × 0.03 × 0.8 =
  // 12.
  EXPECT_EQ(TieredCommission(sales, {2024, 4}, "张三", tiers, "0.8"), "57.00");

  // A January payroll reads December from the year before; without that table, no sales.
  const CommissionMonth december = CommissionMonthFor(2024, 1);
  // The vector still holds April's two lines here, so a kMissing read has to empty it.
  EXPECT_EQ(ReadMonthSales(db_, folder_.Root(), "", december, &sales), SalesRead::kMissing);
  EXPECT_TRUE(sales.empty());
  Sell(SalesTable(2023), 2023, 12, "张三", 100, "", 3);
  ASSERT_EQ(ReadMonthSales(db_, folder_.Root(), "", december, &sales), SalesRead::kRead);
  EXPECT_EQ(StatedCommission(sales, december, "张三"), "3.00");
}

// Each line's commission is a different power of ten, so the sum shows by its digits which lines
// were counted.
TEST_F(CommissionFolder, MonthSalesByTheCalendarAtTheMonthsEdges) {
  std::string path = SalesTable(2024);
  ASSERT_TRUE(db_.Open(path));
  struct Line {
    DateValue date;
    double stated;
  } lines[] = {
      {MakeDate(2024, 2, 29, 23, 59, 59), 1},  // the day before
      {MakeDate(2024, 3, 1), 10},              // the first moment of March
      {MakeDate(2024, 3, 31, 23, 59, 59), 100},
      {MakeDate(2024, 4, 1), 1000},  // the first moment after
      {MakeDate(2023, 3, 15), 10000},
      {kEmptyDate, 100000},
  };
  for (const Line& l : lines)
    ASSERT_TRUE(
        db_.Append({"1", TableValue::Date(l.date), "c", "p", 1.0, 0.0, "张三", "", l.stated}));
  // The last second of the year, where the end of the month falls in the next year.
  ASSERT_TRUE(db_.Append({"1", TableValue::Date(MakeDate(2024, 12, 31, 23, 59, 59)), "c", "p", 1.0,
                          0.0, "张三", "", 7.0}));
  db_.Close();
  std::vector<SaleLine> sales;
  ASSERT_EQ(ReadMonthSales(db_, folder_.Root(), "", {2024, 3}, &sales), SalesRead::kRead);
  // 10 + 100: the first and last moments of March count, while the neighbouring days, March of
  // 2023 and the empty date do not.
  EXPECT_EQ(StatedCommission(sales, {2024, 3}, "张三"), "110.00");
  ASSERT_EQ(ReadMonthSales(db_, folder_.Root(), "", {2024, 12}, &sales), SalesRead::kRead);
  EXPECT_EQ(StatedCommission(sales, {2024, 12}, "张三"), "7.00");
}

}  // namespace
}  // namespace kelvra
