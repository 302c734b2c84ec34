/*
 * Checks the rules for department paths and names, then saves a department tree together with the
 * roster and reads both back. A tree is passed as a flat list of captions and depths, and renames
 * as pairs of old and new path. SaveDepartmentTree writes the tree table and moves the matching
 * roster records to the new paths. The later tests break that save partway or damage the stored
 * tree, and check that no mixed or silently empty result comes out. The helpers share the
 * fixture's db, and SetDepartment closes it before the save under test uses it.
 */
#include "personnel/rules/departments.h"

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "personnel/rules/tests/save_sweep.h"

namespace kelvra::personnel {
namespace {

using testing::RosterFolder;
using testing::SaveSweep;
using testing::U8;

TEST(DepartmentPath, MatchesThePathAndItsSubDepartmentsOnly) {
  struct Case {
    const char* value;
    const char* path;
    bool match;
  } cases[] = {
      {"A\\B", "A\\B", true},
      {"A\\B\\C", "A\\B", true},
      {"A\\BE", "A\\B", false},
      {"A", "A\\B", false},
      {"", "A", false},
      {"总部\\财务部\\出纳", "总部\\财务部", true},
      {"总部\\财务部二", "总部\\财务部", false},
      // "表" ends in the byte 0x5C: "表x" is no sub-department of "表".
      {"表x", "表", false},
      {"表\\x", "表", true},
  };
  // The texts are GBK bytes, so U8 converts them to make the failure message readable.
  for (const Case& c : cases)
    EXPECT_EQ(DepartmentPathMatches(c.value, c.path), c.match)
        << U8(c.value) << " / " << U8(c.path);
  // The matching front part is swapped and the rest kept: "A\\B\\D" loses "A\\B", gains "A\\C" and
  // keeps "\\D".
  EXPECT_EQ(RenamedDepartment("A\\B\\D", "A\\B", "A\\C"), "A\\C\\D");
  EXPECT_EQ(RenamedDepartment("A\\B", "A\\B", "A\\C"), "A\\C");
  // "A\\BE" merely begins with the same letters as "A\\B", so it comes back unchanged.
  EXPECT_EQ(RenamedDepartment("A\\BE", "A\\B", "A\\C"), "A\\BE");
}

TEST(DepartmentPath, RenameRefusesEmptyNamesSeparatorsAndSiblingNames) {
  // An empty result means the name is accepted; a refusal returns a text. The second argument
  // lists the names already taken.
  EXPECT_EQ(CheckDepartmentName("财务部", {"人事部"}), "");
  EXPECT_NE(CheckDepartmentName("", {}), "");
  EXPECT_NE(CheckDepartmentName("  ", {}), "");
  EXPECT_NE(CheckDepartmentName("财务\\出纳", {}), "");
  EXPECT_NE(CheckDepartmentName("人事部", {"人事部"}), "");
  EXPECT_EQ(CheckDepartmentName("表", {}), "");  // a trail byte 0x5C is no separator
}

class DepartmentSave : public SaveSweep {
 protected:
  // Builds the flat form of a tree, parents before children, with depth 1 at the top: {"A", 1},
  // {"C", 2}, {"D", 3} stands for the path A\C\D. The flag is not set here, since the tests check
  // the value that comes back after a save.
  std::vector<TreeNodeRecord> Tree(std::vector<std::pair<const char*, int>> items) {
    std::vector<TreeNodeRecord> out;
    for (auto& [name, depth] : items) {
      TreeNodeRecord t;
      t.caption = name;
      t.depth = depth;
      out.push_back(t);
    }
    return out;
  }
  // Records count from 1, in the order MakeRoster added them. A failed ASSERT leaves just this
  // helper, and the calling test runs on.
  void SetDepartment(int record, const std::string& path) {
    ASSERT_TRUE(files.Open(db, files.RosterPath()));
    ASSERT_TRUE(db.GoTo(uint32_t(record)));
    ASSERT_TRUE(db.SetValue("部门", TableValue(path)));
    ASSERT_TRUE(db.Close());
  }
  // Gives the departments in record order, so index 0 belongs to record 1.
  std::vector<std::string> Departments() {
    std::vector<std::string> out;
    for (auto& rec : Records(files.RosterPath()))
      for (auto& [n, v] : rec)
        if (n == "部门") out.push_back(v);
    return out;
  }
};

TEST_F(DepartmentSave, WritesFlagsByPositionAndCarriesRenamesIntoTheRoster) {
  MakeRoster(4);
  SetDepartment(1, "A\\B");
  SetDepartment(2, "A\\B\\D");
  SetDepartment(3, "A\\BE");
  SetDepartment(4, "A");
  auto tree = Tree({{"A", 1}, {"C", 2}, {"D", 3}});
  // The tree already carries the new caption "C"; the pair is what tells the save which roster
  // paths to change.
  ASSERT_EQ(SaveDepartmentTree(db, files, tree, {{"A\\B", "A\\C"}}), "");
  std::vector<TreeNodeRecord> back;
  ASSERT_EQ(LoadTreeTable(db, files, files.DepartmentsPath(), &back), "");
  ASSERT_EQ(back.size(), 3u);
  // The flag follows the place in the list and not the depth: 3 for the first item, 2 for the one
  // between, 0 for the last.
  EXPECT_EQ(back[0].flag, 3);
  EXPECT_EQ(back[1].flag, 2);
  EXPECT_EQ(back[2].flag, 0);
  EXPECT_EQ(back[2].depth, 3);
  EXPECT_EQ(back[1].caption, "C");
  // Records 1 and 2 lie at or below "A\\B" and move; the sibling "A\\BE" and the parent "A" stay.
  std::vector<std::string> want = {"A\\C", "A\\C\\D", "A\\BE", "A"};
  EXPECT_EQ(Departments(), want);
  // A tree of one item writes 3; the roster's memos survive the renamed copy.
  ASSERT_EQ(SaveDepartmentTree(db, files, Tree({{"A", 1}}), {{"A\\C", "X"}}), "");
  ASSERT_EQ(LoadTreeTable(db, files, files.DepartmentsPath(), &back), "");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].flag, 3);
  auto records = Records(files.RosterPath());
  ASSERT_EQ(records.size(), 4u);
  for (auto& [n, v] : records[1])
    if (n == "个人简历") EXPECT_EQ(v, Resume(2));
  // Record 2 has been renamed twice by now: A\B\D, then A\C\D, then X\D.
  EXPECT_EQ(Departments()[1], "X\\D");
}

