/*
 * Holds the print target and form text shared by the travel windows in a function-local static,
 * and asks the shell for the database and folder again on each call.
 */
#include "travel/travel_state.h"

#include "shell/login_state.h"
#include "shell/module_database.h"

namespace kelvra {

namespace {
struct State {
  PrintOptions printTarget;
  std::string formText;
};
State& Storage() {
  static State state;
  return state;
}
}  // namespace

TableDatabase& TravelDatabase() { return ModuleDatabase(SkinModule::Travel); }

std::string TravelClaimTablePath() {
  return ModuleLoginState(SkinModule::Travel).AccountingFolder + "\\clbx.edb";
}

PrintOptions& TravelPrintTarget() { return Storage().printTarget; }

std::string& TravelFormTextOverride() { return Storage().formText; }

}  // namespace kelvra
