// The program shell under Wine with real windows: start-up order, single instance, login and
// password change, rights, lock and re-login, tray, the close question, the operators window
// and the group tree editor.
#include <gtest/gtest.h>

#include "app/startup_recovery.h"
#include "app/tests/program_fixture.h"
#include "core/backup/auto_backup.h"
#include "core/crypto/password_hash.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/files/journal.h"
#include "core/operators/login_rules.h"
#include "core/operators/operator_groups.h"
#include "core/operators/right_names.h"
#include "core/setup/first_run.h"
#include "core/table/table_open.h"
#include "maintenance/cleanup_window.h"
#include "maintenance/help_download_window.h"
#include "maintenance/maintenance_module.h"
#include "operators/category_editor.h"
#include "payroll/payroll_module.h"
#include "payroll/payroll_window.h"
#include "personnel/roster_window.h"
#include "runtime/tray.h"
#include "shell/names.h"
#include "shell/tests/window_with_unsaved_edits.h"
#include "shell/unsaved_edits.h"
#include "travel/travel_module.h"
#include "travel/travel_window.h"

namespace kelvra::apptest {
namespace {

void Pump(int ms) {
  DWORD end = GetTickCount() + ms;
  MSG m;
  while (GetTickCount() < end) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(10);
  }
}

LoginState& MainState() { return ModuleLoginState(SkinModule::Main); }

class Shell : public ProgramTest {
 protected:
  // Starts the main window with a login as the first-run administrator.
  std::unique_ptr<MainWindow> StartAsAdministrator() {
    LoginAs(0, 0, "915");
    auto main = std::make_unique<MainWindow>(*Globals().main);
    EXPECT_TRUE(main->Load());
    return main;
  }
  // A second group 营业员 with the operator 张三 (password "zs") holding only 数据修复; it is
  // listed second at the login.
  void AddClerkGroup() {
    GroupRecordInput in;
    in.group = "营业员";
    in.operators = {{"张三", "", true, "zs"}};
    FullRightLists(&in.rightNames, &in.rightFlags);
    in.rightFlags = "0|0|0|1|0|0|0|0|0|0";
    LoginState& s = MainState();
    ASSERT_EQ(SaveGroup(OperatorsDatabase(), folder, s.UserTablePath, s.Keys(), in),
              SaveGroupResult::Saved);
  }
};

TEST_F(Shell, StartUpRunsFirstRunThenLoginAndShowsWhoIsLoggedIn) {
  bool mainHiddenDuringLogin = false;
  std::string captionDuringLogin;
  logins.push_back([&](LoginWindow& w) {
    HWND main = MainState().MainWindowRef;
    mainHiddenDuringLogin = main && !IsWindowVisible(main);
    captionDuringLogin = rt::WindowTextOf(main);
    // The first run has made the operator table before the login opened.
    EXPECT_EQ(w.GroupRows().size(), 1u);
    EXPECT_EQ(w.Form()["用户组框"].ItemCount(), 1);
    EXPECT_EQ(w.Form()["姓名框"].ItemCount(), 0);
    Choose(w, 0, 0);
    TypePassword(w, "915");
    SaveWindowShot(w.Form().Hwnd(), "app_login_window.png");
    w.RunLoginCommand(LoginCommand::kLogIn);
  });
  MainWindow main(*Globals().main);
  ASSERT_TRUE(main.Load());
  EXPECT_EQ(loginsShown, 1);
  EXPECT_TRUE(mainHiddenDuringLogin);
  EXPECT_EQ(U(captionDuringLogin), U("Kelvra人事工资管理系统2.62.0.0"));
  EXPECT_TRUE(IsRegularFile(folder + "\\rgk\\pswd.edb"));
  EXPECT_EQ(ReadIniText(folder + "\\bl.ini", "漏洞", "数值"), "13");
  EXPECT_EQ(U(main.StatusLabelText()), U("分 组：管理员    姓 名：yyy"));
  EXPECT_TRUE(IsWindowVisible(main.Hwnd()));
  EXPECT_EQ(MainState().UserTablePath, folder + "\\rgk\\pswd.edb");
  EXPECT_EQ(MainState().HrFolder, folder + "\\rsk");
  EXPECT_EQ(MainState().EditionCode, 31);
  EXPECT_TRUE(boxes.empty());
  // The first run opened the demonstration data window, which found no demonstration set to
  // fill here and said so.
  EXPECT_EQ(demoReports.size(), 1u);

  // The layout of a 497 x 566 window.
  auto& o = *Globals().main;
  const int bx[8] = {148, 248, 68, 158, 248, 338, 138, 248},
            by[8] = {90, 90, 243, 243, 243, 243, 353, 353};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(o.moduleButtons[i]->ControlLeft(), bx[i]) << i;
    EXPECT_EQ(o.moduleButtons[i]->ControlTop(), by[i]) << i;
  }
  EXPECT_EQ(o.topButtons[0]->ControlLeft(), 178);
  EXPECT_EQ(o.topButtons[1]->ControlLeft(), 248);
  EXPECT_EQ(o.topButtons[1]->ControlTop(), 456);
  EXPECT_EQ(o.statusLabel->ControlTop(), 527);
  EXPECT_EQ(o.titleLabel->ControlLeft(), 188);
  EXPECT_EQ(o.titleLabel->ControlTop(), 218);
  Pump(600);
  SaveWindowShot(main.Hwnd(), "app_main_window.png");

  // Closing: only 否 keeps the window open.
  answers = {6};
  EXPECT_FALSE(main.ConfirmProgramClose());
  EXPECT_EQ(U(boxes.back().text), U("是否关闭程序?"));
  EXPECT_EQ(boxes.back().buttons, 4);
  EXPECT_EQ(U(boxes.back().title), U("提示"));
  answers = {1};  // Esc
  EXPECT_TRUE(main.ConfirmProgramClose());
  EXPECT_FALSE(IsRegularFile(folder + "\\zdbf\\main2.kv"));  // option absent: no exit backup
}

