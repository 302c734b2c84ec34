// The stored travel claims: the table clbx.edb in the accounting folder (one record per claim
// number) and the month's working copy lsk\clcx.edb. Every routine opens, uses and closes its
// tables.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "core/table/table_db.h"
#include "travel/rules/travel_sheet.h"

namespace kelvra {

// Creates an empty clbx.edb (with its memo file) holding the four claim fields and gives it the
// table password, when the file is missing; an existing table is left untouched. False when
// it had to be made and could not be.
bool EnsureClaimTable(TableDatabase& db, const std::string& path, const ModuleKeys& keys,
                      std::string* error = nullptr);

enum class ClaimSaveResult { kSaved, kCancelled, kFailed };

// Stores a claim under its number. When a claim of that number exists, `confirmReplace` is
// asked first (false: nothing changes). The new record is appended before the old ones are
// deleted, so a failed append leaves the stored claim as it was; `error` says what failed.
ClaimSaveResult SaveClaim(TableDatabase& db, const std::string& path, const ModuleKeys& keys,
                          const TravelSheetRecord& record,
                          const std::function<bool()>& confirmReplace,
                          std::string* error = nullptr);

struct MonthSearch {
  bool anyStored = false;            // clbx.edb holds a claim
  bool anyInMonth = false;           // the working copy holds one
  std::vector<std::string> numbers;  // distinct 编号 texts in table order
  bool failed = false;               // a table could not be opened or the copy written
  std::string error;
};

// Copies the claims of the year and month into the working table (replacing it) and lists
// their numbers. With no stored claim at all the working table is left as it is.
MonthSearch FindMonthSheets(TableDatabase& db, const std::string& claimPath,
                            const std::string& workPath, const ModuleKeys& keys, int year,
                            int month);

// The claim of the working table whose 编号 equals the number text (within 1e-7).
bool LoadWorkingClaim(TableDatabase& db, const std::string& workPath, const ModuleKeys& keys,
                      const std::string& numberText, TravelSheetRecord* out);

// Every stored claim of a table, in table order (tests and checks).
std::vector<TravelSheetRecord> ReadAllClaims(TableDatabase& db, const std::string& path,
                                             const ModuleKeys& keys);

}  // namespace kelvra
