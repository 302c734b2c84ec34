// The tree box under Wine, driven by real window messages.
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/table/tree_stream.h"
#include "core/text/text_convert.h"
#include "runtime/grid.h"
#include "runtime/tests/test_support.h"
#include "runtime/tree_box.h"

namespace kelvra {

namespace {

using rt::test::Host;
using rt::test::Key;
using rt::test::PostClick;

// GBK texts compared as UTF-8, so a failure prints readable Chinese.
std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }

// The selected image is the one after the plain image, so Node("财务部", 2, 2, 2) carries images 2
// and 3. Depth 1 is the top level.
TreeNodeRecord Node(const char* caption, int depth, int image = 0, int value = 0) {
  TreeNodeRecord r;
  r.caption = caption;
  r.depth = depth;
  r.image = image;
  r.selectedImage = image + 1;
  r.value = value;
  return r;
}

// A: B (C), D; E
std::string SampleStream() {
  // The records stand in tree order, each parent before its children, and depth alone tells the
  // hierarchy. The tests count on the flat indexes 0 to 4 that follow from this, and on each value
  // being its index plus one.
  return EncodeTreeStream({Node("总公司", 1, 0, 1), Node("财务部", 2, 2, 2),
                           Node("出纳组", 3, 4, 3), Node("人事部", 2, 2, 4),
                           Node("营业员", 1, 0, 5)});
}

// Gives one "caption/depth" text per item in flat order. Depth is enough to pin the hierarchy
// down, since an item's parent is the nearest earlier item one level up.
std::vector<std::string> Walk(const TreeBox& tree) {
  std::vector<std::string> out;
  for (int i = 0; i < tree.ItemCount(); ++i)
    out.push_back(GbkToUtf8(tree.ItemCaption(i)) + "/" + std::to_string(tree.ItemDepth(i)));
  return out;
}

// The expected walk, converted like Walk's result.
std::vector<std::string> Expect(std::initializer_list<const char*> gbk) {
  std::vector<std::string> out;
  for (const char* s : gbk) out.push_back(GbkToUtf8(s));
  return out;
}

// The path of captions from the root down joined by "\", through the access interface.
std::string PathOf(const TreeBoxAccess& tree, int index) {
  int depth = tree.ItemDepth(index);
  // An index outside the tree has depth 0, so it ends here with an empty path and no parent is
  // looked up.
  if (depth < 1) return "";
  std::string path = tree.ItemCaption(index);
  int current = tree.ItemParent(index);
  // Climbs depth - 1 times, putting each parent in front. For item 2 at depth 3 that is two
  // rounds: 财务部, then 总公司. The parent fetched in the last round is -1 and goes unused.
  for (int i = 1; i < depth; ++i) {
    path = tree.ItemCaption(current) + "\\" + path;
    current = tree.ItemParent(current);
  }
  return path;
}

// Returns the middle of the item's label in the tree view's client coordinates, ready for
// PostClick. The item's parents must be expanded, because the view has no rectangle for an item
// hidden in a collapsed branch.
POINT ItemCentre(TreeBox& tree, int index) {
  // Walk the view itself in flat order to the index-th item.
  std::vector<HTREEITEM> flat;
  HWND tv = tree.TreeHandle();
  std::vector<HTREEITEM> stack;
  for (HTREEITEM h = TreeView_GetRoot(tv); h; h = TreeView_GetNextSibling(tv, h))
    stack.push_back(h);
  // The stack is taken from its end, so the top-level items are reversed to bring the first one
  // out first.
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    HTREEITEM h = stack.back();
    stack.pop_back();
    flat.push_back(h);
    std::vector<HTREEITEM> kids;
    for (HTREEITEM k = TreeView_GetChild(tv, h); k; k = TreeView_GetNextSibling(tv, k))
      kids.push_back(k);
    // Children go on in reverse for the same reason: after 总公司 is taken, 人事部 is pushed and then
    // 财务部, so 财务部 and its whole branch come out before 人事部. That matches the box's flat index.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  // at() throws on an index past the last item, so a wrong index fails the test instead of
  // clicking somewhere else.
  HTREEITEM handle = flat.at(static_cast<size_t>(index));
  RECT rc{};  // the tree view wants the item's handle in the rectangle's first field
  std::memcpy(&rc, &handle, sizeof handle);
  // TRUE asks for the rectangle of the text alone. The whole row would put the centre beside a
  // short label, where a click need not hit the item.
  SendMessageW(tv, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc));
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Each test gets a new TreeBox inside the one shared host. The box is a member of the fixture, so
// it is destroyed after its test, while the host is still there for the next one.
class TreeBoxTest : public ::testing::Test {
 protected:
  // One host window for the whole suite: a new top-level window costs Wine a while.
  static void SetUpTestSuite() { shared = new Host(); }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can take
    // a created box for granted.
    ASSERT_TRUE(tree.Create(host.hwnd(), 201, 10, 10, 300, 400));
    Host::Pump();
  }
  static Host* shared;
  // Bound when a fixture object is built, which happens after SetUpTestSuite has made the host, so
  // the pointer is not null here.
  Host& host = *shared;
  TreeBox tree;
};
Host* TreeBoxTest::shared = nullptr;

