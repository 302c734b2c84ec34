#include "app/globals.h"

#include "app/main_window.h"
#include "maintenance/maintenance_module.h"
#include "operators/operators_module.h"
#include "payroll/payroll_module.h"
#include "personnel/personnel_module.h"
#include "shell/login_state.h"
#include "travel/travel_module.h"

namespace kelvra {
namespace {

ProgramObjects& Storage() {
  static ProgramObjects objects;
  return objects;
}

}  // namespace

void ConstructGlobals() {
  ProgramObjects& o = Storage();
  if (o.main) return;
  o.main = std::make_unique<MainWindowObjects>(ModuleSkinKit(SkinModule::Main));
  ConstructOperatorsObjects();
  ConstructPayrollObjects();
  ConstructPersonnelObjects();
  ConstructTravelObjects();
  ConstructMaintenanceObjects();
  ResetModuleLoginStates();
}

void DestroyGlobals() {
  ProgramObjects& o = Storage();
  o.main.reset();
  DestroyMaintenanceObjects();
  DestroyOperatorsObjects();
  DestroyPayrollObjects();
  DestroyPersonnelObjects();
  DestroyTravelObjects();
  DestroyMaintenanceObjects();
  ResetModuleLoginStates();
}

ProgramObjects& Globals() { return Storage(); }

}  // namespace kelvra
