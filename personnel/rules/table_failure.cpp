/*
 * Reads the store's reason before closing the tables, since closing may change LastError.
 */
#include "personnel/rules/table_failure.h"

namespace kelvra::personnel {

std::string TableFailure(const std::string& what, TableDatabase& db) {
  std::string out = what;
  if (!db.LastError().empty()) out += "：" + db.LastError();
  db.CloseAll();
  return out;
}

}  // namespace kelvra::personnel
