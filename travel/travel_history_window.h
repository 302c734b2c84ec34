// The travel history window "差旅费查询": the claims of one month, found by their fill-in date,
// and a chosen claim loaded back into the travel window.
#pragma once
#include <windows.h>

#include <string>

#include "runtime/window.h"

namespace kelvra {

struct LoginState;

class TravelHistoryWindow {
 public:
  explicit TravelHistoryWindow(LoginState& state);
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
  rt::Window form_;
};

}  // namespace kelvra
