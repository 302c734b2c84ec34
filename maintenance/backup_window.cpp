/*
 * Runs the manual backup, the three kinds of restore and the two switches of the automatic
 * backups. The constructor wires the form and takes the window slot; once Open has loaded the
 * form, its creation event fills the controls from the ini and attaches the button handlers. The
 * ini is the state shared by all actions: folder, times and switches are read from it and written
 * to it, each time through a new object from Ini(). A backup and a restore both close the module
 * databases before they touch any data.
 */
#include "maintenance/backup_window.h"

#include "core/backup/auto_backup.h"
#include "core/files/files.h"
#include "core/text/text.h"
#include "maintenance/guard_window_skin.h"
#include "maintenance/rules/archive_restore.h"
#include "maintenance/rules/backup_rules.h"
#include "runtime/dialogs.h"
#include "runtime/ui_thread.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"
#include "skin/base/skin_types.h"

namespace kelvra {
namespace {

constexpr const char* kCaption = "数据备份与恢复";
constexpr const char* kBoxTitle = "提示：";
// F1 in the window: this file of the program folder, at this topic.
constexpr const char* kBackupHelpFile = "软件说明\\综合说明.hlp";
constexpr unsigned long kBackupHelpContext = 4;

// Built at the first call. The constructor enters the window here, and the destructor and the
// form's destroy event report its end, so OpenBackupWindowInstance needs no pointer of its own.
ModuleWindowSlot<BackupWindow>& Current() {
  static ModuleWindowSlot<BackupWindow> slot;
  return slot;
}

rt::WindowSpec BackupSpec() {
  rt::WindowSpec spec;
  spec.caption = kCaption;
  spec.width = 655;
  spec.height = 283;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  // The order matters: the index of the chosen entry is what the switches store in the ini, 0 for
  // "打开" and 1 for "关闭".
  const std::vector<std::string> onOff = {"打开", "关闭"};
  spec.controls = {
      {rt::ControlKind::TransparentLabel, "透明标签1", 0, 16, 626, 32, kCaption, rt::kCentre},
      {rt::ControlKind::Edit, "编辑框1", 115, 72, 456, 22},
      {rt::ControlKind::Button, "按钮2", 576, 72, 48, 22, "打开"},
      rt::ControlSpec(rt::ControlKind::Combo, "组合框1", 576, 151, 48, 20).Items(onOff),
      rt::ControlSpec(rt::ControlKind::Combo, "组合框2", 576, 175, 48, 20).Items(onOff),
      {rt::ControlKind::Progress, "进度条1", 16, 232, 350, 22, "", rt::kHidden},
      {rt::ControlKind::Button, "备份按钮", 398, 232, 76, 22, "备份"},
      {rt::ControlKind::Button, "恢复按钮", 478, 232, 76, 22, "恢复"},
      {rt::ControlKind::Button, "恢复按钮1", 558, 232, 76, 22, "退出"},
      {rt::ControlKind::Label, "标签3", 24, 288, 72, 14, "", rt::kHidden},
      {rt::ControlKind::Timer, "备份时钟", 0, 0, 0, 0, "", rt::kStopped},
  };
  return spec;
}

// The restore choices: caption, and the ini key of the time shown beside it.
struct RestoreRow {
  const char* caption;
  const char* section;
  const char* key;
};
// Entry r - 1 belongs to grid row r. RestoreFromBackup relies on this order: row 1 is the manual
// backup, rows 2 and 3 the automatic ones.
constexpr RestoreRow kRows[3] = {{"上次手动备份", kBackupFolderSection, kBackupTimeKey},
                                 {"今天首次登陆自动备份", kBackupTimeSection, kStartBackupTimeKey},
                                 {"上次退出自动备份", kBackupTimeSection, kExitBackupTimeKey}};

}  // namespace

BackupWindow* OpenBackupWindowInstance() { return Current().Get(); }

BackupObjects::BackupObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)), picture(std::make_unique<SkinPicture>(kit)) {
  // The array starts with null pointers, and OnBackupWindowCreated uses both labels without a
  // check.
  for (auto& l : labels) l = std::make_unique<SkinLabel>(kit);
}

