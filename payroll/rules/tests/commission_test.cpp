#include "payroll/rules/commission.h"

#include <gtest/gtest.h>

#include "payroll/rules/sales_by_seller.h"

namespace kelvra {
namespace {

SaleLine Sale(const char* seller, int year, int month, int64_t amount, bool linked = false,
              int64_t stated = 0) {
  return {seller, year, month, linked, amount, stated};
}

const std::vector<CommissionTier> kTiers = {
    {"0", "1000", "0.02"}, {"1000", "3000", "0.03"}, {"3000", "10000000", "0.05"}};

TEST(Commission, SalesLineTableOfAYear) {
  EXPECT_EQ(SalesLineTableName("2024"), "bjbdspltw.edb");
  EXPECT_EQ(SalesLineTableName("1999"), "aiiispltw.edb");
}

TEST(Commission, MonthBeforeThePayrollMonthAndDecemberForJanuary) {
  EXPECT_EQ(CommissionMonthFor(2024, 5).year, 2024);
  EXPECT_EQ(CommissionMonthFor(2024, 5).month, 4);
  EXPECT_EQ(CommissionMonthFor(2024, 1).year, 2023);
  EXPECT_EQ(CommissionMonthFor(2024, 1).month, 12);
  // A January payroll pays December's sales of the year before; the payroll month's own sales
  // never count.
  std::vector<SaleLine> sales = {Sale("张三", 2023, 12, 150000), Sale("张三", 2024, 1, 900000)};
  EXPECT_EQ(TieredCommission(sales, CommissionMonthFor(2024, 1), "张三", kTiers, "0.8"), "45.00");
  EXPECT_EQ(StatedCommission(
                {Sale("张三", 2023, 12, 0, false, 1234), Sale("张三", 2024, 1, 0, false, 999)},
                CommissionMonthFor(2024, 1), "张三"),
            "12.34");
}

TEST(Commission, TierHoldsItsLowerBoundNotItsUpper) {
  struct Case {
    int64_t total;
    double rate;
  } cases[] = {
      {100000, 0.03},   // exactly on 1000: the tier starting there
      {99999, 0.02},    // a cent below
      {300000, 0.05},   // exactly on 3000
      {0, 0.02},        // 0 is the first tier's lower bound
      {1000000000, 0},  // exactly the top bound: above every tier
      {2000000000, 0},  // far above the top tier
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TierRate(kTiers, c.total), c.rate) << c.total;
  EXPECT_DOUBLE_EQ(TierRate({}, 100000), 0);
  // Text fields that are not numbers read 0.
  EXPECT_DOUBLE_EQ(TierRate({{"x", "1000", "0.1"}}, 50000), 0.1);
  EXPECT_DOUBLE_EQ(TierRate({{"0", "1000", "abc"}}, 50000), 0);
}

TEST(Commission, TieredOnTheWholeTotalWithTheLinkedPartReduced) {
  std::vector<SaleLine> sales = {
      Sale("张三", 2024, 4, 100000),      Sale("张三", 2024, 4, 50000),
      Sale("张三", 2024, 4, 50000, true), Sale("李四", 2024, 4, 999999),  // another seller
      Sale("张三", 2024, 5, 777777),  // the payroll month itself
      Sale("张三", 2023, 4, 777777),  // the same month of another year
  };
  const CommissionMonth april{2024, 4};
  // 1500 × 0.03 + 500 × 0.03 × 0.8 = 45 + 12.
  EXPECT_EQ(TieredCommission(sales, april, "张三", kTiers, "0.8"), "57.00");
  // No or a broken reduction factor: linked sales earn nothing.
  EXPECT_EQ(TieredCommission(sales, april, "张三", kTiers, ""), "45.00");
  EXPECT_EQ(TieredCommission(sales, april, "张三", kTiers, "abc"), "45.00");
  // Nobody's sales: the cell is cleared; a total above every tier earns 0.
  EXPECT_EQ(TieredCommission(sales, april, "王五", kTiers, "0.8"), "");
  EXPECT_EQ(TieredCommission({Sale("王五", 2024, 4, 2000000000)}, april, "王五", kTiers, "0.8"),
            "0.00");
  // Each part rounded to the cent: 333.33 × 0.02 = 6.6666.
  EXPECT_EQ(TieredCommission({Sale("王五", 2024, 4, 33333)}, april, "王五", kTiers, "0.8"), "6.67");
  // The name is compared exactly.
  EXPECT_EQ(TieredCommission(sales, april, "张三 ", kTiers, "0.8"), "");
}

TEST(Commission, SumOfStatedCommissions) {
  std::vector<SaleLine> sales = {
      Sale("张三", 2024, 4, 0, false, 1050), Sale("张三", 2024, 4, 0, true, 20),
      Sale("张三", 2024, 3, 0, false, 99900), Sale("李四", 2024, 4, 0, false, 500)};
  EXPECT_EQ(StatedCommission(sales, {2024, 4}, "张三"), "10.70");
  EXPECT_EQ(StatedCommission(sales, {2024, 4}, "王五"), "0.00");
}

TEST(Commission, SummedPerSellerGivesTheTextsOfTheWalk) {
  std::vector<SaleLine> sales = {
      Sale("张三", 2024, 4, 100000, false, 1050), Sale("李四", 2024, 4, 999999, false, 500),
      Sale("张三", 2024, 4, 50000, true, 20),     Sale("张三", 2024, 5, 777777, false, 7),
      Sale("张三", 2023, 4, 777777, false, 9),    Sale("王五", 2024, 4, 2000000000),
      Sale("李四", 2024, 4, -999999, true),       Sale("赵六", 2024, 4, 33333, true, 1),
  };
  const CommissionMonth april{2024, 4};
  const SalesBySeller summed(sales, april);
  for (const char* name : {"张三", "李四", "王五", "赵六", "钱七", "张三 ", ""}) {
    for (const char* factor : {"0.8", "", "abc"})
      EXPECT_EQ(TieredCommission(summed, name, kTiers, factor),
                TieredCommission(sales, april, name, kTiers, factor))
          << name << " " << factor;
    EXPECT_EQ(StatedCommission(summed, name), StatedCommission(sales, april, name)) << name;
  }
  // 1000 × 0.03 + 500 × 0.03 × 0.8; only April's lines of 2024 count.
  EXPECT_EQ(TieredCommission(summed, "张三", kTiers, "0.8"), "42.00");
  EXPECT_EQ(StatedCommission(summed, "张三"), "10.70");
  // A seller whose lines cancel out sold nothing; one nobody credited gets the empty texts.
  EXPECT_EQ(TieredCommission(summed, "李四", kTiers, "0.8"), "");
  EXPECT_EQ(StatedCommission(summed, "钱七"), "0.00");
  EXPECT_EQ(TieredCommission(SalesBySeller({}, april), "张三", kTiers, "0.8"), "");
}

TEST(Commission, Schemes) {
  EXPECT_EQ(ParseCommissionScheme("1"), CommissionScheme::kTiered);
  EXPECT_EQ(ParseCommissionScheme("2"), CommissionScheme::kStated);
  EXPECT_EQ(ParseCommissionScheme("3"), CommissionScheme::kOff);
  EXPECT_EQ(ParseCommissionScheme(""), CommissionScheme::kOff);
  EXPECT_EQ(ParseCommissionScheme("4"), CommissionScheme::kUnknown);
}

}  // namespace
}  // namespace kelvra
