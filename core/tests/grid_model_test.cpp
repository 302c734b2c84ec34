#include "core/grid/grid_model.h"
#include "core/text/text_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelvra {
namespace {

// GBK texts compared as UTF-8, so a failure prints readable Chinese.
std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }

// A wage-table shaped grid: two heading rows, `members` member rows, a totals row;
// column 0 names, `items` amount columns, a result column.
void LayOut(GridModel& g, int members, int items) {
  g.SetColumnCount(items + 2);
  g.SetRowCount(members + 3);
  g.SetFixedRows(2);
  g.SetFixedColumns(1);
  for (int c = 1; c < g.ColumnCount(); ++c) g.SetColumnKind(c, GridColumnKind::Number, 2);
  g.SetCellText(0, 0, "姓名");
  g.SetCellText(g.RowCount() - 1, 0, "累计");
}

void SetSums(GridModel& g) {
  for (int c = 1; c < g.ColumnCount(); ++c)
    g.SetColumnSum(c, 2, g.RowCount() - 2, g.RowCount() - 1);
}

TEST(GridModelNumbers, NumberColumnsKeepTheirDecimals) {
  struct Case {
    const char* typed;
    int decimals;
    const char* stored;
  } cases[] = {
      {"12", 2, "12.00"},          {"-3.5", 2, "-3.50"},
      {" 7 ", 2, "7.00"},          {"2.005", 2, "2.01"},
      {"-2.005", 2, "-2.01"},      {"0.004", 2, "0.00"},
      {"-0.004", 2, "0.00"},       {"2.5", 0, "3"},
      {"1e3", 1, "1000.0"},        {"", 2, ""},
      {"应发项目", 2, "应发项目"}, {"12abc", 2, "12abc"},
      {"99.999", 2, "100.00"},     {"+4", 2, "4.00"},
  };
  for (const Case& c : cases) {
    GridModel g;
    g.SetColumnCount(2);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.SetColumnKind(1, GridColumnKind::Number, c.decimals);
    g.SetCellText(1, 1, c.typed);
    EXPECT_EQ(g.CellText(1, 1), c.stored) << c.typed;
    // Heading rows keep what they are given.
    g.SetCellText(0, 1, c.typed);
    EXPECT_EQ(g.CellText(0, 1), c.typed);
  }
}

TEST(GridModelNumbers, MakingAColumnNumericFormatsWhatItHolds) {
  GridModel g;
  g.SetColumnCount(2);
  g.SetRowCount(3);
  g.SetFixedRows(1);
  g.SetCellText(0, 1, "金额");
  g.SetCellText(1, 1, "1000");
  g.SetCellText(2, 1, "x");
  g.SetColumnKind(1, GridColumnKind::Number, 2);
  EXPECT_EQ(U8(g.CellText(0, 1)), U8("金额"));
  EXPECT_EQ(g.CellText(1, 1), "1000.00");
  EXPECT_EQ(g.CellText(2, 1), "x");
  EXPECT_DOUBLE_EQ(g.CellNumber(1, 1), 1000.0);
  EXPECT_DOUBLE_EQ(g.CellNumber(2, 1), 0.0);
}

TEST(GridModelCells, PasswordShowsOneMarkPerCharacterAndKeepsTheValue) {
  GridModel g;
  g.SetColumnCount(2);
  g.SetRowCount(2);
  g.SetFixedRows(1);
  g.SetColumnKind(1, GridColumnKind::Password);
  g.SetCellText(0, 1, "密码");
  g.SetCellText(1, 1, "ab密码");
  EXPECT_EQ(g.DisplayText(1, 1), "****");
  EXPECT_EQ(U8(g.CellText(1, 1)), U8("ab密码"));
  EXPECT_EQ(U8(g.DisplayText(0, 1)), U8("密码"));  // the heading is not masked
}

TEST(GridModelCells, CheckCellsAreTextOne) {
  GridModel g;
  g.SetColumnCount(2);
  g.SetRowCount(3);
  g.SetColumnKind(1, GridColumnKind::Check);
  g.SetCellChecked(1, 1, true);
  EXPECT_TRUE(g.CellChecked(1, 1));
  EXPECT_EQ(g.CellText(1, 1), "1");
  g.SetCellChecked(1, 1, false);
  EXPECT_FALSE(g.CellChecked(1, 1));
  EXPECT_FALSE(g.CellChecked(2, 1));
  EXPECT_FALSE(g.CellChecked(9, 9));
  EXPECT_EQ(g.CellText(9, 9), "");
  g.SetCellText(9, 9, "ignored");  // no such cell: nothing happens
}

