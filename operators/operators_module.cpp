#include "operators/operators_module.h"

#include <memory>

#include "operators/login_window.h"
#include "operators/users_window.h"
#include "shell/module_database.h"

namespace kelvra {

namespace {
struct Objects {
  std::unique_ptr<LoginObjects> login;
  std::unique_ptr<UsersObjects> users;
};
Objects& Storage() {
  static Objects objects;
  return objects;
}
}  // namespace

void ConstructOperatorsObjects() {
  Objects& o = Storage();
  if (o.login) return;
  o.login = std::make_unique<LoginObjects>(ModuleSkinKit(SkinModule::SystemWindows));
  o.users = std::make_unique<UsersObjects>(ModuleSkinKit(SkinModule::SystemWindows));
}

void DestroyOperatorsObjects() {
  Objects& o = Storage();
  o.login.reset();
  o.users.reset();
}

LoginObjects& OperatorsLoginObjects() { return *Storage().login; }
UsersObjects& OperatorsUsersObjects() { return *Storage().users; }

TableDatabase& OperatorsDatabase() { return ModuleDatabase(SkinModule::SystemWindows); }

}  // namespace kelvra