TEST_F(TreeBoxTest, LoadsAStreamAndWalksItInTreeOrder) {
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  EXPECT_EQ(Walk(tree), Expect({"总公司/1", "财务部/2", "出纳组/3", "人事部/2", "营业员/1"}));
  EXPECT_EQ(tree.ItemParent(0), -1);
  EXPECT_EQ(tree.ItemParent(2), 1);
  EXPECT_EQ(tree.ItemParent(3), 0);
  EXPECT_EQ(tree.ItemParent(4), -1);
  EXPECT_EQ(tree.ChildCount(0), 2);
  EXPECT_FALSE(tree.HasChildren(4));
  EXPECT_EQ(tree.ItemImage(1), 2);
  EXPECT_EQ(tree.ItemSelectedImage(1), 3);
  EXPECT_EQ(tree.ItemValue(3), 4);
  EXPECT_EQ(U8(PathOf(tree, 2)), U8("总公司\\财务部\\出纳组"));
  EXPECT_EQ(U8(PathOf(tree, 4)), U8("营业员"));
  // Past-the-end and negative indexes must give neutral answers: an empty path or caption, and
  // depth 0.
  EXPECT_EQ(PathOf(tree, 9), "");
  EXPECT_EQ(tree.ItemDepth(-1), 0);
  EXPECT_EQ(tree.ItemCaption(5), "");
  // The tree view holds the same hierarchy.
  HWND tv = tree.TreeHandle();
  // From here the control itself is asked, not the box, so a model that is right while the view
  // differs would still fail.
  EXPECT_EQ(TreeView_GetCount(tv), 5u);
  HTREEITEM root = TreeView_GetRoot(tv);
  HTREEITEM child = TreeView_GetChild(tv, root);
  wchar_t text[64] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  // child is 财务部, the first child of the first root, so its own first child is flat item 2.
  item.hItem = TreeView_GetChild(tv, child);
  item.pszText = text;
  item.cchTextMax = 64;
  TreeView_GetItem(tv, &item);
  EXPECT_EQ(std::wstring(text), L"出纳组");
  // A fill numbers and collapses every item through the access interface.
  TreeBoxAccess& access = tree;
  tree.ExpandItem(0);
  EXPECT_TRUE(tree.IsExpanded(0));
  for (int i = 0; i < access.ItemCount(); ++i) {
    access.SetItemValue(i, i + 1);
    access.CollapseItem(i);
  }
  // The loop collapsed item 0 along with the others, which undoes the ExpandItem before it.
  EXPECT_FALSE(tree.IsExpanded(0));
  EXPECT_EQ(tree.ItemValue(4), 5);
  // Loading again replaces everything.
  ASSERT_TRUE(tree.LoadStream(EncodeTreeStream({Node("管理员", 1)})));
  EXPECT_EQ(Walk(tree), Expect({"管理员/1"}));
  EXPECT_EQ(TreeView_GetCount(tv), 1u);
  // An empty stream empties the box.
  ASSERT_TRUE(tree.LoadStream(""));
  EXPECT_EQ(tree.ItemCount(), 0);
}

