// Department paths in the roster and the department tree table rsbm.edb.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/table/tree_stream.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

// True when a roster 部门 value is the department `path` itself or one of its sub-departments
// (the path followed by "\"); "A\BE" is not in "A\B".
bool DepartmentPathMatches(std::string_view value, std::string_view path);
// The value with the leading `from` path replaced by `to` (for a matching value), else as it was.
std::string RenamedDepartment(std::string_view value, std::string_view from, std::string_view to);

// What is wrong with a new department name, as the message the user sees; "" when it may be
// used. `siblings` are the names of the other items under the same parent.
std::string CheckDepartmentName(std::string_view name, const std::vector<std::string>& siblings);

// One rename the user made in the tree, old path to new path, applied in order.
struct DepartmentRename {
  std::string from, to;
};

// The name of the department save that a recovery after a crash tells the user.
inline constexpr char kDepartmentOperation[] = "部门分类";

// Saves the tree and carries the renames into the roster, both or neither: the new tree table
// and, with renames, a renamed copy of the roster are built beside their targets, checked, and
// replace rsbm.edb and hmc.edb in one step (HrFolderChange). "" on success, else the reason.
std::string SaveDepartmentTree(TableDatabase& db, const RosterFiles& files,
                               const std::vector<TreeNodeRecord>& items,
                               const std::vector<DepartmentRename>& renames);

// Builds a tree table at `path` (fields of rsbm.edb, with the table password) holding the items
// in order, 标志 by position; reopens it and checks the count. "" or the reason.
std::string BuildTreeTable(TableDatabase& db, const RosterFiles& files, const std::string& path,
                           const std::vector<TreeNodeRecord>& items);

// The records of a tree table, "" or the store's reason (no items then). A missing file is an
// empty tree.
std::string LoadTreeTable(TableDatabase& db, const RosterFiles& files, const std::string& path,
                          std::vector<TreeNodeRecord>* items);

}  // namespace kelvra::personnel
