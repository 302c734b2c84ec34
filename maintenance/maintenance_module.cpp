/*
 * Keeps the maintenance windows and their skinned objects in one process-wide store and opens the
 * windows on request. Backup, transfer, repair and cleanup windows stay in the store, and an open
 * one is brought to the front instead of being made twice; the help download and demonstration
 * data windows live on the stack for one modal run. The skinned windows are given references to
 * the objects in the store, so a window must end before its objects do.
 */
#include "maintenance/maintenance_module.h"

#include <memory>

#include "maintenance/backup_window.h"
#include "maintenance/cleanup_window.h"
#include "maintenance/demo_data_window.h"
#include "maintenance/help_download_window.h"
#include "maintenance/repair_window.h"
#include "maintenance/transfer_window.h"
#include "shell/login_state.h"
#include "shell/module_window.h"
#include "shell/shell.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

namespace {
// The order of the members matters at program end: they are destroyed in reverse, so repairWindow
// goes before repair and cleanupWindow before cleanup.
struct Objects {
  // ---- backup and restore, transfer, repair, help-manual download
  std::unique_ptr<BackupObjects> backup;
  std::unique_ptr<TransferObjects> transfer;
  std::unique_ptr<RepairObjects> repair;
  std::unique_ptr<HelpDownloadObjects> helpDownload;
  OwnedModuleWindow<BackupWindow> backupWindow;
  OwnedModuleWindow<TransferWindow> transferWindow;
  OwnedModuleWindow<RepairWindow> repairWindow;
  // ---- cleanup and initialisation, demonstration data
  std::unique_ptr<CleanupObjects> cleanup;
  OwnedModuleWindow<CleanupWindow> cleanupWindow;
  // True from construction until destruction, so repeated openings build the objects only once.
  bool made = false;
};
Objects& Storage() {
  static Objects objects;
  return objects;
}
}  // namespace

void ConstructMaintenanceObjects() {
  Objects& o = Storage();
  if (o.made) return;
  o.made = true;
  SkinKit& kit = ModuleSkinKit(SkinModule::SystemWindows);
  o.backup = std::make_unique<BackupObjects>(kit);
  o.transfer = std::make_unique<TransferObjects>(kit);
  o.repair = std::make_unique<RepairObjects>(kit);
  o.helpDownload = std::make_unique<HelpDownloadObjects>(kit);
  o.cleanup = std::make_unique<CleanupObjects>(kit);
}

// Each stored window is reset before the objects it refers to. The help download window is not in
// the store but uses helpDownload during its modal run, so this must not be called from within
// that run. Clearing made at the end lets a later opening build everything again.
void DestroyMaintenanceObjects() {
  CloseCleanupWindow();
  Objects& o = Storage();
  o.cleanup.reset();
  o.backupWindow.Reset();
  o.transferWindow.Reset();
  o.repairWindow.Reset();
  o.backup.reset();
  o.transfer.reset();
  o.repair.reset();
  o.helpDownload.reset();
  o.made = false;
}

// ---- backup and restore, transfer, repair, help-manual download

namespace {
// An open window of the kind comes to the front; else the window of an earlier opening ends
// before a new one is made with `args` and opened with the owner.
template <class W, class... Args>
void ShowOwnedWindow(OwnedModuleWindow<W>& slot, HWND owner, Args&&... args) {
  if (slot.BringToFront()) return;
  slot.Reset();
  // The arguments are used only when a new window is made. If an open window came to the front
  // instead, a newly given afterOperatorsReplaced is not passed on to it.
  slot.Make(std::forward<Args>(args)...).Open(owner);
}
}  // namespace

void ShowBackupWindow(HWND owner, std::function<void()> afterOperatorsReplaced) {
  ConstructMaintenanceObjects();
  Objects& o = Storage();
  ShowOwnedWindow(o.backupWindow, owner, *o.backup, ModuleLoginState(SkinModule::SystemWindows),
                  std::move(afterOperatorsReplaced));
}

void ShowTransferWindow(HWND owner, std::function<void()> afterOperatorsReplaced) {
  ConstructMaintenanceObjects();
  Objects& o = Storage();
  ShowOwnedWindow(o.transferWindow, owner, *o.transfer, std::move(afterOperatorsReplaced));
}

void ShowRepairWindow(HWND owner) {
  ConstructMaintenanceObjects();
  Objects& o = Storage();
  ShowOwnedWindow(o.repairWindow, owner, *o.repair, ModuleLoginState(SkinModule::SystemWindows));
}

void RunHelpDownloadWindow() {
  ConstructMaintenanceObjects();
  // A local object is enough, since RunModal returns only after the window has closed.
  HelpDownloadWindow window(*Storage().helpDownload, ModuleLoginState(SkinModule::SystemWindows));
  window.RunModal();
}

// ---- cleanup and initialisation, demonstration data

void OpenCleanupWindow(HWND parent) {
  ConstructMaintenanceObjects();
  Objects& o = Storage();
  if (o.cleanupWindow.BringToFront()) return;
  o.cleanupWindow.Make(*o.cleanup, ModuleLoginState(SkinModule::SystemWindows)).Form().Load(parent);
}

CleanupWindow* OpenCleanupWindowInstance() { return Storage().cleanupWindow.Get(); }

void CloseCleanupWindow() { Storage().cleanupWindow.Reset(); }

// Needs no ConstructMaintenanceObjects, because this window paints its own picture and takes no
// skin. The inputs, the password among them, move into the window, whose destructor wipes the
// password it holds.
bool OpenDemoDataWindow(const std::string& tablePassword, const std::string& supplierFolder,
                        const std::string& accountingFolder, const std::string& customerFolder,
                        int scope) {
  DemoDataInputs in;
  in.tablePassword = tablePassword;
  in.programFolder = ProgramFolder();
  in.supplierFolder = supplierFolder;
  in.accountingFolder = accountingFolder;
  in.customerFolder = customerFolder;
  in.scope = scope;
  DemoDataWindow window(std::move(in));
  return window.RunModal();
}

}  // namespace kelvra
