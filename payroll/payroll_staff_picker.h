// The payroll window's staff picker "职工筛选器": staff listed by department; "添加" hands the
// highlighted name to the payroll window, which adds it to the month's wage table as a new member
// row (asking first when the name is already there). Non-modal with the payroll window and stays
// open for several additions.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "payroll/rules/staff_pick.h"
#include "payroll/staff_lists.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"

namespace kelvra {

// Where "添加" puts the name: a new member row of the wage table.
using AddWageRowTo = std::function<void(const std::string& name)>;

class PayrollStaffPicker {
 public:
  explicit PayrollStaffPicker(AddWageRowTo addWageRow);
  ~PayrollStaffPicker();
  rt::Window& Form() { return form_; }
  TreeBox& Tree();
  bool Open(HWND owner);

  void OnPayrollStaffPickerCreated();
  // "添加": the highlighted name (not the checked ones) into the wage table; nothing without one.
  void AddPickedWageRow();
  // "清空": empties both staff lists.
  void ClearStaffList();
  // "全部": lists all staff again.
  void ShowAllStaff();

 private:
  AddWageRowTo addWageRow_;
  rt::Window form_;
  StaffBrowser browser_;
};

// Opens the picker owned by `owner` (one at a time; a second call brings it forward), and the
// picker open now (nullptr when none is).
void OpenPayrollStaffPickerFor(AddWageRowTo addWageRow, HWND owner);
PayrollStaffPicker* OpenPayrollStaffPickerInstance();
// Destroys the picker (the module's objects go).
void ClosePayrollStaffPicker();

}  // namespace kelvra
