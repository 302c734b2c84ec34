// The personnel module: the roster window "花名册" and the windows it opens (field design,
// departments, optional values, query and query print, birthday reminder, column visibility,
// window scaling). Its skinned objects belong to the personnel toolkit and are made once before
// any window exists; its state (personnel/rules/roster_view.h) lives for the rest of the program.
#pragma once
#include <windows.h>

#include <functional>

#include "core/table/table_db.h"
#include "personnel/rules/roster_files.h"
#include "report/report_print.h"

namespace kelvra {

// Makes the module's objects (idempotent) and destroys them again.
void ConstructPersonnelObjects();
void DestroyPersonnelObjects();

// The module's entry: loads the roster window non-modally without a parent (or brings the open
// one to the front).
void OpenRosterWindow();

// The module's table database and its files (folders and table-password material of the
// module's login record).
TableDatabase& PersonnelDatabase();
personnel::RosterFiles PersonnelFiles();

// Where the roster's prints go (tests print into a file); default: the report's printer.
PrintOptions& PersonnelPrintOptions();

// The record card and the card designer come with their own module part. Until it is there the
// roster's commands for them run these hooks, which do nothing when empty: `addMode` 1 opens the
// card for a new person, 0 on the selected row.
struct PersonnelHooks {
  std::function<void(HWND roster, int addMode)> openRecordCard;
  std::function<bool()> recordCardOpen;                     // the record card is open
  std::function<void(HWND roster, int row)> showRecordRow;  // it shows this row (0-based)
  std::function<void(HWND roster)> openCardDesigner;
};
PersonnelHooks& PersonnelWindowHooks();

}  // namespace kelvra
