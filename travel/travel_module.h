// The travel-expense module: the travel window "差旅费专项管理" and its history window
// "差旅费查询". Its skinned objects belong to the travel module's toolkit and are made once at
// start-up. The windows' shared state is in travel_state.h.
#pragma once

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

}  // namespace kelvra
