/*
 * Gathers commission inputs as text, cents and calendar parts through a TableDatabase that the
 * caller lends and that is closed again after use. The three table readers share one course: test
 * for the file, open it, walk the records past deleted ones, close. A file that is absent counts
 * as no data and leaves the error text empty. A failed open or read goes through Failed, and
 * whatever was gathered until then is dropped, so no caller works with part of a table.
 */
#include "payroll/rules/commission_sources.h"

#include <cmath>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/table/schema_catalogue.h"
#include "core/text/datetime.h"

namespace kelvra {
namespace {

std::string CatalogueTablePath(std::string_view key, const std::string& programFolder) {
  const TableSchema* schema = FindTableSchema(key);
  return schema ? SchemaPath(*schema, programFolder) : std::string();
}

// The store's reason for a failed read, and the table closed.
void Failed(TableDatabase& db, std::string* error) {
  // The reason is copied before Close can replace it. It is never left empty, because the tier and
  // factor readers return an empty result both for an absent table and for a failed one, and this
  // text alone tells them apart.
  if (error) *error = db.LastError().empty() ? std::string("未知错误") : db.LastError();
  db.Close();
}

}  // namespace

std::string ReadCommissionSchemeText(const std::string& programFolder) {
  return ReadIniText(programFolder + "\\tck\\tc.ini", "tcfa", "xzfa");
}

std::vector<CommissionTier> ReadCommissionTiers(TableDatabase& db, const std::string& programFolder,
                                                std::string_view password, std::string* error) {
  std::vector<CommissionTier> tiers;
  if (error) error->clear();
  const std::string path = CatalogueTablePath("zetc", programFolder);
  if (!IsRegularFile(path)) return tiers;  // no tier table: no tiers, as with an empty one
  if (!db.Open(path, password)) {
    Failed(db, error);
    return tiers;
  }
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    CommissionTier tier;
    // The deletion mark comes first, so the texts of a deleted record are not read and cannot fail
    // the table.
    if (!db.ReadDeleted(&deleted) ||
        (!deleted && (!db.ReadText(1, &tier.lower) || !db.ReadText(2, &tier.upper) ||
                      !db.ReadText(3, &tier.rate)))) {
      Failed(db, error);
      return {};
    }
    if (!deleted) tiers.push_back(std::move(tier));
  }
  db.Close();
  return tiers;
}

std::string ReadReductionFactor(TableDatabase& db, const std::string& programFolder,
                                std::string_view password, std::string* error) {
  if (error) error->clear();
  const std::string path = CatalogueTablePath("fcbl", programFolder);
  if (!IsRegularFile(path)) return {};  // no scheme table: no factor, as with an empty one
  if (!db.Open(path, password)) {
    Failed(db, error);
    return {};
  }
  std::string factor;
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    if (!db.ReadDeleted(&deleted) || (!deleted && !db.ReadText("降低", &factor))) {
      Failed(db, error);
      return {};
    }
    // The first live record decides, even when its text is empty; later ones are not looked at.
    if (!deleted) break;
  }
  db.Close();
  return factor;
}

SalesRead ReadMonthSales(TableDatabase& db, const std::string& programFolder,
                         std::string_view password, const CommissionMonth& month,
                         std::vector<SaleLine>* sales, std::string* error) {
  sales->clear();
  if (error) error->clear();
  const std::string path =
      programFolder + "\\xsk\\" + SalesLineFileName(std::to_string(month.year));
  if (!IsRegularFile(path)) return SalesRead::kMissing;
  if (!db.Open(path, password)) {
    Failed(db, error);
    return SalesRead::kUnreadable;
  }
  // Fields named once, not on every line.
  auto field = [&db](const char* name) {
    const int position = db.FieldPosition(name);
    return position > 0 ? FieldRef(position) : FieldRef(name);
  };
  const FieldRef dateField = field("日期"), sellerField = field("提成人"),
                 linkField = field("提成关联"), amountField = field("金额"),
                 statedField = field("提成金额");
  // Only dates within a day of the month are split into their calendar parts.
  const DateValue monthStart = MakeDate(month.year, month.month, 1);
  const DateValue monthEnd =
      month.month == 12 ? MakeDate(month.year + 1, 1, 1) : MakeDate(month.year, month.month + 1, 1);
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    if (!db.ReadDeleted(&deleted)) {
      sales->clear();
      Failed(db, error);
      return SalesRead::kUnreadable;
    }
    if (deleted) continue;
    const DateValue value = db.GetDate(dateField);
    // For March 2024 this lets through values after 29 February and before 2 April. A sale of 1
    // April passes here and is dropped by the year and month test below, which makes the exact
    // decision.
    if (!(value > monthStart - 1 && value < monthEnd + 1)) continue;
    const CivilDate date = SplitDate(value);
    if (date.year != month.year || date.month != month.month) continue;
    SaleLine line;
    line.seller = db.GetText(sellerField);
    line.year = date.year;
    line.month = date.month;
    line.linked = !db.GetText(linkField).empty();
    // Rounded, not cut: 19.99 times 100 falls just below 1999 in binary floating point, and
    // truncation would store 1998 cents.
    line.amount = std::llround(db.GetNumber(amountField) * 100);
    line.statedCommission = std::llround(db.GetNumber(statedField) * 100);
    sales->push_back(std::move(line));
  }
  db.Close();
  return SalesRead::kRead;
}

}  // namespace kelvra
