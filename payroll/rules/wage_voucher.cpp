/*
 * Posts a month's net wages as a debit and a credit line, replacing the lines already there for
 * the same set and month. Posting runs in a fixed order: matching lines are deleted and purged,
 * the next number is found among what remains, and then both lines are appended and flushed. A
 * failed step stops the ones after it, but the table is still closed.
 */
#include "payroll/rules/wage_voucher.h"

#include <algorithm>
#include <cmath>

#include "core/text/datetime.h"
#include "core/text/money.h"

namespace kelvra {

int VoucherDay(int year, int month, int todaysDay) {
  // A save on the 31st for April is dated the 30th.
  return std::clamp(todaysDay, 1, DaysInMonth(year, month));
}

std::vector<TableValue> VoucherLine(const WageVoucher& v, int lineNumber, int voucherNumber) {
  bool debit = lineNumber == 1;
  // An empty ledger account decides for both: the debit then takes the two default accounts, even
  // if the voucher carries a detail account.
  bool noLedger = v.ledgerAccount.empty();
  std::string account = debit ? (noLedger ? "管理费用" : v.ledgerAccount) : "现金";
  std::string detail = debit ? (noLedger ? "工资" : v.detailAccount) : "";
  double net = CentsToNumber(v.netCents);
  TableValue empty("");
  std::vector<TableValue> line = {
      v.year,
      v.month,
      v.day,
      voucherNumber,
      lineNumber,
      "假",
      "发放本月工资(" + v.setName + ")",
      account,
      account,
      detail,
      debit ? TableValue(net) : empty,
      debit ? empty : TableValue(net),
      "真",
      net,
      net,
      empty,
      empty,
      empty,
      empty,
      v.operatorName,
      empty,
      empty,
      empty,
      v.setName,
      true,
  };
  return line;
}

namespace {

bool SamePeriod(TableDatabase& db, const WageVoucher& v) {
  // The table gives numbers as floating point, so year and month are compared with a small
  // tolerance.
  return std::fabs(db.GetNumber("年") - v.year) <= 1e-7 &&
         std::fabs(db.GetNumber("月") - v.month) <= 1e-7;
}

}  // namespace

bool PostWageVoucher(TableDatabase& db, const std::string& path, std::string_view password,
                     const WageVoucher& v) {
  if (!db.Open(path, password)) return false;
  bool ok = true;
  bool any = false;
  for (db.First(); !db.Eof(); db.Next()) {
    // Deleted records can still turn up in the walk until the table is purged, so they are skipped
    // here and in the numbering below.
    if (db.IsDeleted() || !SamePeriod(db, v) || db.GetText("工资结构") != v.setName) continue;
    ok = db.DeleteCurrent() && ok;
    any = true;
  }
  if (ok && any) ok = db.Purge();
  // Numbering follows the deletion, so a replaced voucher does not count: with 3 and 5 left the
  // new one is 6, with none left it is 1.
  int number = 0;
  if (ok) {
    for (db.First(); !db.Eof(); db.Next())
      if (!db.IsDeleted() && SamePeriod(db, v))
        number = std::max(number, static_cast<int>(db.GetNumber("号")));
    ++number;
    // A summary, account or operator cut to its field is a voucher that does not say what it
    // was given: a failure like any other.
    ok = db.Append(VoucherLine(v, 1, number)) && db.TextsFit() &&
         db.Append(VoucherLine(v, 2, number)) && db.TextsFit();
  }
  ok = ok && db.Flush();
  // Close runs whatever happened before, and its own failure also makes the posting fail.
  bool closed = db.Close();
  return ok && closed;
}

}  // namespace kelvra
