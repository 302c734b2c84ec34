// The main window: the program's first and last window. Its creation handler is the whole
// start-up sequence; its controls are the module buttons, the help and lock buttons and three
// labels; its click hook runs the modules' launchers after the rights test; lock, tray, the
// close question and the end of the program are its remaining commands and events.
#pragma once
#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "runtime/tray.h"
#include "runtime/window.h"
#include "skin/controls/image_button.h"
#include "skin/controls/label.h"
#include "skin/controls/push_button.h"
#include "skin/window/skin_window.h"

namespace kelvra {

class IniAccess;

constexpr const char* kProgramName = "Kelvra人事工资管理系统";
constexpr const char* kVersionText = "2.62.0.0";
constexpr const char* kMainDesignCaption = "Kelvra人事工资2.46";
constexpr const char* kTrayTip = "Kelvra人事工资管理";
constexpr const char* kSingleInstanceRefusedText = "系统正在运行！不能重复启动";
// The status label while a start or exit backup runs.
constexpr const char* kBackupRunningText = "正在自动备份数据，请稍候……";
// What the start-up says when the key setting in setup.ini is set but unusable.
std::string KeySettingRefusedText(const std::string& error);

// The module tiles of the main window, in the order of MainWindowObjects::moduleButtons.
enum class MainModule {
  kRoster = 1,  // 人事管理
  kPayroll,     // 工资管理
  kBackup,      // 备份
  kRepair,      // 修复
  kCleanup,     // 清理
  kTransfer,    // 转移
  kUsers,       // 操作权限
  kTravel,      // 差旅专管
};

// The two push buttons, in the order of MainWindowObjects::topButtons.
enum class MainTopButton {
  kHelp = 1,  // 帮助
  kLock,      // 锁定
};

// The objects of the main window's module, made once at start-up.
struct MainWindowObjects {
  explicit MainWindowObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;
  std::array<std::unique_ptr<SkinImageButton>, 8> moduleButtons;
  std::array<std::unique_ptr<SkinPushButton>, 2> topButtons;
  std::unique_ptr<SkinLabel> titleLabel, bottomBarLabel, statusLabel;
};

class MainWindow {
 public:
  explicit MainWindow(MainWindowObjects& objects);
  ~MainWindow();

  rt::Window& Form() { return form_; }
  HWND Hwnd() const { return form_.Hwnd(); }
  MainWindowObjects& Objects() { return objects_; }

  // Loads the main window; its creation handler runs the start-up sequence. False when the
  // window did not stay (a refused second instance).
  bool Load();

  // ---- start-up ----
  void OnMainWindowCreated();
  // 1 when another running instance holds the event; else 0 with InstanceEvent stored.
  int CheckSingleInstance(const std::string& name);
  // Takes the single-instance event before the main window is made (the start-up recovery may
  // run only in the instance that holds it); CheckSingleInstance then tells that result. True
  // when this instance holds it.
  static bool ClaimSingleInstance(const std::string& name);
  void RunStartupLogin();
  // The key of the skin setting: the first 8 bytes of the caption.
  std::string SkinKey() const;

  // ---- layout, dispatch, help ----
  void LayoutMainWindow();
  void OnMainWindowNotify(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);
  void OnTopButton(MainTopButton button);
  void OpenHelpTopic(const std::string& topic);
  void ChangeSkin();
  void ShowToolMenu();

  // ---- rights and launchers ----
  void OpenModule(MainModule module);
  bool HasPermission(const std::string& name) const;
  void OpenRosterModule();
  void OpenPayrollModule();
  void OpenBackupWindow();
  void OpenRepairWindow();
  void OpenCleanupWindow();
  void OpenTransferWindow();
  void OpenUsersWindow();
  void OpenTravelModule();

  // ---- lock, log-out, tray, close ----
  void LockMainWindow();
  void LogOut();
  bool ConfirmProgramClose();
  void EndProgram();
  void OnMainWindowMinimised();
  // The icon's event: the main window again, or while the program is locked the login window
  // (the main window stays hidden until a good login).
  void RestoreMainWindow();
  // True from the lock (or log-out) until the login window closes after a good login. While it
  // holds, the main window is hidden and disabled and nothing of it runs.
  bool Locked() const { return locked_; }
  rt::TrayIcon& Tray() { return tray_; }
  // How often the icon was put in the notification area (the shell may have no area to show it).
  int TrayPlacements() const { return trayPlacements_; }
  std::string StatusLabelText() const;

  // Set when the start-up sequence stopped: a second instance, or an unusable key setting.
  bool Refused() const { return refused_; }

 private:
  // The skinned container and the controls, once: while the login is up, or before a start-up
  // backup that shows on the status label.
  void BuildLooks();
  void BuildControls();
  void SetStatus();
  // Hides the window, closes the tables and the module windows, empties the rights and logs in
  // again; the status label then names the new login. Asked for by the operator, it first asks
  // each module window with unsaved edits and stops when one keeps them; after a restore or an
  // import the old login cannot stay and nothing is asked.
  void LeaveAndRelogin(bool askForEdits);
  // Tells the operator of a failed start (1) or exit (2) backup, at most once a day for each.
  void TellBackupFailure(IniAccess& ini, int type);

  MainWindowObjects& objects_;
  rt::Window form_;
  rt::TrayIcon tray_;
  bool refused_ = false;
  std::string skinPath_;
  bool looksBuilt_ = false;
  int trayPlacements_ = 0;
  bool locked_ = false;
};

// The program's main window while it exists (nullptr before and after).
MainWindow* TheMainWindow();

// LockAndRelogin of the shell: the login window, run over the system-windows module's login
// record, then the login values copied back into `state`.
struct LoginState;
void LockAndRelogin(LoginState& state, int editionCode);

}  // namespace kelvra
