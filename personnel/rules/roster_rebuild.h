// Rebuilding the roster table hmc.edb for a new field design, carrying every person over.
//
// The new table is built beside the roster under the journal's staged name and counted; then it
// replaces hmc.edb and hmc.edt together with the layout ini that holds the three design keys
// (HrFolderChange), so a crash at any point leaves either the old roster with the old keys or
// the new one with the new keys.
#pragma once
#include <string>
#include <vector>

#include "core/table/table_db.h"
#include "personnel/rules/field_design.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

// The name of the design save that a recovery after a crash tells the user.
inline constexpr char kFieldDesignOperation[] = "人事栏目设计";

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

}  // namespace kelvra::personnel
