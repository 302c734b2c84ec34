/*
 * Moves the program's data out to a folder and back in again, through a window with an import page
 * and an export page. Creating the form builds the skin, tabs and labels and wires the buttons;
 * after that the chosen tab decides which start button is enabled. Both directions take the folder
 * from their own edit box and close the module databases before the files are touched. An import
 * also needs the archive to be present and two consents, and when it succeeds it posts the
 * callback given to the constructor.
 */
#include "maintenance/transfer_window.h"

#include "core/files/files.h"
#include "core/text/text.h"
#include "maintenance/guard_window_skin.h"
#include "maintenance/rules/archive_restore.h"
#include "maintenance/rules/backup_rules.h"
#include "runtime/dialogs.h"
#include "runtime/ui_thread.h"
#include "shell/module_database.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"
#include "skin/base/skin_types.h"

namespace kelvra {
namespace {

constexpr const char* kCaption = "数据转移";

// Built at the first call. The constructor, the destructor and the form's destroy handler all
// report to this one slot, which is how OpenTransferWindowInstance finds the window.
ModuleWindowSlot<TransferWindow>& Current() {
  static ModuleWindowSlot<TransferWindow> slot;
  return slot;
}

rt::WindowSpec TransferSpec() {
  rt::WindowSpec spec;
  spec.caption = kCaption;
  spec.width = 647;
  spec.height = 237;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  // The two edit boxes share one rectangle and so do the two 打开 buttons, because each pair is
  // split between the tab pages. 按钮9 starts disabled to match the export page, on which the window
  // opens.
  spec.controls = {
      {rt::ControlKind::Edit, "编辑框2", 120, 120, 408, 24},
      {rt::ControlKind::Button, "按钮2", 533, 121, 76, 22, "打开"},
      {rt::ControlKind::Edit, "编辑框1", 120, 120, 408, 24},
      {rt::ControlKind::Button, "按钮3", 533, 121, 76, 22, "打开"},
      {rt::ControlKind::Button, "按钮9", 394, 192, 76, 22, "开始导入", rt::kDisabled},
      {rt::ControlKind::Button, "按钮8", 474, 192, 76, 22, "开始导出"},
      {rt::ControlKind::Button, "按钮1", 554, 192, 76, 22, "退出"},
  };
  return spec;
}

}  // namespace

TransferWindow* OpenTransferWindowInstance() { return Current().Get(); }

TransferObjects::TransferObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)), tabs(std::make_unique<SkinTabControl>(kit)) {
  for (auto& l : labels) l = std::make_unique<SkinLabel>(kit);
}

TransferWindow::TransferWindow(TransferObjects& objects,
                               std::function<void()> afterOperatorsReplaced)
    : objects_(objects),
      afterOperatorsReplaced_(std::move(afterOperatorsReplaced)),
      form_(TransferSpec()) {
  form_.onCreate = [this](rt::Window&) { OnTransferWindowCreated(); };
  form_.onDestroy = [this](rt::Window&) { Current().FormEnded(this, form_); };
  Current().Take(this);
}

// The form is still alive here, as members are destroyed only after this body, so the slot can
// work on it.
TransferWindow::~TransferWindow() { Current().Close(this, form_); }

void TransferWindow::Open(HWND owner) { form_.Load(owner); }

void TransferWindow::OnTransferWindowCreated() {
  HWND hwnd = form_.Hwnd();
  AttachGuardWindowSkin(form_, *objects_.skinWindow, kCaption);
  objects_.tabs->SetTabChangedHandler([this](const SubroutineArgs& a) {
    OnTransferTabChanged(static_cast<int>(a[0]));
    return 0;
  });
  objects_.tabs->CreateTabControl(hwnd, 16, 56, 614, 120);
  // Pages are numbered from 1 in the order they are added: 1 is import, 2 is export. The member
  // calls below and OnTransferTabChanged count on this order.
  objects_.tabs->AddTab("数据导入");
  objects_.tabs->AddTab("数据导出");
  const uint32_t white = ColorToArgb(RGB(255, 255, 255), 200);
  const uint32_t black = ColorToArgb(RGB(0, 0, 0), 200);
  objects_.labels[0]->CreateLabel(hwnd, kCaption, 0, 20, 626, 32, white, {}, {}, {},
                                  std::string("宋体"), 16, 1, 1);
  objects_.labels[1]->CreateLabel(hwnd, "导入数据位置：", 32, 124, 80, 16, black, {}, {}, {}, {},
                                  11);
  objects_.labels[2]->CreateLabel(hwnd, "导出数据位置：", 32, 124, 80, 16, black, {}, {}, {}, {},
                                  11);
  // Labels join a page by control id and form controls by window handle, so both must have been
  // created by now. labels[0], the heading, joins no page.
  objects_.tabs->AddTabControlMember(1, objects_.labels[1]->GetControlId());
  objects_.tabs->AddTabWindowMember(1, form_["编辑框2"].Hwnd());
  objects_.tabs->AddTabWindowMember(1, form_["按钮2"].Hwnd());
  objects_.tabs->AddTabControlMember(2, objects_.labels[2]->GetControlId());
  objects_.tabs->AddTabWindowMember(2, form_["编辑框1"].Hwnd());
  objects_.tabs->AddTabWindowMember(2, form_["按钮3"].Hwnd());
  objects_.tabs->SelectTab(2);
  // Called outright, so the buttons and labels fit page 2 whether or not SelectTab runs the
  // handler.
  OnTransferTabChanged(2);

  form_["按钮2"].onClick = [this](rt::Control&) { ChooseImportFolder(); };
  form_["按钮3"].onClick = [this](rt::Control&) { ChooseExportFolder(); };
  form_["按钮9"].onClick = [this](rt::Control&) { ImportData(); };
  form_["按钮8"].onClick = [this](rt::Control&) { ExportData(); };
  form_["按钮1"].onClick = [this](rt::Control&) { CloseTransferWindow(); };
  RegisterModuleWindow(hwnd);
}

