// What the personnel windows share while the program runs: the module's table database and its
// files (folders and table-password material of the module's login record), where its prints go,
// the hooks to the card part, and the open roster window as the little its other windows ask of
// it. Windows include this file; personnel_module.h, which makes them, is for the program.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/table/table_db.h"
#include "personnel/rules/roster_files.h"
#include "report/report_print.h"

namespace kelvra {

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
  // Before the roster closes (and with it the card it owns): true when the open card holds no
  // unsaved edits or the user lets them go.
  std::function<bool()> recordCardMayClose;
};
PersonnelHooks& PersonnelWindowHooks();

// What the windows the roster opens ask of it once they changed what it shows.
class RosterLink {
 public:
  // After a change of data: the report is generated again, the selected row kept.
  virtual void RefreshRoster() = 0;
  // After the rows shown changed (a query, everyone again).
  virtual void ShowNewRows() = 0;
  // After a change of structure: the columns are built again and the whole roster is shown.
  virtual void RebuildRosterColumns() = 0;
  // The description of the query shown ("" for everyone).
  virtual void SetQueryText(const std::string& text) = 0;
  // What the record card follows: the roster's window, its selected row (from 0, -1 for none),
  // its number of rows, and a new selection.
  virtual HWND RosterHandle() = 0;
  virtual int SelectedRosterRow() = 0;
  virtual int RosterRowCount() = 0;
  virtual void SelectRosterRow(int row) = 0;

 protected:
  ~RosterLink() = default;
};

// The roster window while its form is loaded, nullptr when none is.
RosterLink* OpenRosterLink();
// From the roster window: it is loaded, or it ends (only the roster that is the open one lets
// the place go, so the end of a replaced roster never hides the one that followed it).
void RosterLinkLoaded(RosterLink* roster);
void RosterLinkEnded(RosterLink* roster);

}  // namespace kelvra
