/*
 * Builds, edits and reads back the grid that holds a month's wages. Both builders frame the grid,
 * write their cells and then finish it with number columns, read-only areas and live sums; the row
 * edits take those sums off, change the rows and set them again. Row results are written by a
 * separate call, so a changed amount reaches its row's result only when that call is made. The
 * remaining functions read the members and totals from the grid and convert between it and the
 * stored texts.
 */
#include "payroll/rules/wage_table.h"

#include <algorithm>

#include "core/grid/grid_text.h"
#include "core/text/money.h"
#include "core/text/text.h"
#include "core/text/text_table.h"
#include "payroll/rules/wage_account_set.h"

namespace kelvra {

namespace {

constexpr int kTitleColor = 255;  // the colour value of "累计" and "合计"
constexpr int kTitleAlign = 2;

// Sizes and heads the grid: rows 0-1 headings, the group headings over the earnings and the
// deductions, the name column and the result column merged over both heading rows.
void Frame(GridModel& grid, int members, const WageTableHeader& header) {
  // The old sums have to go before the row count changes, since they refer to rows of the previous
  // table.
  UpdateWageTableColumns(grid);
  grid.SetRowCount(2);
  grid.Empty();
  int items = static_cast<int>(header.items.size());
  // A split count outside the items is pulled into range: 7 with 5 items becomes 5, and no
  // deduction heading is drawn.
  int split = std::clamp(header.splitCount, 0, items);
  // Three earnings and two deductions give 7 columns: the name in 0, earnings in 1 to 3,
  // deductions in 4 and 5, the result in 6.
  int cols = items + 2, last = cols - 1;
  grid.SetColumnCount(cols);
  // The three extra rows are the two headings and the totals row, which exist even when there are
  // no members.
  grid.SetRowCount(members + 3);
  grid.SetFixedRows(2);
  grid.SetFixedColumns(1);
  grid.MergeRange({0, 0, 1, 0});
  grid.MergeRange({0, last, 1, last});
  if (split >= 1) {
    grid.MergeRange({0, 1, 0, split});
    grid.SetCellText(0, 1, "应发项目");
  }
  if (items > split) {
    grid.MergeRange({0, split + 1, 0, items});
    grid.SetCellText(0, split + 1, "应扣项目");
  }
  grid.StyleRange({0, 0, 1, last}, GridStyle::SetOff, 1);
  for (int c = 1; c <= items; ++c) grid.SetCellText(1, c, header.items[static_cast<size_t>(c - 1)]);
  grid.SetCellText(0, 0, "姓名");
  grid.SetCellText(0, last, "合计");
  grid.SetCellText(grid.RowCount() - 1, 0, "累计");
  for (GridRange r :
       {GridRange(0, last, 0, last), GridRange(grid.RowCount() - 1, 0, grid.RowCount() - 1, 0)}) {
    grid.StyleRange(r, GridStyle::TextColor, kTitleColor);
    grid.StyleRange(r, GridStyle::Align, kTitleAlign);
  }
}

// Number columns, read-only totals row and result column, the live sums, the totals row set off.
void Finish(GridModel& grid) {
  int last = grid.ColumnCount() - 1, lastRow = grid.RowCount() - 1;
  for (int c = 1; c <= last; ++c) grid.SetColumnKind(c, GridColumnKind::Number, 2);
  grid.SetReadOnly({lastRow, 0, lastRow, last});
  // The range starts at row 2 and runs through the totals row, because results are computed and
  // not typed.
  grid.SetReadOnly({2, last, lastRow, last});
  SumWageTableColumns(grid);
  grid.StyleRange({lastRow, 0, lastRow, last}, GridStyle::SetOff, 1);
}

}  // namespace

void LayOutWageTable(GridModel& grid, const std::vector<std::string>& members,
                     const WageTableHeader& header) {
  Frame(grid, static_cast<int>(members.size()), header);
  for (size_t i = 0; i < members.size(); ++i)
    grid.SetCellText(static_cast<int>(i) + 2, 0, members[i]);
  Finish(grid);
}

void FillWageTable(GridModel& grid, std::string_view data, const std::vector<std::string>& members,
                   const WageTableHeader& header) {
  int n = static_cast<int>(members.size());
  int m = static_cast<int>(header.items.size());
  Frame(grid, n, header);
  TextTableCells cells;
  TextToTable(&cells, data, "&", "!", n, m);  // n + 1 rows, m + 1 cells each
  // One pass more than there are members: at r = n the stored totals go into the last row, whose
  // label is already set, before the live sums are put on it.
  for (int r = 0; r <= n; ++r) {
    if (r < n) grid.SetCellText(r + 2, 0, members[static_cast<size_t>(r)]);
    for (int c = 1; c <= m + 1; ++c) grid.SetCellText(r + 2, c, cells.At(r + 1, c));
  }
  Finish(grid);
}

// Leaves cells and column count alone and only takes off the sums. A caller that changes rows
// afterwards has to end with SumWageTableColumns, or the totals row stops following the amounts.
void UpdateWageTableColumns(GridModel& grid) {
  for (int c = 1; c < grid.ColumnCount(); ++c) grid.RemoveColumnSum(c);
}

void SumWageTableColumns(GridModel& grid) {
  int rows = grid.RowCount();
  if (rows < 3) return;
  // With 4 members there are 7 rows: rows 2 to 5 are summed into row 6. The result column is
  // summed like the others.
  for (int c = 1; c < grid.ColumnCount(); ++c) grid.SetColumnSum(c, 2, rows - 2, rows - 1);
}

// With a split count of 2 and cells 5000, 300 and 200 the result is 5000 + 300 − 200 = 5100. A row
// that is not a member row is left alone and gives 0.
int64_t ComputeRowResult(GridModel& grid, int row, int splitCount) {
  if (!IsWageMemberRow(grid, row)) return 0;
  int last = grid.ColumnCount() - 1;
  int64_t result = 0;
  for (int c = 1; c < last; ++c) {
    int64_t v = grid.CellCents(row, c);
    // The split count is used as given, so it must be the one the table was built with; a larger
    // one would add deductions as earnings.
    result += c <= splitCount ? v : -v;
  }
  grid.SetCellText(row, last, FormatCents(result));
  return result;
}

// Reads the totals row instead of adding up the members, so the live sums must be on. Net comes
// from the sum of the row results, and therefore matches gross less deductions only if each row's
// result was recomputed after its last change.
WageTotals WageTableTotals(const GridModel& grid, int splitCount) {
  WageTotals t;
  int lastRow = grid.RowCount() - 1, last = grid.ColumnCount() - 1;
  if (lastRow < 2 || last < 1) return t;
  for (int c = 1; c < last; ++c) {
    int64_t v = grid.CellCents(lastRow, c);
    (c <= splitCount ? t.gross : t.deductions) += v;
  }
  t.net = grid.CellCents(lastRow, last);
  return t;
}

int WageMemberCount(const GridModel& grid) { return std::max(grid.RowCount() - 3, 0); }

bool IsWageMemberRow(const GridModel& grid, int row) {
  return row >= 2 && row <= grid.RowCount() - 2;
}

std::vector<std::string> WageTableMembers(const GridModel& grid) {
  std::vector<std::string> names;
  for (int r = 2; r <= grid.RowCount() - 2; ++r) names.push_back(grid.CellText(r, 0));
  return names;
}

bool WageTableHasMember(const GridModel& grid, std::string_view name) {
  for (int r = 2; r <= grid.RowCount() - 2; ++r)
    if (grid.CellText(r, 0) == name) return true;
  return false;
}

void AddWageRow(GridModel& grid, std::string_view name) {
  if (grid.RowCount() < 3) return;
  UpdateWageTableColumns(grid);
  // The new row takes the index of the totals row, which moves down by one; the sums set at the
  // end then cover the new member too.
  int at = grid.RowCount() - 1;
  grid.InsertRow(at);
  grid.SetCellText(at, 0, name);
  // Finish marked the result cells of the rows that existed then, so an added row needs its own
  // mark.
  grid.SetReadOnly({at, grid.ColumnCount() - 1, at, grid.ColumnCount() - 1});
  SumWageTableColumns(grid);
}

bool DeleteWageRow(GridModel& grid, int row) {
  if (!IsWageMemberRow(grid, row)) return false;
  UpdateWageTableColumns(grid);
  grid.DeleteRow(row);
  SumWageTableColumns(grid);
  return true;
}

void ClearWageCells(GridModel& grid) {
  for (int r = 2; r < grid.RowCount(); ++r)
    for (int c = 1; c < grid.ColumnCount(); ++c) grid.SetCellText(r, c, "");
}

std::string WageTableData(const GridModel& grid) { return GridModelToText(grid, "&", "!", 1); }

std::string WageTableHeaderText(const GridModel& grid, const WageTableHeader& header) {
  // Members are read from the grid, so rows added or deleted since it was built are included,
  // while the items come from the header it was built with.
  return JoinBangList(WageTableMembers(grid)) + "&" + JoinBangList(header.items);
}

void SplitWageTableHeader(std::string_view headerText, std::vector<std::string>* members,
                          std::vector<std::string>* items) {
  // "A!B&X!Y" gives members A, B and items X, Y. Without an "&" the whole text is taken as members
  // and the items are empty.
  size_t amp = FindText(headerText, "&");
  std::string_view names = headerText.substr(0, amp);
  std::string_view rest =
      amp == std::string_view::npos ? std::string_view() : headerText.substr(amp + 1);
  *members = SplitBangList(names);
  *items = SplitBangList(rest);
}

}  // namespace kelvra
