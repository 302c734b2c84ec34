// The login window "操作员登录": group, name and password; a good login fills the login values
// of the system-windows module's login record; the window also changes the operator's own
// password and ends the program on request.
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/operators/operator_groups.h"
#include "runtime/window.h"
#include "skin/controls/check_box.h"
#include "skin/controls/edit_box.h"
#include "skin/controls/label.h"
#include "skin/controls/picture.h"
#include "skin/controls/push_button.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct LoginState;

struct LoginObjects {
  explicit LoginObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;
  std::unique_ptr<SkinEditBox> passwordBox;
  std::unique_ptr<SkinCheckBox> hidePasswordCheck;
  std::array<std::unique_ptr<SkinPushButton>, 3> buttons;
  std::unique_ptr<SkinLabel> welcomeLabel, groupLabel, nameLabel, passwordLabel;
  std::unique_ptr<SkinPicture> bannerPicture;
};

// The commands of the three buttons (in the order of LoginObjects::buttons) and of the O, B and
// C keys.
enum class LoginCommand {
  kLogIn = 1,       // 登录
  kChangePassword,  // 修改密码
  kExit,            // 退出
};

class LoginWindow {
 public:
  LoginWindow(LoginObjects& objects, LoginState& state);
  ~LoginWindow();

  // Opens the window modally with no owner; returns when it has closed.
  void RunModal();
  // Work for once the window is first shown (before the shown hook), or when the modal loop
  // ends without it having run: what the program wants done while the operator logs in.
  void SetOnceShown(std::function<void()> work) { onceShown_ = std::move(work); }
  void RunOnceShown();
  rt::Window& Form() { return form_; }
  LoginObjects& Objects() { return objects_; }

  void OnLoginWindowCreated();
  void OnLoginGroupChosen();
  void CheckOperatorLogin();
  void ChangeOperatorPassword();
  void EndProgram();
  void RunLoginCommand(LoginCommand command);
  void OnLoginWindowNotify(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);
  // The key-down hook of the skinned window: Enter logs in; O, B and C run their commands only
  // while the password box does not have the focus. kHookPass for other keys.
  int32_t OnLoginKeyDown(int32_t focusedControlId, int virtualKey);

  const std::vector<OperatorGroupRow>& GroupRows() const { return rows_; }
  bool LoggedIn() const { return loggedIn_; }

 private:
  // After a good login against a password stored as typed (an operator table from an earlier
  // installation): stores its hash in place of it.
  void UpgradeClearPassword(int group, int name, const std::string& typed);

  LoginObjects& objects_;
  LoginState& state_;
  rt::Window form_;
  std::vector<OperatorGroupRow> rows_;       // LoginGroupRows
  std::vector<std::string> passwordCopies_;  // the chosen group's stored hashes
  std::string tableError_;                   // why the operator table could not be read
  std::function<void()> onceShown_;
  bool loggedIn_ = false;
  bool ending_ = false;
};

// Called once the login window is shown, inside its modal loop (tests drive the window here);
// the login window's ShownHookOf.
void SetLoginShownHook(std::function<void(LoginWindow&)> hook);

// What the login says when the operator table cannot be read: the store's reason and that the
// table can be restored from a backup.
std::string OperatorTableDamagedText(const std::string& storeError);

// The stored banner picture of the login window (PNG content; the picture loader reads pictures by
// content).
const std::string& LoginBannerImage();

}  // namespace kelvra
