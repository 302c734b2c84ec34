/*
 * Runs the program from its main window: the creation handler claims the single instance, takes
 * the keys, sets the paths, makes a due backup and logs the operator in. After that, clicks arrive
 * by control id, pass the rights test and reach a launcher, which hands login values to the
 * module's own LoginState before opening its window. The Main record is the source of those
 * values, while logins run over the SystemWindows record and are copied back. The flag locked_
 * stops clicks, system commands and closing while a new login is awaited.
 */
#include "app/main_window.h"

#include <cmath>

#include "app/backup_pump.h"
#include "app/startup_recovery.h"
#include "core/backup/auto_backup.h"
#include "core/crypto/cipher.h"
#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/operators/login_rules.h"
#include "core/setup/first_run.h"
#include "core/setup/startup_keys.h"
#include "core/table/table_open.h"
#include "core/text/text.h"
#include "maintenance/maintenance_module.h"
#include "operators/operators_module.h"
#include "payroll/payroll_module.h"
#include "personnel/personnel_module.h"
#include "runtime/process.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/module_handoff.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"
#include "skin/base/skin_types.h"
#include "skin/window/window_rules.h"
#include "travel/travel_module.h"

namespace kelvra {
namespace {

MainWindow*& CurrentMain() {
  static MainWindow* main = nullptr;
  return main;
}

const char* const kModuleCaptions[8] = {"人事管理", "工资管理", "备份",     "修复",
                                        "清理",     "转移",     "操作权限", "差旅专管"};
// Pictures exist for the first six tiles only. Tiles 7 and 8 are made without one, so this table
// must not be indexed for them.
const char* const kModuleImages[6] = {"rs", "gz", "bf", "xf", "ql", "zy"};
const char* const kTopCaptions[2] = {"帮助", "锁定"};

constexpr uint32_t kWhite = RGB(255, 255, 255);
constexpr uint32_t kBlack = RGB(0, 0, 0);

// Drops the fraction toward zero, so (497 - 120) / 2 = 188.5 becomes 188.
int Cut(double v) { return static_cast<int>(std::trunc(v)); }

rt::WindowSpec MainSpec() {
  rt::WindowSpec spec;
  spec.caption = kMainDesignCaption;
  spec.x = 50;
  spec.y = 50;
  spec.width = 497;
  spec.height = 566;
  spec.options = rt::kWindowMinimize | rt::kWindowMaximize | rt::kWindowSizable;
  return spec;
}

// The organisation name: setup.ini of the program folder, section "单位", key "名称".
std::string ReadFirmName() { return ReadIniText(ProgramPath("setup.ini"), "单位", "名称", ""); }

}  // namespace

MainWindowObjects::MainWindowObjects(SkinKit& kit) : skinWindow(std::make_unique<SkinWindow>(kit)) {
  for (auto& b : moduleButtons) b = std::make_unique<SkinImageButton>(kit);
  for (auto& b : topButtons) b = std::make_unique<SkinPushButton>(kit);
  titleLabel = std::make_unique<SkinLabel>(kit);
  bottomBarLabel = std::make_unique<SkinLabel>(kit);
  statusLabel = std::make_unique<SkinLabel>(kit);
}

MainWindow* TheMainWindow() { return CurrentMain(); }

// Only wires the handlers; the start-up sequence runs later, when Load creates the window. The
// handlers capture this, so the object must stay at its address while the form and the tray icon
// live.
MainWindow::MainWindow(MainWindowObjects& objects) : objects_(objects), form_(MainSpec()) {
  CurrentMain() = this;
  form_.onCreate = [this](rt::Window&) { OnMainWindowCreated(); };
  // While locked nothing closes, sizes or shows the main window but a good login.
  form_.onMayClose = [this](rt::Window&) {
    // A refused start closes without a question, because refused_ is tested before the lock and
    // before ConfirmProgramClose.
    return refused_ || (!locked_ && ConfirmProgramClose());
  };
  form_.onMessage = [this](rt::Window&, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (locked_ && msg == WM_SYSCOMMAND) return 0;
    return std::nullopt;
  };
  form_.onDestroy = [this](rt::Window&) { EndProgram(); };
  form_.onMove = [this](rt::Window&, int, int) { OnMainWindowMinimised(); };
  tray_.onEvent = [this](rt::TrayIcon&, UINT) { RestoreMainWindow(); };
}

MainWindow::~MainWindow() {
  // The handlers are cleared before Destroy, so that tearing down the object neither asks the
  // close question nor runs EndProgram, which would post a quit message.
  form_.onDestroy = nullptr;
  form_.onMayClose = nullptr;
  if (form_.IsLoaded()) form_.Destroy();
  LoginState& s = ModuleLoginState(SkinModule::Main);
  if (s.InstanceEvent) CloseHandle(s.InstanceEvent);
  // The handle is emptied after closing because the refused start, EndProgram and this destructor
  // can each reach it; the null test then prevents a second CloseHandle.
  s.InstanceEvent = nullptr;
  tray_.Remove();
  if (CurrentMain() == this) CurrentMain() = nullptr;
}

std::string KeySettingRefusedText(const std::string& error) {
  return "运行密钥的设置有误，程序不能启动：\n" + error + "\n请改正这项设置后再启动程序。";
}

bool MainWindow::Load() { return form_.Load(nullptr) && !refused_; }

// Counted in GBK, where a Chinese character takes two bytes, 8 bytes of the design caption give
// "Kelvra人" (6 + 2). The caption set later during start-up begins with the same characters, so
// ChangeSkin writes under the key that the next start reads. Changing the beginning of either
// caption breaks that match.
std::string MainWindow::SkinKey() const { return GbkLeft(form_.Caption(), 8); }

// ---------------------------------------------------------------- start-up

namespace {

// Carries the result of an early claim over to the main window. While claimed is set the result
// waits here; CheckSingleInstance clears the flag and stores the handle in the Main login state,
// which closes it from then on.
struct ClaimedInstance {
  bool claimed = false;
  bool held = false;
  HANDLE event = nullptr;
};
ClaimedInstance& Claimed() {
  static ClaimedInstance claimed;
  return claimed;
}

// Creating the event is the test: two instances starting at once cannot both create it.
bool CreateInstanceEvent(const std::string& name, HANDLE* event) {
  // For a name already in use, CreateEventW still returns a handle, to the existing event, and
  // reports this only through GetLastError, so the error is read before any other API call. The
  // extra handle must be closed, since an open one would keep the name in existence after the
  // first instance has ended.
  HANDLE h = CreateEventW(nullptr, FALSE, FALSE, rt::Wide(name).c_str());
  if (h && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return false;
  }
  *event = h;
  return true;
}

}  // namespace

bool MainWindow::ClaimSingleInstance(const std::string& name) {
  ClaimedInstance& c = Claimed();
  // Until CheckSingleInstance has taken the result, further calls repeat the first answer.
  // Creating the event a second time would find this process's own event and look like another
  // instance.
  if (!c.claimed) {
    c.claimed = true;
    c.held = CreateInstanceEvent(name, &c.event);
  }
  return c.held;
}

int MainWindow::CheckSingleInstance(const std::string& name) {
  LoginState& s = ModuleLoginState(SkinModule::Main);
  ClaimedInstance& c = Claimed();
  HANDLE h = nullptr;
  if (c.claimed) {
    // The claim is used up here, so it answers for one window creation. Without a waiting claim
    // the event is created on the spot.
    c.claimed = false;
    if (!c.held) return 1;
    h = c.event;
  } else if (!CreateInstanceEvent(name, &h)) {
    return 1;
  }
  s.InstanceEvent = h;
  return 0;
}

// The order of the steps matters. The instance test comes before anything touches the data, the
// keys must be in the login state before the backup settings or the first-run set-up use them, and
// the login comes last because it copies the finished Main record. Both refusals set refused_
// before destroying the form, which makes Load return false.
void MainWindow::OnMainWindowCreated() {
  LoginState& s = ModuleLoginState(SkinModule::Main);
  HWND hwnd = form_.Hwnd();
  if (CheckSingleInstance(kProgramName) == 1) {
    refused_ = true;
    ShowMessageBox(hwnd, kSingleInstanceRefusedText);
    form_.Destroy();
    return;
  }
  SkinWindow& sw = *objects_.skinWindow;
  // The size handler may run before the controls exist; LayoutMainWindow returns early in that
  // case.
  sw.SetSizeHandler([this](HWND, int32_t, int32_t) { LayoutMainWindow(); });
  sw.SetClickHandler([this](HWND h, int32_t id, SkinControl* c, int32_t kind) {
    OnMainWindowNotify(h, id, c, kind);
  });
  // The skin is chosen by the caption the window is designed with; the window is drawn once the
  // login is up (it stays hidden until then).
  skinPath_ =
      ReadIniText(ProgramPath("dycc.ini"), "皮肤", SkinKey(), ProgramPath("skin\\bk\\2.jpg"));
  looksBuilt_ = false;

  // Key texts and the enciphered passwords (worked out while the first windows were made).
  StartupKeys keys = TakeStartupKeys(ProgramFolder(), kBaseName);
  if (!keys.settingRead) {
    // With other keys than the installation's every enciphered table would fail to open.
    refused_ = true;
    ShowMessageBox(hwnd, KeySettingRefusedText(keys.settingError), kButtonsOk, "提示：",
                   kIconError);
    // The event is released at once, so that a new start with the corrected setting is not taken
    // for a second instance.
    if (s.InstanceEvent) CloseHandle(s.InstanceEvent);
    s.InstanceEvent = nullptr;
    form_.Destroy();
    return;
  }
  // Without a built table the login state keeps the key and passwords it already has. The texts
  // are moved, so keys must not be read for them afterwards.
  if (keys.tableBuilt) {
    s.RunTimeKey = std::move(keys.runTimeKey);
    s.StoredIniPassword = std::move(keys.passwords[0]);
    s.StoredTablePassword = std::move(keys.passwords[1]);
  }
  // What the start-up recovery finished or undid before anything opened the data.
  const StartupRecovery recovery = TakeStartupRecovery();
  for (const StartupRecovery::Told& told : recovery.messages)
    ShowMessageBox(hwnd, told.text, kButtonsOk, "提示：", told.icon);
  // Data paths.
  s.BaseName = kBaseName;
  s.UserTablePath = ProgramPath(s.BaseName + "\\pswd.edb");
  s.HrFolder = ProgramPath("rsk");
  s.PayrollFolder = ProgramPath("gzk");
  s.AccountingFolder = ProgramPath("hsk");
  s.CommissionFolder = ProgramPath("tck");
  s.FirmName = ReadFirmName();
  s.EditionCode = kEditionCode;
  s.ProductCaption = "人事工资";

  // Caption with the version, the folder bfk and the backup at start when due.
  form_.SetCaption(std::string(kProgramName) + kVersionText);
  s.MainWindowShown = true;
  // Data that the recovery could not put right are left as they are until an administrator has
  // looked: no start-up backup of them goes over a good archive, and no first-run set-up writes
  // beside the folders the recovery named.
  if (!recovery.failed) {
    SecureIniFile ini(BackupIniPath(ProgramFolder(), s.BaseName), s.RunTimeKey,
                      s.StoredIniPassword);
    StartupBackupResult backup;
    // A backup that is due runs as today, with the status label showing it.
    if (IsStartupBackupDue(ini, Now())) BuildLooks();
    {
      // The block ends the pump before a failure is told, so the main window takes input again and
      // messages no longer run from the folder copy when the message box opens. The old label text
      // is put back whatever the result.
      const std::string label = StatusLabelText();
      objects_.statusLabel->LabelText(kBackupRunningText);
      BackupPump pump(hwnd);
      backup = RunStartupBackupIfDue(ProgramFolder(), ini, pump.Hooks());
      objects_.statusLabel->LabelText(label);
    }
    if (backup == StartupBackupResult::kFailed) TellBackupFailure(ini, 1);
  }
  if (!recovery.failed && FirstRunNeeded(ProgramFolder(), s.BaseName)) {
    SetUpFirstRun(ProgramFolder(), s.BaseName, s.Keys(),
                  [](const std::string& password, const std::string& supplierFolder,
                     const std::string& accountingFolder, const std::string& customerFolder,
                     const std::string&, int scope) {
                    OpenDemoDataWindow(password, supplierFolder, accountingFolder, customerFolder,
                                       scope);
                  });
    WriteFixLevel(ProgramFolder(), "13");
  }
  RunStartupLogin();
  // Does nothing when the backup or the login callback has already built the looks. It has to come
  // before SetStatus, which writes to the label made there.
  BuildLooks();
  SetStatus();
  sw.RepaintWindowControls();
}

void MainWindow::BuildLooks() {
  if (looksBuilt_ || !form_.Hwnd()) return;
  // Set before the work starts, so a call that arrives during the build returns at once instead of
  // creating the controls twice.
  looksBuilt_ = true;
  SkinWindow& sw = *objects_.skinWindow;
  SkinWindowOptions options;
  options.themeColour = kBlack;
  options.captionButtonBits = kCaptionIconBit | kCaptionTextBit | kCaptionCloseBit |
                              kCaptionMaximizeBit | kCaptionMinimizeBit | kCaptionToolsBit |
                              kCaptionSkinBit | kCaptionSettingBit;
  options.styleValue = 1;
  options.cornerValue = 5;
  sw.CreateSkinWindow(form_.Hwnd(), FileBytesOrEmpty(skinPath_), options);
  sw.SetCaptionButtonState(kCaptionSkinBit, 2, std::string("点我可以换肤哟"));
  BuildControls();
  // The stretched background is ready before the window is first shown.
  sw.PrepareBackground();
}

// Needs the skinned container that BuildLooks has just made. The tile and button positions given
// here are only starting values; LayoutMainWindow works out the final ones from the window size.
void MainWindow::BuildControls() {
  HWND hwnd = form_.Hwnd();
  auto& o = objects_;
  const uint32_t white200 = ColorToArgb(kWhite, 200);
  for (int i = 1; i <= 8; ++i) {
    SkinImageButton& b = *o.moduleButtons[i - 1];
    if (i <= 2) {
      b.CreateImageButton(
          hwnd, kModuleCaptions[i - 1], 0, 90, 80, 92, {},
          FileBytesOrEmpty(ProgramPath(std::string("skin\\") + kModuleImages[i - 1] + ".png")), 1,
          white200, {}, 16, {}, 4, 1);
    } else if (i <= 6) {
      b.CreateImageButton(
          hwnd, kModuleCaptions[i - 1], 0, 0, 94, 80, {},
          FileBytesOrEmpty(ProgramPath(std::string("skin\\") + kModuleImages[i - 1] + ".png")), 1,
          white200, {}, 16, {}, 4, {}, {}, {}, 1);
    } else {
      b.CreateImageButton(hwnd, kModuleCaptions[i - 1], 110, 110, 100, 58, {}, std::string(), 0,
                          ColorToArgb(kWhite, 250), {}, 16, 5, 1);
    }
    // The top buttons are made between the tiles: help after tile 4 and lock after tile 6. The
    // index expression turns 4 into 0 and 6 into 1.
    if (i == 4 || i == 6) {
      o.topButtons[i == 4 ? 0 : 1]->CreatePushButton(hwnd, kTopCaptions[i == 4 ? 0 : 1], 0, 0, 70,
                                                     32, ColorToArgb(kBlack, 180), {}, 14);
    }
  }
  SIZE sz = form_.ClientSize();
  o.titleLabel->CreateLabel(hwnd, "数据管理", Cut((sz.cx - 120) / 2.0),
                            Cut((sz.cy - 90) / 2.0) - 39, 120, 30, white200, {}, {}, {},
                            std::string("宋体"), 20, 1, 1, {}, {}, {}, 2);
  sz = form_.ClientSize();
  o.bottomBarLabel->CreateLabel(hwnd, "", 0, sz.cy - 39, sz.cx, 39, ColorToArgb(kBlack, 200), 2,
                                ColorToArgb(RGB(128, 128, 128), 100), ColorToArgb(kWhite, 100), {},
                                12, {}, 4);
  sz = form_.ClientSize();
  // Made last on purpose of the layout test: once this label exists, all the other controls exist
  // too. A control added after it would be moved by LayoutMainWindow before it is created.
  o.statusLabel->CreateLabel(hwnd, "尚未登录", 0, sz.cy - 39, 200, 39, ColorToArgb(kBlack, 200), {},
                             {}, {}, {}, {}, {}, 1);
}

void MainWindow::RunStartupLogin() {
  LoginState& s = ModuleLoginState(SkinModule::Main);
  // The report engine is our own library: there is nothing to register, so no command is run.
  s.MainWindowRef = form_.Hwnd();
  s.MainWindowShown = true;
  LoginState& sys = ModuleLoginState(SkinModule::SystemWindows);
  // Copies the whole record, including the InstanceEvent handle. The Main record closes that
  // handle; EndProgram merely empties the copy.
  sys = s;
  // The main window's own looks and the modules' toolkits are made while the operator logs in.
  RunLoginWindow([this] {
    BuildLooks();
    InitModuleSkinKits();
  });
  // The login writes its result to the SystemWindows record. Only the operator, the group and the
  // group's rights come back, so the rest of the Main record stays as start-up set it.
  s.CurrentGroup = sys.CurrentGroup;
  s.CurrentOperator = sys.CurrentOperator;
  s.GroupRightNames = sys.GroupRightNames;
  s.GroupRightFlags = sys.GroupRightFlags;
}

std::string MainWindow::StatusLabelText() const { return objects_.statusLabel->LabelText(); }

void MainWindow::SetStatus() {
  const LoginState& s = ModuleLoginState(SkinModule::Main);
  objects_.statusLabel->LabelText(StatusText(s.CurrentGroup, s.CurrentOperator));
}

// ---------------------------------------------------------------- layout and dispatch

void MainWindow::LayoutMainWindow() {
  if (!form_.IsLoaded()) return;
  RECT rc;
  // Measures the whole window, not its client area. For a window of 497 by 566 the two upper tiles
  // go to x = 148 and 248, the middle four to x = 68, 158, 248 and 338 at y = 243, the last two to
  // x = 138 and 248 at y = 353, the top buttons to y = 456 and the bottom bar to y = 527.
  GetWindowRect(form_.Hwnd(), &rc);
  const double W = rc.right - rc.left, H = rc.bottom - rc.top;
  auto& o = objects_;
  // Stands for all the controls, because BuildControls creates the status label last.
  if (!o.statusLabel->IsControlCreated()) return;
  o.titleLabel->MoveControl(Cut((W - 120) / 2), Cut((H - 90) / 2 - 20));
  o.bottomBarLabel->MoveControl(0, Cut(H - 39), Cut(W), 39);
  o.statusLabel->MoveControl(0, Cut(H - 39), 200, 39);
  for (int i = 1; i <= 8; ++i) {
    SkinImageButton& b = *o.moduleButtons[i - 1];
    if (i <= 2)
      b.MoveControl(Cut((W - 200) / 2 + 100 * (i - 1)), 90, 100, 92);
    else if (i <= 6)
      b.MoveControl(Cut((W - 360) / 2 + 90 * (i - 3)), Cut((H - 80) / 2), 90, 80);
    else
      b.MoveControl(Cut((W - 220) / 2 + 110 * (i - 7)), Cut((H - 60) / 2 + 100), 110, 30);
    if (i == 4 || i == 6) {
      const int k = i == 4 ? 1 : 2;
      o.topButtons[k - 1]->MoveControl(Cut((W - 70 * 2) / 2 + 70 * (k - 1)), Cut(H - 110), 70, 32);
    }
  }
}

// Finds the control by comparing ids within the group that kind names. The loops count from 1
// because MainTopButton and MainModule do, so the counter casts straight to the enum value while
// the arrays need one less. Reordering an enum without its array would open the wrong module.
void MainWindow::OnMainWindowNotify(HWND, int32_t controlId, SkinControl*, int32_t kind) {
  if (locked_) return;  // nobody is logged in: no button, tile or caption button runs
  rt::WaitCursor wait;
  auto& o = objects_;
  if (kind == KindPushButton) {
    for (int k = 1; k <= 2; ++k) {
      if (o.topButtons[k - 1]->GetControlId() == controlId) {
        OnTopButton(static_cast<MainTopButton>(k));
        return;
      }
    }
  } else if (kind == KindImageButton) {
    for (int i = 1; i <= 8; ++i) {
      if (o.moduleButtons[i - 1]->GetControlId() == controlId) {
        OpenModule(static_cast<MainModule>(i));
        return;
      }
    }
  } else if (kind == KindCaptionButton) {
    switch (o.skinWindow->GetCaptionButtonIdByControl(controlId)) {
      case kCaptionSkinBit: ChangeSkin(); break;
      case kCaptionSettingBit:  // the about box
        ShellAboutW(nullptr, rt::Wide(kProgramName).c_str(), nullptr, nullptr);
        break;
      case kCaptionToolsBit: ShowToolMenu(); break;
      default: break;
    }
  }
}

void MainWindow::ShowToolMenu() {
  const std::vector<std::string> items = {"重新登陆", "软件说明", "在线升级"};
  // A popupMenu hook in Seams() takes the place of the real menu. Both give an index into items,
  // and index 0 logs the operator out.
  int chosen = Seams().popupMenu ? Seams().popupMenu(form_.Hwnd(), items)
                                 : rt::PopupMenu(form_.Hwnd(), items);
  if (chosen == 0) LogOut();
}

void MainWindow::OnTopButton(MainTopButton button) {
  switch (button) {
    case MainTopButton::kHelp: OpenHelpTopic("1"); break;
    case MainTopButton::kLock: LockMainWindow(); break;
  }
}

void MainWindow::OpenHelpTopic(const std::string& topic) {
  const std::string help = ProgramPath("软件说明\\Kelvra软件说明书.chm");
  if (IsRegularFile(help)) {
    // The viewer from the Windows folder, the help file by its full path.
    wchar_t windows[MAX_PATH];
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    const std::string viewer = JoinPath(rt::Narrow(std::wstring(windows, n)), "hh.exe");
    // The topic is addressed inside the help file: topic "1" becomes the file's path followed by
    // "::/1.htm". The argument is quoted as a whole because the path may contain spaces.
    StartProgram(viewer, rt::QuoteArgument(help + "::/" + topic + ".htm"));
    return;
  }
  if (Seams().runtimeMessage)
    Seams().runtimeMessage(nullptr, "说明书不存在，需要下载");
  else
    rt::RuntimeMessageBox(nullptr, "说明书不存在，需要下载");
  // The wanted topic is left in both records before the download window runs.
  ModuleLoginState(SkinModule::Main).HelpTopic = topic;
  ModuleLoginState(SkinModule::SystemWindows).HelpTopic = topic;
  if (Seams().moduleLaunched) Seams().moduleLaunched("说明书下载");
  RunHelpDownloadWindow();
}

void MainWindow::ChangeSkin() {
  const int n = RandomInRange(1, 6);
  const std::string path = ProgramPath("skin\\bk\\" + std::to_string(n) + ".jpg");
  objects_.skinWindow->RedrawSkinWindow(FileBytesOrEmpty(path));
  // Stores the full path, which OnMainWindowCreated loads at the next start. The draw can pick the
  // picture already shown.
  WriteIniText(ProgramPath("dycc.ini"), "皮肤", SkinKey(), path);
}

// ---------------------------------------------------------------- rights and launchers

bool MainWindow::HasPermission(const std::string& name) const {
  const LoginState& s = ModuleLoginState(SkinModule::Main);
  // The qualifier is needed: without it the name would resolve to this one-argument member and the
  // call would not compile.
  return kelvra::HasPermission(s.GroupRightNames, s.GroupRightFlags, name);
}

void MainWindow::OpenModule(MainModule module) {
  // The travel tile tests no right.
  if (module == MainModule::kTravel) {
    OpenTravelModule();
    return;
  }
  const std::string right = ModuleRightName(static_cast<int>(module));
  // A tile without a right name opens nothing and shows no message, unlike a tile whose right the
  // group lacks.
  if (right.empty()) return;
  if (!HasPermission(right)) {
    ShowMessageBox(form_.Hwnd(), kNoPermissionText, kButtonsOk, "提示：", kIconError);
    return;
  }
  switch (module) {
    case MainModule::kRoster: OpenRosterModule(); break;
    case MainModule::kPayroll: OpenPayrollModule(); break;
    case MainModule::kBackup: OpenBackupWindow(); break;
    case MainModule::kRepair: OpenRepairWindow(); break;
    case MainModule::kCleanup: OpenCleanupWindow(); break;
    case MainModule::kTransfer: OpenTransferWindow(); break;
    case MainModule::kUsers: OpenUsersWindow(); break;
    // Already handled before the rights test; the case is listed so that the switch names each
    // module.
    case MainModule::kTravel: break;
  }
}

namespace {
void Launched(const char* module) {
  if (Seams().moduleLaunched) Seams().moduleLaunched(module);
}
}  // namespace

// The launchers share one pattern: copy the login values selected by a mask from the Main record
// into the module's record, set the module's extra fields, then open the window. The extra fields
// are set after the copy, so they hold whatever the mask brings over.
void MainWindow::OpenRosterModule() {
  HandOffLoginValues(ModuleLoginState(SkinModule::Main), ModuleLoginState(SkinModule::Personnel),
                     kRosterHandoff);
  OpenRosterWindow();
}

void MainWindow::OpenPayrollModule() {
  LoginState& p = ModuleLoginState(SkinModule::Payroll);
  HandOffLoginValues(ModuleLoginState(SkinModule::Main), p, kPayrollHandoff);
  p.CommissionOffered = true;
  MakeFolder(ProgramPath("lsk"));
  OpenPayrollWindow(form_.Hwnd());
}

void MainWindow::OpenBackupWindow() {
  LoginState& sys = ModuleLoginState(SkinModule::SystemWindows);
  HandOffLoginValues(ModuleLoginState(SkinModule::Main), sys, kBackupHandoff);
  sys.MainWindowRef = form_.Hwnd();
  sys.BaseName = kBaseName;
  Launched("备份");
  // A restore that brought back the operator table asks for a new login.
  ShowBackupWindow(form_.Hwnd(), [this] { LeaveAndRelogin(false); });
}

void MainWindow::OpenRepairWindow() {
  LoginState& sys = ModuleLoginState(SkinModule::SystemWindows);
  // The masks are combined bit by bit; the repair window is handed just the table password and the
  // run-time key.
  HandOffLoginValues(ModuleLoginState(SkinModule::Main), sys,
                     kHandStoredTablePassword | kHandRunTimeKey);
  sys.MainWindowRef = form_.Hwnd();
  Launched("修复");
  ShowRepairWindow(form_.Hwnd());
}

void MainWindow::OpenCleanupWindow() {
  LoginState& sys = ModuleLoginState(SkinModule::SystemWindows);
  HandOffLoginValues(ModuleLoginState(SkinModule::Main), sys, kCleanupHandoff);
  sys.EditionCode = kEditionCode;
  sys.CleanupUnitCode.clear();
  // The qualifier selects the free function. Without it the member would be found, which takes no
  // argument.
  kelvra::OpenCleanupWindow(form_.Hwnd());
}

void MainWindow::OpenTransferWindow() {
  ModuleLoginState(SkinModule::SystemWindows).MainWindowRef = form_.Hwnd();
  Launched("转移");
  // An import brings in another installation's operators: the operator logs in again.
  ShowTransferWindow(form_.Hwnd(), [this] { LeaveAndRelogin(false); });
}

void MainWindow::OpenUsersWindow() {
  LoginState& s = ModuleLoginState(SkinModule::Main);
  LoginState& sys = ModuleLoginState(SkinModule::SystemWindows);
  HandOffLoginValues(s, sys, kUsersHandoff);
  sys.EditionCode = kEditionCode;
  RunUsersWindow(form_.Hwnd());
  // Read back after the window returns, so if it altered the rights in the SystemWindows record,
  // the next OpenModule tests the new ones.
  s.GroupRightNames = sys.GroupRightNames;
  s.GroupRightFlags = sys.GroupRightFlags;
}

void MainWindow::OpenTravelModule() {
  LoginState& t = ModuleLoginState(SkinModule::Travel);
  HandOffLoginValues(ModuleLoginState(SkinModule::Main), t, kTravelHandoff);
  t.CallingWindow = form_.Hwnd();
  t.CallerFlag = false;
  OpenTravelModuleWindow();
}

// ---------------------------------------------------------------- lock, tray, close

void LockAndRelogin(LoginState& state, int editionCode) {
  LoginState& sys = ModuleLoginState(SkinModule::SystemWindows);
  sys.CurrentOperator = state.CurrentOperator;
  sys.MainWindowShown = false;
  sys.EditionCode = editionCode;
  // The rights are emptied in both records before the login window runs, so neither the old
  // operator's rights nor a stale copy can be carried back by the assignments below.
  state.GroupRightNames.clear();
  state.GroupRightFlags.clear();
  sys.GroupRightNames.clear();
  sys.GroupRightFlags.clear();
  RunLoginWindow();
  state.CurrentOperator = sys.CurrentOperator;
  state.CurrentGroup = sys.CurrentGroup;
  state.GroupRightNames = sys.GroupRightNames;
  state.GroupRightFlags = sys.GroupRightFlags;
}

void MainWindow::LeaveAndRelogin(bool askForEdits) {
  if (locked_) {
    // Already waiting for a login: that login window comes forward, no second one opens.
    RestoreMainWindow();
    return;
  }
  // Asked before anything is changed, so when the user keeps unsaved edits the session goes on
  // untouched. After a restore or an import the question is skipped.
  if (askForEdits && !ConfirmDropModuleEdits()) return;
  LoginState& s = ModuleLoginState(SkinModule::Main);
  // Set before the window is hidden and the modules are closed, because events raised by those
  // steps must already find the program locked. It is cleared only after LockAndRelogin has
  // returned and the new rights are in place.
  locked_ = true;
  form_.SetVisible(false);
  // Hidden and disabled, the window takes no input until the login is done; the login window
  // shows it again after a good login.
  EnableWindow(form_.Hwnd(), FALSE);
  CloseModuleDatabases();
  // No module window stays usable with the rights of the operator who left.
  CloseModuleWindows();
  s.GroupRightFlags.clear();
  s.GroupRightNames.clear();
  LockAndRelogin(s, kEditionCode);
  EnableWindow(form_.Hwnd(), TRUE);
  locked_ = false;
  SetStatus();
}

void MainWindow::LockMainWindow() { LeaveAndRelogin(true); }

void MainWindow::LogOut() { LeaveAndRelogin(true); }

void MainWindow::TellBackupFailure(IniAccess& ini, int type) {
  const std::string notice = TakeBackupFailureNotice(ini, type, Now());
  // An empty notice means there is nothing to tell this time.
  if (!notice.empty()) ShowMessageBox(form_.Hwnd(), notice, kButtonsOk, "提示：", kIconWarning);
}

// The checks run from cheap to costly, and each refusal leaves the program open: a running backup,
// the user's answer, then unsaved edits in module windows. The exit backup comes last, when
// closing is settled, so a failed one is reported but does not keep the program open.
bool MainWindow::ConfirmProgramClose() {
  if (BackupPump::Running()) return false;  // a close that arrived while a backup runs
  if (ShowMessageBox(form_.Hwnd(), "是否关闭程序?", kButtonsNoYes, "提示") == kResultNo)
    return false;
  // The open module windows go with the program: none drops what the user has not saved unasked.
  if (!ConfirmDropModuleEdits()) return false;
  const LoginState& s = ModuleLoginState(SkinModule::Main);
  SecureIniFile ini(
      BackupIniPath(ProgramFolder(), s.BaseName.empty() ? std::string(kBaseName) : s.BaseName),
      s.RunTimeKey, s.StoredIniPassword);
  if (IsExitBackupWanted(ini)) {
    bool done;
    {
      const std::string label = StatusLabelText();
      objects_.statusLabel->LabelText(kBackupRunningText);
      // While this pump lives, BackupPump::Running() is true, so another close request that is
      // pumped during the backup is turned down at the top of this method.
      BackupPump pump(form_.Hwnd());
      done = RunBackup(ProgramFolder(), 2, ini, pump.Hooks());
      objects_.statusLabel->LabelText(label);
    }
    if (!done) TellBackupFailure(ini, 2);
  }
  return true;
}

void MainWindow::EndProgram() {
  LoginState& s = ModuleLoginState(SkinModule::Main);
  if (s.InstanceEvent) CloseHandle(s.InstanceEvent);
  s.InstanceEvent = nullptr;
  ModuleLoginState(SkinModule::SystemWindows).InstanceEvent = nullptr;
  tray_.Remove();
  // A hook set in Seams() receives the exit code in place of the quit message, so the message loop
  // is not ended in that case.
  if (Seams().endProgram) {
    Seams().endProgram(0);
    return;
  }
  PostQuitMessage(0);
}

void MainWindow::OnMainWindowMinimised() {
  // Called for every move, so the state is tested here. Windows moves a window off the screen when
  // it is minimised, which is how a move event reports it.
  if (locked_ || form_.State() != rt::WindowState::Minimized) return;
  ++trayPlacements_;
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconResource));
  tray_.Show(icon, kTrayTip);
}

void MainWindow::RestoreMainWindow() {
  if (!locked_) {
    form_.SetState(rt::WindowState::Normal);
    return;
  }
  // Without a login window nothing happens. A minimised one is restored first, because
  // SetForegroundWindow alone does not bring it back from the taskbar.
  if (HWND login = LoginWindowHandle()) {
    if (IsIconic(login)) ShowWindow(login, SW_RESTORE);
    SetForegroundWindow(login);
  }
}

}  // namespace kelvra
