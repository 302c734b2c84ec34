// The advanced grid under Wine, driven by real window messages.
#include <windows.h>
#include <objidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/money.h"
#include "core/text/text_convert.h"
#include "runtime/grid.h"
#include "runtime/tests/test_support.h"

namespace kelvra {
namespace {

using rt::test::Host;
using rt::test::Key;
using rt::test::KeyToFocus;
using rt::test::PostClick;
using rt::test::Type;

// GBK texts compared as UTF-8, so a failure prints readable Chinese.
std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }

// The payroll's shape: rows 0-1 headings, members 2..n+1, totals row; column 0 names,
// e earning and d deduction columns, a result column.
void LayOutWageTable(Grid& g, int members, int earnings, int deductions) {
  int cols = earnings + deductions + 2;
  g.SetColumnCount(cols);
  g.SetRowCount(members + 3);
  g.SetFixedRows(2);
  g.SetFixedColumns(1);
  g.MergeRange({0, 0, 1, 0});
  g.MergeRange({0, 1, 0, earnings});
  g.MergeRange({0, earnings + 1, 0, earnings + deductions});
  g.MergeRange({0, cols - 1, 1, cols - 1});
  g.SetCellText(0, 0, "姓名");
  g.SetCellText(0, 1, "应发项目");
  g.SetCellText(0, earnings + 1, "应扣项目");
  g.SetCellText(0, cols - 1, "合计");
  for (int c = 1; c <= earnings + deductions; ++c) g.SetCellText(1, c, "项目" + std::to_string(c));
  int last = g.RowCount() - 1;
  for (int r = 2; r < last; ++r) g.SetCellText(r, 0, "职工" + std::to_string(r - 1));
  g.SetCellText(last, 0, "累计");
  g.StyleRange({last, 0, last, 0}, GridStyle::TextColor, 255);
  g.StyleRange({last, 0, last, 0}, GridStyle::Align, 2);
  g.StyleRange({last, 0, last, cols - 1}, GridStyle::SetOff, 1);
  for (int c = 1; c < cols; ++c) g.SetColumnKind(c, GridColumnKind::Number, 2);
  g.SetReadOnly({last, 0, last, cols - 1});
  g.SetReadOnly({2, cols - 1, last, cols - 1});
  for (int c = 1; c < cols; ++c) g.SetColumnSum(c, 2, last - 1, last);
}

// Centre of a cell in client coordinates.
POINT CellCentre(Grid& g, int row, int col) {
  RECT rc{};
  EXPECT_TRUE(g.CellRect(row, col, &rc)) << row << "," << col;
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void ClickCell(Grid& g, int row, int col, bool twice = false) {
  POINT p = CellCentre(g, row, col);
  PostClick(g.Handle(), p.x, p.y, twice);
}

struct EventLog {
  std::vector<std::string> lines;
  void Attach(Grid& g) {
    g.onCurrentCellChanged = [this](int r, int c) {
      lines.push_back("current " + std::to_string(r) + "," + std::to_string(c));
    };
    g.onCellChanged = [this](int r, int c) {
      lines.push_back("changed " + std::to_string(r) + "," + std::to_string(c));
    };
    g.onCellEdited = [this](int r, int c) {
      lines.push_back("edited " + std::to_string(r) + "," + std::to_string(c));
    };
  }
};

class GridControlTest : public ::testing::Test {
 protected:
  // One host window for the whole suite: a new top-level window costs Wine a while.
  static void SetUpTestSuite() { shared = new Host(); }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(grid.Create(host.hwnd(), 101, 10, 10, 600, 400));
    SetFocus(grid.Handle());
    Host::Pump();
  }
  static Host* shared;
  Host& host = *shared;
  Grid grid;
};
Host* GridControlTest::shared = nullptr;

TEST_F(GridControlTest, MergedHeadingsPaintAsOneCell) {
  LayOutWageTable(grid, 3, 2, 1);  // 6 rows x 5 columns
  ASSERT_EQ(grid.RowCount(), 6);
  ASSERT_EQ(grid.ColumnCount(), 5);
  RECT client{0, 0, 600, 400};
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(mem, bmp);
  grid.PaintTo(mem, client);
  RECT merged{}, below{};
  ASSERT_TRUE(grid.CellRect(0, 1, &merged));
  ASSERT_TRUE(grid.CellRect(1, 1, &below));
  // "应发项目" spans columns 1-2: its rectangle covers both columns.
  EXPECT_EQ(merged.right - merged.left, grid.ColumnWidth(1) + grid.ColumnWidth(2));
  int boundary = below.right - 1;  // the line between columns 1 and 2
  COLORREF inRow1 = GetPixel(mem, boundary, (below.top + below.bottom) / 2);
  COLORREF inMerge = GetPixel(mem, boundary, merged.top + 3);
  EXPECT_NE(inRow1, inMerge) << "row 1 has the column line, the merged cell has none";
  EXPECT_EQ(inMerge, static_cast<COLORREF>(grid.CellBackColor(0, 1)));
  // "姓名" spans rows 0-1: no row line at the middle of column 0.
  RECT name{};
  ASSERT_TRUE(grid.CellRect(1, 0, &name));  // the merge's whole rectangle
  EXPECT_EQ(name.top, 0);
  EXPECT_EQ(GetPixel(mem, name.left + 3, grid.RowHeight(0) - 1),
            static_cast<COLORREF>(grid.CellBackColor(0, 0)));
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST_F(GridControlTest, TypingEnterTabAndArrowsEditCellsAndKeepSumsCurrent) {
  LayOutWageTable(grid, 3, 2, 1);
  EventLog log;
  log.Attach(grid);
  EXPECT_EQ(grid.CurrentRow(), -1);
  ClickCell(grid, 2, 1);
  EXPECT_EQ(grid.CurrentRow(), 2);
  EXPECT_EQ(grid.CurrentColumn(), 1);
  ASSERT_EQ(GetFocus(), grid.Handle());
  // A typed character opens the editor with it; Enter commits and moves down.
  KeyToFocus('1', L'1');
  ASSERT_TRUE(grid.IsEditing());
  ASSERT_EQ(GetFocus(), grid.EditorHandle());
  Type(L"000");
  KeyToFocus(VK_RETURN, L'\r');
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.CellText(2, 1), "1000.00");
  EXPECT_EQ(grid.CurrentRow(), 3);
  EXPECT_EQ(grid.CellText(5, 1), "1000.00");  // live total
  // Tab commits and moves right.
  grid.SetCurrentCell(2, 2);
  KeyToFocus(VK_RETURN, L'\r');  // Enter on a cell opens the editor
  ASSERT_TRUE(grid.IsEditing());
  Type(L"200");
  KeyToFocus(VK_TAB, L'\t');
  EXPECT_EQ(grid.CellText(2, 2), "200.00");
  EXPECT_EQ(grid.CurrentColumn(), 3);
  // Shift+Tab commits and moves back.
  KeyToFocus('9', L'9');
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  KeyToFocus(VK_TAB, L'\t');
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(grid.CellText(2, 3), "9.00");
  EXPECT_EQ(grid.CurrentColumn(), 2);
  grid.SetCurrentCell(2, 3);
  // Down commits and moves down; Up likewise.
  KeyToFocus('5', L'5');
  Type(L"0");
  KeyToFocus(VK_DOWN);
  EXPECT_EQ(grid.CellText(2, 3), "50.00");
  EXPECT_EQ(grid.CurrentRow(), 3);
  KeyToFocus('7', L'7');
  KeyToFocus(VK_UP);
  EXPECT_EQ(grid.CellText(3, 3), "7.00");
  EXPECT_EQ(grid.CurrentRow(), 2);
  EXPECT_EQ(grid.CellText(5, 3), "57.00");
  // A column width set while editing moves the editor along and keeps the typing.
  grid.SetCurrentCell(2, 2);
  KeyToFocus('8', L'8');
  ASSERT_TRUE(grid.IsEditing());
  grid.SetColumnWidth(1, 90);
  ASSERT_TRUE(grid.IsEditing());
  RECT cell{}, editor{};
  ASSERT_TRUE(grid.CellRect(2, 2, &cell));
  GetWindowRect(grid.EditorHandle(), &editor);
  MapWindowPoints(nullptr, grid.Handle(), reinterpret_cast<POINT*>(&editor), 2);
  EXPECT_EQ(editor.left, cell.left + 1);
  KeyToFocus(VK_RETURN, L'\r');
  EXPECT_EQ(grid.CellText(2, 2), "8.00");
  grid.SetCurrentCell(2, 3);
  // Esc drops the edit.
  KeyToFocus(VK_F2);
  ASSERT_TRUE(grid.IsEditing());
  SetWindowTextW(grid.EditorHandle(), L"999");
  KeyToFocus(VK_ESCAPE, 27);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.CellText(2, 3), "50.00");
  // Arrows move without editing and step over a hidden column; the number editor refuses
  // letters.
  grid.SetColumnWidth(2, 0);
  KeyToFocus(VK_LEFT);
  EXPECT_EQ(grid.CurrentColumn(), 1);
  grid.SetColumnWidth(2, 72);
  KeyToFocus(VK_RIGHT);
  EXPECT_EQ(grid.CurrentColumn(), 2);
  KeyToFocus('A', L'a');
  EXPECT_FALSE(grid.IsEditing());
  // The events came in order: current, then changed and edited for each commit.
  auto has = [&](const std::string& line) {
    return std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end();
  };
  EXPECT_EQ(log.lines.front(), "current 2,1");
  EXPECT_TRUE(has("changed 2,1"));
  EXPECT_TRUE(has("edited 2,1"));
  EXPECT_TRUE(has("changed 2,2"));
  EXPECT_TRUE(has("changed 3,3"));
  auto changed = std::find(log.lines.begin(), log.lines.end(), "changed 2,1");
  ASSERT_NE(changed + 1, log.lines.end());
  EXPECT_EQ(*(changed + 1), "edited 2,1");
  // Two commits in 2,3 (9, then 50); the cancelled edit raised nothing.
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "edited 2,3"), 2);
}

