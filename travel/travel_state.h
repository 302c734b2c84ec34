// What the travel windows share: the module's table database, the claim table, the claim form's
// definition text and where a print goes.
#pragma once
#include <string>

#include "core/table/table_db.h"
#include "report/report_print.h"

namespace kelvra {

// The module's table database and the claim table clbx.edb in the accounting folder.
TableDatabase& TravelDatabase();
std::string TravelClaimTablePath();

// The claim form's definition text the travel window loads: the stored one unless a test
// puts another here (empty: the stored one).
std::string& TravelFormTextOverride();

// Where "打印" prints: the default printer without a dialog; tests aim it at a file printer.
PrintOptions& TravelPrintTarget();

}  // namespace kelvra
