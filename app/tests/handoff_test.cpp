// What each launcher hands its module: exactly its values, nothing of the others.
#include <gtest/gtest.h>

#include "core/crypto/keys.h"
#include "shell/module_handoff.h"

namespace kelvra {
namespace {

LoginState Filled() {
  KeyMaterial m = DefaultKeyMaterial();
  std::vector<std::string> stored;
  LoginState s;
  EXPECT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &s.RunTimeKey));
  s.StoredIniPassword = stored.at(0);
  s.StoredTablePassword = stored.at(1);
  s.HrFolder = "P\\rsk";
  s.PayrollFolder = "P\\gzk";
  s.AccountingFolder = "P\\hsk";
  s.CommissionFolder = "P\\tck";
  s.FirmName = "单位";
  s.MainWindowRef = reinterpret_cast<HWND>(0x1234);
  s.CurrentOperator = "yyy";
  s.CurrentGroup = "管理员";
  s.GroupRightNames = {"数据备份"};
  s.GroupRightFlags = {true};
  s.UserTablePath = "P\\rgk\\pswd.edb";
  return s;
}

// Which values arrived, as a text of field names.
std::string Arrived(const LoginState& to) {
  std::string r;
  auto add = [&](bool present, const char* name) {
    if (present) r += std::string(r.empty() ? "" : " ") + name;
  };
  add(!to.HrFolder.empty(), "hr");
  add(!to.PayrollFolder.empty(), "payroll");
  add(!to.AccountingFolder.empty(), "accounting");
  add(!to.CommissionFolder.empty(), "commission");
  add(!to.RunTimeKey.empty(), "key");
  add(!to.StoredTablePassword.empty(), "table");
  add(!to.StoredIniPassword.empty(), "ini");
  add(!to.TablePasswordText.empty(), "clear");
  add(!to.FirmName.empty(), "firm");
  add(to.MainWindowRef != nullptr, "main");
  add(!to.CurrentOperator.empty(), "operator");
  add(!to.CurrentGroup.empty(), "group");
  add(!to.GroupRightNames.empty() && !to.GroupRightFlags.empty(), "rights");
  add(!to.UserTablePath.empty(), "users");
  return r;
}

TEST(Handoff, EachLauncherCopiesItsOwnValues) {
  const LoginState from = Filled();
  struct Case {
    uint32_t values;
    const char* arrived;
  } cases[] = {
      {kRosterHandoff, "hr key table firm main"},
      {kPayrollHandoff, "hr payroll accounting commission clear firm operator"},
      {kTravelHandoff, "accounting key table"},
      {kBackupHandoff, "key ini"},
      {kUsersHandoff, "key table operator group rights users"},
  };
  for (const Case& c : cases) {
    LoginState to;
    HandOffLoginValues(from, to, c.values);
    EXPECT_EQ(Arrived(to), c.arrived);
  }
  // The payroll module gets the table password in the clear; nothing when it cannot be
  // deciphered (another installation's key), and an earlier one is not left behind.
  LoginState payroll;
  HandOffLoginValues(from, payroll, kPayrollHandoff);
  std::string password;
  ASSERT_TRUE(TablePasswordText({from.RunTimeKey, from.StoredTablePassword}, &password));
  EXPECT_EQ(payroll.TablePasswordText, password);
  LoginState wrong = from;
  wrong.RunTimeKey = "another key";
  HandOffLoginValues(wrong, payroll, kPayrollHandoff);
  EXPECT_TRUE(payroll.TablePasswordText.empty());
}

}  // namespace
}  // namespace kelvra