TEST_F(GridControlTest, ReadOnlyAndHeadingCellsRefuseEditing) {
  LayOutWageTable(grid, 2, 1, 1);
  int last = grid.RowCount() - 1;
  ClickCell(grid, last, 1);
  EXPECT_EQ(grid.CurrentRow(), last);
  KeyToFocus('5', L'5');
  EXPECT_FALSE(grid.IsEditing());
  KeyToFocus(VK_RETURN, L'\r');
  EXPECT_FALSE(grid.IsEditing());
  ClickCell(grid, 2, grid.ColumnCount() - 1, true);  // the result column
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_FALSE(grid.BeginEdit());
  // A click on a heading does not move the current cell.
  ClickCell(grid, 1, 1);
  EXPECT_EQ(grid.CurrentRow(), 2);
  // The program may still write a read-only cell.
  grid.SetCellText(2, grid.ColumnCount() - 1, "12");
  EXPECT_EQ(grid.CellText(2, grid.ColumnCount() - 1), "12.00");
}

TEST_F(GridControlTest, CheckCellsToggleByClickAndSpaceButNotWhenReadOnly) {
  // The rights list: caption rows merged and yellow, right rows with a tick box.
  grid.SetColumnCount(2);
  grid.SetRowCount(5);
  grid.SetFixedRows(1);
  grid.SetCellText(0, 0, "名称");
  grid.SetCellText(0, 1, "权限");
  grid.SetColumnKind(1, GridColumnKind::Check);
  grid.SetCellText(1, 0, "数据管理");
  grid.MergeRange({1, 0, 1, 1});
  grid.SetCellBackColor(1, 0, RGB(255, 255, 0));
  grid.SetCellText(2, 0, "数据备份");
  grid.SetCellText(3, 0, "数据清理");
  grid.SetCellText(4, 0, "数据修复");
  grid.SetReadOnly({1, 0, 4, 0});
  grid.SetReadOnly({4, 1, 4, 1});
  EventLog log;
  log.Attach(grid);
  ClickCell(grid, 2, 1);
  EXPECT_TRUE(grid.CellChecked(2, 1));
  EXPECT_EQ(log.lines.back(), "changed 2,1");
  ClickCell(grid, 2, 1);
  EXPECT_FALSE(grid.CellChecked(2, 1));
  KeyToFocus(VK_DOWN);
  KeyToFocus(VK_SPACE, L' ');
  EXPECT_TRUE(grid.CellChecked(3, 1));
  EXPECT_EQ(grid.CurrentRow(), 3);
  ClickCell(grid, 4, 1);  // read-only tick
  EXPECT_FALSE(grid.CellChecked(4, 1));
  // The caption row shows its text over both columns and is told apart by its colour.
  EXPECT_EQ(grid.CellBackColor(1, 0), static_cast<uint32_t>(RGB(255, 255, 0)));
  EXPECT_EQ(grid.CellBackColor(2, 0), kGridWhite);
  ClickCell(grid, 1, 1);
  EXPECT_EQ(grid.CurrentRow(), 1);
  EXPECT_EQ(grid.CurrentColumn(), 0);  // the merge's anchor, a text cell
  EXPECT_FALSE(grid.CellChecked(1, 1));
}