TEST_F(TreeBoxTest, ItsRecordsAreWhatItHoldsWithTheirPositionFlags) {
  EXPECT_TRUE(TreeRecordsOf(tree).empty());
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  tree.SetItemValue(4, 50);
  ASSERT_EQ(tree.AddItem("新部门", 0), 4);  // the last child of 总公司
  // The new item took index 4 and pushed 营业员 from 4 to 5. The value 50 set before the insertion is
  // therefore looked for in records[5].
  const std::vector<TreeNodeRecord> records = TreeRecordsOf(tree);
  ASSERT_EQ(records.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const TreeNodeRecord& r = records[static_cast<size_t>(i)];
    EXPECT_EQ(U8(r.caption), U8(tree.ItemCaption(i))) << i;
    EXPECT_EQ(r.image, tree.ItemImage(i)) << i;
    EXPECT_EQ(r.selectedImage, tree.ItemSelectedImage(i)) << i;
    EXPECT_EQ(r.value, tree.ItemValue(i)) << i;
    EXPECT_EQ(r.depth, tree.ItemDepth(i)) << i;
    // The flag depends on position: 3 for the first record, 0 for the last and 2 for those
    // between. With six records that reads 3, 2, 2, 2, 2, 0.
    EXPECT_EQ(r.flag, i == 0 ? 3 : i == 5 ? 0 : 2) << i;
  }
  EXPECT_EQ(records[1].image, 2);
  EXPECT_EQ(records[1].selectedImage, 3);
  EXPECT_EQ(records[5].value, 50);
  // The records load back into the same tree.
  ASSERT_TRUE(tree.LoadStream(EncodeTreeStream(records)));
  EXPECT_EQ(Walk(tree),
            Expect({"总公司/1", "财务部/2", "出纳组/3", "人事部/2", "新部门/2", "营业员/1"}));
  EXPECT_EQ(tree.ItemValue(5), 50);
}

TEST_F(TreeBoxTest, RefusesDamagedStreamsAndKeepsItsItems) {
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  std::string whole = SampleStream();
  // The depth cases cover the rules of a well-formed stream: the first item is at depth 1, no
  // depth is below 1, and a depth exceeds the one before by at most one, so 1 followed by 3 is
  // refused.
  struct Case {
    const char* why;
    std::string stream;
  } cases[] = {
      {"cut inside the numbers", whole.substr(0, whole.size() - 3)},
      {"caption without terminator", std::string("abc")},
      {"first item below the top", EncodeTreeStream({Node("a", 2)})},
      {"depth 0", EncodeTreeStream({Node("a", 1), Node("b", 0)})},
      {"skips a level", EncodeTreeStream({Node("a", 1), Node("b", 3)})},
      {"negative depth", EncodeTreeStream({Node("a", -5)})},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(tree.LoadStream(c.stream)) << c.why;
    // The box's count and the view's are both checked after each refusal, since a failed load that
    // emptied just one of them would leave the two out of step.
    EXPECT_EQ(tree.ItemCount(), 5) << c.why;
    EXPECT_EQ(TreeView_GetCount(tree.TreeHandle()), 5u) << c.why;
  }
}

