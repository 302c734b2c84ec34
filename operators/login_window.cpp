/*
 * Logs an operator in, changes an operator's password or ends the program, in a modal window.
 * Creation reads the operator groups into rows_; choosing a group fills the name list and
 * passwordCopies_, and the index of the chosen name is what ties a typed password to its stored
 * value. Buttons and keys both become a LoginCommand and meet in RunLoginCommand, apart from
 * Enter, which goes straight to the login check. A good login writes the operator and the group's
 * rights into the shared LoginState before the window closes. A close by other means counts as
 * ending the program.
 */
#include "operators/login_window.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/operators/login_rules.h"
#include "core/setup/first_run.h"
#include "core/text/text.h"
#include "operators/operators_state.h"
#include "shell/login_state.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/skin_types.h"

namespace kelvra {
namespace {

// Only the two combos are form controls. The password box, buttons, labels and picture are skin
// controls, added in OnLoginWindowCreated.
rt::WindowSpec LoginSpec() {
  rt::WindowSpec spec;
  spec.caption = "操作员登录";
  spec.width = 490;
  spec.height = 286;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  spec.controls = {
      {rt::ControlKind::Combo, "用户组框", 312, 112, 128, 22},
      {rt::ControlKind::Combo, "姓名框", 312, 138, 128, 22},
  };
  return spec;
}

}  // namespace

std::string OperatorTableDamagedText(const std::string& storeError) {
  return "操作员表已损坏或不能读取，不能登录：\n" + storeError +
         "\n请用备份恢复操作员表（pswd.edb 和 pswd.edt）。";
}

void SetLoginShownHook(std::function<void(LoginWindow&)> hook) {
  ShownHookOf<LoginWindow>() = std::move(hook);
}

LoginObjects::LoginObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)),
      passwordBox(std::make_unique<SkinEditBox>(kit)),
      hidePasswordCheck(std::make_unique<SkinCheckBox>(kit)),
      welcomeLabel(std::make_unique<SkinLabel>(kit)),
      groupLabel(std::make_unique<SkinLabel>(kit)),
      nameLabel(std::make_unique<SkinLabel>(kit)),
      passwordLabel(std::make_unique<SkinLabel>(kit)),
      bannerPicture(std::make_unique<SkinPicture>(kit)) {
  for (auto& b : buttons) b = std::make_unique<SkinPushButton>(kit);
}

LoginWindow::LoginWindow(LoginObjects& objects, LoginState& state)
    : objects_(objects), state_(state), form_(LoginSpec()) {
  form_.onCreate = [this](rt::Window&) { OnLoginWindowCreated(); };
  // Closing in another way than a good login (the system menu, Alt+F4) is the exit command.
  form_.onMayClose = [this](rt::Window&) {
    // A good login and EndProgram both close the form themselves. Without these flags a login
    // would end the program, and the Close in EndProgram would come back here and start it again.
    if (loggedIn_ || ending_) return true;
    EndProgram();
    return true;
  };
  form_.onShown = [this](rt::Window&) {
    // The focus goes to the group box once the window is up: given to a hidden window it
    // would have it activated while still hidden.
    form_["用户组框"].Focus();
    // The waiting work goes first, because the error box below holds this handler up until it is
    // dismissed.
    RunOnceShown();
    if (!tableError_.empty())
      ShowMessageBox(form_.Hwnd(), OperatorTableDamagedText(tableError_), kButtonsOk, "提示：",
                     kIconError);
    RunShownHook(*this);
  };
}

LoginWindow::~LoginWindow() {
  // Cleared first, so that taking the window down cannot be read as the exit command. The form is
  // then destroyed while the members its other handlers use still exist.
  form_.onMayClose = nullptr;
  if (form_.IsLoaded()) form_.Destroy();
}

void LoginWindow::RunModal() { form_.LoadModal(nullptr); }

void LoginWindow::RunOnceShown() {
  // Moved out and cleared before it runs, so the work is done once even if it leads back here. The
  // explicit nullptr is needed because a moved-from std::function is not guaranteed to be empty.
  std::function<void()> work = std::move(onceShown_);
  onceShown_ = nullptr;
  if (work) work();
}