TEST_F(GridControlTest, PasswordCellsEditMaskedAndKeepTheValue) {
  grid.SetColumnCount(2);
  grid.SetRowCount(3);
  grid.SetFixedRows(1);
  grid.SetCellText(0, 0, "姓名");
  grid.SetCellText(0, 1, "密码");
  grid.SetColumnKind(1, GridColumnKind::Password);
  grid.SetCellText(1, 0, "yyy");
  grid.SetCellText(1, 1, "secret");
  EXPECT_EQ(grid.DisplayText(1, 1), "******");
  ClickCell(grid, 1, 1);
  KeyToFocus('n', L'n');
  ASSERT_TRUE(grid.IsEditing());
  HWND editor = grid.EditorHandle();
  EXPECT_TRUE(GetWindowLongPtrW(editor, GWL_STYLE) & ES_PASSWORD);
  Type(L"ew密");
  KeyToFocus(VK_RETURN, L'\r');
  EXPECT_EQ(U8(grid.CellText(1, 1)), U8("new密"));
  EXPECT_EQ(grid.DisplayText(1, 1), "****");
  // A text cell of the same grid edits in a plain box.
  grid.SetCurrentCell(2, 0);
  ASSERT_TRUE(grid.BeginEdit());
  EXPECT_FALSE(GetWindowLongPtrW(grid.EditorHandle(), GWL_STYLE) & ES_PASSWORD);
  grid.EndEdit(false);
}

