// The wage import window "工资导入": another month's stored table (or the set's empty one) is
// loaded into the payroll window's grid, which keeps its own year and month, so that "保存"
// stores the imported figures under that month.
#pragma once
#include <functional>

#include "runtime/window.h"

namespace kelvra {

class PayrollWindow;

class WageImportWindow {
 public:
  explicit WageImportWindow(PayrollWindow& payroll);
  ~WageImportWindow();
  // Modal with the owner; returns when the window has closed.
  void RunModal(HWND owner);
  rt::Window& Form() { return form_; }
  // "开始"
  void ImportMonthWages();

 private:
  PayrollWindow& payroll_;
  rt::Window form_;
};

// Called once the import window is shown, inside its modal loop (tests drive it here).
void SetWageImportShownHook(std::function<void(WageImportWindow&)> hook);

}  // namespace kelvra
