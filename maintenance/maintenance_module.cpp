#include "maintenance/maintenance_module.h"

#include <memory>

#include "maintenance/backup_window.h"
#include "maintenance/cleanup_window.h"
#include "maintenance/help_download_window.h"
#include "maintenance/repair_window.h"
#include "maintenance/transfer_window.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

namespace {
struct Objects {
  // ---- backup and restore, transfer, repair, help-manual download
  std::unique_ptr<BackupObjects> backup;
  std::unique_ptr<TransferObjects> transfer;
  std::unique_ptr<RepairObjects> repair;
  std::unique_ptr<HelpDownloadObjects> helpDownload;
  std::unique_ptr<BackupWindow> backupWindow;
  std::unique_ptr<TransferWindow> transferWindow;
  std::unique_ptr<RepairWindow> repairWindow;
  // ---- cleanup and initialisation, demonstration data
  std::unique_ptr<CleanupObjects> cleanup;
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

void DestroyMaintenanceObjects() {
  CloseCleanupWindow();
  Objects& o = Storage();
  o.cleanup.reset();
  o.backupWindow.reset();
  o.transferWindow.reset();
  o.repairWindow.reset();
  o.backup.reset();
  o.transfer.reset();
  o.repair.reset();
  o.helpDownload.reset();
  o.made = false;
}

// ---- backup and restore, transfer, repair, help-manual download

void ShowBackupWindow(HWND owner, std::function<void()> afterOperatorsReplaced) {
  ConstructMaintenanceObjects();
  Objects& o = Storage();
  if (o.backupWindow && o.backupWindow->Form().IsLoaded()) {
    SetForegroundWindow(o.backupWindow->Form().Hwnd());
    return;
  }
  o.backupWindow.reset();
  o.backupWindow = std::make_unique<BackupWindow>(
      *o.backup, ModuleLoginState(SkinModule::SystemWindows), std::move(afterOperatorsReplaced));
  o.backupWindow->Open(owner);
}

void ShowTransferWindow(HWND owner, std::function<void()> afterOperatorsReplaced) {
  ConstructMaintenanceObjects();
  Objects& o = Storage();
  if (o.transferWindow && o.transferWindow->Form().IsLoaded()) {
    SetForegroundWindow(o.transferWindow->Form().Hwnd());
    return;
  }
  o.transferWindow.reset();
  o.transferWindow =
      std::make_unique<TransferWindow>(*o.transfer, std::move(afterOperatorsReplaced));
  o.transferWindow->Open(owner);
}

void ShowRepairWindow(HWND owner) {
  ConstructMaintenanceObjects();
  Objects& o = Storage();
  if (o.repairWindow && o.repairWindow->Form().IsLoaded()) {
    SetForegroundWindow(o.repairWindow->Form().Hwnd());
    return;
  }
  o.repairWindow.reset();
  o.repairWindow =
      std::make_unique<RepairWindow>(*o.repair, ModuleLoginState(SkinModule::SystemWindows));
  o.repairWindow->Open(owner);
}

void RunHelpDownloadWindow() {
  ConstructMaintenanceObjects();
  HelpDownloadWindow window(*Storage().helpDownload, ModuleLoginState(SkinModule::SystemWindows));
  window.RunModal();
}

// ---- cleanup and initialisation, demonstration data

CleanupObjects& MaintenanceCleanupObjects() {
  ConstructMaintenanceObjects();
  return *Storage().cleanup;
}

TableDatabase& MaintenanceDatabase() { return ModuleDatabase(SkinModule::SystemWindows); }

}  // namespace kelvra