TEST(GridModelMerge, MergesReplaceOverlapsAndAnchorTheCurrentCell) {
  GridModel g;
  LayOut(g, 3, 3);  // 6 rows x 5 columns
  g.MergeRange({0, 0, 1, 0});
  g.MergeRange({0, 1, 0, 2});
  g.MergeRange({0, 4, 1, 4});
  ASSERT_EQ(g.Merges().size(), 3u);
  GridRange m;
  ASSERT_TRUE(g.MergeAt(1, 0, &m));
  EXPECT_EQ(m, GridRange(0, 0, 1, 0));
  // Re-merging row 0 over columns 1..3 dissolves the 1..2 merge first.
  g.MergeRange({0, 3, 0, 1});
  ASSERT_TRUE(g.MergeAt(0, 2, &m));
  EXPECT_EQ(m, GridRange(0, 1, 0, 3));
  EXPECT_EQ(g.Merges().size(), 3u);
  // A cell under a merge is not editable; the anchor follows the merge's own rules.
  g.MergeRange({2, 1, 2, 2});
  EXPECT_TRUE(g.IsUserEditable(2, 1));
  EXPECT_FALSE(g.IsUserEditable(2, 2));
  g.SetCurrentCell(2, 2);
  EXPECT_EQ(g.CurrentRow(), 2);
  EXPECT_EQ(g.CurrentColumn(), 1);
  g.UnmergeRange({2, 2, 2, 2});
  EXPECT_FALSE(g.MergeAt(2, 2, nullptr));
  // Merges reaching past the corner are cut to the grid.
  g.MergeRange({4, 3, 50, 50});
  ASSERT_TRUE(g.MergeAt(5, 4, &m));
  EXPECT_EQ(m, GridRange(4, 3, 5, 4));
}

TEST(GridModelMerge, HeadingMergesSurviveCuttingTheGridToOneRow) {
  GridModel g;
  g.SetColumnCount(3);
  g.SetRowCount(4);
  g.MergeRange({0, 0, 1, 0});
  g.MergeRange({2, 1, 3, 2});
  g.SetRowCount(1);
  EXPECT_EQ(g.Merges().size(), 1u);  // the body merge started beyond the grid
  g.SetRowCount(3);
  GridRange m;
  ASSERT_TRUE(g.MergeAt(1, 0, &m));
  EXPECT_EQ(m, GridRange(0, 0, 1, 0));
}

TEST(GridModelReadOnly, RangesBindTheUserOnly) {
  GridModel g;
  LayOut(g, 3, 2);
  g.SetReadOnly({g.RowCount() - 1, 0, g.RowCount() - 1, g.ColumnCount() - 1});
  g.SetReadOnly({2, g.ColumnCount() - 1, g.RowCount() - 1, g.ColumnCount() - 1});
  EXPECT_TRUE(g.IsReadOnly(5, 1));
  EXPECT_TRUE(g.IsReadOnly(2, 3));
  EXPECT_FALSE(g.IsReadOnly(2, 2));
  EXPECT_FALSE(g.IsUserEditable(2, 3));
  EXPECT_TRUE(g.IsUserEditable(2, 2));
  EXPECT_FALSE(g.IsUserEditable(0, 2));  // heading row
  EXPECT_FALSE(g.IsUserEditable(3, 0));  // fixed name column
  g.SetCellText(2, 3, "5");              // the program still writes
  EXPECT_EQ(g.CellText(2, 3), "5.00");
  g.SetReadOnly({2, 3, 2, 3}, false);
  EXPECT_TRUE(g.IsUserEditable(2, 3));
}

