// Sales commission for the fill dialog: the yearly sales-line table's name, the month whose
// sales a payroll month pays, the tiered rate on a member's month total and the sum of the
// commissions stated on each sale. Amounts are whole cents; the sales come from the table
// already read into SaleLine records, so the rules need no table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// The sales-line table of a year: the year's digits as letters, then "spltw.edb"
// ("2024" -> "bjbdspltw.edb").
std::string SalesLineTableName(std::string_view yearText);

// The month whose sales a payroll month pays: the month before, and for January December of
// the previous year (read from that year's table).
struct CommissionMonth {
  int year = 0;
  int month = 0;  // 1 … 12
};
CommissionMonth CommissionMonthFor(int payrollYear, int payrollMonth);

// One line of a sales-line table, as the commission reads it.
struct SaleLine {
  std::string seller;  // 提成人
  int year = 0;        // 日期
  int month = 0;
  bool linked = false;           // 提成关联 not empty
  int64_t amount = 0;            // 金额, cents
  int64_t statedCommission = 0;  // 提成金额, cents
};

// A tier of zetc.edb as its fields' texts: lower ≤ total < upper earns the rate.
struct CommissionTier {
  std::string lower;
  std::string upper;
  std::string rate;  // a fraction: "0.03" for 3 %
};

// The rate of the first tier holding the total; 0 when none does (above the top tier too).
double TierRate(const std::vector<CommissionTier>& tiers, int64_t totalCents);

// The tiered commission of a member for a month: the rate of the whole total, the linked part
// reduced by the factor (the text of 降低; empty or not a number gives linked sales nothing),
// each part rounded to the cent. Empty text when the member sold nothing.
std::string TieredCommission(const std::vector<SaleLine>& sales, const CommissionMonth& month,
                             std::string_view name, const std::vector<CommissionTier>& tiers,
                             std::string_view reductionFactor);

// The sum of the commissions stated on the member's sales of the month ("0.00" for none).
std::string StatedCommission(const std::vector<SaleLine>& sales, const CommissionMonth& month,
                             std::string_view name);

// The same two rules on the month's sales summed per seller (sales_by_seller.h): a look-up per
// member instead of a walk over the month; they give the texts of the functions above.
class SalesBySeller;
std::string TieredCommission(const SalesBySeller& sales, std::string_view name,
                             const std::vector<CommissionTier>& tiers,
                             std::string_view reductionFactor);
std::string StatedCommission(const SalesBySeller& sales, std::string_view name);

// The commission schemes of tc.ini's tcfa/xzfa.
enum class CommissionScheme { kTiered, kStated, kOff, kUnknown };
CommissionScheme ParseCommissionScheme(std::string_view xzfa);

}  // namespace kelvra