// A start whose recovery could not put the data right (here a damaged note of an interrupted
// change) says so first and then builds nothing on those data: no first-run set-up.
TEST_F(Shell, AStartWhoseRecoveryFailedToldItAndSetsNothingUp) {
  ASSERT_TRUE(WriteWholeFile(folder + "\\" + kJournalNoteName, "not a note", nullptr));
  KeepStartupRecovery(RecoverInterruptedChanges(folder));
  MainWindow main(*Globals().main);
  main.Load();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].icon, 16);
  EXPECT_NE(U(boxes[0].text).find(U("已损坏或无法读取")), std::string::npos) << U(boxes[0].text);
  EXPECT_FALSE(PathExists(folder + "\\rgk"));
  EXPECT_FALSE(PathExists(folder + "\\bl.ini"));
  EXPECT_TRUE(demoReports.empty());
  EXPECT_EQ(FileBytesOrEmpty(folder + "\\" + kJournalNoteName), "not a note");
}

TEST_F(Shell, SecondInstanceIsRefusedAndTheEventIsReleasedAtTheEnd) {
  HANDLE other = CreateEventW(nullptr, FALSE, FALSE, rt::Wide(kProgramName).c_str());
  ASSERT_NE(other, nullptr);
  {
    MainWindow main(*Globals().main);
    EXPECT_FALSE(main.Load());
    EXPECT_TRUE(main.Refused());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("系统正在运行！不能重复启动")}));
    EXPECT_EQ(loginsShown, 0);                                // no login
    EXPECT_FALSE(IsRegularFile(folder + "\\rgk\\pswd.edb"));  // no first run
    EXPECT_EQ(MainState().RunTimeKey, "");                    // no key texts
    EXPECT_EQ(endCodes, std::vector<int>({0}));
  }
  CloseHandle(other);
  boxes.clear();
  // The first instance has gone: a new start runs and, ended, lets go of its event.
  {
    auto main = StartAsAdministrator();
    ASSERT_NE(MainState().InstanceEvent, nullptr);
    main->Form().Destroy();
    EXPECT_EQ(MainState().InstanceEvent, nullptr);
  }
  HANDLE again = CreateEventW(nullptr, FALSE, FALSE, rt::Wide(kProgramName).c_str());
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
}

TEST_F(Shell, AnUnusableKeySettingStopsTheStartAndSaysWhichOne) {
  ASSERT_TRUE(WriteIniText(folder + "\\setup.ini", "运行密钥", "选择", "三"));
  {
    MainWindow main(*Globals().main);
    EXPECT_FALSE(main.Load());
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = U(boxes[0].text);
    EXPECT_NE(text.find(U("运行密钥的设置有误")), std::string::npos) << text;
    EXPECT_NE(text.find(U("setup.ini [运行密钥] 选择")), std::string::npos) << text;
    EXPECT_EQ(loginsShown, 0);                                // no login
    EXPECT_FALSE(IsRegularFile(folder + "\\rgk\\pswd.edb"));  // no first run with other keys
    EXPECT_EQ(MainState().InstanceEvent, nullptr);
  }
  HANDLE again = CreateEventW(nullptr, FALSE, FALSE, rt::Wide(kProgramName).c_str());
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
}

TEST_F(Shell, LoginChecksRunInOrderThroughTheWindow) {
  logins.push_back([&](LoginWindow& w) {
    w.RunLoginCommand(LoginCommand::kLogIn);  // nothing chosen
    Choose(w, 0, -1);
    w.RunLoginCommand(LoginCommand::kLogIn);
    Choose(w, 0, 0);
    w.RunLoginCommand(LoginCommand::kLogIn);
    TypePassword(w, "916");
    w.RunLoginCommand(LoginCommand::kLogIn);
    EXPECT_TRUE(w.Form().IsLoaded());
    // O, B and C while the password is typed only type letters.
    SkinEditBox& box = *w.Objects().passwordBox;
    w.Objects().skinWindow->FocusWindowControl(box.GetControlId());
    const size_t before = boxes.size();
    for (int key : {'O', 'B', 'C'}) EXPECT_EQ(w.OnLoginKeyDown(box.GetControlId(), key), kHookPass);
    SendMessageW(w.Form().Hwnd(), WM_KEYDOWN, 'C', 0);
    EXPECT_EQ(boxes.size(), before);
    EXPECT_TRUE(endCodes.empty());
    EXPECT_TRUE(w.Form().IsLoaded());
    // With the focus elsewhere O logs in (and fails on the wrong password).
    EXPECT_EQ(w.OnLoginKeyDown(0, 'O'), 0);
    EXPECT_EQ(boxes.size(), before + 1);
    // A click on 登录 through the skinned window.
    TypePassword(w, "915");
    SkinPushButton& login = *w.Objects().buttons[0];
    const int x = login.ControlLeft() + 10, y = login.ControlTop() + 10;
    HWND h = w.Form().Hwnd();
    ClickAt(h, x, y);
  });
  MainWindow main(*Globals().main);
  ASSERT_TRUE(main.Load());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("请填写分组名称"), U("请填写用户名称"),
                                                  U("请填写密码"), U("密码错误"), U("密码错误")}));
  EXPECT_EQ(boxes[3].icon, 48);
  EXPECT_EQ(U(MainState().CurrentOperator), "yyy");
}

TEST_F(Shell, EnterInThePasswordBoxLogsIn) {
  logins.push_back([&](LoginWindow& w) {
    Choose(w, 0, 0);
    SkinEditBox& box = *w.Objects().passwordBox;
    w.Objects().skinWindow->FocusWindowControl(box.GetControlId());
    HWND h = w.Form().Hwnd();
    for (char c : std::string("915")) SendMessageW(h, WM_CHAR, c, 0);
    EXPECT_EQ(box.EditText(), "915");
    SendMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
  });
  MainWindow main(*Globals().main);
  ASSERT_TRUE(main.Load());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(U(main.StatusLabelText()), U("分 组：管理员    姓 名：yyy"));
}