TEST(GridModelStyle, ColoursAlignmentAndSetOff) {
  GridModel g;
  g.SetColumnCount(2);
  g.SetRowCount(4);
  g.SetFixedRows(1);
  EXPECT_EQ(g.CellBackColor(2, 0), kGridWhite);
  EXPECT_EQ(g.CellBackColor(0, 0), kGridHeadingBack);
  g.SetCellBackColor(1, 0, 0x0000FFFF);  // yellow
  EXPECT_EQ(g.CellBackColor(1, 0), 0x0000FFFFu);
  g.StyleRange({3, 0, 3, 1}, GridStyle::SetOff, 2);
  EXPECT_EQ(g.CellSetOff(3, 1), 2);
  EXPECT_TRUE(g.CellBold(3, 1));
  EXPECT_EQ(g.CellBackColor(3, 1), kGridHeadingBack);
  g.StyleRange({3, 0, 3, 0}, GridStyle::TextColor, 255);
  g.StyleRange({3, 0, 3, 0}, GridStyle::Align, 2);
  EXPECT_EQ(g.CellTextColor(3, 0), 255u);
  EXPECT_EQ(g.CellAlign(3, 0), GridAlign::Centre);
  EXPECT_EQ(g.CellTextColor(2, 0), kGridBlack);
  g.Empty();
  EXPECT_EQ(g.CellBackColor(1, 0), kGridWhite);
  EXPECT_EQ(g.CellSetOff(3, 1), 0);
  EXPECT_EQ(g.RowCount(), 4);
}

// What the grid print window reads of any grid: the heading-row count, the column count and
// widths, the cell texts (numbers as text), each column's alignment in row 2 and text colour
// in row 0, the row height; and what the travel sheet reads back: a column's decimals.
TEST(GridModelStyle, WhatTheGridPrintAndTheTravelSheetRead) {
  GridModel g;
  g.SetColumnCount(3);
  g.SetRowCount(4);
  g.SetFixedRows(2);
  EXPECT_EQ(g.FixedRows(), 2);
  EXPECT_EQ(g.FixedColumns(), 0);
  g.SetColumnWidth(1, 90);
  EXPECT_EQ(g.ColumnWidth(1), 90);
  EXPECT_EQ(g.ColumnWidth(2), g.DefaultColumnWidth());
  g.SetCellAlign(2, 1, GridAlign::Right);
  g.StyleRange({2, 2, 3, 2}, GridStyle::Align, static_cast<int>(GridAlign::Left));
  EXPECT_EQ(g.CellAlign(2, 0), GridAlign::General);
  EXPECT_EQ(g.CellAlign(2, 1), GridAlign::Right);
  EXPECT_EQ(g.CellAlign(3, 2), GridAlign::Left);
  g.SetCellTextColor(0, 2, 255);
  EXPECT_EQ(g.CellTextColor(0, 2), 255u);
  EXPECT_EQ(g.RowHeight(0), g.DefaultRowHeight());
  g.SetColumnKind(1, GridColumnKind::Number, 0);  // 天数
  g.SetColumnKind(2, GridColumnKind::Number, 2);  // 标准
  EXPECT_EQ(g.ColumnDecimals(1), 0);
  EXPECT_EQ(g.ColumnDecimals(2), 2);
  g.SetCellText(2, 1, "2");
  g.SetCellText(2, 2, "50");
  EXPECT_EQ(g.CellText(2, 1), "2");
  EXPECT_EQ(g.CellText(2, 2), "50.00");
  EXPECT_EQ(g.CellNumber(2, 2), 50.0);
}

// The statistics' totals report: one heading row, a row per set, the 累计 row, live sums of
// rows 1 to rows-2 into the last row; rebuilt after its sums are taken off.
TEST(GridModelSums, OneHeadingRowReportAndItsRebuild) {
  GridModel g;
  auto build = [&](std::vector<std::pair<const char*, const char*>> sets) {
    for (int c = 1; c < g.ColumnCount(); ++c) g.RemoveColumnSum(c);
    g.Empty();
    g.SetColumnCount(4);
    g.SetRowCount(1);
    g.SetFixedRows(1);
    g.SetCellText(0, 0, "帐套名称");
    for (auto& [gross, deductions] : sets) {
      g.AppendRow();
      int r = g.RowCount() - 1;
      g.SetCellText(r, 1, gross);
      g.SetCellText(r, 2, deductions);
      g.SetCellText(
          r, 3,
          GridModel::FormatGridSum(static_cast<float>(g.CellNumber(r, 1) - g.CellNumber(r, 2))));
    }
    g.AppendRow();
    g.SetCellText(g.RowCount() - 1, 0, "累计");
    for (int c = 1; c <= 3; ++c) g.SetColumnKind(c, GridColumnKind::Number, 2);
    for (int c = 1; c <= 3; ++c) g.SetColumnSum(c, 1, g.RowCount() - 2, g.RowCount() - 1);
  };
  build({{"5000", "300"}, {"2000.5", "100"}});
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.CellText(3, 1), "7000.50");
  EXPECT_EQ(g.CellText(3, 2), "400.00");
  EXPECT_EQ(g.CellText(3, 3), "6600.50");
  build({{"100", "1"}});
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.CellText(1, 1), "100.00");
  EXPECT_EQ(g.CellText(2, 1), "100.00");
  EXPECT_EQ(g.CellText(2, 3), "99.00");
  build({});  // no record in the period: the heading and the 累计 row
  EXPECT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.CellText(1, 1), "0.00");
}

