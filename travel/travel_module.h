// The travel-expense module: the travel window "差旅费专项管理" and its history window
// "差旅费查询". Its skinned objects belong to the travel module's toolkit and are made once at
// start-up.
#pragma once
#include <windows.h>

#include <string>

#include "core/table/table_db.h"
#include "report/report_print.h"

namespace kelvra {

struct TravelObjects;
class TravelWindow;
class TravelHistoryWindow;

// Makes the module's objects (idempotent) and destroys them again.
void ConstructTravelObjects();
void DestroyTravelObjects();
TravelObjects& TravelModuleObjects();

// The entry of the main window's travel launcher: opens the travel window non-modally without
// a parent (an open one comes to the front). The launcher has filled the module's login record.
void OpenTravelModuleWindow();
// The travel window while it is open (nullptr otherwise).
TravelWindow* TravelWindowInstance();

// The history window, non-modal without an owner (an open one comes to the front).
void OpenTravelHistory();
TravelHistoryWindow* TravelHistoryInstance();

// The module's table database and the claim table clbx.edb in the accounting folder.
TableDatabase& TravelDatabase();
std::string TravelClaimTablePath();

// The claim form's definition text the travel window loads: the stored one unless a test
// puts another here (empty: the stored one).
std::string& TravelFormTextOverride();

// Where "打印" prints: the default printer without a dialog; tests aim it at a file printer.
PrintOptions& TravelPrintTarget();

}  // namespace kelvra
