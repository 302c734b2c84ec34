// The list view: columns, rows and cells, searches, the selection rules of single and multiple
// selection (Shift ranges from the anchor, Ctrl toggles), deletion that keeps the current and
// hover rows on their rows, and in a real window the click hook that sees the new current row,
// the scroll bars, the wheel and the emptying when the window closes while the list is hidden.
#include "skin/controls/list_view.h"
#include "skin/tests/controls_fixture.h"

namespace kelvra::test {
namespace {

class ListLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    list.ListSingleSelect(1);  // as CreateListView leaves it
    list.InsertListColumn(std::nullopt, "name", 80);
    list.InsertListColumn(std::nullopt, "age", 40);
    for (int i = 1; i <= 8; ++i) list.InsertListRow(std::nullopt, "row" + std::to_string(i));
    list.SetListClickHandler([this](const SubroutineArgs& a) {
      clicks.push_back(static_cast<int32_t>(a[0]));
      return 0;
    });
    list.SetListRightClickHandler([this](const SubroutineArgs& a) {
      rights.push_back(static_cast<int32_t>(a[0]));
      return 0;
    });
  }
  void Click(int32_t row, bool shift = false, bool ctrl = false, bool right = false) {
    list.hoverRow = row;  // the mouse moved onto the row before it was clicked
    list.HandleListClick(0, 0, row, right, shift, ctrl);
  }
  std::vector<int32_t> Selected() const {
    std::vector<int32_t> s;
    for (int r = 1; r <= list.GetListRowCount(); ++r)
      if (list.IsListRowSelected(r)) s.push_back(r);
    return s;
  }
  SkinListView list{BaseKit()};
  std::vector<int32_t> clicks, rights;
};

TEST_F(ListLogic, RowsColumnsCellsAndSearches) {
  EXPECT_EQ(list.GetListRowCount(), 8);
  EXPECT_EQ(list.InsertListRow(10, "x"), 10);  // beyond count + 1: nothing inserted
  EXPECT_EQ(list.InsertListRow(0, "x"), 0);
  EXPECT_EQ(list.GetListRowCount(), 8);
  EXPECT_EQ(list.InsertListRow(9, "Row9"), 9);
  EXPECT_EQ(list.ListCellText(9, 1), "Row9");
  EXPECT_EQ(list.ListCellText(9, 2, std::string("30")), "30");
  EXPECT_EQ(list.ListCellText(10, 1), "");
  EXPECT_EQ(list.ListCellText(1, 3), "");
  // A column added later: old rows read an empty cell and can be written.
  list.InsertListColumn(std::nullopt, "dept", 60);
  EXPECT_EQ(list.ListCellText(1, 3), "");
  EXPECT_EQ(list.ListCellText(1, 3, std::string("HR")), "HR");
  EXPECT_EQ(list.FindListRowByText("row3"), 3);
  EXPECT_EQ(list.FindListRowByText("row"), 0);
  EXPECT_EQ(list.FindListRowByText("row", std::nullopt, 0), 1);
  EXPECT_EQ(list.FindListRowByText("ROW3"), 0);
  EXPECT_EQ(list.FindListRowByText("30", std::nullopt, 1, -1), 9);
  EXPECT_EQ(list.FindListRowByText("", 4, 0), 4);
  list.ListRowData(5, 77);
  EXPECT_EQ(list.FindListRowByData(std::nullopt, 77), 5);
  SkinListView empty(BaseKit());
  EXPECT_EQ(empty.InsertListRow(std::nullopt, "x"), 0);
  list.DeleteListColumn(1);
  EXPECT_EQ(list.ListCellText(9, 1), "30");
}

TEST_F(ListLogic, SingleSelection) {
  list.ListCurrentRow(5);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{5}));
  Click(2);
  EXPECT_EQ(list.ListCurrentRow(), 2);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
  Click(0);  // below the last row
  EXPECT_EQ(list.ListCurrentRow(), 2);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{}));
  Click(2);
  Click(2, false, false, true);  // a right press selects like a click, then tells its handler
  EXPECT_EQ(clicks, (std::vector<int32_t>{2, 0, 2}));
  EXPECT_EQ(rights, (std::vector<int32_t>{2}));
  EXPECT_EQ(list.SelectListRow(3), 0);
  list.ListCurrentRow(99);
  EXPECT_EQ(list.ListCurrentRow(), 0);
  EXPECT_EQ(list.GetListSelectedCount(), 0);
  // Inserting a row leaves no current row.
  list.ListCurrentRow(4);
  list.InsertListRow(std::nullopt, "new");
  EXPECT_EQ(list.ListCurrentRow(), 0);
}