TEST_F(TreeBoxTest, AddsRemovesAndClearsInFlatOrder) {
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  // A child goes after the parent's last descendant; a top-level item at the very end.
  int child = tree.AddItem("新子项目", 0);
  EXPECT_EQ(child, 4);
  EXPECT_EQ(tree.ItemDepth(child), 2);
  EXPECT_EQ(tree.ItemParent(child), 0);
  int top = tree.AddItem("新项目");
  EXPECT_EQ(top, 6);
  EXPECT_EQ(tree.ItemDepth(top), 1);
  // Item 2 has no descendants, so its child lands right behind it at 3. Everything after moves up
  // by one, so the indexes kept in child and top (4 and 6) no longer name their items, which now
  // sit at 5 and 7.
  int grandchild = tree.AddItem("孙", 2);
  EXPECT_EQ(grandchild, 3);
  // There is no item 99 to be the parent, so the call returns -1, and the walk below shows that
  // nothing was added.
  EXPECT_EQ(tree.AddItem("x", 99), -1);
  EXPECT_EQ(Walk(tree), Expect({"总公司/1", "财务部/2", "出纳组/3", "孙/4", "人事部/2",
                                "新子项目/2", "营业员/1", "新项目/1"}));
  // Removing an item takes its descendants.
  ASSERT_TRUE(tree.RemoveItem(1));
  EXPECT_EQ(Walk(tree), Expect({"总公司/1", "人事部/2", "新子项目/2", "营业员/1", "新项目/1"}));
  EXPECT_EQ(TreeView_GetCount(tree.TreeHandle()), 5u);
  EXPECT_FALSE(tree.RemoveItem(7));
  ASSERT_TRUE(tree.SetItemCaption(4, "改名"));
  EXPECT_EQ(U8(tree.ItemCaption(4)), U8("改名"));
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 8, 0);
  tree.SetImageList(images);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(
                SendMessageW(tree.TreeHandle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0)),
            images);
  tree.SetItemImages(4, 6, 7);
  EXPECT_EQ(tree.ItemImage(4), 6);
  EXPECT_EQ(tree.ItemSelectedImage(4), 7);
  TVITEMW shown{};
  shown.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  // Three top-level items are left, so two steps along the siblings from the root reach the last
  // one, whose flat index is 4.
  HTREEITEM second =
      TreeView_GetNextSibling(tree.TreeHandle(), TreeView_GetRoot(tree.TreeHandle()));
  shown.hItem =
      TreeView_GetNextSibling(tree.TreeHandle(), second);  // item 4, the last top-level item
  TreeView_GetItem(tree.TreeHandle(), &shown);
  EXPECT_EQ(shown.iImage, 6);
  EXPECT_EQ(shown.iSelectedImage, 7);
  // The test owns the image list, so it takes the list away from the tree before destroying it;
  // otherwise the view would keep a dead handle.
  tree.SetImageList(nullptr);
  ImageList_Destroy(images);
  tree.Clear();
  EXPECT_EQ(tree.ItemCount(), 0);
  EXPECT_EQ(TreeView_GetCount(tree.TreeHandle()), 0u);
  EXPECT_EQ(tree.CurrentItem(), -1);
}

TEST_F(TreeBoxTest, SelectionEventsTellTheirCause) {
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  // With the first item open, the Down key goes to its child at index 1 instead of the next
  // top-level item at 4, and item 3 has a rectangle to click.
  tree.ExpandItem(0);
  std::vector<std::pair<int, int>> events;
  tree.onSelectionChanged = [&](int index, int cause) { events.emplace_back(index, cause); };
  ASSERT_TRUE(tree.SetCurrentItem(0));
  EXPECT_EQ(tree.CurrentItem(), 0);
  // Stops the test before back() is called on an empty vector. Only the last event is compared, so
  // a selection may raise more than one.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), std::make_pair(0, int{kTreeByProgram}));
  // The Down key is posted straight to the tree view, which gets the focus first so that it
  // handles the key as it would for a user.
  SetFocus(tree.TreeHandle());
  Key(tree.TreeHandle(), VK_DOWN);
  EXPECT_EQ(tree.CurrentItem(), 1);
  EXPECT_EQ(events.back(), std::make_pair(1, int{kTreeByKeyboard}));
  POINT p = ItemCentre(tree, 3);
  PostClick(tree.TreeHandle(), p.x, p.y);
  EXPECT_EQ(tree.CurrentItem(), 3);
  EXPECT_EQ(events.back(), std::make_pair(3, int{kTreeByMouse}));
  // Loading a stream raises no selection event.
  events.clear();
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  EXPECT_TRUE(events.empty());
}

