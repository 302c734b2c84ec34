/*
 * Keeps the travel module's skinned objects and its two windows in one function-local static and
 * controls when they come and go. Opening a window first tries to bring the existing one to the
 * front; otherwise its slot makes a new one, and a failed Open empties the slot again. The windows
 * know each other only through callbacks: the travel window gets one that opens the history, and
 * the history gets one that looks up the travel window when a claim is chosen.
 */
#include "travel/travel_module.h"

#include <memory>

#include "shell/login_state.h"
#include "shell/module_window.h"
#include "travel/travel_history_window.h"
#include "travel/travel_window.h"

namespace kelvra {

namespace {
struct Objects {
  std::unique_ptr<TravelObjects> travel;
  OwnedModuleWindow<TravelWindow> window;
  OwnedModuleWindow<TravelHistoryWindow> history;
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
  // The windows go before the skinned objects, since TravelWindow holds a reference to them.
  o.history.Reset();
  o.window.Reset();
  o.travel.reset();
}

TravelObjects& TravelModuleObjects() {
  ConstructTravelObjects();
  return *Storage().travel;
}

void OpenTravelModuleWindow() {
  OwnedModuleWindow<TravelWindow>& slot = Storage().window;
  if (slot.BringToFront()) return;
  // The window of an earlier opening is gone; its object goes with it now.
  TravelWindow& window = slot.Make(TravelModuleObjects(), ModuleLoginState(SkinModule::Travel),
                                   [] { OpenTravelHistory(); });
  if (!window.Open()) slot.Reset();
}

TravelWindow* TravelWindowInstance() { return Storage().window.Loaded(); }

void OpenTravelHistory() {
  OwnedModuleWindow<TravelHistoryWindow>& slot = Storage().history;
  if (slot.BringToFront()) return;
  // A chosen claim goes to the travel window open at that moment, if any.
  TravelHistoryWindow& history =
      slot.Make(ModuleLoginState(SkinModule::Travel),
                []() -> TravelClaimTarget* { return TravelWindowInstance(); });
  if (!history.Open()) slot.Reset();
}

TravelHistoryWindow* TravelHistoryInstance() { return Storage().history.Loaded(); }

}  // namespace kelvra