TEST_F(Shell, PasswordChangeIsMaskedHashedAndValidAtOnce) {
  logins.push_back([&](LoginWindow& w) {
    Choose(w, 0, 0);
    TypePassword(w, "bad");
    w.RunLoginCommand(LoginCommand::kChangePassword);
    TypePassword(w, "915");
    inputAnswers.push_back({true, "a|b"});
    w.RunLoginCommand(LoginCommand::kChangePassword);
    inputAnswers.push_back({true, "Neu-1"});
    w.RunLoginCommand(LoginCommand::kChangePassword);
    EXPECT_EQ(w.Objects().passwordBox->EditText(), "");
    TypePassword(w, "915");
    w.RunLoginCommand(LoginCommand::kLogIn);  // the old password no longer fits
    TypePassword(w, "Neu-1");
    w.RunLoginCommand(LoginCommand::kLogIn);
  });
  MainWindow main(*Globals().main);
  ASSERT_TRUE(main.Load());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("现有密码错误"), U(kBarRefusedText),
                                                  U("修改成功,请用新密码登陆"), U("密码错误")}));
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(U(inputs[0].prompt), U("请输入修改密码"));
  EXPECT_EQ(U(inputs[0].title), U("修改密码"));
  EXPECT_TRUE(inputs[0].masked);  // masked although the check box is not ticked
  EXPECT_FALSE(OperatorsLoginObjects().hidePasswordCheck->CheckBoxChecked());
  std::vector<OperatorGroupRow> rows;
  ASSERT_TRUE(ReadOperatorGroups(OperatorsDatabase(), MainState().UserTablePath, MainState().Keys(),
                                 &rows));
  EXPECT_TRUE(IsPasswordHash(rows[0].passwords));
  EXPECT_TRUE(VerifyPassword("Neu-1", rows[0].passwords));
  EXPECT_EQ(rows[0].passwords.find("Neu-1"), std::string::npos);
}

TEST_F(Shell, ModuleButtonsObeyTheGroupsRights) {
  auto main = StartAsAdministrator();
  for (MainModule m :
       {MainModule::kRoster, MainModule::kPayroll, MainModule::kBackup, MainModule::kRepair,
        MainModule::kCleanup, MainModule::kTransfer, MainModule::kTravel})
    main->OpenModule(m);
  EXPECT_EQ(launched, std::vector<std::string>({"备份", "修复", "转移"}));
  // The payroll button opens the payroll window beside the main window.
  ASSERT_NE(OpenPayrollWindowInstance(), nullptr);
  EXPECT_EQ(GetWindow(OpenPayrollWindowInstance()->Form().Hwnd(), GW_OWNER), main->Hwnd());
  // The personnel button opens the roster window, a module window that a lock closes.
  ASSERT_NE(OpenRosterWindowInstance(), nullptr);
  EXPECT_EQ(U(OpenRosterWindowInstance()->Form().Caption()), U("花名册"));
  // This program folder holds no payroll tables: the payroll window says so instead of showing
  // an empty set list.
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(BoxTexts());
  EXPECT_EQ(boxes[0].text, "工资帐套读取失败：表文件不存在：" + folder + "\\gzk\\gzzt.edb");
  boxes.clear();
  // The travel button opens the travel window, with no right tested.
  ASSERT_NE(TravelWindowInstance(), nullptr);
  EXPECT_EQ(U(TravelWindowInstance()->Form().Caption()), U("差旅费专项管理"));
  // 清理 opens the cleanup window beside the main window.
  ASSERT_NE(OpenCleanupWindowInstance(), nullptr);
  EXPECT_TRUE(OpenCleanupWindowInstance()->Form().IsLoaded());
  CloseCleanupWindow();
  // The payroll module gets the table password in the clear, the travel module the caller flag.
  std::string password;
  ASSERT_TRUE(TablePasswordText(MainState().Keys(), &password));
  EXPECT_EQ(ModuleLoginState(SkinModule::Payroll).TablePasswordText, password);
  EXPECT_TRUE(ModuleLoginState(SkinModule::Payroll).CommissionOffered);
  EXPECT_FALSE(ModuleLoginState(SkinModule::Travel).CallerFlag);
  EXPECT_TRUE(IsDirectory(folder + "\\lsk"));

  // A group holding 数据修复 only.
  launched.clear();
  MainState().GroupRightNames = {"数据管理", "数据备份", "数据修复", "数据转移"};
  MainState().GroupRightFlags = {false, false, true};
  for (int i = 1; i <= 8; ++i) main->OpenModule(static_cast<MainModule>(i));
  EXPECT_EQ(launched, std::vector<std::string>({"修复"}));
  ASSERT_EQ(boxes.size(), 6u);
  for (const BoxShown& b : boxes) {
    EXPECT_EQ(U(b.text), U("你没有操作权限"));
    EXPECT_EQ(b.icon, 16);
    EXPECT_EQ(b.buttons, 0);
  }
}

TEST_F(Shell, ClickingAModuleButtonRunsTheRightTest) {
  auto main = StartAsAdministrator();
  MainState().GroupRightNames.clear();
  MainState().GroupRightFlags.clear();
  auto& button = *Globals().main->moduleButtons[2];  // 备份
  const int x = button.ControlLeft() + 20, y = button.ControlTop() + 20;
  HWND h = main->Hwnd();
  ClickAt(h, x, y);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("你没有操作权限")}));
  EXPECT_TRUE(launched.empty());
}

TEST_F(Shell, LockClosesModuleWindowsAndTheNewLoginDecides) {
  auto main = StartAsAdministrator();
  AddClerkGroup();
  rt::WindowSpec spec;
  spec.caption = "模块窗口";
  rt::Window module(spec);
  ASSERT_TRUE(module.Load(nullptr));
  RegisterModuleWindow(module.Hwnd());

  bool hidden = false, rightsEmpty = false;
  logins.push_back([&](LoginWindow& w) {
    hidden = !IsWindowVisible(main->Hwnd());
    rightsEmpty = MainState().GroupRightNames.empty() && !module.IsLoaded();
    Choose(w, 1, 0);
    TypePassword(w, "zs");
    w.RunLoginCommand(LoginCommand::kLogIn);
  });
  main->LockMainWindow();
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(rightsEmpty);
  EXPECT_FALSE(module.IsLoaded());
  EXPECT_TRUE(IsWindowVisible(main->Hwnd()));
  EXPECT_EQ(U(main->StatusLabelText()), U("分 组：营业员    姓 名：张三"));
  EXPECT_TRUE(main->HasPermission("数据修复"));
  EXPECT_FALSE(main->HasPermission("管理员权"));

  // The log-out from the menu: the same, and the status label is written anew.
  Seams().popupMenu = [](HWND, const std::vector<std::string>& items) {
    EXPECT_EQ(U(items.at(0)), U("重新登陆"));
    return 0;
  };
  LoginAs(0, 0, "915");
  main->ShowToolMenu();
  EXPECT_EQ(U(main->StatusLabelText()), U("分 组：管理员    姓 名：yyy"));
  EXPECT_TRUE(main->HasPermission("管理员权"));
}