TEST_F(DepartmentSave, AFailedSaveChangesNeitherTheTreeNorTheRoster) {
  MakeRoster(3);
  SetDepartment(1, "A\\B");
  ASSERT_EQ(SaveDepartmentTree(db, files, Tree({{"A", 1}, {"B", 2}}), {}), "");
  // Another program holds the roster: it cannot be set aside, so the tree stays too.
  SetFileChangeSeam([](FileChange change, const std::string& path) {
    // Returning false refuses the change, here just the renaming of hmc.edb; other file changes go
    // through.
    return !(change == FileChange::kRename && PathFileName(path) == "hmc.edb");
  });
  // The result is kept and checked later, so that no assertion can leave the test while the seam
  // is still set.
  const std::string refused =
      SaveDepartmentTree(db, files, Tree({{"A", 1}, {"C", 2}}), {{"A\\B", "A\\C"}});
  SetFileChangeSeam({});
  EXPECT_NE(refused, "");
  std::vector<TreeNodeRecord> back;
  ASSERT_EQ(LoadTreeTable(db, files, files.DepartmentsPath(), &back), "");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].caption, "B");
  EXPECT_EQ(Departments()[0], "A\\B");
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// The department save with a rename rewrites the tree table and the roster: after a kill at any
// write and the next start, or with the disk refusing any write, both are old or both are new.
class DepartmentSaveSweep : public DepartmentSave {
 protected:
  void SetUp() override {
    DepartmentSave::SetUp();
    // Records 4 to 6 keep the department MakeRoster gives them, which is why ExpectNewData expects
    // 总部\财务部 three times.
    MakeRoster(6);
    SetDepartment(1, "A\\B");
    SetDepartment(2, "A\\B\\D");
    SetDepartment(3, "A\\BE");
    ASSERT_EQ(SaveDepartmentTree(db, files, Tree({{"A", 1}, {"B", 2}, {"D", 3}}), {}), "");
  }
  std::string Save(TableDatabase& d) {
    // The added item E makes four rows out of three, so the row count alone tells the new tree
    // from the old one.
    return SaveDepartmentTree(d, files, Tree({{"A", 1}, {"C", 2}, {"D", 3}, {"E", 1}}),
                              {{"A\\B", "A\\C"}});
  }
  void ExpectNewData(const std::string& where) {
    std::vector<TreeNodeRecord> back;
    ASSERT_EQ(LoadTreeTable(db, files, files.DepartmentsPath(), &back), "") << where;
    ASSERT_EQ(back.size(), 4u) << where;
    EXPECT_EQ(back[1].caption, "C") << where;
    std::vector<std::string> want = {"A\\C", "A\\C\\D", "A\\BE", "总部\\财务部", "总部\\财务部",
                                     "总部\\财务部"};
    EXPECT_EQ(Departments(), want) << where;
    auto records = Records(files.RosterPath());
    ASSERT_EQ(records.size(), 6u) << where;
    // Index 4 is record 5, which no rename touches: its memo must come through the rewriting of
    // the roster too.
    for (auto& [n, v] : records[4]) {
      if (n == "个人简历") {
        EXPECT_EQ(v, Resume(5)) << where;
      }
    }
  }
};