TEST(GridModelSums, TotalsRowFollowsEveryChange) {
  GridModel g;
  LayOut(g, 3, 3);  // rows 2..4 members, row 5 totals
  SetSums(g);
  EXPECT_EQ(g.CellText(5, 1), "0.00");
  g.SetCellText(2, 1, "1000");
  g.SetCellText(3, 1, "200.25");
  g.SetCellText(4, 1, "abc");  // counts 0
  EXPECT_EQ(g.CellText(5, 1), "1200.25");
  g.SetCellText(3, 1, "");
  EXPECT_EQ(g.CellText(5, 1), "1000.00");
  // Writing the target by program stands until a source changes again.
  g.SetCellText(5, 1, "");
  EXPECT_EQ(g.CellText(5, 1), "");
  g.SetCellText(4, 1, "1");
  EXPECT_EQ(g.CellText(5, 1), "1001.00");
  g.RemoveColumnSum(1);
  EXPECT_FALSE(g.HasColumnSum(1));
  g.SetCellText(2, 1, "5");
  EXPECT_EQ(g.CellText(5, 1), "1001.00");
}

TEST(GridModelSums, ClearingTheBodyWithSumsSetLeavesTheTotalsRowEmpty) {
  GridModel g;
  LayOut(g, 3, 2);
  SetSums(g);
  for (int r = 2; r <= 4; ++r) g.SetCellText(r, 1, "10");
  // The payroll's clearing: rows 2 to the last, the totals row last of all.
  for (int r = 2; r < g.RowCount(); ++r)
    for (int c = 1; c < g.ColumnCount(); ++c) g.SetCellText(r, c, "");
  EXPECT_EQ(g.CellText(5, 1), "");
  EXPECT_EQ(g.CellText(5, 2), "");
  g.SetCellText(3, 1, "4");
  EXPECT_EQ(g.CellText(5, 1), "4.00");
}

TEST(GridModelSums, ExactToTheCentAtAnySize) {
  GridModel g;
  LayOut(g, 3, 1);
  SetSums(g);
  g.SetCellText(2, 1, "16777216");
  g.SetCellText(3, 1, "1");
  g.SetCellText(4, 1, "1");
  EXPECT_EQ(g.CellText(5, 1), "16777218.00");
  // Above 167,772.16 a float no longer holds every cent; the sum does.
  g.SetCellText(2, 1, "167772.17");
  g.SetCellText(3, 1, "0.01");
  g.SetCellText(4, 1, "9999999999.99");
  EXPECT_EQ(g.CellText(5, 1), "10000167772.17");
  g.SetCellText(4, 1, "0.1");
  g.SetCellText(3, 1, "0.2");
  EXPECT_EQ(g.CellText(5, 1), "167772.47");
  EXPECT_EQ(GridModel::FormatGridSum(1200.3f), "1200.30");
  EXPECT_EQ(GridModel::FormatGridSum(0.1f + 0.2f), "0.30");
}