// A module window holding edits that were not saved is asked about before the program ends or
// the operator leaves; 否 keeps the window, its edits and the login.
TEST_F(Shell, UnsavedEditsOfAModuleWindowAreAskedAboutBeforeTheEndOrALock) {
  auto main = StartAsAdministrator();
  testing_unsaved::WindowWithUnsavedEdits open;
  rt::Window& module = open.form;
  const std::string question = U(open.Question());

  boxes.clear();
  answers = {5, 6};  // 是 to the close, 否 to the edits
  EXPECT_FALSE(main->ConfirmProgramClose());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U(boxes[1].text), question);
  EXPECT_TRUE(module.IsLoaded());

  size_t loginsBefore = logins.size();
  LoginAs(0, 0, "915");
  answers = {6};
  main->LockMainWindow();
  EXPECT_EQ(logins.size(), loginsBefore + 1);  // no login window came
  EXPECT_TRUE(module.IsLoaded());
  EXPECT_TRUE(IsWindowVisible(main->Hwnd()));
  EXPECT_EQ(U(boxes.back().text), question);

  answers = {5};
  main->LockMainWindow();
  EXPECT_EQ(logins.size(), loginsBefore);
  EXPECT_FALSE(module.IsLoaded());
}

TEST_F(Shell, DamagedOperatorTableIsReportedAtTheLogin) {
  auto main = StartAsAdministrator();
  const std::string memo = folder + "\\rgk\\pswd.edt";
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(memo, &bytes, nullptr));
  bytes.back() = static_cast<char>(bytes.back() ^ 0x40);
  ASSERT_TRUE(WriteWholeFile(memo, bytes, nullptr));
  int groupsListed = -1;
  logins.push_back([&](LoginWindow& w) {
    groupsListed = w.Form()["用户组框"].ItemCount();
    w.RunLoginCommand(LoginCommand::kExit);
  });
  main->LockMainWindow();
  EXPECT_EQ(groupsListed, 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].icon, 16);
  const std::string text = U(boxes[0].text);
  EXPECT_NE(text.find(U("操作员表已损坏")), std::string::npos) << text;
  EXPECT_NE(text.find(U("备注文件已损坏")), std::string::npos) << text;  // the store's reason
  EXPECT_NE(text.find(U("备份恢复")), std::string::npos) << text;
}