TEST_F(DepartmentSaveSweep, AKillAtAnyWriteLeavesBothOldOrBothNew) {
  SweepKills([&](TableDatabase& d) { return Save(d); },
             [&](const std::string& where) { ExpectNewData(where); });
}

TEST_F(DepartmentSaveSweep, AFullDiskAtAnyWriteLeavesBothOldAndSaysSo) {
  SweepFullDisk([&](TableDatabase& d) { return Save(d); },
                [&](const std::string& where) { ExpectNewData(where); });
}

// 16 bytes overwritten in the header, in a record page and in the last page's tag: the load
// fails with the store's reason and gives no items, never an empty tree.
TEST_F(DepartmentSave, ADamagedTreeTableIsToldNotReadAsEmpty) {
  ASSERT_EQ(SaveDepartmentTree(db, files, Tree({{"A", 1}, {"B", 2}, {"C", 2}}), {}), "");
  const std::string good = FileBytesOrEmpty(files.DepartmentsPath());
  // Keeps the three damaged ranges inside the file and apart: 620 to 635 ends before the last 16
  // bytes, which start at 685 or later.
  ASSERT_GT(good.size(), 700u);
  for (size_t at : {size_t(0), size_t(620), good.size() - 16}) {
    // Starts again from the good bytes, so each round has a single damaged place.
    std::string bad = good;
    for (size_t k = 0; k < 16; ++k) bad[at + k] = static_cast<char>(0xA5 ^ k);
    ASSERT_TRUE(WriteWholeFile(files.DepartmentsPath(), bad, nullptr));
    // Starts with one item, so an empty list afterwards proves that the failed load cleared it.
    std::vector<TreeNodeRecord> back = {TreeNodeRecord{}};
    const std::string why = LoadTreeTable(db, files, files.DepartmentsPath(), &back);
    EXPECT_NE(why, "") << "offset " << at;
    EXPECT_TRUE(back.empty()) << "offset " << at;
  }
  // With the good bytes back the same db loads all three items, so the failures came from the
  // damage alone.
  ASSERT_TRUE(WriteWholeFile(files.DepartmentsPath(), good, nullptr));
  std::vector<TreeNodeRecord> back;
  ASSERT_EQ(LoadTreeTable(db, files, files.DepartmentsPath(), &back), "");
  EXPECT_EQ(back.size(), 3u);
}

}  // namespace
}  // namespace kelvra::personnel
