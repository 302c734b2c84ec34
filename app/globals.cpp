#include "app/globals.h"

#include "app/main_window.h"
#include "maintenance/maintenance_module.h"
#include "operators/operators_module.h"
#include "shell/login_state.h"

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
  ConstructMaintenanceObjects();
  ResetModuleLoginStates();
}

void DestroyGlobals() {
  ProgramObjects& o = Storage();
  o.main.reset();
  DestroyMaintenanceObjects();
  DestroyOperatorsObjects();
  ResetModuleLoginStates();
}

ProgramObjects& Globals() { return Storage(); }

void InitModuleSkinKits() {
  static bool started = false;
  if (started) return;
  started = true;
  for (SkinModule m : {SkinModule::Main, SkinModule::Personnel, SkinModule::SystemWindows,
                       SkinModule::Travel, SkinModule::Payroll}) {
    ModuleSkinKit(m).InitSkinKit();
  }
}

}  // namespace kelvra
