/*
 * Checks how staff are picked: matching a department path, reading the roster and the department
 * tree from tables, and keeping the list of chosen people. The table tests create their table
 * under a PayrollFolder, fill it, close it and then pass the same TableDatabase to the reader. The
 * other tests work on plain values and need no folder.
 */
#include "payroll/rules/staff_pick.h"

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "payroll/rules/tests/payroll_fixture.h"

namespace kelvra {
namespace {

using namespace payroll_testing;

TEST(StaffPick, DepartmentIsThePathOrBelowIt) {
  // A match must end at a path separator: 总部\财务科 begins with 总部\财务 but is a sibling, not a child.
  // A parent is not inside its child, and an empty path takes in every department.
  struct Case {
    const char* department;
    const char* path;
    bool in;
  } cases[] = {
      {"总部\\财务", "总部\\财务", true},    {"总部\\财务\\出纳", "总部\\财务", true},
      {"总部\\财务科", "总部\\财务", false}, {"总部", "总部\\财务", false},
      {"总部\\财务", "总部", true},          {"其他", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InDepartment(c.department, c.path), c.in) << U8(c.department) << " / " << U8(c.path);
}

TEST(StaffPick, RosterStaffOfADepartment) {
  PayrollFolder folder;
  const TableSchema* roster = FindTableSchema("hmc");
  // PayrollFolder makes no rsk folder, so it has to exist before the table is created in it.
  ASSERT_TRUE(MakeFolderPath(folder.Root() + "\\rsk"));
  TableDatabase db;
  std::string path = SchemaPath(*roster, folder.Root());
  ASSERT_TRUE(db.CreateTable(path, roster->fields)) << db.LastError();
  ASSERT_TRUE(db.Open(path));
  // The first row fixes the tuple type; the braced rows after it are converted to that type.
  for (auto [number, name, dept] : {std::tuple{"001", "张三", "A\\B"},
                                    {"002", "李四", "A\\BE"},
                                    {"003", "王五", "A\\B\\C"},
                                    {"004", "赵六", "D"}}) {
    ASSERT_TRUE(db.AppendBlank());
    ASSERT_TRUE(db.SetFields({{"档案编号", number}, {"姓名", name}, {"部门", dept}}));
  }
  db.Close();
  std::vector<StaffEntry> staff;
  ASSERT_TRUE(ReadRosterStaff(db, folder.Root(), "", "A\\B", &staff));
  // A\B and A\B\C match, while A\BE and D do not, which leaves 001 and 003 in table order.
  ASSERT_EQ(staff.size(), 2u);
  EXPECT_EQ(staff[0].number, "001");
  EXPECT_EQ(staff[1].number, "003");
  ASSERT_TRUE(ReadRosterStaff(db, folder.Root(), "", "", &staff));
  // The list is replaced and not extended: two earlier entries plus four would give 6.
  EXPECT_EQ(staff.size(), 4u);
  EXPECT_TRUE(ReadRosterStaff(db, folder.Root(), "", "X", &staff));
  // A department without staff is a success, and the four entries of the call before are gone.
  EXPECT_TRUE(staff.empty());
}

TEST(StaffPick, DepartmentTreeInTableOrder) {
  PayrollFolder folder;
  std::vector<TreeNodeRecord> items;
  TableDatabase db;
  // No tree yet: an empty tree, no failure.
  ASSERT_TRUE(ReadDepartmentTree(db, folder.Root(), "", &items));
  EXPECT_TRUE(items.empty());
  const TableSchema* tree = FindTableSchema("rsbm");
  ASSERT_TRUE(MakeFolderPath(folder.Root() + "\\rsk"));
  const std::string path = SchemaPath(*tree, folder.Root());
  ASSERT_TRUE(db.CreateTable(path, tree->fields)) << db.LastError();
  ASSERT_TRUE(db.Open(path));
  // Set while the table is still empty; the rows that follow are written with the password in
  // place.
  ASSERT_TRUE(db.SetPassword("pw"));
  ASSERT_TRUE(db.Append({"A", 0, 0, 0, 3, 1}));
  ASSERT_TRUE(db.Append({"B", 0, 0, 0, 2, 2}));
  ASSERT_TRUE(db.Append({"D", 0, 0, 0, 0, 1}));
  ASSERT_TRUE(db.Close());
  ASSERT_TRUE(ReadDepartmentTree(db, folder.Root(), "pw", &items));
  ASSERT_EQ(items.size(), 3u);
  // Rows come back in the order they were appended, so index 1 is B and index 2 is D.
  EXPECT_EQ(items[1].caption, "B");
  EXPECT_EQ(items[1].depth, 2);
  EXPECT_EQ(items[2].caption, "D");
  // A wrong password is a failure, not an empty tree.
  EXPECT_FALSE(ReadDepartmentTree(db, folder.Root(), "other", &items));
}

TEST(StaffPick, ChosenStaffHoldEachNumberOnce) {
  std::vector<StaffEntry> chosen = {{"001", "张三"}, {"002", "李四"}};
  // Three checked, two of them chosen already; a namesake with another number is added.
  EXPECT_EQ(AddCheckedStaff(chosen, {{"001", "张三"}, {"003", "张三"}, {"002", "李四"}}), 1);
  ASSERT_EQ(chosen.size(), 3u);
  // The number decides, not the name. The new entry goes to the end, and the result 1 counts
  // additions only.
  EXPECT_EQ(chosen[2].number, "003");
  // The result is the index to select next. Removing 0 from 001, 002, 003 moves 002 into that
  // place, so 0 stays valid.
  EXPECT_EQ(RemoveChosenStaff(chosen, 0), 0);
  EXPECT_EQ(chosen[0].number, "002");
  EXPECT_EQ(RemoveChosenStaff(chosen, 1), -1);  // the last one: nothing after it
  // An index past the end also gives -1 but removes nothing, so one entry is left.
  EXPECT_EQ(RemoveChosenStaff(chosen, 5), -1);
  EXPECT_EQ(chosen.size(), 1u);
}

}  // namespace
}  // namespace kelvra
