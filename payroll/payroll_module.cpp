#include "payroll/payroll_module.h"

#include <memory>

#include "payroll/account_set_designer.h"
#include "payroll/fill_dialog.h"
#include "payroll/pay_slips_window.h"
#include "payroll/payroll_staff_picker.h"
#include "payroll/payroll_window.h"
#include "payroll/staff_picker.h"
#include "payroll/statistics_window.h"
#include "shell/login_state.h"
#include "shell/module_database.h"

namespace kelvra {

namespace {
struct Storage {
  std::unique_ptr<PayrollObjects> objects;
  std::unique_ptr<PayrollWindow> window;
};
Storage& TheStorage() {
  static Storage s;
  return s;
}
}  // namespace

void ConstructPayrollObjects() {
  Storage& s = TheStorage();
  if (s.objects) return;
  s.objects = std::make_unique<PayrollObjects>(ModuleSkinKit(SkinModule::Payroll));
  PayrollWindowHooks& hooks = PayrollHooks();
  if (!hooks.openFillDialog) hooks.openFillDialog = OpenFillDialogFor;
  if (!hooks.openPaySlips) hooks.openPaySlips = OpenPaySlipsFor;
  if (!hooks.openStatistics) hooks.openStatistics = OpenStatisticsFor;
  if (!hooks.openStaffPicker) hooks.openStaffPicker = OpenPayrollStaffPickerFor;
  if (!hooks.pickMembers) {
    hooks.pickMembers = [](AccountSetDesigner& designer) {
      rt::Window& form = designer.Form();
      PickStaffInto(form.Hwnd(), ModuleLoginState(SkinModule::Payroll),
                    {&form["员工列表"], &form["编号列表"]});
    };
  }
}

void DestroyPayrollObjects() {
  Storage& s = TheStorage();
  CloseFillDialog();
  ClosePaySlips();
  CloseStatistics();
  ClosePayrollStaffPicker();
  s.window.reset();
  s.objects.reset();
}

PayrollObjects& ThePayrollObjects() {
  ConstructPayrollObjects();
  return *TheStorage().objects;
}

TableDatabase& PayrollDatabase() { return ModuleDatabase(SkinModule::Payroll); }

void OpenPayrollWindow(HWND parent) {
  Storage& s = TheStorage();
  if (s.window && s.window->Form().IsLoaded()) {
    SetForegroundWindow(s.window->Form().Hwnd());
    return;
  }
  s.window.reset();
  s.window =
      std::make_unique<PayrollWindow>(ThePayrollObjects(), ModuleLoginState(SkinModule::Payroll));
  if (!s.window->Form().Load(parent)) s.window.reset();
}

PayrollWindow* OpenPayrollWindowInstance() {
  Storage& s = TheStorage();
  return s.window && s.window->Form().IsLoaded() ? s.window.get() : nullptr;
}

PayrollWindowHooks& PayrollHooks() {
  static PayrollWindowHooks hooks;
  return hooks;
}

}  // namespace kelvra