BackupWindow::BackupWindow(BackupObjects& objects, LoginState& state,
                           std::function<void()> afterOperatorsRestored)
    : objects_(objects),
      state_(state),
      afterOperatorsRestored_(std::move(afterOperatorsRestored)),
      form_(BackupSpec()) {
  // The handlers capture `this`, so the window must stay at its address for as long as the form
  // can raise events.
  form_.onCreate = [this](rt::Window&) { OnBackupWindowCreated(); };
  form_.onPaintBackground = [this](rt::Window&, HDC dc, const RECT& rc) {
    PaintGuardBackground(*objects_.skinWindow, dc, rc);
  };
  form_.onDestroy = [this](rt::Window&) { Current().FormEnded(this, form_); };
  Current().Take(this);
}

BackupWindow::~BackupWindow() { Current().Close(this, form_); }

void BackupWindow::Open(HWND owner) { form_.Load(owner); }

// Before a login has set a base name, kBaseName stands in. BackUpNow and RestoreFromBackup pass
// the same fallback on, so that all of them mean the same base.
std::unique_ptr<IniAccess> BackupWindow::Ini() const {
  return std::make_unique<SecureIniFile>(
      BackupIniPath(ProgramFolder(), state_.BaseName.empty() ? kBaseName : state_.BaseName),
      state_.RunTimeKey, state_.StoredIniPassword);
}

void BackupWindow::OnBackupWindowCreated() {
  HWND hwnd = form_.Hwnd();
  const std::string picture = AttachGuardWindowSkin(form_, *objects_.skinWindow, kCaption);
  objects_.picture->CreatePicture(hwnd, 15, 56, 624, 164, picture);
  objects_.labels[0]->CreateLabel(hwnd, "数据备份路径：", 24, 70, 80, 24);
  objects_.labels[1]->CreateLabel(hwnd, "数据恢复选项：：", 24, 110, 80, 24);
  form_["透明标签1"].SetFont("宋体", 16, true);
  form_["透明标签1"].SetColors(RGB(255, 255, 255));

  // The grid needs the form's window handle, so it is created here and not in BackupSpec.
  grid_.Create(hwnd, form_.NewControlId(), 115, 104, 456, 104);
  grid_.SetColumnCount(3);
  // One heading row and the three restore choices.
  grid_.SetRowCount(4);
  grid_.SetFixedRows(1);
  grid_.SetFixedColumns(0);
  const char* headings[3] = {"备份名称", "备份时间", "从中恢复"};
  // Whole-number division gives widths of 136, 241 and 68, together 445 of the 456 pixels.
  const int percents[3] = {30, 53, 15};
  for (int c = 0; c < 3; ++c) {
    grid_.SetCellText(0, c, headings[c]);
    grid_.SetColumnWidth(c, 456 * percents[c] / 100);
  }
  grid_.SetColumnKind(2, GridColumnKind::Check);
  std::unique_ptr<IniAccess> ini = Ini();
  for (int r = 1; r <= 3; ++r) {
    grid_.SetCellText(r, 0, kRows[r - 1].caption);
    grid_.SetCellText(r, 1, ini->Read(kRows[r - 1].section, kRows[r - 1].key, ""));
  }
  // Attached after the cells are filled, so the handler sees only later changes.
  grid_.onCellChanged = [this](int row, int col) { OnRestoreChoiceChanged(row, col); };

  form_["编辑框1"].SetText(ini->Read(kBackupFolderSection, kBackupFolderKey, ""));
  // Only "0" selects "打开"; a missing key is read as "1" and shows "关闭", as does any other value.
  auto chosen = [](const std::string& v) { return v == "0" ? 0 : 1; };
  form_["组合框1"].SetSelected(chosen(ini->Read(kStartBackupSection, kBackupOptionKey, "1")));
  form_["组合框2"].SetSelected(chosen(ini->Read(kExitBackupSection, kBackupOptionKey, "1")));
  // Attached after the boxes got their first selection, so opening the window writes no switch
  // back to the ini.
  form_["组合框1"].onSelect = [this](rt::Control&) { SaveStartBackupSwitch(); };
  form_["组合框2"].onSelect = [this](rt::Control&) { SaveExitBackupSwitch(); };
  form_["按钮2"].onClick = [this](rt::Control&) { ChooseBackupFolder(); };
  form_["备份按钮"].onClick = [this](rt::Control&) { BackUpNow(); };
  form_["恢复按钮"].onClick = [this](rt::Control&) { RestoreFromBackup(); };
  form_["恢复按钮1"].onClick = [this](rt::Control&) { CloseBackupWindow(); };
  form_["备份时钟"].onTimer = [this](rt::Control&) { StepProgressBar(); };
  form_["进度条1"].SetRange(0, 100);
  form_.SetHelp(ProgramPath(kBackupHelpFile), kBackupHelpContext);
  RegisterModuleWindow(hwnd);
}

