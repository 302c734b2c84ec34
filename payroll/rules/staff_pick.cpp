/*
 * Reads the roster and the department tree through the caller's TableDatabase and keeps the list
 * of chosen staff. Both readers clear their output before anything can fail, so a false result
 * never leaves entries of an earlier call, and they close the table once they have read it.
 * InDepartment filters the roster rows, while the two list functions work on the caller's vector
 * alone.
 */
#include "payroll/rules/staff_pick.h"

#include <algorithm>

#include "core/files/files.h"
#include "core/table/schema_catalogue.h"

namespace kelvra {

bool InDepartment(std::string_view department, std::string_view path) {
  if (path.empty()) return true;
  if (department.size() < path.size() || department.substr(0, path.size()) != path) return false;
  // For the path "A\B" the character at index 3 decides: "A\B\C" has a backslash there, "A\BE" an
  // E.
  return department.size() == path.size() || department[path.size()] == '\\';
}

bool ReadRosterStaff(TableDatabase& db, const std::string& programFolder, std::string_view password,
                     std::string_view departmentPath, std::vector<StaffEntry>* staff) {
  staff->clear();
  const TableSchema* roster = FindTableSchema("hmc");
  if (!roster || !db.Open(SchemaPath(*roster, programFolder), password)) return false;
  for (db.First(); !db.Eof(); db.Next()) {
    if (db.IsDeleted()) continue;
    if (!departmentPath.empty() && !InDepartment(db.GetText("部门"), departmentPath)) continue;
    staff->push_back({db.GetText("档案编号"), db.GetText("姓名")});
  }
  db.Close();
  return true;
}

bool ReadDepartmentTree(TableDatabase& db, const std::string& programFolder,
                        std::string_view password, std::vector<TreeNodeRecord>* items) {
  items->clear();
  const TableSchema* tree = FindTableSchema("rsbm");
  if (!tree) return false;
  const std::string path = SchemaPath(*tree, programFolder);
  // Tested before Open, so that a missing table is told apart from one that fails to open.
  if (!IsRegularFile(path)) return true;
  if (!db.Open(path, password)) return false;
  // The result is kept until after Close, so the table is closed even when the read fails.
  const bool read = ReadTreeTable(db, path, items);
  db.Close();
  return read;
}

int AddCheckedStaff(std::vector<StaffEntry>& chosen, const std::vector<StaffEntry>& checked) {
  int added = 0;
  for (const StaffEntry& entry : checked) {
    auto same = [&](const StaffEntry& e) { return e.number == entry.number; };
    // Compares with the growing list, so a number that occurs twice in `checked` is also added
    // once.
    if (std::any_of(chosen.begin(), chosen.end(), same)) continue;
    chosen.push_back(entry);
    ++added;
  }
  return added;
}

int RemoveChosenStaff(std::vector<StaffEntry>& chosen, int index) {
  if (index < 0 || index >= static_cast<int>(chosen.size())) return -1;
  chosen.erase(chosen.begin() + index);
  // Removing the last entry leaves `index` equal to the new size, hence -1.
  return index < static_cast<int>(chosen.size()) ? index : -1;
}

}  // namespace kelvra
