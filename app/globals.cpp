#include "app/globals.h"

#include "app/login_state.h"
#include "app/main_window.h"
#include "operators/login_window.h"
#include "operators/users_window.h"

namespace kelvra {
namespace {

ProgramObjects& Storage() {
  static ProgramObjects objects;
  return objects;
}

}  // namespace

LoginState& ModuleLoginState(SkinModule module) {
  static LoginState states[5];
  return states[static_cast<int>(module)];
}

void ConstructGlobals() {
  ProgramObjects& o = Storage();
  if (o.main) return;
  o.main = std::make_unique<MainWindowObjects>(ModuleSkinKit(SkinModule::Main));
  o.login = std::make_unique<LoginObjects>(ModuleSkinKit(SkinModule::SystemWindows));
  o.users = std::make_unique<UsersObjects>(ModuleSkinKit(SkinModule::SystemWindows));
  for (int m = 0; m < 5; ++m) ModuleLoginState(static_cast<SkinModule>(m)) = LoginState{};
}

void DestroyGlobals() {
  ProgramObjects& o = Storage();
  o.main.reset();
  o.login.reset();
  o.users.reset();
  for (int m = 0; m < 5; ++m) ModuleLoginState(static_cast<SkinModule>(m)) = LoginState{};
}

ProgramObjects& Globals() { return Storage(); }

void InitModuleSkinKits() {
  static bool started = false;
  if (started) return;
  started = true;
  for (SkinModule m : {SkinModule::Main, SkinModule::Personnel, SkinModule::SystemWindows,
                       SkinModule::Travel, SkinModule::Payroll}) {
    ModuleSkinKit(m).InitSkinKit();
  }
}

TableDatabase& ShellDatabase() {
  static TableDatabase db;
  return db;
}

}  // namespace kelvra
