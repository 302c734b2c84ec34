/*
 * Keeps the operators module's skinned objects in one static store and runs the login and users
 * windows on them. ConstructOperatorsObjects has to run first, because both run functions
 * dereference the stored pointers. Each window lives on the stack of its run function, and
 * runningLogin points to the login window for LoginWindowHandle.
 */
#include "operators/operators_module.h"

#include <memory>

#include "operators/login_window.h"
#include "operators/users_window.h"
#include "shell/login_state.h"

namespace kelvra {

namespace {
struct Objects {
  std::unique_ptr<LoginObjects> login;
  std::unique_ptr<UsersObjects> users;
  LoginWindow* runningLogin = nullptr;  // the login window while RunLoginWindow runs
};
Objects& Storage() {
  static Objects objects;
  return objects;
}
}  // namespace

void ConstructOperatorsObjects() {
  Objects& o = Storage();
  // The login pointer stands for both objects, which are made and reset together.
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

void RunLoginWindow(std::function<void()> onceShown) {
  LoginWindow window(OperatorsLoginObjects(), ModuleLoginState(SkinModule::SystemWindows));
  Objects& o = Storage();
  // Remembers an outer login window, so that a nested run hands the handle back to it.
  LoginWindow* outer = o.runningLogin;
  o.runningLogin = &window;
  window.SetOnceShown(std::move(onceShown));
  window.RunModal();
  window.RunOnceShown();
  o.runningLogin = outer;
}

HWND LoginWindowHandle() {
  LoginWindow* w = Storage().runningLogin;
  return w && w->Form().IsLoaded() ? w->Form().Hwnd() : nullptr;
}

void RunUsersWindow(HWND owner) {
  UsersWindow window(OperatorsUsersObjects(), ModuleLoginState(SkinModule::SystemWindows));
  window.RunModal(owner);
}

}  // namespace kelvra