// The folder goes into the edit box only and is not stored here; BackUpNow reads it from there.
void BackupWindow::ChooseBackupFolder() {
  form_["编辑框1"].SetText(rt::BrowseForFolder(form_.Hwnd(), "请选择一个空白目录"));
}

void BackupWindow::OnRestoreChoiceChanged(int row, int col) {
  if (col != 2 || row < 1 || row > 3 || !grid_.CellChecked(row, 2)) return;
  // Makes the check boxes work as a single choice. Should clearing a cell raise this event again,
  // the nested call returns at once because its cell is no longer checked.
  for (int r = 1; r <= 3; ++r)
    if (r != row && grid_.CellChecked(r, 2)) grid_.SetCellChecked(r, 2, false);
}

void BackupWindow::SaveStartBackupSwitch() {
  Ini()->Write(kStartBackupSection, kBackupOptionKey, std::to_string(form_["组合框1"].Selected()));
}

void BackupWindow::SaveExitBackupSwitch() {
  Ini()->Write(kExitBackupSection, kBackupOptionKey, std::to_string(form_["组合框2"].Selected()));
}

void BackupWindow::StepProgressBar() {
  rt::Control& bar = form_["进度条1"];
  // After 100 the bar goes on at 1. It shows that work is going on, not how much of it is done.
  if (bar.Value() >= 100) bar.SetValue(0);
  bar.SetValue(bar.Value() + 1);
}

void BackupWindow::BackUpNow() {
  // No table of this program is copied while it is open.
  CloseModuleDatabases();
  // A path of blanks alone counts as no path.
  const std::string folder = TrimText(form_["编辑框1"].Text());
  if (folder.empty()) {
    ShowMessageBox(form_.Hwnd(), "没有备份路径，请选择路径");
    return;
  }
  rt::Control& clock = form_["备份时钟"];
  clock.SetPeriod(10);
  form_["标签3"].SetText("备份正在运行");
  form_["标签3"].SetVisible(true);
  form_["进度条1"].SetVisible(true);

  ArchiveHooks hooks;
  std::string time, error;
  std::unique_ptr<IniAccess> ini = Ini();
  const PackResult r = BackUpData(ProgramFolder(), folder, *ini, hooks, &time, &error,
                                  state_.BaseName.empty() ? kBaseName : state_.BaseName);
  // Stopped before the result is looked at, so the bar stops moving after a failure too.
  clock.SetPeriod(0);
  // On a failure the grid keeps showing the time of the previous manual backup.
  if (r != PackResult::kDone) {
    form_["标签3"].SetText("备份失败");
    ShowMessageBox(form_.Hwnd(), error, kButtonsOk, kBoxTitle, kIconError);
    return;
  }
  // Row 1 is the manual backup; the new time is shown without reading the ini again.
  grid_.SetCellText(1, 1, time);
  form_["进度条1"].SetValue(100);
  form_["标签3"].SetText("备份完成");
  ShowMessageBox(form_.Hwnd(), "备份完成");
}