TEST_F(Shell, APasswordStoredAsTypedIsHashedAtItsFirstLogin) {
  auto main = StartAsAdministrator();
  LoginState& s = MainState();
  // An operator table from an earlier installation: the password as typed.
  ASSERT_TRUE(
      WriteGroupPasswords(OperatorsDatabase(), s.UserTablePath, s.Keys(), 0, "管理员", "旧密码1"));
  LoginAs(0, 0, "旧密码");  // refused: only the whole text matches
  main->LockMainWindow();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("密码错误")}));
  LoginAs(0, 0, "旧密码1");
  main->LockMainWindow();
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(U(main->StatusLabelText()), U("分 组：管理员    姓 名：yyy"));
  std::vector<OperatorGroupRow> rows;
  ASSERT_TRUE(ReadOperatorGroups(OperatorsDatabase(), s.UserTablePath, s.Keys(), &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(IsPasswordHash(rows[0].passwords));
  EXPECT_TRUE(VerifyPassword("旧密码1", rows[0].passwords));
  // The hash is what counts from now on.
  LoginAs(0, 0, "旧密码1");
  main->LockMainWindow();
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(Shell, MinimisedWindowGoesToTheTrayAndComesBack) {
  auto main = StartAsAdministrator();
  main->Form().SetState(rt::WindowState::Minimized);
  Pump(100);
  EXPECT_EQ(main->TrayPlacements(), 1);
  // Any event from the icon restores the window.
  SendMessageW(main->Tray().Hwnd(), rt::TrayIcon::kCallbackMessage, 0, WM_RBUTTONUP);
  Pump(100);
  EXPECT_EQ(main->Form().State(), rt::WindowState::Normal);
  main->Form().SetBounds(60, 60, 497, 566);  // moving a restored window puts no icon
  Pump(50);
  EXPECT_EQ(main->TrayPlacements(), 1);
}

TEST_F(Shell, WhileLockedOnlyTheLoginWindowCanBeReached) {
  auto main = StartAsAdministrator();
  HWND mh = main->Hwnd();
  // Minimised once: the icon is in the notification area from now on.
  main->Form().SetState(rt::WindowState::Minimized);
  Pump(100);
  ASSERT_EQ(main->TrayPlacements(), 1);
  SendMessageW(main->Tray().Hwnd(), rt::TrayIcon::kCallbackMessage, 0, WM_LBUTTONUP);
  Pump(100);
  ASSERT_EQ(main->Form().State(), rt::WindowState::Normal);

  // A click on the main window's skinned control, as the mouse delivers it.
  auto clickOn = [&](SkinControl& c) {
    const int x = c.ControlLeft() + c.ControlWidth() / 2,
              y = c.ControlTop() + c.ControlHeight() / 2;
    ClickAt(mh, x, y);
    Pump(50);
  };
  struct Seen {
    bool mainVisible = true, mainEnabled = true, loginVisible = false, loginRestored = false;
    bool travelOpened = true, locked = false;
    int logins = 0;
    rt::WindowState mainState = rt::WindowState::Normal;
  } seen;
  logins.push_back([&](LoginWindow& w) {
    HWND login = w.Form().Hwnd();
    seen.locked = main->Locked();
    // The icon, clicked, double-clicked and right-clicked: the login comes forward, never the
    // main window; a minimised login window is restored.
    ShowWindow(login, SW_MINIMIZE);
    Pump(50);
    for (UINT mouse : {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP})
      SendMessageW(main->Tray().Hwnd(), rt::TrayIcon::kCallbackMessage, 0, mouse);
    Pump(100);
    seen.loginRestored = !IsIconic(login);
    seen.mainVisible = IsWindowVisible(mh) != 0;
    seen.mainEnabled = IsWindowEnabled(mh) != 0;
    seen.mainState = main->Form().State();
    // 差旅专管 (the travel module tests no right: the lock is its only guard), a second 锁定,
    // and the caption buttons of the main window: none of them runs.
    clickOn(*Globals().main->moduleButtons[7]);
    clickOn(*Globals().main->topButtons[1]);
    for (auto& b : main->Objects().skinWindow->captionButtons)
      if (b) clickOn(*b);
    seen.travelOpened = TravelWindowInstance() != nullptr;
    seen.logins = loginsShown;
    seen.loginVisible = IsWindowVisible(login) != 0;
    Choose(w, 0, 0);
    TypePassword(w, "915");
    w.RunLoginCommand(LoginCommand::kLogIn);
  });
  // 锁定 pressed on the main window.
  const int loginsBefore = loginsShown;
  clickOn(*Globals().main->topButtons[1]);
  EXPECT_TRUE(seen.locked);
  EXPECT_TRUE(seen.loginRestored);
  EXPECT_TRUE(seen.loginVisible);
  EXPECT_FALSE(seen.mainVisible);
  EXPECT_FALSE(seen.mainEnabled);
  EXPECT_FALSE(seen.travelOpened);
  EXPECT_EQ(seen.logins, loginsBefore + 1);  // no second login window inside the first
  EXPECT_TRUE(launched.empty());
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
  // The good login shows the main window again, usable, and the icon restores it as before.
  EXPECT_FALSE(main->Locked());
  EXPECT_TRUE(IsWindowVisible(mh));
  EXPECT_TRUE(IsWindowEnabled(mh));
  EXPECT_EQ(loginsShown, loginsBefore + 1);
  EXPECT_EQ(U(main->StatusLabelText()), U("分 组：管理员    姓 名：yyy"));
  main->Form().SetState(rt::WindowState::Minimized);
  Pump(100);
  SendMessageW(main->Tray().Hwnd(), rt::TrayIcon::kCallbackMessage, 0, WM_LBUTTONUP);
  Pump(100);
  EXPECT_EQ(main->Form().State(), rt::WindowState::Normal);
  clickOn(*Globals().main->moduleButtons[7]);
  EXPECT_NE(TravelWindowInstance(), nullptr);
}

TEST_F(Shell, ExitBackupRunsWhenTheOptionAsksForIt) {
  auto main = StartAsAdministrator();
  LoginState& s = MainState();
  SecureIniFile ini(BackupIniPath(folder), s.RunTimeKey, s.StoredIniPassword);
  ASSERT_TRUE(ini.Write(kExitBackupSection, kBackupOptionKey, "0"));
  answers = {5};
  EXPECT_TRUE(main->ConfirmProgramClose());
  EXPECT_TRUE(IsRegularFile(folder + "\\zdbf\\main2.kv"));
  EXPECT_EQ(boxes.size(), 1u);  // only the question

  // A backup that cannot be written is told, with the last good one, once that day.
  ASSERT_TRUE(DeleteFolderTree(folder + "\\zdbf"));
  ASSERT_TRUE(WriteWholeFile(folder + "\\zdbf", "a file where the folder belongs", nullptr));
  answers = {5, 0, 5};
  EXPECT_TRUE(main->ConfirmProgramClose());
  ASSERT_EQ(boxes.size(), 3u);
  const std::string notice = U(boxes[2].text);
  EXPECT_NE(notice.find(U("关机自动备份失败")), std::string::npos) << notice;
  EXPECT_NE(notice.find("main2.kv"), std::string::npos) << notice;
  EXPECT_TRUE(main->ConfirmProgramClose());
  EXPECT_EQ(boxes.size(), 4u);
}

TEST_F(Shell, WindowsStayResponsiveDuringTheExitBackup) {
  auto main = StartAsAdministrator();
  LoginState& s = MainState();
  SecureIniFile ini(BackupIniPath(folder), s.RunTimeKey, s.StoredIniPassword);
  ASSERT_TRUE(ini.Write(kExitBackupSection, kBackupOptionKey, "0"));
  // Work posted to another window before the close runs while the backup copies, in the
  // order of the start-up unchanged; the main window takes no input meanwhile.
  rt::WindowSpec spec;
  spec.caption = "其他窗口";
  rt::Window other(spec);
  ASSERT_TRUE(other.Load(nullptr));
  constexpr UINT kWork = WM_APP + 0x77;
  int handled = 0;
  bool duringBackup = false, mainDisabled = false;
  std::string label;
  other.onMessage = [&](rt::Window&, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg != kWork) return std::nullopt;
    ++handled;
    duringBackup = IsDirectory(folder + "\\zdbf\\bf");
    mainDisabled = !IsWindowEnabled(main->Hwnd());
    label = main->StatusLabelText();
    return 0;
  };
  PostMessageW(other.Hwnd(), kWork, 0, 0);
  PostMessageW(main->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));  // dropped
  answers = {5};
  EXPECT_TRUE(main->ConfirmProgramClose());
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(duringBackup);
  EXPECT_TRUE(mainDisabled);
  EXPECT_EQ(U(label), U(kBackupRunningText));
  EXPECT_TRUE(IsWindowEnabled(main->Hwnd()));
  EXPECT_TRUE(IsRegularFile(folder + "\\zdbf\\main2.kv"));
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, main->Hwnd(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  other.Destroy();
}

TEST_F(Shell, HelpUsesFullPathsAndOffersTheDownloadWhenMissing) {
  auto main = StartAsAdministrator();
  int downloadWindows = 0;
  SetHelpDownloadShownHook([&](HelpDownloadWindow& w) {
    ++downloadWindows;
    w.Form().Close();
  });
  main->OnTopButton(MainTopButton::kHelp);
  SetHelpDownloadShownHook(nullptr);
  EXPECT_EQ(downloadWindows, 1);
  EXPECT_EQ(runtimeMessages, std::vector<std::string>({"说明书不存在，需要下载"}));
  EXPECT_EQ(MainState().HelpTopic, "1");
  EXPECT_TRUE(spawned.empty());
  std::string help = folder + "\\软件说明";
  MakeFolder(help);
  ASSERT_TRUE(WriteWholeFile(help + "\\Kelvra软件说明书.chm", "chm", nullptr));
  main->OnTopButton(MainTopButton::kHelp);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_NE(spawned[0].find(":\\"), std::string::npos);  // the viewer by its full path
  EXPECT_NE(U(spawned[0]).find(U(help + "\\Kelvra软件说明书.chm::/1.htm")), std::string::npos);
}

TEST_F(Shell, SkinChangeIsStoredUnderTheCaptionKey) {
  auto main = StartAsAdministrator();
  main->ChangeSkin();
  const std::string stored = ReadIniText(folder + "\\dycc.ini", "皮肤", "Kelvra人");
  EXPECT_EQ(stored.rfind(folder + "\\skin\\bk\\", 0), 0u);
  EXPECT_EQ(U(main->SkinKey()), U("Kelvra人"));
}

// ---------------------------------------------------------------- operators and rights

TEST_F(Shell, OperatorsWindowSavesAGroupAndKeepsTheLoggedInRights) {
  auto main = StartAsAdministrator();
  // A second group in the tree, without a record yet.
  {
    LoginState& s = MainState();
    ASSERT_TRUE(SaveCategoryTree(OperatorsDatabase(), folder + "\\rgk\\ztfl.edb", s.Keys(),
                                 {{"管理员", 0, 0, 0, 0, 1}, {"营业员", 0, 0, 0, 0, 1}}, ""));
  }
  std::string adminHash;
  usersStep = [&](UsersWindow& w) {
    Grid& rights = w.RightsGrid();
    Grid& names = w.NameGrid();
    EXPECT_EQ(rights.RowCount(), 11);
    EXPECT_EQ(U(rights.CellText(1, 0)), U("数据管理"));
    EXPECT_EQ(U(rights.CellText(2, 0)), U("数据备份"));
    EXPECT_TRUE(rights.CellChecked(2, 1));
    EXPECT_EQ(U(w.SelectedGroupPath()), U("管理员"));
    ASSERT_EQ(names.RowCount(), 2);
    EXPECT_EQ(names.CellText(1, 0), "yyy");
    EXPECT_EQ(names.CellText(1, 1), kStoredPasswordMask);  // the hash is never shown
    // Both grids hold what they show: no scroll bars.
    for (Grid* g : {&rights, &names})
      EXPECT_EQ(GetWindowLongPtrW(g->Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    SaveWindowShot(w.Form().Hwnd(), "app_operators_window.png");

    // The administrator group: one operator more, 数据备份 taken away.
    w.AddNameRow();
    names.SetCellText(2, 0, "李四");
    names.SetCellText(2, 1, "ls");
    rights.SetCellChecked(2, 1, false);
    w.SaveGroup();
    // A "|" in a name is refused.
    w.AddNameRow();
    names.SetCellText(3, 0, "王|五");
    w.SaveGroup();
    names.SetCurrentCell(3, 0);
    w.DeleteNameRow();
    EXPECT_EQ(names.RowCount(), 3);

    // The other group: select it (the added and deleted row is let go), tick 数据修复 only and
    // save it.
    answers = {kResultYes};
    w.GroupTree().SetCurrentItem(1);
    EXPECT_EQ(U(w.SelectedGroupPath()), U("营业员"));
    EXPECT_EQ(names.RowCount(), 1);
    w.SetAllRightTicks(false);
    rights.SetCellChecked(4, 1, true);
    w.AddNameRow();
    names.SetCellText(1, 0, "张三");
    names.SetCellText(1, 1, "zs");
    w.SaveGroup();
  };
  main->OpenModule(MainModule::kUsers);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>({U("添加成功"), U(kBarRefusedText),
                                                 U(UnsavedEditsQuestion("操作员权限设置")),
                                                 U("添加成功")}));
  // The logged-in administrator keeps the administrator group's rights, reloaded after its own
  // save (数据备份 is gone), and not those of the group saved last.
  EXPECT_TRUE(main->HasPermission("管理员权"));
  EXPECT_FALSE(main->HasPermission("数据备份"));
  EXPECT_TRUE(main->HasPermission("人事档案"));
  EXPECT_TRUE(IsRegularFile(folder + "\\lsk\\lsqx.edb"));

  std::vector<OperatorGroupRow> rows;
  ASSERT_TRUE(ReadOperatorGroups(OperatorsDatabase(), MainState().UserTablePath, MainState().Keys(),
                                 &rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(U(rows[0].group), U("管理员"));
  std::vector<std::string> p = SplitBarList(rows[0].passwords);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_TRUE(VerifyPassword("915", p[0]));
  EXPECT_TRUE(VerifyPassword("ls", p[1]));
  EXPECT_EQ(U(rows[1].names), U("张三"));
  GroupRights clerk =
      LoadGroupRights(OperatorsDatabase(), MainState().UserTablePath, MainState().Keys(), "营业员");
  EXPECT_TRUE(kelvra::HasPermission(clerk.names, clerk.flags, "数据修复"));
  EXPECT_FALSE(kelvra::HasPermission(clerk.names, clerk.flags, "数据备份"));
}

// Ticks and rows not saved are asked about before another group or the close drops them; 否
// keeps them on the screen, and nothing reaches the table without 保存.
TEST_F(Shell, OperatorsWindowAsksBeforeEditsThatWereNotSavedGo) {
  auto main = StartAsAdministrator();
  {
    LoginState& s = MainState();
    ASSERT_TRUE(SaveCategoryTree(OperatorsDatabase(), folder + "\\rgk\\ztfl.edb", s.Keys(),
                                 {{"管理员", 0, 0, 0, 0, 1}, {"营业员", 0, 0, 0, 0, 1}}, ""));
  }
  const std::string question = U(UnsavedEditsQuestion("操作员权限设置"));
  boxes.clear();
  bool keptOnNo = false, closedOnYes = false;
  usersStep = [&](UsersWindow& w) {
    Grid& rights = w.RightsGrid();
    ASSERT_TRUE(rights.CellChecked(2, 1));  // 数据备份
    RECT tick{};
    ASSERT_TRUE(rights.CellRect(2, 1, &tick));
    ClickAt(rights.Handle(), (tick.left + tick.right) / 2, (tick.top + tick.bottom) / 2);
    Pump(50);
    answers = {kResultNo};
    w.GroupTree().SetCurrentItem(1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({question}));
    EXPECT_EQ(U(w.SelectedGroupPath()), U("管理员"));
    EXPECT_EQ(w.GroupTree().CurrentItem(), 0);
    EXPECT_FALSE(rights.CellChecked(2, 1));
    answers = {kResultYes};
    w.GroupTree().SetCurrentItem(1);
    EXPECT_EQ(U(w.SelectedGroupPath()), U("营业员"));
    EXPECT_FALSE(w.HasUnsavedEdits());

    w.RunUsersCommand(UsersCommand::kAddRow);
    answers = {kResultNo};
    SendMessageW(w.Form().Hwnd(), WM_CLOSE, 0, 0);
    keptOnNo = w.Form().IsLoaded() && w.NameGrid().RowCount() == 2;
    answers = {kResultYes};
    SendMessageW(w.Form().Hwnd(), WM_CLOSE, 0, 0);
    closedOnYes = !w.Form().IsLoaded();
  };
  main->OpenModule(MainModule::kUsers);
  EXPECT_TRUE(keptOnNo);
  EXPECT_TRUE(closedOnYes);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(4, question));
  GroupRights admin =
      LoadGroupRights(OperatorsDatabase(), MainState().UserTablePath, MainState().Keys(), "管理员");
  EXPECT_TRUE(kelvra::HasPermission(admin.names, admin.flags, "数据备份"));
}

// The group tree editor asks before its unsaved items go, at its close and at a lock.
TEST_F(Shell, GroupTreeEditorAsksBeforeItemsThatWereNotSavedGo) {
  auto main = StartAsAdministrator();
  OpenCategoryEditor(folder + "\\rgk\\ztfl.edb", MainState().Keys(), nullptr, 1, 1,
                     "登录权限分组");
  CategoryEditor* editor = OpenCategoryEditorInstance();
  ASSERT_NE(editor, nullptr);
  Pump(100);
  SendMessageW(editor->Form().Hwnd(), WM_CLOSE, 0, 0);  // nothing changed: no question
  EXPECT_FALSE(editor->Form().IsLoaded());
  OpenCategoryEditor(folder + "\\rgk\\ztfl.edb", MainState().Keys(), nullptr, 1, 1,
                     "登录权限分组");
  editor = OpenCategoryEditorInstance();
  ASSERT_NE(editor, nullptr);
  editor->AddSiblingCategory();
  editor->Tree().EndLabelEdit(true);
  boxes.clear();
  answers = {kResultNo};
  SendMessageW(editor->Form().Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(editor->Form().IsLoaded());
  answers = {kResultNo};
  main->LockMainWindow();
  EXPECT_TRUE(editor->Form().IsLoaded());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(2, U(UnsavedEditsQuestion("登录权限分组"))));
  answers = {kResultYes};
  SendMessageW(editor->Form().Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(editor->Form().IsLoaded());
}

// A group tree or an operator table that cannot be read is told, and nothing is saved over it.
TEST_F(Shell, OperatorTablesThatCannotBeReadAreToldAndNotSavedOver) {
  auto main = StartAsAdministrator();
  LoginState& s = MainState();
  const std::string tree = folder + "\\rgk\\ztfl.edb";
  std::string treeBytes;
  ASSERT_TRUE(ReadWholeFile(tree, &treeBytes, nullptr));
  ASSERT_TRUE(WriteWholeFile(tree, "not a table", nullptr));

  OpenCategoryEditor(tree, s.Keys(), nullptr, 1, 1, "登录权限分组");
  CategoryEditor* editor = OpenCategoryEditorInstance();
  ASSERT_NE(editor, nullptr);
  Pump(200);
  ASSERT_EQ(runtimeMessages.size(), 1u);
  EXPECT_EQ(U(runtimeMessages[0]).rfind(U("登录权限分组读取失败："), 0), 0u) << U(runtimeMessages[0]);
  EXPECT_NE(U(runtimeMessages[0]).find(U("本窗口不能保存")), std::string::npos);
  EXPECT_EQ(editor->Tree().ItemCount(), 0);
  EXPECT_FALSE(editor->Form()["保存按钮"].Enabled());
  editor->AddSiblingCategory();
  editor->OnCategorySave();
  EXPECT_EQ(runtimeMessages.size(), 2u);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(tree, &bytes, nullptr));
  EXPECT_EQ(bytes, "not a table");
  editor->Form().Close();
  Pump(100);

  // The operators window says the same of its tree; the shown group's table likewise.
  boxes.clear();
  usersStep = [&](UsersWindow& w) { w.Form().Close(); };
  main->OpenModule(MainModule::kUsers);
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_EQ(BoxTexts()[0].rfind(U("登录权限分组读取失败："), 0), 0u) << BoxTexts()[0];

  ASSERT_TRUE(WriteWholeFile(tree, treeBytes, nullptr));
  std::string users;
  ASSERT_TRUE(ReadWholeFile(s.UserTablePath, &users, nullptr));
  std::string damaged = users;
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64 && i < damaged.size(); ++i)
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
  ASSERT_TRUE(WriteWholeFile(s.UserTablePath, damaged, nullptr));
  boxes.clear();
  usersStep = [&](UsersWindow& w) {
    EXPECT_FALSE(w.GroupReadError().empty());
    w.SaveGroup();
    w.Form().Close();
  };
  main->OpenModule(MainModule::kUsers);
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[0].rfind(U("操作员表读取失败："), 0), 0u) << BoxTexts()[0];
  EXPECT_EQ(BoxTexts()[1], BoxTexts()[0]);
  std::string after;
  ASSERT_TRUE(ReadWholeFile(s.UserTablePath, &after, nullptr));
  EXPECT_EQ(after, damaged);
}

// 增减分组 opens the group tree editor; when it closes, the operators window that opened it shows
// the saved tree. An editor that outlives that window closes without touching it.
TEST_F(Shell, GroupTreeEditorRefillsTheOperatorsWindowThatOpenedIt) {
  auto main = StartAsAdministrator();
  int round = 0;
  int itemsBeforeClose = -1, itemsAfterClose = -1;
  usersStep = [&](UsersWindow& w) {
    ++round;
    SkinPushButton& edit = *w.Objects().buttons[1];
    const int x = edit.ControlLeft() + 10, y = edit.ControlTop() + 10;
    HWND h = w.Form().Hwnd();
    ClickAt(h, x, y);
    Pump(100);
    CategoryEditor* editor = OpenCategoryEditorInstance();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Form().IsLoaded());
    EXPECT_EQ(U(editor->Form()["标题"].Text()), U("   登录权限分组"));
    if (round == 1) {
      EXPECT_EQ(w.GroupTree().ItemCount(), 1);
      editor->AddSiblingCategory();
      editor->Tree().EndLabelEdit(true);
      editor->OnCategorySave();
      itemsBeforeClose = w.GroupTree().ItemCount();
      editor->Form().Close();
      Pump(100);
      itemsAfterClose = w.GroupTree().ItemCount();
      EXPECT_EQ(U(w.GroupTree().ItemCaption(1)), U("新项目"));
    }
    w.Form().Close();
  };
  main->OpenModule(MainModule::kUsers);
  EXPECT_EQ(runtimeMessages, std::vector<std::string>({"完成"}));
  EXPECT_EQ(itemsBeforeClose, 1);  // the save alone leaves the window's tree as it was
  EXPECT_EQ(itemsAfterClose, 2);

  // The second time the operators window closes first and the editor stays open.
  main->OpenModule(MainModule::kUsers);
  EXPECT_EQ(round, 2);
  EXPECT_EQ(OpenUsersWindowInstance(), nullptr);
  CategoryEditor* editor = OpenCategoryEditorInstance();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->Form().IsLoaded());
  editor->Form().Close();
  Pump(100);
  EXPECT_FALSE(editor->Form().IsLoaded());
}

