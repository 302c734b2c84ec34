// Where the personnel module keeps its tables and settings, and how it opens them.
#pragma once
#include <string>
#include <string_view>

#include "core/crypto/keys.h"
#include "core/table/table_db.h"
#include "core/text/datetime.h"

namespace kelvra::personnel {

struct RosterFiles {
  std::string programFolder;  // without a trailing "\"
  std::string hrFolder;       // program folder + "\rsk"
  ModuleKeys keys;            // the module's key text and stored table password

  std::string RosterPath() const { return hrFolder + "\\hmc.edb"; }
  std::string DepartmentsPath() const { return hrFolder + "\\rsbm.edb"; }
  std::string OptionalValuesPath() const { return hrFolder + "\\rssz.edb"; }
  std::string LayoutIniPath() const { return hrFolder + "\\dycc.ini"; }
  std::string HistoryFolder() const { return programFolder + "\\lsk"; }
  std::string RebuildPath() const { return HistoryFolder() + "\\lsrssjk.edb"; }
  std::string QueryResultPath() const { return HistoryFolder() + "\\lssj.edb"; }

  // Opens a table with the module's table password and makes it current.
  bool Open(TableDatabase& db, const std::string& path) const;
  // The plain table password (the caller wipes it); false when it does not decipher.
  bool Password(std::string* password) const;
};

// The store's empty dates ("1899年12月30日", "100年1月1日" and anything before year 101).
bool IsEmptyRosterDate(DateValue value);

// The text a roster date shows: "2024年3月5日" (as DateToText gives it), an empty date "".
std::string RosterDateText(DateValue value);

// The text a roster field shows: dates as RosterDateText gives them, other fields as stored.
std::string RosterFieldText(TableDatabase& db, int position);

}  // namespace kelvra::personnel
