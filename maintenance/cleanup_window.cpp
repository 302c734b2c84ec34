/*
 * Lets the operator load demo data, blank the database or go back to the state before the last
 * cleanup. Each of the three buttons asks first, then has unsaved edits of the module windows
 * confirmed, and only then calls the free function that does the work. Context() hands these
 * functions the folder, the keys and the callbacks they need, and Report() shows the outcome they
 * return.
 */
#include "maintenance/cleanup_window.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "maintenance/demo_data_window.h"
#include "maintenance/guard_window_skin.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"

namespace kelvra {
namespace {

constexpr const char* kDemoQuestion =
    "将为你提供演示数据，原有设置及软件运行纪录将全被清空。一定要执行吗？";
constexpr const char* kBlankQuestion =
    "数据初始化是专为输入过演习数据的清理工具；运行初始化清理之后，相当于重新安装了一次本软件，"
    "所有的设置、在软件运行中纪录的数据将全部被清空。一定要初始化吗？";
constexpr const char* kRestoreQuestion = "本次操作可以将数据库恢复到上次清理时的状态，请慎重操作！";

// The description and the three buttons belong to page 0 of the tab box, the only page there is.
// The status label lies outside it and starts hidden.
rt::WindowSpec CleanupSpec() {
  rt::WindowSpec spec;
  spec.caption = "数据清理";
  spec.width = 650;
  spec.height = 314;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  spec.controls = {
      {rt::ControlKind::TransparentLabel, "透明标签2", 17, 16, 616, 32, "数据清理"},
      rt::ControlSpec(rt::ControlKind::TabBox, "数据清理选择夹", 17, 48, 616, 224)
          .Items({"数据初始化"}),
      rt::ControlSpec(rt::ControlKind::Label, "标签13", 40, 32, 536, 152, CleanupDescription())
          .Parent("数据清理选择夹", 0),
      rt::ControlSpec(rt::ControlKind::Button, "大清理按钮1", 374, 193, 76, 22, "演示数据库")
          .Parent("数据清理选择夹", 0),
      rt::ControlSpec(rt::ControlKind::Button, "大清理按钮", 451, 193, 76, 22, "空白数据库")
          .Parent("数据清理选择夹", 0),
      rt::ControlSpec(rt::ControlKind::Button, "按钮1", 528, 193, 76, 22, "清理库恢复")
          .Parent("数据清理选择夹", 0),
      {rt::ControlKind::TransparentLabel, "标签1", 16, 288, 72, 24, "", rt::kHidden},
  };
  return spec;
}

}  // namespace

std::string CleanupDescription() {
  return "    "
         "演示数据库：自动加载演示数据，在加载时系统会自动备份，如果想返回操作，请使用数据库恢复；"
         "系统执行后，原有设置及在软件运行中产生的记录将被清空，数据呈现初装时状态。请谨慎使用本工"
         "具。"
         "\r\n"
         "    "
         "空白数据库：为你提供一个空白的数据库，运行后所有的设置及在软件运行中产生的记录将被清空，"
         "数据呈现初装时状态。请谨慎使用本工具。"
         "\r\n"
         "    "
         "数据库恢复：在上次使用演示数据库或空白数据时，系统自动备份了数据，执行恢复后，可以将数据"
         "恢复到备份状态，在操作演示数据库和空白数据库时，系统只留下一个备份，数据库恢复以最后一次"
         "操作"
         "为准，如果想留下各自备份记录，请务必手工备份或数据转移以留下备份。";
}

CleanupObjects::CleanupObjects(SkinKit& kit) : skinWindow(std::make_unique<SkinWindow>(kit)) {}

CleanupWindow::CleanupWindow(CleanupObjects& objects, LoginState& state)
    : objects_(objects), state_(state), form_(CleanupSpec()) {
  form_.onCreate = [this](rt::Window&) { OnCleanupWindowCreated(); };
  // Takes back the registration made at the end of OnCleanupWindowCreated; the two must stay
  // paired.
  form_.onDestroy = [this](rt::Window&) { UnregisterModuleWindow(form_.Hwnd()); };
  // The transparent labels draw the skinned background under their text.
  form_.onPaintBackground = [this](rt::Window&, HDC dc, const RECT& rc) {
    PaintGuardBackground(*objects_.skinWindow, dc, rc);
  };
}

// Destroying the form in the body lets onDestroy run while form_ and the other members still
// exist; once the body has ended, the members are torn down.
CleanupWindow::~CleanupWindow() {
  // Its end runs the same clean-up as a close by the user (onDestroy).
  if (form_.IsLoaded()) form_.Destroy();
}

void CleanupWindow::OnCleanupWindowCreated() {
  HWND hwnd = form_.Hwnd();
  AttachGuardWindowSkin(form_, *objects_.skinWindow, form_.Caption());
  form_["透明标签2"].SetFont("宋体", 16, true);
  form_["透明标签2"].SetColors(RGB(255, 255, 255));
  form_["标签1"].SetColors(RGB(255, 255, 255));
  form_["大清理按钮1"].onClick = [this](rt::Control&) { LoadDemoData(); };
  form_["大清理按钮"].onClick = [this](rt::Control&) { InitialiseBlankData(); };
  form_["按钮1"].onClick = [this](rt::Control&) { RestorePreCleanupState(); };
  RegisterModuleWindow(hwnd);
}

// Built anew for each action, so the keys and the edition code are those of the login at that
// moment.
CleanupContext CleanupWindow::Context() {
  CleanupContext c;
  c.programFolder = ProgramFolder();
  c.keys = state_.Keys();
  c.closeOpenTables = [] { CloseModuleDatabases(); };
  // Copied, as are the keys, so that the callback holds no reference to this window or to the
  // login state.
  const int scope = state_.EditionCode;
  c.generateDemoData = [keys = c.keys, scope](const DemoDataInputs& folders) {
    // The folders arrive as const; the copy takes the table password and the scope in addition.
    DemoDataInputs in = folders;
    // Without a table password the callback reports failure, and no demo data window opens.
    if (!TablePasswordText(keys, &in.tablePassword)) return false;
    in.scope = scope;
    DemoDataWindow window(std::move(in));
    // Blocks until the demo data window has ended; its result is the result of the generation.
    return window.RunModal();
  };
  return c;
}

void CleanupWindow::Report(const CleanupOutcome& outcome) {
  // A kNone outcome still shows its message, only without an icon.
  int icon = kIconNone;
  switch (outcome.notice) {
    case CleanupNotice::kNone: break;
    case CleanupNotice::kInformation: icon = kIconInformation; break;
    case CleanupNotice::kWarning: icon = kIconWarning; break;
    case CleanupNotice::kError: icon = kIconError; break;
  }
  ShowMessageBox(form_.Hwnd(), outcome.message, kButtonsOk, "提示：", icon);
}

void CleanupWindow::LoadDemoData() {
  if (ShowMessageBox(form_.Hwnd(), kDemoQuestion, kButtonsNoYes) != kResultYes) return;
  // The data the open module windows were changing is replaced: none drops unsaved edits
  // unasked.
  if (!ConfirmDropModuleEdits()) return;
  rt::Control& status = form_["标签1"];
  status.SetText("加载正在运行中");
  CleanupOutcome outcome;
  {
    // Lives in this block only, so the wait cursor ends before Report opens its box. The two other
    // actions use the same block.
    rt::WaitCursor wait;
    // The prefix is needed: inside the class the plain name finds this method, which takes no
    // argument.
    outcome = kelvra::LoadDemoData(Context());
  }
  Report(outcome);
  // Only a completed load makes the label visible; after a failure the message box alone tells the
  // outcome.
  if (outcome.done) {
    status.SetText(kCleanupLoaded);
    status.SetVisible(true);
  }
}

void CleanupWindow::InitialiseBlankData() {
  // The folder is made and the databases are closed ahead of the question, so both have happened
  // even when the operator then says no.
  MakeFolder(ProgramPath("qlk"));
  CloseModuleDatabases();
  if (ShowMessageBox(form_.Hwnd(), kBlankQuestion, kButtonsNoYes) != kResultYes) return;
  // The data the open module windows were changing is replaced: none drops unsaved edits
  // unasked.
  if (!ConfirmDropModuleEdits()) return;
  CleanupOutcome outcome;
  {
    rt::WaitCursor wait;
    outcome = kelvra::InitialiseBlankData(Context());
  }
  Report(outcome);
}

void CleanupWindow::RestorePreCleanupState() {
  // Asks with Cancel and OK, so the answer is compared with kResultOk; the two other actions ask
  // No or Yes.
  if (ShowMessageBox(form_.Hwnd(), kRestoreQuestion, kButtonsCancelOk) != kResultOk) return;
  // The data the open module windows were changing is replaced: none drops unsaved edits
  // unasked.
  if (!ConfirmDropModuleEdits()) return;
  CleanupOutcome outcome;
  {
    rt::WaitCursor wait;
    outcome = kelvra::RestorePreCleanupState(Context());
  }
  // The outcome is told by the box alone; the status label belongs to LoadDemoData.
  Report(outcome);
}

}  // namespace kelvra
