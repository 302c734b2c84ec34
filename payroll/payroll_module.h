// The payroll module: the payroll window with its month's wage table, the account-set designer
// and the wage import. Its skinned objects belong to the payroll toolkit and are made once
// before any window exists; its login record is filled by the main window's payroll launcher.
#pragma once
#include <windows.h>

#include <functional>

#include "core/table/table_db.h"

namespace kelvra {

class PayrollWindow;
class AccountSetDesigner;
struct PayrollObjects;

// Makes the module's objects (idempotent) and destroys them again (closing its windows).
void ConstructPayrollObjects();
void DestroyPayrollObjects();
PayrollObjects& ThePayrollObjects();

// The module's table database.
TableDatabase& PayrollDatabase();

// The payroll window, non-modal with the parent; a second call brings the open one forward.
void OpenPayrollWindow(HWND parent);
// The payroll window while it is open (nullptr otherwise).
PayrollWindow* OpenPayrollWindowInstance();

// The windows that open from the payroll window's buttons and come with the fill dialog,
// statistics, pay slips and staff pickers. Unset, their buttons open nothing.
struct PayrollWindowHooks {
  std::function<void(PayrollWindow&)> openFillDialog;   // "自动填数"
  std::function<void(PayrollWindow&)> openPaySlips;     // "打印工资条"
  std::function<void(PayrollWindow&)> openStaffPicker;  // "添加行": delivers AddWageRow(name)
  std::function<void(PayrollWindow&)> openStatistics;   // tile "工资统计"
  // The designer's "编辑": the multi-choice picker fills its member and number lists.
  std::function<void(AccountSetDesigner&)> pickMembers;
};
PayrollWindowHooks& PayrollHooks();

}  // namespace kelvra
