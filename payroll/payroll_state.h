// What the payroll windows share: the module's table database, its login values, the tables'
// files, and the links from the payroll window to the windows the module opens from it.
#pragma once
#include <functional>
#include <string>

#include "core/table/table_db.h"

namespace kelvra {

struct LoginState;
class PayrollWindow;
class AccountSetDesigner;

// The module's table database.
TableDatabase& PayrollDatabase();
// The module's login values (folders, table password, operator), filled by the main window's
// payroll launcher.
LoginState& PayrollLoginState();

// The module's tables: the wage account sets "gzzt.edb" and the stored months "gzjl.edb" in the
// payroll folder, the ledger accounts "zzkm.edb" in the accounting folder.
std::string WageAccountSetsFile(const LoginState& state);
std::string MonthWagesFile(const LoginState& state);
std::string LedgerAccountsFile(const LoginState& state);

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