TEST_F(TreeBoxTest, DoubleClickAndEnterRaiseTheirEvents) {
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  int activated = -1, entered = -1;
  tree.onActivated = [&](int index) { activated = index; };
  tree.onEnter = [&](int index) { entered = index; };
  // Item 4 is at the top level, so it is on view although nothing has been expanded.
  POINT p = ItemCentre(tree, 4);
  SetCursorPos(0, 0);
  POINT screen = p;
  ClientToScreen(tree.TreeHandle(), &screen);
  // The real cursor is put where the posted click will land, so code that asks for the cursor
  // position and code that reads the message's point find the same item.
  SetCursorPos(screen.x, screen.y);
  PostClick(tree.TreeHandle(), p.x, p.y, true);
  EXPECT_EQ(tree.CurrentItem(), 4);
  EXPECT_EQ(activated, 4);
  SetFocus(tree.TreeHandle());
  Key(tree.TreeHandle(), VK_RETURN, L'\r');
  EXPECT_EQ(entered, 4);
}

TEST_F(TreeBoxTest, LabelEditingKeepsOrDropsTheTypedCaption) {
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  std::vector<std::string> edited;
  tree.onLabelEdited = [&](int index, const std::string& caption) {
    // Records every caption offered, also a refused one. The result decides its fate: false for 拒绝
    // leaves the old caption in place.
    edited.push_back(std::to_string(index) + ":" + caption);
    return caption != "拒绝";
  };
  int added = tree.AddItem("新项目");
  // Label editing opens an edit control over the item's text, so the item is brought into view
  // first.
  tree.EnsureVisible(added);
  tree.SetCurrentItem(added);
  ASSERT_TRUE(tree.BeginLabelEdit(added));
  // The handle belongs to this one edit; the later rounds ask for it again after each
  // BeginLabelEdit.
  HWND edit = tree.LabelEditHandle();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(tree.IsLabelEditing());
  // Replaces the whole text of the edit control in place of typing; the key that follows decides
  // whether it is kept.
  SetWindowTextW(edit, L"销售部");
  Key(edit, VK_RETURN, L'\r');
  EXPECT_FALSE(tree.IsLabelEditing());
  EXPECT_EQ(U8(tree.ItemCaption(added)), U8("销售部"));
  ASSERT_EQ(edited.size(), 1u);
  // The handler got flat index 5, because the new top-level item stands behind the five of the
  // sample.
  EXPECT_EQ(U8(edited[0]), U8("5:销售部"));
  // A refused caption stays as it was.
  ASSERT_TRUE(tree.BeginLabelEdit(added));
  SetWindowTextW(tree.LabelEditHandle(), L"拒绝");
  Key(tree.LabelEditHandle(), VK_RETURN, L'\r');
  EXPECT_EQ(U8(tree.ItemCaption(added)), U8("销售部"));
  // Esc drops the typing.
  ASSERT_TRUE(tree.BeginLabelEdit(added));
  SetWindowTextW(tree.LabelEditHandle(), L"不要");
  Key(tree.LabelEditHandle(), VK_ESCAPE, 27);
  EXPECT_EQ(U8(tree.ItemCaption(added)), U8("销售部"));
  // Ending by program keeps what was typed.
  ASSERT_TRUE(tree.BeginLabelEdit(0));
  SetWindowTextW(tree.LabelEditHandle(), L"集团");
  tree.EndLabelEdit(true);
  Host::Pump();
  EXPECT_EQ(U8(tree.ItemCaption(0)), U8("集团"));
}

