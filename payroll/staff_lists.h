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

// The half of a picker window that both pickers share: the department tree box "部门树型框" and
// the staff lists "所有名框" (names) and "所有号框" (档案编号 beside them). Choosing a department
// lists its staff and the departments below it; choosing a name selects its number.
class StaffBrowser {
 public:
  StaffBrowser(rt::Window& form, const LoginState& state) : form_(form), state_(state) {}
  // From the window's creation: the events are tied, the tree is filled with the department
  // tree (item values 1, 2 ... in tree order, collapsed; empty when the department table is
  // empty or missing) and all staff are listed.
  void Start();
  TreeBox& Tree();
  // Lists the roster's whole staff again, in table order.
  void ShowAllStaff();
  // The staff listed now, item by item (a roster that cannot be read lists nobody).
  const std::vector<StaffEntry>& Listed() const { return listed_; }

 private:
  void ListStaff(const std::string& departmentPath);

  rt::Window& form_;
  const LoginState& state_;
  std::vector<StaffEntry> listed_;
};

// Empties both lists and shows the staff in them, names unchecked.
void ShowStaff(rt::Control& names, rt::Control& numbers, const std::vector<StaffEntry>& staff);
// The entries of two parallel lists, one per name (a name without its number gets "").
std::vector<StaffEntry> StaffInLists(rt::Control& names, rt::Control& numbers);

}  // namespace kelvra
