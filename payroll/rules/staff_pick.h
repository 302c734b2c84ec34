// The staff pickers' rules: the roster's staff (档案编号 and 姓名) in table order, the staff of
// a department and its sub-departments, and the chosen list that holds each number once.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/table/table_db.h"
#include "core/table/tree_stream.h"

namespace kelvra {

struct StaffEntry {
  std::string number;  // 档案编号
  std::string name;    // 姓名
};

// A roster 部门 belongs to the chosen department path when it is the path itself or a
// sub-department of it ("A\B" takes "A\B" and "A\B\C", not "A\BE").
bool InDepartment(std::string_view department, std::string_view path);

// The staff of <programFolder>\rsk\hmc.edb in table order, all of them when `departmentPath` is
// empty; false when the roster cannot be opened.
bool ReadRosterStaff(TableDatabase& db, const std::string& programFolder, std::string_view password,
                     std::string_view departmentPath, std::vector<StaffEntry>* staff);

// The department tree <programFolder>\rsk\rsbm.edb in table order (empty when the table does not
// exist yet); false when it exists but cannot be opened or read.
bool ReadDepartmentTree(TableDatabase& db, const std::string& programFolder,
                        std::string_view password, std::vector<TreeNodeRecord>* items);

// Appends the checked staff not chosen yet (by 档案编号), in order; returns how many it added.
int AddCheckedStaff(std::vector<StaffEntry>& chosen, const std::vector<StaffEntry>& checked);
// Removes the entry at `index` (nothing when out of range); the index to select afterwards (the
// entry now at that index), -1 for none.
int RemoveChosenStaff(std::vector<StaffEntry>& chosen, int index);

}  // namespace kelvra
