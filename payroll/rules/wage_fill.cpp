/*
 * Writes one column of the wage table for the member rows and then brings the row results and
 * column sums up to date. Both public fills check the column first and then run the same loop,
 * which takes the live sums off, writes and recomputes row by row, and sets the sums again. The
 * amount fill settles its refusals before that loop starts, so a refused fill leaves the grid as
 * it was.
 */
#include "payroll/rules/wage_fill.h"

#include <cstdint>

#include "core/text/money.h"
#include "payroll/rules/wage_table.h"

namespace kelvra {
namespace {

// Member rows are 2 … rows − 2.
template <typename Write>
void ForEachMember(GridModel& grid, int splitCount, Write write) {
  UpdateWageTableColumns(grid);
  for (int row = 2; row <= grid.RowCount() - 2; ++row) {
    write(row);
    // The result is derived from the row's cells, so it has to follow the write of the same row.
    ComputeRowResult(grid, row, splitCount);
  }
  SumWageTableColumns(grid);
}

// With 6 columns the result column is 5: a fill of column 3 moves on to 4, a fill of column 4
// would move to 5 and ends the run.
WageFillOutcome Advance(const GridModel& grid, int column) {
  return NextWageFillColumn(column) >= grid.ColumnCount() - 1 ? WageFillOutcome::kFilledAndDone
                                                              : WageFillOutcome::kFilled;
}

}  // namespace

bool IsWageFillColumn(const GridModel& grid, int column, std::string_view caption) {
  // Three rows are the two headings and the totals row, the least a laid-out table has; the test
  // also keeps the heading lookup below within the grid.
  if (grid.RowCount() < 3 || column < 1 || column >= grid.ColumnCount()) return false;
  if (caption.empty()) return true;
  // The result column's name stands in the heading row; an item's in the row of item names.
  const int headingRow = column == grid.ColumnCount() - 1 ? 0 : 1;
  return grid.CellText(headingRow, column) == caption;
}

WageFillOutcome FillWageAmount(GridModel& grid, int column, std::string_view caption,
                               WageFillKind kind, std::string_view amount, int splitCount) {
  if (!IsWageFillColumn(grid, column, caption)) return WageFillOutcome::kBadColumn;
  int64_t cents = 0;
  const TypedAmount typed = ReadTypedAmount(amount, &cents);
  // Empty text passes for the full fill alone, where it clears the cells; adding or subtracting
  // nothing typed is refused.
  if (typed != TypedAmount::kAmount && (kind != WageFillKind::kFull || typed != TypedAmount::kEmpty))
    return WageFillOutcome::kNotANumber;
  if (kind != WageFillKind::kFull) {
    // A dry pass over the same rows and the same sums as the write below: checking while writing
    // would leave the rows before the offending one already changed.
    for (int row = 2; row <= grid.RowCount() - 2; ++row) {
      const int64_t now = LeadingCents(grid.CellText(row, column));
      const int64_t next = kind == WageFillKind::kAdd ? now + cents : now - cents;
      if (next > kMaxTypedCents || next < -kMaxTypedCents) return WageFillOutcome::kOutOfRange;
    }
  }
  ForEachMember(grid, splitCount, [&](int row) {
    switch (kind) {
      case WageFillKind::kFull: grid.SetCellText(row, column, amount); break;
      case WageFillKind::kAdd:
        grid.SetCellText(row, column,
                         FormatCents(LeadingCents(grid.CellText(row, column)) + cents));
        break;
      case WageFillKind::kSubtract:
        grid.SetCellText(row, column,
                         FormatCents(LeadingCents(grid.CellText(row, column)) - cents));
        break;
    }
  });
  return Advance(grid, column);
}

WageFillOutcome FillWageTexts(GridModel& grid, int column, std::string_view caption, int splitCount,
                              const std::function<std::string(const std::string&)>& valueFor) {
  if (!IsWageFillColumn(grid, column, caption)) return WageFillOutcome::kBadColumn;
  ForEachMember(grid, splitCount,
                [&](int row) { grid.SetCellText(row, column, valueFor(grid.CellText(row, 0))); });
  return WageFillOutcome::kFilledAndDone;
}

}  // namespace kelvra