void BackupWindow::RestoreFromBackup() {
  // 0 means that no row is checked; the loop ends at the first checked one.
  int row = 0;
  for (int r = 1; r <= 3 && row == 0; ++r)
    if (grid_.CellChecked(r, 2)) row = r;
  if (row == 0) {
    ShowMessageBox(form_.Hwnd(), "恢复不能进行,请在表中选择一个恢复选项", kButtonsOk, kBoxTitle,
                   kIconQuestion);
    return;
  }
  std::unique_ptr<IniAccess> ini = Ini();
  std::string folder, time, name;
  ArchiveKind kind = ArchiveKind::kAutoBackup;
  if (row == 1) {
    // The folder comes from the ini, not from the edit box: a path that was only typed or picked
    // there has no effect on a restore.
    folder = ini->Read(kBackupFolderSection, kBackupFolderKey, "");
    if (folder.empty()) {
      ShowMessageBox(form_.Hwnd(), "备份数据不存在", kButtonsOk, kBoxTitle, kIconQuestion);
      return;
    }
    time = ini->Read(kBackupFolderSection, kBackupTimeKey, "");
    name = kManualArchiveName;
    kind = ArchiveKind::kManualBackup;
  } else {
    // Both automatic archives lie in this one folder and differ by name. Their time is taken from
    // the grid as filled when the window was created, and an empty time means there is no such
    // backup.
    folder = ProgramPath("zdbf");
    time = grid_.CellText(row, 1);
    if (time.empty()) {
      ShowMessageBox(form_.Hwnd(), "备份数据不存在", kButtonsOk, kBoxTitle,
                     row == 3 ? kIconQuestion : 0);
      return;
    }
    name = row == 2 ? "main1.kv" : "main2.kv";
  }
  // This question and the one about unsaved edits come before the databases are closed, so a
  // refusal of either leaves this method without closing a table or unpacking anything.
  if (ShowMessageBox(form_.Hwnd(), "数据将要还原到" + time + "，恢复后将不可还原，确定吗",
                     kButtonsCancelOk) != kResultOk)
    return;
  // The data the open module windows were changing is replaced: none drops unsaved edits
  // unasked.
  if (!ConfirmDropModuleEdits()) return;
  // A restore writes over no open table.
  CloseModuleDatabases();
  // What the recovery before it did and the folders the archive lacks are told with the outcome.
  const ArchiveRestore restore =
      RestoreArchiveTold(ProgramFolder(), JoinPath(folder, name), kind,
                         state_.BaseName.empty() ? kBaseName : state_.BaseName);
  if (!restore.ok) {
    form_["标签3"].SetText("恢复失败");
    ShowMessageBox(form_.Hwnd(), ArchiveRestoreText(restore, kind), kButtonsOk, kBoxTitle,
                   kIconError);
    return;
  }
  // The ini came back as it was when the archive was packed, before the archive's own folder
  // and time were recorded: point it at the archive just restored again.
  if (kind == ArchiveKind::kManualBackup && !time.empty()) {
    // A new object, since `ini` was made before the restore replaced the file. `folder` and `time`
    // were read before it too and so still describe the archive just used.
    std::unique_ptr<IniAccess> restored = Ini();
    restored->Write(kBackupFolderSection, kBackupFolderKey, folder);
    restored->Write(kBackupFolderSection, kBackupTimeKey, time);
  }
  // The box is answered before the callback is posted, so the operator reads the outcome first.
  // Restoring an automatic backup posts no callback.
  ShowMessageBox(form_.Hwnd(), ArchiveRestoreText(restore, kind));
  // The operator table came back from the archive: the operator logs in again.
  if (kind == ArchiveKind::kManualBackup && afterOperatorsRestored_)
    rt::UiThread::Post(afterOperatorsRestored_);
}

void BackupWindow::CloseBackupWindow() { form_.Close(); }

}  // namespace kelvra