void LoginWindow::OnLoginWindowCreated() {
  HWND hwnd = form_.Hwnd();
  LoginObjects& o = objects_;
  o.skinWindow->SetKeyDownHandler([this](HWND, int32_t id, WPARAM key, LPARAM) {
    return OnLoginKeyDown(id, static_cast<int>(key));
  });
  o.skinWindow->SetClickHandler([this](HWND h, int32_t id, SkinControl* c, int32_t kind) {
    OnLoginWindowNotify(h, id, c, kind);
  });
  // The skin of the main window (its key is the first 8 bytes of the main window's caption).
  const std::string key = state_.MainWindowRef ? GbkLeft(rt::WindowTextOf(state_.MainWindowRef), 8)
                                               : GbkLeft(form_.Caption(), 8);
  // With no main window the key comes from this form's own caption: 操作员登录 is 10 bytes in GBK, two
  // for each character, so 8 bytes give 操作员登. The last argument is the picture used when the ini
  // has no such entry.
  const std::string skin =
      ReadIniText(ProgramPath("dycc.ini"), "皮肤", key, ProgramPath("skin\\bk\\2.jpg"));
  SkinWindowOptions options;
  options.themeColour = RGB(255, 255, 255);
  options.captionButtonBits = 0;
  o.skinWindow->CreateSkinWindow(hwnd, FileBytesOrEmpty(skin), options);

  const uint32_t white = ColorToArgb(RGB(255, 255, 255), 200);
  const char* captions[3] = {"登录", "修改密码", "退出"};
  // The buttons stand 78 apart, at x = 228, 306 and 384. Their order must follow LoginCommand, as
  // OnLoginWindowNotify turns the index into the command.
  for (int i = 0; i < 3; ++i)
    o.buttons[i]->CreatePushButton(hwnd, captions[i], 228 + 78 * i, 206, 76, 28, white);
  o.welcomeLabel->CreateLabel(hwnd, "欢迎使用Kelvra" + state_.ProductCaption + "管理软件", 20, 230,
                              200, 30, white);
  o.groupLabel->CreateLabel(hwnd, "分  组：", 240, 112, 60, 22, white, {}, {}, {}, {}, 14);
  o.nameLabel->CreateLabel(hwnd, "姓  名：", 240, 138, 60, 22, white, {}, {}, {}, {}, 14);
  o.passwordLabel->CreateLabel(hwnd, "密  码：", 240, 164, 60, 22, white, {}, {}, {}, {}, 14);
  o.bannerPicture->CreatePicture(hwnd, 12, 16, 468, 88, LoginBannerImage());
  o.passwordBox->CreateEditBox(hwnd, "", 312, 163, 128, 22, 0, EditPassword);
  SIZE sz = form_.ClientSize();
  o.hidePasswordCheck->CreateCheckBox(hwnd,
                                      std::string("修改密码时隐藏密码内容  默认用户名：") +
                                          kAdminOperator + " 密码：" +
                                          InitialAdminPassword(ProgramFolder()),
                                      20, sz.cy - 28, sz.cx - 40, 22, 0, white);

  rt::Control& groups = form_["用户组框"];
  rt::Control& names = form_["姓名框"];
  groups.onSelect = [this](rt::Control&) { OnLoginGroupChosen(); };
  groups.ClearItems();
  names.ClearItems();
  tableError_.clear();
  if (!ReadOperatorGroups(OperatorsDatabase(), state_.UserTablePath, state_.Keys(), &rows_)) {
    tableError_ = OperatorsDatabase().LastError();
    // onShown tells the damage only if this text is not empty, so a store that gives no reason
    // gets one naming the table.
    if (tableError_.empty()) tableError_ = "不能打开操作员表：" + state_.UserTablePath;
  }
  // Items go in by the order of rows_, and the rest of the class uses the selected index as an
  // index into rows_.
  for (const OperatorGroupRow& r : rows_) groups.AddItem(GroupListCaption(r.group));
}

