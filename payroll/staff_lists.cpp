#include "payroll/staff_lists.h"

#include "core/files/files.h"
#include "payroll/payroll_module.h"
#include "shell/login_state.h"

namespace kelvra {

void FillDepartmentTree(TreeBox& tree, const LoginState& state) {
  std::vector<TreeNodeRecord> items;
  tree.Clear();
  if (!ReadDepartmentTree(PayrollDatabase(), PathParent(state.HrFolder), state.TablePasswordText,
                          &items) ||
      items.empty())
    return;
  LoadTreeStream(tree, EncodeTreeStream(items));
}

std::vector<StaffEntry> ReadStaff(const LoginState& state, const std::string& departmentPath) {
  std::vector<StaffEntry> staff;
  ReadRosterStaff(PayrollDatabase(), PathParent(state.HrFolder), state.TablePasswordText,
                  departmentPath, &staff);
  return staff;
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
  for (int i = 0; i < names.ItemCount(); ++i)
    staff.push_back({i < count ? numbers.ItemText(i) : std::string(), names.ItemText(i)});
  return staff;
}

}  // namespace kelvra
