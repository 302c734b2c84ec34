// What the two staff pickers share: the department tree from the roster's department table and
// the two parallel staff lists (names in a checked list, 档案编号 beside them item by item).
#pragma once
#include <string>
#include <vector>

#include "payroll/rules/staff_pick.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"

namespace kelvra {

struct LoginState;

// Fills the tree box with the department tree (item values 1, 2 ... in tree order, collapsed);
// an empty or missing department table leaves it empty.
void FillDepartmentTree(TreeBox& tree, const LoginState& state);
// The roster's staff in table order; with a department path only that department and the
// departments below it. A roster that cannot be read lists nobody.
std::vector<StaffEntry> ReadStaff(const LoginState& state, const std::string& departmentPath);
// Empties both lists and shows the staff in them, names unchecked.
void ShowStaff(rt::Control& names, rt::Control& numbers, const std::vector<StaffEntry>& staff);
// The entries of two parallel lists, one per name (a name without its number gets "").
std::vector<StaffEntry> StaffInLists(rt::Control& names, rt::Control& numbers);

}  // namespace kelvra