TEST(GridModelSums, InsertAndDeleteRowsShiftRangesAndTargets) {
  GridModel g;
  LayOut(g, 3, 2);  // members 2..4, totals 5
  SetSums(g);
  for (int r = 2; r <= 4; ++r) g.SetCellText(r, 1, std::to_string(r));  // 2+3+4
  EXPECT_EQ(g.CellText(5, 1), "9.00");
  // A row inserted inside the range joins it; the totals row moves down.
  g.InsertRow(3);
  EXPECT_EQ(g.ColumnSum(1).lastRow, 5);
  EXPECT_EQ(g.ColumnSum(1).targetRow, 6);
  EXPECT_EQ(U8(g.CellText(6, 0)), U8("累计"));
  g.SetCellText(3, 1, "10");
  EXPECT_EQ(g.CellText(6, 1), "19.00");
  // A row inserted before the totals row lies outside the range, as the payroll re-sets it.
  g.InsertRow(6);
  EXPECT_EQ(g.ColumnSum(1).lastRow, 5);
  EXPECT_EQ(g.ColumnSum(1).targetRow, 7);
  g.SetColumnSum(1, 2, 6, 7);
  g.SetCellText(6, 1, "1");
  EXPECT_EQ(g.CellText(7, 1), "20.00");
  // Deleting a member row lowers the total at once.
  g.DeleteRow(3);
  EXPECT_EQ(g.CellText(6, 1), "10.00");
  EXPECT_EQ(g.ColumnSum(1).targetRow, 6);
  // Deleting the target row removes the sum.
  g.DeleteRow(6);
  EXPECT_FALSE(g.HasColumnSum(1));
  EXPECT_EQ(g.RowCount(), 6);
}

TEST(GridModelRows, InsertAndDeleteShiftMergesReadOnlyAndCurrent) {
  GridModel g;
  g.SetColumnCount(3);
  g.SetRowCount(5);
  g.SetFixedRows(1);
  g.MergeRange({0, 0, 0, 2});
  g.MergeRange({2, 0, 3, 0});
  g.SetReadOnly({4, 1, 4, 1});
  g.SetCellText(4, 2, "last");
  g.SetCurrentCell(4, 2);
  g.InsertRow(3);  // inside the 2..3 merge
  GridRange m;
  ASSERT_TRUE(g.MergeAt(4, 0, &m));
  EXPECT_EQ(m, GridRange(2, 0, 4, 0));
  EXPECT_TRUE(g.IsReadOnly(5, 1));
  EXPECT_EQ(g.CellText(5, 2), "last");
  EXPECT_EQ(g.CurrentRow(), 5);
  g.InsertRow(1);  // above the merge
  ASSERT_TRUE(g.MergeAt(3, 0, &m));
  EXPECT_EQ(m, GridRange(3, 0, 5, 0));
  ASSERT_TRUE(g.MergeAt(0, 1, &m));
  EXPECT_EQ(m, GridRange(0, 0, 0, 2));
  g.DeleteRow(6);  // the current row: the current cell moves to the row now last
  EXPECT_EQ(g.CurrentRow(), 5);
  g.DeleteRow(3);
  g.DeleteRow(3);  // the merge shrinks to one cell and dissolves
  EXPECT_FALSE(g.MergeAt(3, 0, nullptr));
  g.AppendRow();
  EXPECT_EQ(g.CellText(g.RowCount() - 1, 2), "");
  EXPECT_FALSE(g.IsReadOnly(g.RowCount() - 1, 1));
}

TEST(GridModelProducts, AmountIsDaysTimesRate) {
  GridModel g;
  g.SetColumnCount(14);
  g.SetRowCount(3);
  g.SetFixedRows(2);
  for (int c = 4; c <= 13; ++c)
    g.SetColumnKind(c, GridColumnKind::Number, (c == 7 || c == 10) ? 0 : 2);
  g.SetProductColumn(9, 7, 8);
  g.SetProductColumn(12, 10, 11);
  g.SetColumnSum(9, 2, 2, 2);  // harmless misuse: the target inside its own range is skipped
  g.RemoveColumnSum(9);
  g.SetCellText(2, 7, "2");
  EXPECT_EQ(g.CellText(2, 9), "0.00");
  g.SetCellText(2, 8, "50");
  EXPECT_EQ(g.CellText(2, 7), "2");
  EXPECT_EQ(g.CellText(2, 9), "100.00");
  g.SetCellText(2, 8, "");
  EXPECT_EQ(g.CellText(2, 9), "0.00");
  // Heading rows are never computed.
  g.SetCellText(1, 7, "天数");
  EXPECT_EQ(g.CellText(1, 9), "");
  // A product feeding a sum keeps both current.
  g.SetRowCount(5);
  g.SetColumnSum(9, 2, 3, 4);
  g.SetCellText(3, 7, "3");
  g.SetCellText(3, 8, "10");
  g.SetCellText(2, 8, "1.5");
  EXPECT_EQ(g.CellText(4, 9), "33.00");
  g.RemoveProductColumn(9);
  EXPECT_FALSE(g.HasProductColumn(9));
}