TEST_F(GridControlTest, DropDownCellsOfferTheirItemsAndTakeTypedText) {
  grid.SetColumnCount(3);
  grid.SetRowCount(3);
  grid.SetFixedRows(1);
  grid.SetColumnKind(1, GridColumnKind::DropDown);
  grid.SetColumnItems(1, {"文本型", "日期型"});
  ClickCell(grid, 1, 1, true);
  ASSERT_TRUE(grid.IsEditing());
  HWND combo = grid.EditorHandle();
  wchar_t cls[32] = {};
  GetClassNameW(combo, cls, 32);
  EXPECT_EQ(std::wstring(cls), L"ComboBox");
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
  // Down in the closed list steps to the first item; Enter commits it.
  KeyToFocus(VK_DOWN);
  KeyToFocus(VK_RETURN, L'\r');
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(U8(grid.CellText(1, 1)), U8("文本型"));
  EXPECT_EQ(grid.CurrentRow(), 2);
  // A place not in the list can be typed (the travel pick lists grow from such values).
  KeyToFocus(L'X', L'北');
  ASSERT_TRUE(grid.IsEditing());
  Type(L"京");
  KeyToFocus(VK_TAB, L'\t');
  EXPECT_EQ(U8(grid.CellText(2, 1)), U8("北京"));
  // Choosing from the dropped list with the mouse's notification path.
  grid.SetCurrentCell(1, 1);
  ASSERT_TRUE(grid.BeginEdit());
  combo = grid.EditorHandle();
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(grid.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELENDOK),
               reinterpret_cast<LPARAM>(combo));
  SendMessageW(grid.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_CLOSEUP),
               reinterpret_cast<LPARAM>(combo));
  Host::Pump();
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(U8(grid.CellText(1, 1)), U8("日期型"));
}

