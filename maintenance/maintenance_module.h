// The data-maintenance module (system windows): its skinned objects belong to the system windows'
// toolkit and are made once before any window exists.
#pragma once
#include <windows.h>

#include <functional>

namespace kelvra {

// Makes the module's objects (idempotent) and destroys them again.
void ConstructMaintenanceObjects();
void DestroyMaintenanceObjects();

// ---- backup and restore, transfer, repair, help-manual download
// The backup window "数据备份与恢复" and the transfer window "数据转移", non-modal with the owner;
// `afterOperatorsReplaced` runs (posted) when a restore or import brought back the operator table.
void ShowBackupWindow(HWND owner, std::function<void()> afterOperatorsReplaced = {});
void ShowTransferWindow(HWND owner, std::function<void()> afterOperatorsReplaced = {});
// The repair window "数据修复", non-modal with the owner.
void ShowRepairWindow(HWND owner);
// The help-manual download window, modal without a parent.
void RunHelpDownloadWindow();
// ---- end of backup and restore, transfer, repair, help-manual download

}  // namespace kelvra
