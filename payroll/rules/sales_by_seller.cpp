/*
 * Sums one month's sale lines by seller in a single pass, so later look-ups never walk the lines
 * again.
 */
#include "payroll/rules/sales_by_seller.h"

namespace kelvra {

SalesBySeller::SalesBySeller(const std::vector<SaleLine>& sales, const CommissionMonth& month) {
  for (const SaleLine& line : sales)
    if (line.year == month.year && line.month == month.month) sums_[line.seller].Add(line);
}

// Uses find rather than operator[], so asking for an unknown seller adds no entry.
SellerMonthSums SalesBySeller::Of(std::string_view name) const {
  const auto it = sums_.find(std::string(name));
  return it == sums_.end() ? SellerMonthSums{} : it->second;
}

}  // namespace kelvra