TEST_F(GridControlTest, SumsFollowInsertedAndDeletedRows) {
  LayOutWageTable(grid, 3, 2, 1);
  for (int r = 2; r <= 4; ++r) grid.SetCellText(r, 1, std::to_string(r * 100));  // 900
  int last = grid.RowCount() - 1;
  EXPECT_EQ(grid.CellText(last, 1), "900.00");
  // The payroll's add: remove the sums, insert before the totals row, set them again.
  for (int c = 1; c < grid.ColumnCount(); ++c) grid.RemoveColumnSum(c);
  grid.InsertRow(last);
  last = grid.RowCount() - 1;
  grid.SetCellText(last - 1, 0, "新职工");
  for (int c = 1; c < grid.ColumnCount(); ++c) grid.SetColumnSum(c, 2, last - 1, last);
  ClickCell(grid, last - 1, 1, true);
  ASSERT_TRUE(grid.IsEditing());
  Type(L"50");
  KeyToFocus(VK_RETURN, L'\r');
  EXPECT_EQ(grid.CellText(last, 1), "950.00");
  EXPECT_EQ(U8(grid.CellText(last, 0)), U8("累计"));
  // Deleting the current member row lowers the totals at once.
  grid.SetCurrentCell(3, 1);
  grid.DeleteRow(grid.CurrentRow());
  last = grid.RowCount() - 1;
  EXPECT_EQ(grid.CellText(last, 1), "650.00");
  EXPECT_TRUE(grid.IsReadOnly(last, 1));
  GridRange m;
  ASSERT_TRUE(grid.MergeAt(0, 2, &m));
  EXPECT_EQ(m, GridRange(0, 1, 0, 2));
}

// The payroll's own use of the grid: an edit recomputes its row's result to the cent, and the
// totals row is kept by live sums that are removed before a row is added or deleted and set
// again after it.
TEST_F(GridControlTest, PayrollTotalsRowStaysRightThroughEditsAddsAndDeletes) {
  const int earnings = 2;
  LayOutWageTable(grid, 3, earnings, 1);  // members 2..4, totals 5; result column 4
  const int result = grid.ColumnCount() - 1;
  grid.onCellEdited = [&](int row, int) {
    int64_t sum = 0;  // ComputeRowResult
    for (int c = 1; c < result; ++c) {
      int64_t v = grid.CellCents(row, c);
      sum += c <= earnings ? v : -v;
    }
    grid.SetCellText(row, result, FormatCents(sum));
  };
  auto removeSums = [&] {
    for (int c = 1; c < grid.ColumnCount(); ++c) grid.RemoveColumnSum(c);
  };
  auto setSums = [&] {
    int last = grid.RowCount() - 1;
    for (int c = 1; c < grid.ColumnCount(); ++c) grid.SetColumnSum(c, 2, last - 1, last);
  };
  auto type = [&](int row, int col, const wchar_t* text) {
    ASSERT_TRUE(grid.SetCurrentCell(row, col));
    ASSERT_TRUE(grid.BeginEdit(text, true));
    KeyToFocus(VK_RETURN, L'\r');
    ASSERT_FALSE(grid.IsEditing());
  };
  auto totals = [&] {
    std::vector<std::string> out;
    int last = grid.RowCount() - 1;
    for (int c = 1; c < grid.ColumnCount(); ++c) out.push_back(grid.CellText(last, c));
    return out;
  };
  using Row = std::vector<std::string>;
  type(2, 1, L"1000");
  type(2, 2, L"200");
  type(2, 3, L"50");
  EXPECT_EQ(grid.CellText(2, result), "1150.00");
  EXPECT_EQ(totals(), (Row{"1000.00", "200.00", "50.00", "1150.00"}));
  // Far above what a float holds to the cent: 1234567.89 stays .89 in the row and the sums.
  type(3, 1, L"1234567.89");
  type(3, 2, L"0.01");
  EXPECT_EQ(grid.CellText(3, result), "1234567.90");
  EXPECT_EQ(totals(), (Row{"1235567.89", "200.01", "50.00", "1235717.90"}));

  // AddWageRow: sums off, a row before the totals row, sums on again over the new range.
  removeSums();
  grid.InsertRow(grid.RowCount() - 1);
  grid.SetCellText(grid.RowCount() - 2, 0, "新职工");
  setSums();
  EXPECT_EQ(grid.RowCount(), 7);
  EXPECT_EQ(totals(), (Row{"1235567.89", "200.01", "50.00", "1235717.90"}));
  type(5, 1, L"100");
  EXPECT_EQ(totals(), (Row{"1235667.89", "200.01", "50.00", "1235817.90"}));

  // DeleteWageRow: the sums are removed, the current row goes, the sums are set again.
  ASSERT_TRUE(grid.SetCurrentCell(2, 1));
  removeSums();
  grid.DeleteRow(grid.CurrentRow());
  setSums();
  grid.Refresh();
  int last = grid.RowCount() - 1;
  EXPECT_EQ(last, 5);
  EXPECT_EQ(totals(), (Row{"1234667.89", "0.01", "0.00", "1234667.90"}));
  EXPECT_EQ(U8(grid.CellText(last, 0)), U8("累计"));
  EXPECT_TRUE(grid.IsReadOnly(last, 1));
  EXPECT_TRUE(grid.IsReadOnly(2, result));
  // The totals row keeps following edits after all that.
  type(2, 3, L"34.5");
  EXPECT_EQ(totals(), (Row{"1234667.89", "0.01", "34.50", "1234633.40"}));
}