void TransferWindow::OnTransferTabChanged(int tab) {
  // Numbers other than the two pages change nothing. On a loaded form, tab 2 enables 按钮8, disables
  // 按钮9, shows labels[2] and hides labels[1].
  if (!form_.IsLoaded() || (tab != 1 && tab != 2)) return;
  form_["按钮8"].SetEnabled(tab == 2);
  form_["按钮9"].SetEnabled(tab == 1);
  objects_.labels[1]->ControlVisible(tab == 1 ? 1 : 0);
  objects_.labels[2]->ControlVisible(tab == 2 ? 1 : 0);
}

void TransferWindow::ChooseImportFolder() {
  // ImportData trims and tests the text when the import starts, so a typed path and a picked one
  // get the same checks.
  form_["编辑框2"].SetText(rt::BrowseForFolder(form_.Hwnd(), "请选择导入目录"));
}

void TransferWindow::ChooseExportFolder() {
  form_["编辑框1"].SetText(rt::BrowseForFolder(form_.Hwnd(), "请选择导出空白目录"));
}

void TransferWindow::ExportData() {
  const std::string folder = TrimText(form_["编辑框1"].Text());
  if (folder.empty()) {
    ShowMessageBox(form_.Hwnd(), "尚未选择目录文件路径");
    return;
  }
  // No table is copied mid-write.
  CloseModuleDatabases();
  std::string error;
  // The qualified name is needed: a plain ExportData would find this member function, which takes
  // no arguments. A result other than kDone is told as a failure.
  const PackResult r = kelvra::ExportData(ProgramFolder(), folder, {}, &error);
  ShowMessageBox(form_.Hwnd(), "数据导出到" + folder + (r == PackResult::kDone ? "成功" : "失败"));
}

void TransferWindow::ImportData() {
  const std::string folder = TrimText(form_["编辑框2"].Text());
  if (folder.empty()) {
    ShowMessageBox(form_.Hwnd(), "尚未选择文件路径");
    return;
  }
  // The operator picks a folder, not a file; the archive must lie in it under its fixed name. This
  // is tested before any question is asked.
  const std::string archive = JoinPath(folder, kTransferArchiveName);
  if (!IsRegularFile(archive)) {
    ShowMessageBox(form_.Hwnd(), "所选择的目录不正确，请更换");
    return;
  }
  if (ShowMessageBox(form_.Hwnd(), "导入数据后，现有数据将全部被覆盖，确定吗？",
                     kButtonsCancelOk) != kResultOk)
    return;
  // The data the open module windows were changing is replaced: none drops unsaved edits
  // unasked.
  if (!ConfirmDropModuleEdits()) return;
  // Closed only after both questions, so a refusal leaves the databases as they were, and before
  // the restore, which replaces the data they hold open.
  CloseModuleDatabases();
  // What the recovery before it did and the folders the archive lacks are told with the outcome.
  const ArchiveRestore restore = RestoreArchiveTold(ProgramFolder(), archive, ArchiveKind::kTransfer);
  ShowMessageBox(form_.Hwnd(), ArchiveRestoreText(restore, ArchiveKind::kTransfer));
  // Posted, so the callback runs from the UI thread's queue and not inside this click handler. A
  // failed restore or an empty callback posts nothing.
  if (restore.ok && afterOperatorsReplaced_) rt::UiThread::Post(afterOperatorsReplaced_);
}

void TransferWindow::CloseTransferWindow() { form_.Close(); }

}  // namespace kelvra
