// The data-maintenance module (system windows): its windows belong to the system windows' toolkit
// and table database (maintenance_state.h); its skinned objects are made once before any window
// exists.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace kelvra {

class CleanupWindow;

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

// --- cleanup and initialisation, demonstration data
// The cleanup window "数据清理", non-modal with the parent (an open one comes to the front); the
// edition code of the system windows' login record is the scope of its demonstration data.
void OpenCleanupWindow(HWND parent);
// The open cleanup window (nullptr when none).
CleanupWindow* OpenCleanupWindowInstance();
// Closes the cleanup window when it is open (program end).
void CloseCleanupWindow();
// The demonstration data window, modal without a parent; returns when the generation has
// finished, true when it went through. Scope 5, 6 or 7: personnel data only.
bool OpenDemoDataWindow(const std::string& tablePassword, const std::string& supplierFolder,
                        const std::string& accountingFolder, const std::string& customerFolder,
                        int scope);
// --- end of cleanup and initialisation, demonstration data

}  // namespace kelvra
