// Rebuilding the roster table hmc.edb for a new field design, carrying every person over.
//
// The new table is built and counted in the history folder first; then it replaces hmc.edb and
// hmc.edt together, followed by the three design keys of the layout ini (SwapTables), so a crash
// at any point leaves either the old roster with the old keys or the new one with the new keys.
#pragma once
#include <string>
#include <vector>

#include "core/table/table_db.h"
#include "personnel/rules/field_design.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

struct RebuildOutcome {
  bool ok = false;
  // When not ok: the table store's text for the failure, when the store failed ("" otherwise),
  // and the reason to show before "保存失败！".
  std::string storeError;
  std::string reason;
  FieldTable fieldTable;  // when ok: the new column list
  uint32_t carried = 0;   // people carried over
};

// Rebuilds the roster for the design. Nothing changes unless every record can be carried over
// without loss (a text that a narrowed field would cut, or a text that is no date for a field
// that became a date, refuses the save and names the person and the field).
RebuildOutcome RebuildRosterTable(TableDatabase& db, const RosterFiles& files,
                                  const std::vector<DesignRow>& rows,
                                  const std::vector<std::string>& clauses);

// Completes a rebuild that a crash interrupted after its note was written; removes what an
// earlier interrupted rebuild left staged without a note. Every routine that opens the roster
// calls it first. False when a pending rebuild could not be completed.
bool FinishRosterRebuild(const RosterFiles& files);

}  // namespace kelvra::personnel
