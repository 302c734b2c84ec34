/*
 * Owns the payroll module's skin objects and its main window, and connects that window's buttons
 * to the module's other windows. The objects are made on first need and the hooks are linked at
 * the same moment; opening the payroll window goes through ThePayrollObjects and so triggers both.
 * Teardown runs the other way: dependent windows first, then the payroll window, then the objects
 * it draws with.
 */
#include "payroll/payroll_module.h"

#include <memory>

#include "payroll/account_set_designer.h"
#include "payroll/fill_dialog.h"
#include "payroll/pay_slips_window.h"
#include "payroll/payroll_staff_picker.h"
#include "payroll/payroll_state.h"
#include "payroll/payroll_window.h"
#include "payroll/staff_picker.h"
#include "payroll/statistics_window.h"
#include "shell/module_window.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

namespace {
struct Storage {
  std::unique_ptr<PayrollObjects> objects;
  OwnedModuleWindow<PayrollWindow> window;
};
Storage& TheStorage() {
  static Storage s;
  return s;
}

// The payroll window's buttons open the module's other windows with what each takes from it.
void LinkPayrollWindows(PayrollWindowHooks& hooks) {
  // A hook that is already set is kept; only empty ones get the module's own window.
  if (!hooks.openFillDialog) {
    hooks.openFillDialog = [](PayrollWindow& payroll) {
      OpenFillDialogFor(payroll, payroll.FillTargetColumn(), payroll.FillTargetCaption(),
                        payroll.Form().Hwnd());
    };
  }
  if (!hooks.openPaySlips) {
    hooks.openPaySlips = [](PayrollWindow& payroll) {
      // Status label 2 holds the month title, which becomes the heading of the slips.
      OpenPaySlipsFor(payroll.WageGrid(), payroll.StatusText(2), payroll.Form().Hwnd());
    };
  }
  if (!hooks.openStatistics) {
    hooks.openStatistics = [](PayrollWindow& payroll) {
      OpenStatisticsFor(payroll.SetNames(), payroll.Form().Hwnd());
    };
  }
  if (!hooks.openStaffPicker) {
    hooks.openStaffPicker = [](PayrollWindow& payroll) {
      // The callback keeps a reference to the payroll window, so the picker must not outlive it.
      OpenPayrollStaffPickerFor([&payroll](const std::string& name) { payroll.AddWageRow(name); },
                                payroll.Form().Hwnd());
    };
  }
  if (!hooks.pickMembers) {
    hooks.pickMembers = [](AccountSetDesigner& designer) {
      rt::Window& form = designer.Form();
      PickStaffInto(form.Hwnd(), PayrollLoginState(), {&form["员工列表"], &form["编号列表"]});
    };
  }
}
}  // namespace

void ConstructPayrollObjects() {
  Storage& s = TheStorage();
  if (s.objects) return;
  s.objects = std::make_unique<PayrollObjects>(ModuleSkinKit(SkinModule::Payroll));
  LinkPayrollWindows(PayrollHooks());
}

// The order matters: the fill dialog and the picker refer to the payroll window, which in turn
// refers to the objects.
void DestroyPayrollObjects() {
  Storage& s = TheStorage();
  CloseFillDialog();
  ClosePaySlips();
  CloseStatistics();
  ClosePayrollStaffPicker();
  s.window.Reset();
  s.objects.reset();
}

PayrollObjects& ThePayrollObjects() {
  ConstructPayrollObjects();
  return *TheStorage().objects;
}

void OpenPayrollWindow(HWND parent) {
  OwnedModuleWindow<PayrollWindow>& slot = TheStorage().window;
  if (slot.BringToFront()) return;
  // Clears what a closed window left behind before a new one is made; a failed load empties the
  // slot again.
  slot.Reset();
  if (!slot.Make(ThePayrollObjects(), PayrollLoginState()).Form().Load(parent)) slot.Reset();
}

PayrollWindow* OpenPayrollWindowInstance() { return TheStorage().window.Loaded(); }

}  // namespace kelvra
