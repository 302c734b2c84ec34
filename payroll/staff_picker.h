// The multi-choice staff picker "职工筛选器": staff listed by department (the department tree),
// checked names added to the chosen lists, which are handed to another window's two parallel
// list boxes (names and 档案编号). Modal over the window that opens it; it starts with all staff
// listed and the target's current choice preloaded, and nothing reaches the target until "确定".
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "payroll/rules/staff_pick.h"
#include "payroll/staff_lists.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"

namespace kelvra {

struct LoginState;

// The two list boxes of another window that the picker fills: names, and the 档案编号 of the same
// staff item by item. Each control knows its window.
struct StaffPickerTarget {
  rt::Control* names = nullptr;
  rt::Control* numbers = nullptr;
};

class StaffPicker {
 public:
  StaffPicker(const LoginState& state, StaffPickerTarget target);
  ~StaffPicker();
  rt::Window& Form() { return form_; }
  TreeBox& Tree();
  // Modal over the owner; returns when the picker has closed (1 when the choice was delivered).
  int RunModal(HWND owner);

  void OnStaffPickerCreated();
  void PreloadChosenStaff();
  void CheckAllStaff();
  void AddCheckedStaff();
  void RemoveChosenStaff();
  void ClearChosenStaff();
  void ShowAllStaff();
  void DeliverPickedStaff();
  const std::vector<StaffEntry>& Chosen() const { return chosen_; }

 private:
  void ShowChosen(int select);

  const LoginState& state_;
  StaffPickerTarget target_;
  rt::Window form_;
  StaffBrowser browser_;
  std::vector<StaffEntry> chosen_;
};

// Opens the picker modally over the owner for the target.
void PickStaffInto(HWND owner, const LoginState& state, StaffPickerTarget target);
// Called once the picker is shown, inside its modal loop (tests drive it here).
void SetStaffPickerShownHook(std::function<void(StaffPicker&)> hook);

}  // namespace kelvra