TEST_F(TreeBoxTest, WorksAsAFloatingEditorOverAGrid) {
  Grid grid;
  ASSERT_TRUE(grid.Create(host.hwnd(), 202, 320, 10, 400, 300));
  grid.SetColumnCount(3);
  grid.SetRowCount(4);
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  // The editor starts hidden and is shown only once it has been moved over its cell.
  tree.Show(false);
  EXPECT_FALSE(tree.IsVisible());
  RECT cell{};
  ASSERT_TRUE(grid.CellRect(1, 1, &cell));
  POINT at{cell.left, cell.top};
  // CellRect answers in the grid's own coordinates, but the tree is a child of the host and is
  // placed in the host's. Without this step it would be off by the grid's position, 320 across and
  // 10 down.
  MapWindowPoints(grid.Handle(), host.hwnd(), &at, 1);
  tree.Move(at.x, at.y, 200, 160);
  tree.Show(true);
  // Tree and grid are siblings that now overlap, so the tree has to be above the grid in the
  // z-order to be seen.
  tree.BringToFront();
  tree.Focus();
  Host::Pump();
  EXPECT_TRUE(tree.IsVisible());
  RECT placed{};
  GetWindowRect(tree.Handle(), &placed);
  // GetWindowRect gives screen coordinates. The rectangle is passed as two points, its top-left
  // and bottom-right corners, to bring both into the host's coordinates.
  MapWindowPoints(nullptr, host.hwnd(), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, at.x);
  EXPECT_EQ(placed.top, at.y);
  EXPECT_EQ(placed.right - placed.left, 200);
  EXPECT_EQ(GetWindow(host.hwnd(), GW_CHILD), tree.Handle());  // top of the z-order
  // The keys have to reach the inner tree view, while place and z-order are those of the outer
  // window that Handle returns.
  EXPECT_EQ(GetFocus(), tree.TreeHandle());
  // Choosing an item with Enter writes it into the cell, as the roster editor does.
  tree.onEnter = [&](int index) {
    grid.SetCellText(1, 1, tree.ItemCaption(index));
    tree.Show(false);
  };
  tree.SetCurrentItem(3);
  Key(tree.TreeHandle(), VK_RETURN, L'\r');
  EXPECT_EQ(U8(grid.CellText(1, 1)), U8("人事部"));
  EXPECT_FALSE(tree.IsVisible());
}

