// The tree stream, tree paths and filling a tree box from a tree table.
#include "core/table/tree_stream.h"

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/tests/table_test_util.h"

namespace kelvra {
namespace {

using testing_table::TempFolder;
using testing_table::U8;

// A tree box held in memory, rebuilding the hierarchy from the depths as the real one does.
class FakeTree : public TreeBoxAccess {
 public:
  std::vector<TreeNodeRecord> items;
  // Both run parallel to `items`, as does `collapsed`; LoadStream resizes them together. A parent
  // of -1 marks an item at the top.
  std::vector<int> parents, values;
  std::vector<bool> collapsed;
  int ItemCount() const override { return int(items.size()); }
  std::string ItemCaption(int i) const override { return Valid(i) ? items[size_t(i)].caption : ""; }
  int ItemDepth(int i) const override { return Valid(i) ? items[size_t(i)].depth : 0; }
  int ItemParent(int i) const override { return Valid(i) ? parents[size_t(i)] : -1; }
  void SetItemValue(int i, int32_t v) override {
    if (Valid(i)) values[size_t(i)] = v;
  }
  void CollapseItem(int i) override {
    if (Valid(i)) collapsed[size_t(i)] = true;
  }
  bool LoadStream(std::string_view stream) override {
    // Decoding goes into a local list, so a bad stream leaves the present items as they are.
    std::vector<TreeNodeRecord> got;
    if (!DecodeTreeStream(stream, &got, nullptr)) return false;
    items = got;
    parents.assign(items.size(), -1);
    values.assign(items.size(), 0);
    collapsed.assign(items.size(), false);
    // The parent is the nearest earlier item exactly one level up. For depths 1, 2, 3, 1 the
    // parents are -1, 0, 1, -1: the last item looks for depth 0 and finds none.
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i; j-- > 0;)
        if (items[j].depth == items[i].depth - 1) {
          parents[i] = int(j);
          break;
        }
    return true;
  }

 private:
  bool Valid(int i) const { return i >= 0 && i < int(items.size()); }
};

TEST(TreeStream, ItemLayout) {
  TreeNodeRecord r{"管理员", 1, 2, 3, 3, 1};
  std::string s = EncodeTreeStream({r});
  // The 21 are the zero byte that ends the caption and five numbers of 4 bytes, lowest byte first.
  ASSERT_EQ(s.size(), 27u);  // 6 caption bytes + 21
  EXPECT_EQ(s.substr(0, 6), "管理员");
  EXPECT_EQ(s[6], '\0');
  // The length must be given, since the text would otherwise end at its first zero byte.
  EXPECT_EQ(s.substr(7), std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x03\0\0\0\x01\0\0\0", 20));
  std::vector<TreeNodeRecord> back;
  std::string err;
  // Records follow one another without a gap or a count; the second has an empty caption and takes
  // just 21 bytes.
  ASSERT_TRUE(DecodeTreeStream(s + EncodeTreeStream({{"", -1, 0, 7, 0, 2}}), &back, &err));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].image, -1);
  EXPECT_EQ(back[1].depth, 2);
  EXPECT_TRUE(DecodeTreeStream("", &back, &err));
  EXPECT_TRUE(back.empty());
  // 20 bytes end one byte into the fourth number, so the record is refused whole.
  EXPECT_FALSE(DecodeTreeStream(s.substr(0, 20), &back, &err));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(DecodeTreeStream("no terminator", &back, &err));
  EXPECT_FALSE(err.empty());
}

TEST(TreeStream, PositionFlags) {
  // The arguments are the position, counted from 1, and the number of items. First gives 3, last 0
  // and those between 2; a single item counts as first.
  EXPECT_EQ(TreePositionFlag(1, 1), 3);
  EXPECT_EQ(TreePositionFlag(1, 3), 3);
  EXPECT_EQ(TreePositionFlag(2, 3), 2);
  EXPECT_EQ(TreePositionFlag(3, 3), 0);
}