TEST_F(GridControlTest, ProductsAndTheCellChangedEventSeeTheNewAmount) {
  grid.SetColumnCount(14);
  grid.SetRowCount(3);
  grid.SetFixedRows(2);
  for (int c = 4; c <= 13; ++c)
    grid.SetColumnKind(c, GridColumnKind::Number, (c == 7 || c == 10) ? 0 : 2);
  grid.SetProductColumn(9, 7, 8);
  grid.SetProductColumn(12, 10, 11);
  grid.SetReadOnly({2, 9, 2, 9});
  grid.SetReadOnly({2, 12, 2, 13});
  // The travel sheet's subtotal, recomputed in the cell-changed event.
  grid.onCellChanged = [this](int row, int) {
    double sum = 0;
    for (int c : {4, 5, 6, 9, 12}) sum += grid.CellNumber(row, c);
    grid.SetCellText(row, 13, GridModel::FormatFixedNumber(sum, 2));
  };
  grid.SetCurrentCell(2, 7);
  KeyToFocus('2', L'2');
  KeyToFocus(VK_TAB, L'\t');
  KeyToFocus('5', L'5');
  Type(L"0");
  KeyToFocus(VK_RETURN, L'\r');
  EXPECT_EQ(grid.CellText(2, 9), "100.00");
  EXPECT_EQ(grid.CellText(2, 13), "100.00");
  grid.SetCurrentCell(2, 8);
  KeyToFocus(VK_F2);
  SetWindowTextW(grid.EditorHandle(), L"");
  KeyToFocus(VK_RETURN, L'\r');
  EXPECT_EQ(grid.CellText(2, 9), "0.00");
  EXPECT_EQ(grid.CellText(2, 13), "0.00");
}

