// The travel history window "差旅费查询": the claims of one month, found by their fill-in date,
// and a chosen claim loaded back into the travel window.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "runtime/window.h"
#include "travel/rules/travel_sheet.h"

namespace kelvra {

struct LoginState;

// Where a claim chosen in the history goes: the travel window.
class TravelClaimTarget {
 public:
  // The claim's number and stored record into the sheet.
  virtual void ShowClaim(const std::string& numberText, const TravelSheetRecord& record) = 0;

 protected:
  ~TravelClaimTarget() = default;
};

class TravelHistoryWindow {
 public:
  // `claimTarget` gives the window a chosen claim goes to, or nullptr while none is open.
  TravelHistoryWindow(LoginState& state, std::function<TravelClaimTarget*()> claimTarget);
  ~TravelHistoryWindow();
  TravelHistoryWindow(const TravelHistoryWindow&) = delete;
  TravelHistoryWindow& operator=(const TravelHistoryWindow&) = delete;

  bool Open();
  rt::Window& Form() { return form_; }

  // "查找": the month's claims into the working table and their numbers into the list.
  void FindMonthSheets();
  // Double-click on an entry: the claim back into the travel window.
  void ReopenTravelSheet();

 private:
  LoginState& state_;
  std::function<TravelClaimTarget*()> claimTarget_;
  rt::Window form_;
};

}  // namespace kelvra