TEST_F(ListLogic, MultipleSelectionWithShiftAndCtrl) {
  list.ListSingleSelect(0);
  Click(3, true);  // Shift with an empty selection selects that row only
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{3}));
  Click(6, true);
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{3, 4, 5, 6}));
  Click(4, true);
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 4}));
  Click(1, true);
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{3, 2, 1}));
  clicks.clear();
  Click(2, false, true);  // Ctrl on a selected row deselects it, no handler
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{3, 1}));
  EXPECT_TRUE(clicks.empty());
  Click(7, false, true);
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{3, 1, 7}));
  Click(7, false, false, true);  // right press on a selected row: handler only
  EXPECT_EQ(rights, (std::vector<int32_t>{7}));
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{3, 1, 7}));
  Click(5);
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{5}));
  EXPECT_EQ(Selected(), (std::vector<int32_t>{5}));
  EXPECT_EQ(list.SelectListRow(6), 1);
  EXPECT_EQ(list.DeselectListRow(5), 1);
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{6}));
  EXPECT_EQ(list.ListCurrentRow(), 5);
  int32_t pos = 0;
  EXPECT_EQ(list.FindListSelectionIndex(9, &pos), 0);
  EXPECT_EQ(pos, 2);
}

TEST_F(ListLogic, DeletedRowsLeaveNoStaleNumbers) {
  list.ListCurrentRow(8);
  list.hoverRow = 7;
  EXPECT_EQ(list.DeleteListRow(3), 1);
  // Current and hover follow their rows up; nothing names a row past the end.
  EXPECT_EQ(list.ListCurrentRow(), 7);
  EXPECT_EQ(list.hoverRow, 6);
  EXPECT_EQ(list.GetListSelection(), (std::vector<int32_t>{7}));
  EXPECT_EQ(list.DeleteListRow(7), 1);
  EXPECT_EQ(list.ListCurrentRow(), 0);
  EXPECT_EQ(list.GetListSelectedCount(), 0);
  EXPECT_EQ(list.DeleteListRow(7), 0);
  // A click on a number past the end is a click on no row.
  list.hoverRow = 0;
  list.HandleListClick(0, 0, 40, false, false, false);
  EXPECT_EQ(clicks, (std::vector<int32_t>{0}));
  list.ClearListRows();
  EXPECT_EQ(list.GetListRowCount(), 0);
  EXPECT_EQ(list.GetListColumnCount(), 2);
}

// ---- in a window ----

TEST(ListWindow, ClickHookSeesTheNewCurrentRowAndBarsFollowTheContent) {
  SkinnedWindow win;
  SkinKit& kit = BaseKit();
  SkinListView list(kit);
  ASSERT_GT(list.CreateListView(win.hwnd, 20, 40, 200, 150), 0);
  list.InsertListColumn(std::nullopt, " 月份 ", 120);
  for (int m = 1; m <= 12; ++m) {
    int r = list.InsertListRow(std::nullopt, "-");
    list.ListCellText(r, 1, std::to_string(m));
  }
  list.RedrawControl();  // the second paint lays out with the header
  ASSERT_GT(list.rowHeight, 0);
  int32_t seen = -1;
  win.skin->SetClickHandler([&](HWND, int32_t id, SkinControl* c, int32_t kind) {
    if (kind == KindListView) seen = static_cast<SkinListView*>(c)->ListCurrentRow();
  });
  // Row 3 lies at rows-area top + 2.5 rows.
  const int y = static_cast<int>(list.rowsArea.y) + list.rowHeight * 2 + list.rowHeight / 2;
  win.Click(60, y);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(list.ListCellText(list.ListCurrentRow(), 1), "3");
  EXPECT_TRUE(list.IsListRowSelected(3));
  // Twelve rows do not fit 150 px: the vertical bar is there and visible; the wheel scrolls.
  ASSERT_NE(list.VerticalBar().GetControlId(), 0);
  EXPECT_EQ(list.horizontalBarNeeded, 0);
  EXPECT_EQ(list.HorizontalBar().GetControlId(), 0);
  const int32_t before = list.firstVisibleRow;
  for (int i = 0; i < 6; ++i) {
    win.Mouse(WM_MOUSEMOVE, 60, 120);
    SendMessageW(win.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(160, 220));
  }
  EXPECT_GT(list.firstVisibleRow, before);
  // A short list needs no bar: clearing unregisters it.
  list.ClearListRows();
  EXPECT_EQ(list.VerticalBar().GetControlId(), 0);
}

TEST(ListWindow, ClosingTheWindowEmptiesAHiddenList) {
  SkinKit& kit = BaseKit();
  SkinListView list(kit);
  {
    SkinnedWindow win;
    list.CreateListView(win.hwnd, 10, 40, 150, 100);
    list.InsertListColumn(std::nullopt, "a", 60);
    list.InsertListRow(std::nullopt, "1");
    list.ControlVisible(0);
  }
  // The destroy message reached the hidden list: the next opening starts empty.
  EXPECT_EQ(list.GetListColumnCount(), 0);
  EXPECT_EQ(list.GetListRowCount(), 0);
  EXPECT_EQ(list.GetControlId(), 0);
  SkinnedWindow again;
  list.CreateListView(again.hwnd, 10, 40, 150, 100);
  list.InsertListColumn(std::nullopt, "a", 60);
  EXPECT_EQ(list.GetListColumnCount(), 1);
}

}  // namespace
}  // namespace kelvra::test
