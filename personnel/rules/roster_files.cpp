/*
 * Opens the module's tables with the keys held in RosterFiles and turns stored dates and fields
 * into the text the roster shows. RosterFieldText chooses by field type: dates go through
 * RosterDateText, the rest come as the store gives them.
 */
#include "personnel/rules/roster_files.h"

#include <charconv>
#include <cmath>

#include "core/table/table_open.h"

namespace kelvra::personnel {

bool RosterFiles::Open(TableDatabase& db, const std::string& path) const {
  return OpenDataTable(db, path, keys.storedTablePassword, keys.keyText);
}

bool RosterFiles::Password(std::string* password) const {
  return TablePasswordText(keys, password);
}

// NaN and the infinities count as empty and are caught before SplitDate sees them.
bool IsEmptyRosterDate(DateValue value) {
  if (!std::isfinite(value)) return true;
  return SplitDate(value).year <= 100 || CompareDay(value, kEmptyDate) == 0;
}

namespace {
void AppendNumber(std::string* out, int n) {
  // A 32-bit int needs at most 11 characters with its sign, so to_chars cannot run out of room.
  char digits[16];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
  out->append(digits, r.ptr);
}
}  // namespace

std::string RosterDateText(DateValue value) {
  // The roster shows thousands of dates at once: the date is split once and written in place.
  if (!std::isfinite(value)) return {};
  const CivilDate d = SplitDate(value);
  static const CivilDate empty = SplitDate(kEmptyDate);
  // The same dates must count as empty here as in IsEmptyRosterDate: change both together.
  if (d.year <= 100 || (d.year == empty.year && d.month == empty.month && d.day == empty.day))
    return {};
  std::string out;
  out.reserve(24);
  AppendNumber(&out, d.year);
  out += "年";
  AppendNumber(&out, d.month);
  out += "月";
  AppendNumber(&out, d.day);
  out += "日";
  return out;
}

std::string RosterFieldText(TableDatabase& db, int position) {
  if (db.FieldTypeOf(position) == FieldType::DateTime) return RosterDateText(db.GetDate(position));
  return db.GetText(position);
}

}  // namespace kelvra::personnel
