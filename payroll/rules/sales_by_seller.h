// A month's sales summed per seller, built once for the whole wage table so that each member's
// commission is a look-up instead of a walk over every line of the month.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "payroll/rules/commission.h"

namespace kelvra {

struct SellerMonthSums {
  int64_t ordinary = 0;  // 金额 of the ordinary sales, cents
  int64_t linked = 0;    // 金额 of the linked sales
  int64_t stated = 0;    // 提成金额 of all of them
  void Add(const SaleLine& line) {
    (line.linked ? linked : ordinary) += line.amount;
    stated += line.statedCommission;
  }
};

class SalesBySeller {
 public:
  // The lines of `month` among `sales`, summed by their exact 提成人.
  SalesBySeller(const std::vector<SaleLine>& sales, const CommissionMonth& month);
  // The member's sums; all zero when the member sold nothing that month.
  SellerMonthSums Of(std::string_view name) const;

 private:
  std::unordered_map<std::string, SellerMonthSums> sums_;
};

}  // namespace kelvra
