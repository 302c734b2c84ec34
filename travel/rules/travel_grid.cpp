/*
 * Builds the expense sheet on a general grid model, keeps its subtotals and converts it to and
 * from one stored text. SetUpTravelGrid must run first, because the other functions rely on its
 * fixed column positions and two heading rows. Product columns let the grid compute the allowance
 * amounts, but callers must lock newly added rows and refresh the subtotal themselves. The stored
 * text begins with grid row 1, so the titles of that row travel with the data and are written back
 * on reading.
 */
#include "travel/rules/travel_grid.h"

#include <algorithm>

#include "core/text/text.h"

namespace kelvra {

namespace {

struct ColumnSpec {
  const char* title;
  GridColumnKind kind;
  int decimals;
  double share;
};

// The position in this table is the column number, so the entries must stay in the order of
// TravelColumn. A swap would give a column another one's title, kind and width.
const ColumnSpec kColumns[kTravelColumns] = {
    {"月", GridColumnKind::DropDown, 0, 0.05},       {"日", GridColumnKind::DropDown, 0, 0.05},
    {"起", GridColumnKind::DropDown, 0, 0.10},       {"止", GridColumnKind::DropDown, 0, 0.10},
    {"飞机车船费", GridColumnKind::Number, 2, 0.08}, {"住宿费", GridColumnKind::Number, 2, 0.08},
    {"杂费", GridColumnKind::Number, 2, 0.08},       {"天数", GridColumnKind::Number, 0, 0.05},
    {"标准", GridColumnKind::Number, 2, 0.06},       {"金额", GridColumnKind::Number, 2, 0.07},
    {"天数", GridColumnKind::Number, 0, 0.05},       {"标准", GridColumnKind::Number, 2, 0.06},
    {"金额", GridColumnKind::Number, 2, 0.07},       {"小计", GridColumnKind::Number, 2, 0.08},
};

// Group titles over merged cells of row 0.
struct GroupSpec {
  const char* title;
  // Both ends are included: 7 and 9 cover the three columns 7, 8 and 9.
  int first, last;
};
const GroupSpec kGroups[] = {
    {"日期", 0, 1}, {"起讫地点", 2, 3}, {"途中补助", 7, 9}, {"住勤补助", 10, 12}};
// Columns whose title spans both heading rows.
const int kTallColumns[] = {kTravelFare, kTravelLodging, kTravelSundry, kTravelSubtotal};

// Returns the texts "1" to last, with last included, for the month and day lists.
std::vector<std::string> Counting(int last) {
  std::vector<std::string> out;
  for (int i = 1; i <= last; ++i) out.push_back(std::to_string(i));
  return out;
}

}  // namespace

double TravelColumnShare(int col) {
  // A column outside the sheet gets 0, which also keeps the table from being read out of bounds.
  return col >= 0 && col < kTravelColumns ? kColumns[col].share : 0;
}

void SetUpTravelGrid(GridModel& grid) {
  grid.SetColumnCount(kTravelColumns);
  grid.SetRowCount(kTravelHeadingRows);
  grid.SetFixedRows(kTravelHeadingRows);
  grid.SetFixedColumns(0);
  for (const GroupSpec& g : kGroups) {
    grid.MergeRange(GridRange(0, g.first, 0, g.last));
    grid.SetCellText(0, g.first, g.title);
  }
  for (int col : kTallColumns) {
    // A tall title goes into row 0, the top cell of its merge. Anything that needs this title
    // later has to read row 0, as CheckTravelSheet does.
    grid.MergeRange(GridRange(0, col, 1, col));
    grid.SetCellText(0, col, kColumns[col].title);
  }
  for (int col = 0; col < kTravelColumns; ++col) {
    // Tall columns are skipped so that their row 1 cell stays empty under the merge; the kind and
    // decimals below are still set for them.
    if (std::find(std::begin(kTallColumns), std::end(kTallColumns), col) == std::end(kTallColumns))
      grid.SetCellText(1, col, kColumns[col].title);
    grid.SetColumnKind(col, kColumns[col].kind, kColumns[col].decimals);
  }
  grid.StyleRange(GridRange(0, 0, 1, kTravelColumns - 1), GridStyle::SetOff, 1);
  grid.StyleRange(GridRange(0, 0, 1, kTravelColumns - 1), GridStyle::Align,
                  static_cast<int64_t>(GridAlign::Centre));
  grid.SetProductColumn(kTravelRoadAmount, kTravelRoadDays, kTravelRoadRate);
  grid.SetProductColumn(kTravelStayAmount, kTravelStayDays, kTravelStayRate);
  grid.SetColumnItems(kTravelMonth, Counting(12));
  grid.SetColumnItems(kTravelDay, Counting(31));
}

void LockComputedCells(GridModel& grid) {
  int last = grid.RowCount() - 1;
  // Without data rows the range would end above its start, so there is nothing to lock.
  if (last < kTravelFirstDataRow) return;
  for (int col : {kTravelRoadAmount, kTravelStayAmount, kTravelSubtotal})
    grid.SetReadOnly(GridRange(kTravelFirstDataRow, col, last, col), true);
}

void UpdateRowSubtotal(GridModel& grid, int row) {
  // Heading rows are refused too, since a sum written there would overwrite heading text.
  if (row < kTravelFirstDataRow || row >= grid.RowCount()) return;
  double sum = 0;
  // The sum reads the product cells, not days and rates: a fare of 120.5, a stay amount of 0.30
  // and lodging of 0.2 give "121.00".
  for (int col : {kTravelFare, kTravelLodging, kTravelSundry, kTravelRoadAmount, kTravelStayAmount})
    sum += grid.CellNumber(row, col);
  grid.SetCellText(row, kTravelSubtotal, GridModel::FormatFixedNumber(sum, 2));
}

int DeletableExpenseRow(const GridModel& grid) {
  int row = grid.CurrentRow();
  if (row < kTravelFirstDataRow || row >= grid.RowCount()) return -1;
  return row;
}

void ClearTravelRows(GridModel& grid) {
  int rows = grid.RowCount();
  // Shrinking to the headings drops the data rows with their contents, and growing again adds
  // empty ones. With 5 rows the count goes 5, 2, 5.
  grid.SetRowCount(kTravelHeadingRows);
  grid.SetRowCount(std::max(rows, kTravelHeadingRows));
}

std::string TravelGridToText(const GridModel& grid, std::string_view rowSeparator,
                             std::string_view cellSeparator) {
  std::string out;
  // Row 0 is left out because the group titles are fixed and SetUpTravelGrid writes them.
  for (int row = 1; row < grid.RowCount(); ++row) {
    std::string line;
    for (int col = 0; col < grid.ColumnCount(); ++col) {
      if (col > 0) line += cellSeparator;
      line += grid.CellText(row, col);
    }
    // The blank keeps an empty last cell from leaving the separator at the very end, where
    // splitting could lose the piece after it.
    if (!cellSeparator.empty() && EndsWithText(line, cellSeparator)) line += ' ';
    // The separator goes before each row but the first, so none follows the last row.
    if (row > 1) out += rowSeparator;
    out += line;
  }
  if (!rowSeparator.empty() && EndsWithText(out, rowSeparator)) out += ' ';
  return out;
}

void TravelTextToGrid(GridModel& grid, std::string_view text, std::string_view rowSeparator,
                      std::string_view cellSeparator) {
  // Cutting back to the headings first removes old data rows even when the text turns out to be
  // empty.
  grid.SetRowCount(kTravelHeadingRows);
  if (text.empty() || rowSeparator.empty() || cellSeparator.empty()) return;
  std::vector<std::string> rows = SplitText(text, rowSeparator);
  // One is added for row 0, which the text does not hold: three row texts need 4 grid rows. A
  // single row text still leaves both headings.
  grid.SetRowCount(std::max(kTravelHeadingRows, static_cast<int>(rows.size()) + 1));
  for (size_t k = 0; k < rows.size(); ++k) {
    std::vector<std::string> cells = SplitText(rows[k], cellSeparator);
    int row = static_cast<int>(k) + 1;
    // The loop runs over the grid's columns, not the split cells, so the text cannot widen the
    // sheet, and a missing cell is overwritten with an empty text.
    for (int col = 0; col < grid.ColumnCount(); ++col) {
      grid.SetCellText(row, col,
                       static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)]
                                                               : std::string());
    }
  }
}

}  // namespace kelvra