TEST_F(GridControlTest, LargeGridScrollsToTheCurrentCell) {
  grid.SetColumnCount(30);
  grid.SetRowCount(5003);
  grid.SetFixedRows(2);
  grid.SetFixedColumns(1);
  for (int c = 1; c < 30; ++c) grid.SetColumnKind(c, GridColumnKind::Number, 2);
  for (int r = 2; r < 5002; ++r) {
    grid.SetCellText(r, 0, "职工" + std::to_string(r));
    for (int c = 1; c < 30; ++c) grid.SetCellText(r, c, std::to_string(r + c));
  }
  for (int c = 1; c < 30; ++c) grid.SetColumnSum(c, 2, 5001, 5002);
  grid.Refresh();
  EXPECT_EQ(grid.TopRow(), 2);
  grid.SetCurrentCell(4000, 25);
  grid.EnsureVisible(4000, 25);
  Host::Pump();
  EXPECT_LE(grid.TopRow(), 4000);
  EXPECT_GT(grid.TopRow(), 3900);
  RECT rc{};
  EXPECT_TRUE(grid.CellRect(4000, 25, &rc));
  // Editing there keeps the column total current.
  std::string before = grid.CellText(5002, 25);
  KeyToFocus('1', L'1');
  KeyToFocus(VK_RETURN, L'\r');
  int64_t expected = 0;  // the live sum is exact to the cent
  for (int r = 2; r < 5002; ++r) expected += grid.CellCents(r, 25);
  EXPECT_EQ(grid.CellText(5002, 25), FormatCents(expected));
  EXPECT_NE(grid.CellText(5002, 25), before);
  // The scroll bar pages and the wheel scroll.
  int top = grid.TopRow();
  SendMessageW(grid.Handle(), WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_LT(grid.TopRow(), top);
  SendMessageW(grid.Handle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(grid.TopRow(), 2);
  SendMessageW(grid.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(grid.TopRow(), 5);
  SendMessageW(grid.Handle(), WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(grid.LeftColumn(), 1);
  SendMessageW(grid.Handle(), WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(grid.LeftColumn(), 2);
  // The fixed column and rows stay in place while scrolled.
  RECT name{};
  ASSERT_TRUE(grid.CellRect(0, 0, &name));
  EXPECT_EQ(name.left, 0);
  EXPECT_EQ(name.top, 0);
  // Cut down again, the view comes back within the rows.
  grid.SetRowCount(10);
  grid.Refresh();
  EXPECT_EQ(grid.TopRow(), 2);
}

// Scroll bars come only when the cells do not fit, each measured with the other bar's room.
TEST_F(GridControlTest, ScrollBarsOnlyWhereTheCellsDoNotFit) {
  RECT full{};
  GetClientRect(grid.Handle(), &full);
  const int barW = GetSystemMetrics(SM_CXVSCROLL);
  auto bars = [&] {
    grid.Refresh();
    Host::Pump();
    const LONG_PTR style = GetWindowLongPtrW(grid.Handle(), GWL_STYLE);
    return std::string(style & WS_VSCROLL ? "V" : "-") + (style & WS_HSCROLL ? "H" : "-");
  };
  auto widths = [&](int cols, int each) {
    grid.SetColumnCount(cols);
    for (int c = 0; c < cols; ++c) grid.SetColumnWidth(c, each);
  };
  grid.SetFixedRows(1);
  grid.SetFixedColumns(0);
  struct Case {
    int rows, cols, width;
    const char* want;
  };
  const int tallRows = full.bottom / 22 + 5;
  // Columns that fill the client but for the vertical bar's room.
  const int nearlyFull = (full.right - barW / 2) / 4;
  const Case cases[] = {
      {5, 3, 72, "--"},
      {tallRows, 3, 72, "V-"},
      {tallRows, 10, 72, "VH"},
      {5, 10, 72, "-H"},
      {5, 4, nearlyFull, "--"},
      {tallRows, 4, nearlyFull, "VH"},  // the vertical bar takes the room the columns had
      {4, 3, 72, "--"},
  };
  for (const Case& c : cases) {
    grid.SetRowCount(c.rows);
    widths(c.cols, c.width);
    EXPECT_EQ(bars(), c.want) << c.rows << " rows, " << c.cols << " x " << c.width;
    if (std::string(c.want) == "--") {
      RECT now{};
      GetClientRect(grid.Handle(), &now);
      EXPECT_EQ(now.right, full.right);
      EXPECT_EQ(now.bottom, full.bottom);
      EXPECT_EQ(grid.TopRow(), 1);
      RECT last{};
      ASSERT_TRUE(grid.CellRect(c.rows - 1, c.cols - 1, &last));
      EXPECT_LE(last.bottom, now.bottom);
    }
  }
  // With the bar back, it scrolls.
  grid.SetRowCount(tallRows);
  EXPECT_EQ(bars().substr(0, 1), "V");
  SendMessageW(grid.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_GT(grid.TopRow(), 1);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(grid.Handle(), SB_VERT, &si));
  EXPECT_EQ(si.nPos, grid.TopRow() - 1);
}

TEST_F(GridControlTest, EmptyClearsContentAndKeepsTheShape) {
  LayOutWageTable(grid, 2, 1, 1);
  grid.SetCellText(2, 1, "5");
  grid.Empty();
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.CellText(0, 0), "");
  EXPECT_FALSE(grid.MergeAt(0, 0, nullptr));
  EXPECT_FALSE(grid.IsReadOnly(4, 1));
  EXPECT_EQ(grid.ColumnKind(1), GridColumnKind::Number);
}

}  // namespace
}  // namespace kelvra
