/*
 * Gives the payroll windows common access to the module's database, login values, table paths and
 * hooks. Paths are joined from the login folders on each call, so a changed folder counts at once;
 * the hooks live in one static object.
 */
#include "payroll/payroll_state.h"

#include "core/files/files.h"
#include "shell/login_state.h"
#include "shell/module_database.h"

namespace kelvra {

TableDatabase& PayrollDatabase() { return ModuleDatabase(SkinModule::Payroll); }

LoginState& PayrollLoginState() { return ModuleLoginState(SkinModule::Payroll); }

std::string WageAccountSetsFile(const LoginState& state) {
  return JoinPath(state.PayrollFolder, "gzzt.edb");
}

std::string MonthWagesFile(const LoginState& state) {
  return JoinPath(state.PayrollFolder, "gzjl.edb");
}

std::string LedgerAccountsFile(const LoginState& state) {
  return JoinPath(state.AccountingFolder, "zzkm.edb");
}

PayrollWindowHooks& PayrollHooks() {
  static PayrollWindowHooks hooks;
  return hooks;
}

}  // namespace kelvra
