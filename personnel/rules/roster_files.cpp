#include "personnel/rules/roster_files.h"

#include <cmath>

#include "core/table/table_open.h"

namespace kelvra::personnel {

bool RosterFiles::Open(TableDatabase& db, const std::string& path) const {
  return OpenDataTable(db, path, keys.storedTablePassword, keys.keyText);
}

bool RosterFiles::Password(std::string* password) const {
  return TablePasswordText(keys, password);
}

bool IsEmptyRosterDate(DateValue value) {
  if (!std::isfinite(value)) return true;
  return SplitDate(value).year <= 100 || CompareDay(value, kEmptyDate) == 0;
}

std::string RosterFieldText(TableDatabase& db, int position) {
  if (db.FieldTypeOf(position) == FieldType::DateTime) {
    DateValue d = db.GetDate(position);
    return IsEmptyRosterDate(d) ? std::string() : DateToText(d);
  }
  return db.GetText(position);
}

}  // namespace kelvra::personnel
