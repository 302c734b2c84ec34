/*
 * Fills and links the department tree and the two parallel staff lists that the pickers show.
 * Choosing a tree item turns into a department path, the roster is read for that path into
 * listed_, and both lists are rebuilt from it, so item i of either list is listed_[i].
 */
#include "payroll/staff_lists.h"

#include "core/files/files.h"
#include "core/table/tree_stream.h"
#include "payroll/payroll_state.h"
#include "runtime/custom_controls.h"
#include "shell/login_state.h"

namespace kelvra {

void StaffBrowser::Start() {
  Tree().onSelectionChanged = [this](int item, int) {
    // A negative index means no item is selected; the lists then stay as they are.
    if (item >= 0) ListStaff(TreeNodePath(Tree(), item));
  };
  form_["所有名框"].onSelect = [](rt::Control& c) {
    c.Owner()["所有号框"].SetSelected(c.Selected());
  };
  std::vector<TreeNodeRecord> items;
  Tree().Clear();
  if (ReadDepartmentTree(PayrollDatabase(), PathParent(state_.HrFolder), state_.TablePasswordText,
                         &items) &&
      !items.empty())
    LoadTreeStream(Tree(), EncodeTreeStream(items));
  ShowAllStaff();
}

TreeBox& StaffBrowser::Tree() { return *rt::TreeBoxOf(form_["部门树型框"]); }

void StaffBrowser::ShowAllStaff() { ListStaff(""); }

void StaffBrowser::ListStaff(const std::string& departmentPath) {
  // Emptied first, so a failed read cannot leave the previous department's staff on show.
  listed_.clear();
  ReadRosterStaff(PayrollDatabase(), PathParent(state_.HrFolder), state_.TablePasswordText,
                  departmentPath, &listed_);
  ShowStaff(form_["所有名框"], form_["所有号框"], listed_);
}

void ShowStaff(rt::Control& names, rt::Control& numbers, const std::vector<StaffEntry>& staff) {
  names.ClearItems();
  numbers.ClearItems();
  for (const StaffEntry& e : staff) {
    names.AddItem(e.name);
    numbers.AddItem(e.number);
  }
}

std::vector<StaffEntry> StaffInLists(rt::Control& names, rt::Control& numbers) {
  std::vector<StaffEntry> staff;
  const int count = numbers.ItemCount();
  // With three names and two numbers, the third entry gets an empty number; numbers beyond the
  // last name are dropped.
  for (int i = 0; i < names.ItemCount(); ++i)
    staff.push_back({i < count ? numbers.ItemText(i) : std::string(), names.ItemText(i)});
  return staff;
}

}  // namespace kelvra