TEST(TreeStream, NodePath) {
  FakeTree t;
  ASSERT_TRUE(t.LoadStream(EncodeTreeStream(
      {{"A", 0, 0, 0, 3, 1}, {"B", 0, 0, 0, 2, 2}, {"C", 0, 0, 0, 2, 3}, {"D", 0, 0, 0, 0, 1}})));
  EXPECT_EQ(TreeNodePath(t, 0), "A");
  EXPECT_EQ(TreeNodePath(t, 2), "A\\B\\C");
  EXPECT_EQ(TreeNodePath(t, 3), "D");
  // An index past the end or below 0 gives an empty path.
  EXPECT_EQ(TreeNodePath(t, 4), "");
  EXPECT_EQ(TreeNodePath(t, -1), "");
}

class TreeTableTest : public ::testing::Test {
 protected:
  // Must stay the first member: `path` is built from it, and as members are destroyed in reverse
  // order, `db` goes before the folder is removed.
  TempFolder dir;
  TableDatabase db;
  std::string path = dir.Path("rsbm.edb");
  void Make(const std::vector<std::pair<std::string, int>>& rows) {
    // A failed ASSERT here returns from Make only; the calling test goes on.
    ASSERT_TRUE(db.CreateTable(path, FindTableSchema("rsbm")->fields));
    ASSERT_TRUE(db.Open(path));
    // The 7 is a flag no position yields, so a flag copied from the table would be noticed.
    for (auto& [caption, depth] : rows) ASSERT_TRUE(db.Append({caption, 4, 5, 99, 7, depth}));
  }
};

TEST_F(TreeTableTest, FillsFromTable) {
  Make({{"办公室", 1}, {"一组", 2}, {"财务部", 1}});
  db.First();
  FakeTree t;
  std::string scratch = dir.Path("spfl.dat");
  ASSERT_TRUE(FillTreeFromTable(db, t, path, scratch));
  ASSERT_EQ(t.ItemCount(), 3);
  EXPECT_EQ(t.items[0].flag, 3);  // computed from the position, not the table's 7
  EXPECT_EQ(t.items[1].flag, 2);
  EXPECT_EQ(t.items[2].flag, 0);
  EXPECT_EQ(t.items[1].image, 4);
  // Each item's value is its record's place in the table, counted from 1.
  EXPECT_EQ(t.values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(t.collapsed, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(TreeNodePath(t, 1), "办公室\\一组");
  EXPECT_TRUE(db.Eof());  // left past the last record
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(scratch, &bytes, nullptr));
  // The scratch file holds the stream itself: 63 fixed bytes and captions of 6, 4 and 6 bytes make
  // 79.
  EXPECT_EQ(bytes.size(), 3 * 21u + 6 + 4 + 6);
}

TEST_F(TreeTableTest, MissingScratchFolderStillFills) {
  Make({{"管理员", 1}});
  FakeTree t;
  // The scratch file can't be created in a folder that doesn't exist, yet the fill succeeds, so
  // the tree doesn't depend on it.
  ASSERT_TRUE(FillTreeFromTable(db, t, path, dir.Path("nofolder/spfl.dat")));
  ASSERT_EQ(t.ItemCount(), 1);
  EXPECT_EQ(t.items[0].flag, 3);
}

TEST_F(TreeTableTest, EmptyTableKeepsItems) {
  Make({});
  FakeTree t;
  ASSERT_TRUE(t.LoadStream(EncodeTreeStream({{"旧", 0, 0, 0, 3, 1}})));
  // No records still counts as success, but the tree isn't loaded with an empty stream, so the old
  // item stays.
  ASSERT_TRUE(FillTreeFromTable(db, t, path));
  ASSERT_EQ(t.ItemCount(), 1);
  EXPECT_EQ(t.items[0].caption, "旧");
  // With the table closed the fill fails, and again leaves the items alone.
  db.CloseAll();
  EXPECT_FALSE(FillTreeFromTable(db, t, path));  // not open
  EXPECT_EQ(t.ItemCount(), 1);
}

}  // namespace
}  // namespace kelvra
