// The payroll module: the payroll window with its month's wage table, the account-set designer
// and the wage import. Its skinned objects belong to the payroll toolkit and are made once
// before any window exists; its login record is filled by the main window's payroll launcher.
#pragma once
#include <windows.h>

namespace kelvra {

class PayrollWindow;
struct PayrollObjects;

// Makes the module's objects (idempotent) and destroys them again (closing its windows).
void ConstructPayrollObjects();
void DestroyPayrollObjects();
PayrollObjects& ThePayrollObjects();

// The payroll window, non-modal with the parent; a second call brings the open one forward.
void OpenPayrollWindow(HWND parent);
// The payroll window while it is open (nullptr otherwise).
PayrollWindow* OpenPayrollWindowInstance();

}  // namespace kelvra