TEST_F(Shell, OperatorsWindowClosesWithItsCloseButton) {
  auto main = StartAsAdministrator();
  bool closedByButton = false;
  usersStep = [&](UsersWindow& w) {
    HWND h = w.Form().Hwnd();
    RECT r;
    GetWindowRect(h, &r);
    const int x = (r.right - r.left) - 5 - 3 - 20, y = 12;  // the close button, top right
    ClickAt(h, x, y);
    Pump(600);
    closedByButton = !w.Form().IsLoaded();
  };
  main->OpenModule(MainModule::kUsers);
  EXPECT_TRUE(closedByButton);
  EXPECT_TRUE(IsWindowEnabled(main->Hwnd()));
  EXPECT_TRUE(main->HasPermission("管理员权"));
}

TEST_F(Shell, GroupTreeEditorSavesFlagsAndALockClosesIt) {
  auto main = StartAsAdministrator();
  LoginState& s = MainState();
  const std::string tree = folder + "\\rgk\\ztfl.edb";
  OpenCategoryEditor(tree, s.Keys(), nullptr, 1, 1, "登录权限分组");
  CategoryEditor* editor = OpenCategoryEditorInstance();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->Form().IsLoaded());
  EXPECT_EQ(U(editor->Form()["标题"].Text()), U("   登录权限分组"));
  TreeBox& t = editor->Tree();
  ASSERT_EQ(t.ItemCount(), 1);
  editor->AddChildCategory();  // under 管理员
  t.EndLabelEdit(true);
  editor->AddSiblingCategory();  // beside the child
  t.EndLabelEdit(true);
  t.SetCurrentItem(0);
  editor->AddSiblingCategory();  // a second top-level item
  t.EndLabelEdit(true);
  Pump(100);
  SaveWindowShot(editor->Form().Hwnd(), "app_group_tree_editor.png");
  editor->OnCategorySave();
  EXPECT_EQ(runtimeMessages, std::vector<std::string>({"完成"}));
  std::vector<int> flags, depths;
  ASSERT_TRUE(OpenDataTable(OperatorsDatabase(), tree, s.StoredTablePassword, s.RunTimeKey));
  for (OperatorsDatabase().First(); !OperatorsDatabase().Eof(); OperatorsDatabase().Next()) {
    flags.push_back(static_cast<int>(OperatorsDatabase().GetNumber("标志")));
    depths.push_back(static_cast<int>(OperatorsDatabase().GetNumber("层次")));
  }
  OperatorsDatabase().Close();
  EXPECT_EQ(flags, std::vector<int>({3, 2, 2, 0}));
  EXPECT_EQ(depths, std::vector<int>({1, 2, 2, 1}));

  // A tree table that can no longer be opened: the save says so.
  ASSERT_TRUE(WriteWholeFile(tree, "not a table", nullptr));
  runtimeMessages.clear();
  editor->OnCategorySave();
  EXPECT_EQ(runtimeMessages, std::vector<std::string>({"保存失败"}));

  LoginAs(0, 0, "915");
  main->LockMainWindow();
  EXPECT_FALSE(editor->Form().IsLoaded());
}

}  // namespace
}  // namespace kelvra::apptest