// A populated grid and a tree side by side, saved as a picture to look at.
TEST(GridTreePicture, SavesAPopulatedWindowAsPng) {
  Host host(1000, 520, L"工资表与部门树");
  TreeBox tree;
  ASSERT_TRUE(tree.Create(host.hwnd(), 301, 8, 8, 200, 200));
  ASSERT_TRUE(tree.LoadStream(SampleStream()));
  tree.ExpandItem(0);
  tree.ExpandItem(1);
  tree.SetCurrentItem(2);
  Grid grid;
  ASSERT_TRUE(grid.Create(host.hwnd(), 302, 216, 8, 760, 460));
  const char* items[] = {"基本工资", "岗位工资", "奖金",      "加班费",
                         "养老保险", "医疗保险", "个人所得税"};
  int e = 4, d = 3, n = 16;
  // One name column, e + d item columns and one total column make 9. Rows 0 and 1 are headings, 2
  // to 17 hold the 16 people and row 18 holds the sums, hence n + 3 rows.
  int cols = e + d + 2;
  grid.SetColumnCount(cols);
  grid.SetRowCount(n + 3);
  grid.SetFixedRows(2);
  grid.SetFixedColumns(1);
  // Ranges read top, left, bottom, right. The name and total headings span both heading rows,
  // while the two group headings span columns 1 to 4 and 5 to 7 of row 0 and leave row 1 for the
  // single items.
  grid.MergeRange({0, 0, 1, 0});
  grid.MergeRange({0, 1, 0, e});
  grid.MergeRange({0, e + 1, 0, e + d});
  grid.MergeRange({0, cols - 1, 1, cols - 1});
  grid.SetCellText(0, 0, "姓名");
  grid.SetCellText(0, 1, "应发项目");
  grid.SetCellText(0, e + 1, "应扣项目");
  grid.SetCellText(0, cols - 1, "合计");
  // items must hold at least e + d texts, seven here; raising e or d without adding texts would
  // read past its end.
  for (int c = 1; c <= e + d; ++c) grid.SetCellText(1, c, items[c - 1]);
  int last = n + 2;
  grid.SetCellText(last, 0, "累计");
  grid.StyleRange({last, 0, last, 0}, GridStyle::TextColor, 255);
  grid.StyleRange({last, 0, last, 0}, GridStyle::Align, 2);
  grid.StyleRange({0, 0, 1, cols - 1}, GridStyle::SetOff, 2);
  grid.StyleRange({last, 0, last, cols - 1}, GridStyle::SetOff, 1);
  grid.SetCellTextColor(0, cols - 1, 255);
  for (int c = 1; c < cols; ++c) grid.SetColumnKind(c, GridColumnKind::Number, 2);
  grid.SetColumnWidth(0, 64);
  const char* names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
  for (int r = 2; r < last; ++r) {
    // The eight names come round again from row 10, where the row number is added to tell them
    // apart: row 2 is 张三 and row 10 is 张三10.
    grid.SetCellText(r, 0, std::string(names[(r - 2) % 8]) + (r >= 10 ? std::to_string(r) : ""));
    float result = 0;
    for (int c = 1; c <= e + d; ++c) {
      // The amounts follow from row and column, so every run draws the same picture. Row 2, column
      // 1 gives 800 + (74 + 91) % 1500 = 965, written as "965.5"; column 5 gives 20 + (26 + 35) %
      // 150 = 81, written as "81.5".
      double v = c <= e ? 800 + ((r * 37 + c * 91) % 1500) : 20 + ((r * 13 + c * 7) % 150);
      grid.SetCellText(r, c, std::to_string(static_cast<int>(v)) + ".5");
      // The number is read back from the grid, so the total rests on what the cell holds,
      // including its ".5". Deductions count as negative.
      result += static_cast<float>(c <= e ? grid.CellNumber(r, c) : -grid.CellNumber(r, c));
    }
    grid.SetCellText(r, cols - 1, GridModel::FormatGridSum(result));
  }
  grid.SetReadOnly({last, 0, last, cols - 1});
  grid.SetReadOnly({2, cols - 1, last, cols - 1});
  // Sums rows 2 to 17 of each number column into row 18. It runs after the rows have been filled.
  for (int c = 1; c < cols; ++c) grid.SetColumnSum(c, 2, last - 1, last);
  SetFocus(grid.Handle());
  grid.SetCurrentCell(3, 2);
  Host::Pump();
  // The rights list beside it: caption rows merged and yellow, tick boxes, a masked column.
  Grid rights;
  ASSERT_TRUE(rights.Create(host.hwnd(), 303, 8, 216, 200, 252));
  rights.SetColumnCount(3);
  rights.SetRowCount(8);
  rights.SetFixedRows(1);
  rights.SetColumnWidth(0, 76);
  rights.SetColumnWidth(1, 40);
  rights.SetColumnWidth(2, 60);
  rights.SetCellText(0, 0, "名称");
  rights.SetCellText(0, 1, "权限");
  rights.SetCellText(0, 2, "密码");
  rights.SetColumnKind(1, GridColumnKind::Check);
  rights.SetColumnKind(2, GridColumnKind::Password);
  const char* rows[] = {"数据管理", "数据备份", "数据清理", "人事工资",
                        "人事档案", "工资管理", "管理员权"};
  for (int r = 1; r <= 7; ++r) {
    rights.SetCellText(r, 0, rows[r - 1]);
    // Rows 1 and 4 are section captions, merged across all three columns. Of the others, the even
    // rows 2 and 6 are ticked, so both states of the box appear in the picture.
    bool caption = r == 1 || r == 4;
    if (caption) {
      rights.MergeRange({r, 0, r, 2});
      rights.SetCellBackColor(r, 0, RGB(255, 255, 0));
    } else {
      rights.SetCellChecked(r, 1, r % 2 == 0);
      rights.SetCellText(r, 2, "pw" + std::to_string(r));
    }
  }
  rights.SetReadOnly({1, 0, 7, 0});
  std::string path = rt::test::OutputFolder() + "\\grid_tree.png";
  ASSERT_TRUE(rt::test::SaveShot(host.hwnd(), path));
  // The test asks only that the file exists; how the picture looks is left to a person.
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace kelvra
