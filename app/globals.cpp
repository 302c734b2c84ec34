/*
 * Keeps the program objects in one function-local static and makes or destroys them together with
 * the operators, personnel and travel modules' own objects. Login states are reset after both
 * steps.
 */
#include "app/globals.h"

#include "app/main_window.h"
#include "operators/operators_module.h"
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
  // The main pointer doubles as the mark that everything is made. DestroyGlobals empties it, so a
  // later call builds all the objects again.
  if (o.main) return;
  o.main = std::make_unique<MainWindowObjects>(ModuleSkinKit(SkinModule::Main));
  ConstructOperatorsObjects();
  ConstructPersonnelObjects();
  ConstructTravelObjects();
  ResetModuleLoginStates();
}

void DestroyGlobals() {
  ProgramObjects& o = Storage();
  o.main.reset();
  DestroyOperatorsObjects();
  DestroyPersonnelObjects();
  DestroyTravelObjects();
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
