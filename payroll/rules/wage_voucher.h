// The wage voucher: the month's net wages of a set posted as two lines of pz.edb, a debit on
// the set's accounts and a credit on 现金, replacing the voucher an earlier save of the same
// year, month and set wrote.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/table_db.h"

namespace kelvra {

struct WageVoucher {
  int year = 0;
  int month = 0;
  int day = 0;  // VoucherDay: today's day, within the month
  std::string setName;
  std::string ledgerAccount;  // the set's 总账科目
  std::string detailAccount;  // the set's 明细科目
  int64_t netCents = 0;
  std::string operatorName;
};

// Today's day of the month, clamped to the saved month's last day (a February voucher saved on
// the 30th is dated the 28th or 29th).
int VoucherDay(int year, int month, int todaysDay);

// The 25 values of a voucher line in field order: line 1 the debit, line 2 the credit.
std::vector<TableValue> VoucherLine(const WageVoucher& voucher, int lineNumber, int voucherNumber);

// Deletes the lines of the same year, month and set, numbers the new voucher one above the
// greatest 号 of that year and month, appends both lines and closes the table. False when the
// table cannot be opened or any step fails.
bool PostWageVoucher(TableDatabase& db, const std::string& path, std::string_view password,
                     const WageVoucher& voucher);

}  // namespace kelvra
