#include "travel/travel_module.h"

#include <memory>

#include "shell/login_state.h"
#include "shell/module_database.h"
#include "travel/travel_history_window.h"
#include "travel/travel_window.h"

namespace kelvra {

namespace {
struct Objects {
  std::unique_ptr<TravelObjects> travel;
  std::unique_ptr<TravelWindow> window;
  std::unique_ptr<TravelHistoryWindow> history;
  PrintOptions printTarget;
  std::string formText;
};
Objects& Storage() {
  static Objects objects;
  return objects;
}
}  // namespace

void ConstructTravelObjects() {
  Objects& o = Storage();
  if (o.travel) return;
  o.travel = std::make_unique<TravelObjects>(ModuleSkinKit(SkinModule::Travel));
}

void DestroyTravelObjects() {
  Objects& o = Storage();
  o.history.reset();
  o.window.reset();
  o.travel.reset();
}

TravelObjects& TravelModuleObjects() {
  ConstructTravelObjects();
  return *Storage().travel;
}

void OpenTravelModuleWindow() {
  Objects& o = Storage();
  if (o.window && o.window->Form().IsLoaded()) {
    SetForegroundWindow(o.window->Form().Hwnd());
    return;
  }
  // The window of an earlier opening is gone; its object goes with it now.
  o.window =
      std::make_unique<TravelWindow>(TravelModuleObjects(), ModuleLoginState(SkinModule::Travel));
  if (!o.window->Open()) o.window.reset();
}

TravelWindow* TravelWindowInstance() {
  Objects& o = Storage();
  return o.window && o.window->Form().IsLoaded() ? o.window.get() : nullptr;
}

void OpenTravelHistory() {
  Objects& o = Storage();
  if (o.history && o.history->Form().IsLoaded()) {
    SetForegroundWindow(o.history->Form().Hwnd());
    return;
  }
  o.history = std::make_unique<TravelHistoryWindow>(ModuleLoginState(SkinModule::Travel));
  if (!o.history->Open()) o.history.reset();
}

TravelHistoryWindow* TravelHistoryInstance() {
  Objects& o = Storage();
  return o.history && o.history->Form().IsLoaded() ? o.history.get() : nullptr;
}

TableDatabase& TravelDatabase() { return ModuleDatabase(SkinModule::Travel); }

std::string TravelClaimTablePath() {
  return ModuleLoginState(SkinModule::Travel).AccountingFolder + "\\clbx.edb";
}

PrintOptions& TravelPrintTarget() { return Storage().printTarget; }

std::string& TravelFormTextOverride() { return Storage().formText; }

}  // namespace kelvra
