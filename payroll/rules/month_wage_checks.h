// The texts a month's save writes into text fields, checked against those fields before the save
// begins: the set name and the year of the month record, and every text of the two voucher lines
// (the summary holds the set name, the lines the accounts and the operator).
#pragma once
#include <string>

#include "payroll/rules/month_wages.h"

namespace kelvra {

// "" when every text fits its field; else the message naming the field and its limit.
// `ledgerAccount` and `detailAccount` are the set's accounts as stored.
std::string CheckMonthWageTexts(const MonthWageSaveRequest& request,
                                const std::string& ledgerAccount,
                                const std::string& detailAccount);

}  // namespace kelvra
