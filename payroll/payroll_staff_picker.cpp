/*
 * Lists staff for picking and passes the highlighted name to a callback, which does the actual
 * adding. The form supplies the controls, and a StaffBrowser working on that same form fills the
 * tree and lists once creation starts it. Buttons only forward to the browser, the lists or the
 * callback, and the picker stays open after each addition. A static holder owns the one instance.
 */
#include "payroll/payroll_staff_picker.h"

#include <utility>

#include "payroll/payroll_state.h"
#include "payroll/staff_lists.h"
#include "runtime/custom_controls.h"
#include "shell/module_window.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

OwnedModuleWindow<PayrollStaffPicker>& ThePicker() {
  static OwnedModuleWindow<PayrollStaffPicker> picker;
  return picker;
}

// The handlers look these controls up by name. Names and numbers sit in two separate lists side by
// side.
rt::WindowSpec PickerSpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "职工筛选器";
  spec.width = 396;
  spec.height = 497;
  spec.options = rt::kWindowCentre;
  spec.controls = {
      {ControlKind::Label, "部门标签", 8, 8, 160, 18, "部门列表"},
      rt::ControlSpec(ControlKind::Custom, "部门树型框", 8, 28, 160, 366)
          .Custom(rt::kTreeBoxControl),
      {ControlKind::Label, "职工标签", 176, 8, 190, 18, "职工列表"},
      {ControlKind::CheckedListBox, "所有名框", 176, 28, 128, 366},
      {ControlKind::ListBox, "所有号框", 306, 28, 66, 366},
      {ControlKind::Button, "按钮1", 8, 406, 160, 32, "添加到工资表"},
      {ControlKind::Button, "全部显示按钮1", 176, 406, 96, 32, "清空列表"},
      {ControlKind::Button, "全部显示按钮", 280, 406, 92, 32, "全部"},
  };
  return spec;
}

}  // namespace

// browser_ is given form_, so form_ has to be declared, and thus built, before it.
PayrollStaffPicker::PayrollStaffPicker(AddWageRowTo addWageRow)
    : addWageRow_(std::move(addWageRow)),
      form_(PickerSpec()),
      browser_(form_, PayrollLoginState()) {
  form_.onCreate = [this](rt::Window& w) {
    RegisterModuleWindow(w.Hwnd());
    w["按钮1"].onClick = [this](rt::Control&) { AddPickedWageRow(); };
    w["全部显示按钮1"].onClick = [this](rt::Control&) { ClearStaffList(); };
    w["全部显示按钮"].onClick = [this](rt::Control&) { ShowAllStaff(); };
    // Comes last, so the buttons are already connected when the browser starts.
    OnPayrollStaffPickerCreated();
  };
  form_.onDestroy = [](rt::Window& w) { UnregisterModuleWindow(w.Hwnd()); };
}

PayrollStaffPicker::~PayrollStaffPicker() { EndOwnedModuleForm(form_); }

TreeBox& PayrollStaffPicker::Tree() { return browser_.Tree(); }

bool PayrollStaffPicker::Open(HWND owner) { return form_.Load(owner); }

void PayrollStaffPicker::OnPayrollStaffPickerCreated() { browser_.Start(); }

void PayrollStaffPicker::AddPickedWageRow() {
  rt::Control& names = form_["所有名框"];
  // Without a highlighted row there is no name to read, so the click does nothing.
  if (names.Selected() < 0) return;
  if (addWageRow_) addWageRow_(names.ItemText(names.Selected()));
}

// Both lists are emptied together, so no number is left without its name.
void PayrollStaffPicker::ClearStaffList() {
  form_["所有名框"].ClearItems();
  form_["所有号框"].ClearItems();
}

void PayrollStaffPicker::ShowAllStaff() { browser_.ShowAllStaff(); }

// If the picker is already open, the callback passed here is dropped and the earlier one stays in
// use.
void OpenPayrollStaffPickerFor(AddWageRowTo addWageRow, HWND owner) {
  OwnedModuleWindow<PayrollStaffPicker>& picker = ThePicker();
  if (picker.BringToFront()) return;
  if (!picker.Make(std::move(addWageRow)).Open(owner)) picker.Reset();
}

PayrollStaffPicker* OpenPayrollStaffPickerInstance() { return ThePicker().Loaded(); }

void ClosePayrollStaffPicker() { ThePicker().Reset(); }

}  // namespace kelvra
