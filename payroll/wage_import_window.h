// The wage import window "工资导入": the year and month of another month's stored table (or the
// set's empty one), handed to the payroll window that loads it into its grid and keeps its own
// year and month, so that "保存" stores the imported figures under that month.
#pragma once
#include <functional>
#include <string>

#include "runtime/window.h"

namespace kelvra {

// What "开始" does with the year and month typed.
using ImportMonthWagesFrom = std::function<void(const std::string& year, const std::string& month)>;

class WageImportWindow {
 public:
  explicit WageImportWindow(ImportMonthWagesFrom import);
  ~WageImportWindow();
  // Modal with the owner; returns when the window has closed.
  void RunModal(HWND owner);
  rt::Window& Form() { return form_; }
  // "开始"
  void ImportMonthWages();

 private:
  ImportMonthWagesFrom import_;
  rt::Window form_;
};

// Called once the import window is shown, inside its modal loop (tests drive it here).
void SetWageImportShownHook(std::function<void(WageImportWindow&)> hook);

}  // namespace kelvra