void LoginWindow::OnLoginGroupChosen() {
  rt::Control& names = form_["姓名框"];
  names.ClearItems();
  // Emptied before the range test, so that with no group chosen no passwords of the former group
  // remain.
  passwordCopies_.clear();
  const int g = form_["用户组框"].Selected();
  if (g < 0 || static_cast<size_t>(g) >= rows_.size()) return;
  const std::vector<std::string> n = SplitBarList(rows_[g].names);
  const std::vector<std::string> p = SplitBarList(rows_[g].passwords);
  for (size_t i = 0; i < n.size(); ++i) {
    names.AddItem(n[i]);
    // Keeps passwordCopies_ as long as the name list and in the same order. Three names with two
    // passwords give a third, empty entry, so the index of a name stays valid here.
    passwordCopies_.push_back(i < p.size() ? p[i] : std::string());
  }
}

void LoginWindow::CheckOperatorLogin() {
  HWND hwnd = form_.Hwnd();
  rt::Control& groups = form_["用户组框"];
  rt::Control& names = form_["姓名框"];
  const std::string typed = objects_.passwordBox->EditText();
  CheckMessage m =
      CheckLogin(groups.Text(), names.Text(), typed, names.Selected(), passwordCopies_);
  if (!m.Ok()) {
    ShowMessageBox(hwnd, m.text, kButtonsOk, "提示：", m.icon);
    return;
  }
  const int g = groups.Selected();
  // Must follow the check: typed has just been accepted for this name, so it is the right value to
  // store anew.
  UpgradeClearPassword(g, names.Selected(), typed);
  // The group is taken from the row, not from the combo, which shows the caption made by
  // GroupListCaption. The rights below are looked up by this stored name.
  state_.CurrentGroup = rows_.at(g).group;
  state_.CurrentOperator = names.Text();
  GroupRights r = LoadGroupRights(OperatorsDatabase(), state_.UserTablePath, state_.Keys(),
                                  state_.CurrentGroup);
  state_.GroupRightNames = std::move(r.names);
  state_.GroupRightFlags = std::move(r.flags);
  // MainWindowShown keeps a later login from showing the main window again.
  if (!state_.MainWindowShown && state_.MainWindowRef) {
    ShowWindow(state_.MainWindowRef, SW_SHOW);
    state_.MainWindowShown = true;
  }
  // Set before Close, because onMayClose would otherwise take the close for an exit.
  loggedIn_ = true;
  form_.Close();
}

void LoginWindow::UpgradeClearPassword(int group, int name, const std::string& typed) {
  // The range tests stand first, so the lookup in passwordCopies_ is reached only with a valid
  // index.
  if (group < 0 || static_cast<size_t>(group) >= rows_.size() || name < 0 ||
      static_cast<size_t>(name) >= passwordCopies_.size() ||
      !StoredInTheClear(passwordCopies_[name]))
    return;
  OperatorGroupRow& row = rows_[group];
  std::string list;
  // Should the write fail, the login still stands and the value is taken again next time.
  if (!ReplacePasswordAt(row.passwords, static_cast<size_t>(name), typed, &list) ||
      !WriteGroupPasswords(OperatorsDatabase(), state_.UserTablePath, state_.Keys(),
                           row.recordIndex, row.group, list))
    return;
  // Memory follows only after the table has been written, so rows_ and passwordCopies_ never hold
  // a value that the write refused.
  row.passwords = list;
  const std::vector<std::string> p = SplitBarList(list);
  passwordCopies_[name] = static_cast<size_t>(name) < p.size() ? p[name] : std::string();
}