namespace kelvra::apptest {
namespace {

TEST(ToggleMaximize, FillsTheWorkAreaAndRestores) {
  rt::WindowSpec spec;
  spec.caption = "窗口";
  spec.x = 40;
  spec.y = 50;
  spec.width = 300;
  spec.height = 200;
  spec.options = rt::kWindowSizable | rt::kWindowMaximize | rt::kWindowMinimize;
  rt::Window w(spec);
  ASSERT_TRUE(w.Load(nullptr));
  RECT before, work, now;
  GetWindowRect(w.Hwnd(), &before);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  w.ToggleMaximize();
  EXPECT_TRUE(IsZoomed(w.Hwnd()));
  GetWindowRect(w.Hwnd(), &now);
  EXPECT_EQ(now.left, work.left);
  EXPECT_EQ(now.top, work.top);
  EXPECT_EQ(now.right, work.right);
  EXPECT_EQ(now.bottom, work.bottom);
  w.ToggleMaximize();
  EXPECT_FALSE(IsZoomed(w.Hwnd()));
  GetWindowRect(w.Hwnd(), &now);
  EXPECT_EQ(now.right - now.left, before.right - before.left);
  EXPECT_EQ(now.bottom - now.top, before.bottom - before.top);
}

}  // namespace
}  // namespace kelvra::apptest
