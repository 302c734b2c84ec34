// The data maintenance module: its windows belong to the system windows' toolkit and table
// database; its skinned objects are made once before any window exists.
#pragma once
#include <windows.h>

#include <string>

#include "core/table/table_db.h"

namespace kelvra {

// Makes the module's objects (idempotent) and destroys them again.
void ConstructMaintenanceObjects();
void DestroyMaintenanceObjects();

// The module's table database (the system windows').
TableDatabase& MaintenanceDatabase();

// --- cleanup and initialisation, demonstration data
struct CleanupObjects;
CleanupObjects& MaintenanceCleanupObjects();
// The cleanup window "数据清理", non-modal with the parent; the edition code of the system
// windows' login record is the scope of its demonstration data.
void OpenCleanupWindow(HWND parent);
// Closes the cleanup window when it is open (program end).
void CloseCleanupWindow();
// The demonstration data window, modal without a parent; returns when the generation has
// finished, true when it went through. Scope 5, 6 or 7: personnel data only.
bool OpenDemoDataWindow(const std::string& tablePassword, const std::string& supplierFolder,
                        const std::string& accountingFolder, const std::string& customerFolder,
                        int scope);
// --- end of cleanup and initialisation, demonstration data

}  // namespace kelvra
