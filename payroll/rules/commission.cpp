/*
 * Works out a member's sales commission as money text, either from a tier rate on the month's
 * total or by adding up the commissions stated on the sales. Each rule has two entry points: one
 * walks the sale lines and sums those matching seller, year and month, the other takes sums
 * already grouped per seller. Both tiered forms end in the same helper, so their rounding and
 * empty results agree. Nothing is kept between calls.
 */
#include "payroll/rules/commission.h"

#include <cmath>
#include <cstdlib>

#include "core/table/schema_catalogue.h"
#include "core/text/money.h"
#include "payroll/rules/sales_by_seller.h"

namespace kelvra {
namespace {

constexpr double kTolerance = 0.0000001;

// A tier field's or the reduction factor's text as a number; text that is not wholly a number
// reads 0.
double TierNumber(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  const double value = std::strtod(s.c_str(), &end);
  // No digits were read, as with empty text; the check below would otherwise accept empty text as
  // a number.
  if (end == s.c_str()) return 0;
  while (*end == ' ') ++end;
  return *end == '\0' && std::isfinite(value) ? value : 0;
}

// Names of one length mostly differ in their last character: that byte is tested before the
// whole name, which keeps the walk over a month's lines for every member cheap.
bool SameName(const std::string& seller, std::string_view name) {
  // The empty test must come before back(), which is undefined on an empty string; equal sizes
  // cover the seller too.
  return seller.size() == name.size() && (name.empty() || seller.back() == name.back()) &&
         std::string_view(seller) == name;
}

bool Counts(const SaleLine& line, const CommissionMonth& month, std::string_view name) {
  return SameName(line.seller, name) && line.year == month.year && line.month == month.month;
}

int64_t RoundCents(double cents) { return static_cast<int64_t>(std::llround(cents)); }

std::string TieredText(const SellerMonthSums& sums, const std::vector<CommissionTier>& tiers,
                       std::string_view reductionFactor) {
  const int64_t total = sums.ordinary + sums.linked;
  // Sales cancelled out by negative amounts also give empty text, not a zero amount.
  if (total <= 0) return {};
  const double rate = TierRate(tiers, total);
  const double factor = TierNumber(reductionFactor);
  // Each part is rounded before adding, so the sum can differ by a cent from rounding once. With
  // 60000 ordinary and 40000 linked cents, rate 0.03 and factor 0.5, it is 1800 + 600 = 2400
  // cents.
  return FormatCents(RoundCents(static_cast<double>(sums.ordinary) * rate) +
                     RoundCents(static_cast<double>(sums.linked) * rate * factor));
}

}  // namespace

std::string SalesLineTableName(std::string_view yearText) { return SalesLineFileName(yearText); }

CommissionMonth CommissionMonthFor(int payrollYear, int payrollMonth) {
  // A month of 0 or below is handled like January.
  if (payrollMonth <= 1) return {payrollYear - 1, 12};
  return {payrollYear, payrollMonth - 1};
}

double TierRate(const std::vector<CommissionTier>& tiers, int64_t totalCents) {
  const double total = CentsToNumber(totalCents);
  for (const CommissionTier& tier : tiers) {
    // The tolerance absorbs floating-point error at the bounds: with tiers 0 to 1000 and 1000 to
    // 5000, a total of 1000 falls in the second. Where tiers overlap, their order decides.
    if (total - TierNumber(tier.lower) > -kTolerance &&
        total - TierNumber(tier.upper) < -kTolerance)
      return TierNumber(tier.rate);
  }
  return 0;
}

std::string TieredCommission(const std::vector<SaleLine>& sales, const CommissionMonth& month,
                             std::string_view name, const std::vector<CommissionTier>& tiers,
                             std::string_view reductionFactor) {
  SellerMonthSums sums;
  for (const SaleLine& line : sales)
    if (Counts(line, month, name)) sums.Add(line);
  return TieredText(sums, tiers, reductionFactor);
}

std::string StatedCommission(const std::vector<SaleLine>& sales, const CommissionMonth& month,
                             std::string_view name) {
  SellerMonthSums sums;
  for (const SaleLine& line : sales)
    if (Counts(line, month, name)) sums.Add(line);
  return FormatCents(sums.stated);
}

std::string TieredCommission(const SalesBySeller& sales, std::string_view name,
                             const std::vector<CommissionTier>& tiers,
                             std::string_view reductionFactor) {
  // No month is checked here, so the sums must already be those of the month being paid.
  return TieredText(sales.Of(name), tiers, reductionFactor);
}

std::string StatedCommission(const SalesBySeller& sales, std::string_view name) {
  return FormatCents(sales.Of(name).stated);
}

CommissionScheme ParseCommissionScheme(std::string_view xzfa) {
  if (xzfa == "1") return CommissionScheme::kTiered;
  if (xzfa == "2") return CommissionScheme::kStated;
  // A missing setting counts as off, while any other text, even "1" with a space, is reported as
  // unknown.
  if (xzfa.empty() || xzfa == "3") return CommissionScheme::kOff;
  return CommissionScheme::kUnknown;
}

}  // namespace kelvra