void LoginWindow::ChangeOperatorPassword() {
  HWND hwnd = form_.Hwnd();
  rt::Control& groups = form_["用户组框"];
  rt::Control& names = form_["姓名框"];
  const int g = groups.Selected();
  const std::string name = names.Selected() >= 0 ? names.Text() : std::string();
  const std::string typed = objects_.passwordBox->EditText();
  // Used when no valid group is chosen, so that the check gets empty lists and a group of -1. The
  // use of rows_[g] further down counts on the check refusing that -1.
  const OperatorGroupRow empty;
  const OperatorGroupRow& row =
      (g >= 0 && static_cast<size_t>(g) < rows_.size()) ? rows_[g] : empty;
  size_t position = 0;
  CheckMessage m = CheckPasswordChange(g < 0 || static_cast<size_t>(g) >= rows_.size() ? -1 : g,
                                       name, typed, row.names, row.passwords, &position);
  if (!m.Ok()) {
    ShowMessageBox(hwnd, m.text, kButtonsOk, "提示：", m.icon);
    return;
  }
  // The new password is always typed masked.
  rt::InputBoxResult in = AskInput(hwnd, "请输入修改密码", "修改密码", true);
  if (!in.ok) return;
  CheckMessage bar = CheckNewPassword(in.text);
  if (!bar.Ok()) {
    ShowMessageBox(hwnd, bar.text, kButtonsOk, "提示：", bar.icon);
    return;
  }
  // position was set by CheckPasswordChange and tells which entry of the row's list is replaced;
  // the others are written back with it. If the new list cannot be built, nothing is written.
  std::string list;
  bool written = ReplacePasswordAt(row.passwords, position, in.text, &list);
  if (written)
    written = WriteGroupPasswords(OperatorsDatabase(), state_.UserTablePath, state_.Keys(),
                                  row.recordIndex, row.group, list);
  // The typed text is wiped whether or not the write succeeded, before a message box can keep this
  // method waiting.
  WipeText(&in.text);
  if (!written) {
    ShowMessageBox(hwnd, "修改失败", kButtonsOk, "提示：", kIconError);
    return;
  }
  rows_[g].passwords = list;
  std::vector<std::string> p = SplitBarList(list);
  const int chosen = names.Selected();
  // CheckOperatorLogin compares against passwordCopies_, so without this step the old password
  // would go on being accepted until the group was chosen again.
  if (chosen >= 0 && static_cast<size_t>(chosen) < passwordCopies_.size())
    passwordCopies_[chosen] = static_cast<size_t>(chosen) < p.size() ? p[chosen] : std::string();
  ShowMessageBox(hwnd, "修改成功,请用新密码登陆");
  // The box still holds the old password, which would fail at the next login.
  objects_.passwordBox->EditText(std::string());
}

void LoginWindow::EndProgram() {
  // Set first, so that the close at the end passes onMayClose without starting the exit again.
  ending_ = true;
  // The handle is closed once and then cleared both in state_ and in the main module's record, so
  // neither keeps a closed handle, whether or not they are the same record.
  if (state_.InstanceEvent) CloseHandle(state_.InstanceEvent);
  state_.InstanceEvent = nullptr;
  ModuleLoginState(SkinModule::Main).InstanceEvent = nullptr;
  EndProgramWith(0);
  // Only a test's end-of-program seam returns here: let the window go.
  if (form_.IsLoaded()) form_.Close();
}

void LoginWindow::RunLoginCommand(LoginCommand command) {
  switch (command) {
    case LoginCommand::kLogIn: CheckOperatorLogin(); break;
    case LoginCommand::kChangePassword: ChangeOperatorPassword(); break;
    case LoginCommand::kExit: EndProgram(); break;
  }
}

void LoginWindow::OnLoginWindowNotify(HWND, int32_t controlId, SkinControl*, int32_t kind) {
  if (kind != KindPushButton) return;
  for (int i = 0; i < 3; ++i) {
    if (objects_.buttons[i]->GetControlId() == controlId) {
      // The button index runs from 0 and the commands from 1: the third button, i = 2, gives 3,
      // which is kExit.
      RunLoginCommand(static_cast<LoginCommand>(i + 1));
      return;
    }
  }
}

int32_t LoginWindow::OnLoginKeyDown(int32_t focusedControlId, int virtualKey) {
  // Enter is taken before the key table is asked, so it logs in wherever the focus is, the
  // password box included.
  if (virtualKey == VK_RETURN) {
    CheckOperatorLogin();
    return 0;
  }
  // The created test comes first, so the id is read only from a password box that exists. Inside
  // the box the letter keys must stay plain input, which LoginKeyCommand decides from this flag.
  const bool inPassword = objects_.passwordBox->IsControlCreated() &&
                          focusedControlId == objects_.passwordBox->GetControlId();
  const int command = LoginKeyCommand(virtualKey, inPassword);
  // 0 stands for no command, and the key is passed on. Other values are LoginCommand numbers, and
  // the 0 returned after running one reports the key as handled.
  if (command == 0) return kHookPass;
  RunLoginCommand(static_cast<LoginCommand>(command));
  return 0;
}

}  // namespace kelvra