// The travel sheet's 插入行 appends a row and marks its computed cells read-only; 清空数据 sets
// the row count to 2 and back, which leaves that many empty rows whose products still work.
TEST(GridModelProducts, TravelRowsInsertedAndClearedKeepTheirProducts) {
  GridModel g;
  g.SetColumnCount(14);
  g.SetRowCount(2);
  g.SetFixedRows(2);
  for (int c = 4; c <= 13; ++c)
    g.SetColumnKind(c, GridColumnKind::Number, (c == 7 || c == 10) ? 0 : 2);
  g.SetProductColumn(9, 7, 8);
  g.SetProductColumn(12, 10, 11);
  for (int n = 0; n < 2; ++n) {
    g.AppendRow();
    int last = g.RowCount() - 1;
    for (int c : {9, 12, 13}) g.SetReadOnly({2, c, last, c});
  }
  g.SetCellText(3, 10, "4");
  g.SetCellText(3, 11, "25");
  g.SetCellText(3, 2, "北京");
  EXPECT_EQ(g.CellText(3, 12), "100.00");
  EXPECT_FALSE(g.IsUserEditable(3, 12));
  int rows = g.RowCount();
  g.SetRowCount(2);
  g.SetRowCount(rows);
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.CellText(3, 2), "");
  EXPECT_EQ(g.CellText(3, 12), "");
  g.SetCellText(3, 7, "2");
  g.SetCellText(3, 8, "50");
  EXPECT_EQ(g.CellText(3, 9), "100.00");
}

TEST(GridModelCurrent, NoneUntilSetAndClearedWhenItsRowGoes) {
  GridModel g;
  EXPECT_EQ(g.CurrentRow(), -1);
  EXPECT_EQ(g.CurrentColumn(), -1);
  g.SetColumnCount(2);
  g.SetRowCount(2);
  g.SetFixedRows(1);
  EXPECT_FALSE(g.SetCurrentCell(5, 0));
  EXPECT_TRUE(g.SetCurrentCell(1, 1));
  g.DeleteRow(1);
  EXPECT_EQ(g.CurrentRow(), -1);
  EXPECT_EQ(g.CurrentColumn(), -1);
  g.SetRowCount(3);
  g.SetCurrentCell(2, 1);
  g.SetRowCount(2);
  EXPECT_EQ(g.CurrentRow(), -1);
}

TEST(GridModelSizes, WidthsHeightsAndShrinkingColumns) {
  GridModel g;
  g.SetColumnCount(4);
  g.SetRowCount(2);
  EXPECT_EQ(g.ColumnWidth(0), g.DefaultColumnWidth());
  g.SetColumnWidth(1, 0);
  g.SetColumnWidth(2, 120);
  g.SetRowHeight(1, 40);
  EXPECT_EQ(g.ColumnWidth(1), 0);
  EXPECT_EQ(g.ColumnWidth(2), 120);
  EXPECT_EQ(g.RowHeight(1), 40);
  EXPECT_EQ(g.RowHeight(0), g.DefaultRowHeight());
  EXPECT_EQ(g.ColumnWidth(9), 0);
  g.SetProductColumn(1, 2, 3);
  g.SetColumnSum(3, 0, 0, 1);
  g.SetColumnCount(3);  // drops column 3 with its sum and the product that read it
  EXPECT_FALSE(g.HasProductColumn(1));
  EXPECT_FALSE(g.HasColumnSum(3));
  g.SetColumnItems(2, {"文本型", "日期型"});
  g.AddColumnItem(2, "x");
  EXPECT_EQ(g.ColumnItems(2).size(), 3u);
  g.ClearColumnItems(2);
  EXPECT_TRUE(g.ColumnItems(2).empty());
}

}  // namespace
}  // namespace kelvra
