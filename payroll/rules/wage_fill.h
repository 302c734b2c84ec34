// The fill dialog's rules on the month's wage table: an amount into every member cell of one
// column (in full, added or subtracted), or a text per member (the commission). Heading rows,
// the totals row and the name column are never written; every written row gets its result
// again and the totals follow.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/grid/grid_model.h"

namespace kelvra {

enum class WageFillKind { kFull, kAdd, kSubtract };

enum class WageFillOutcome {
  kFilled,         // written; the dialog goes on at the next column
  kFilledAndDone,  // written; the next column is the result column or beyond: close
  kBadColumn,      // the name column, a column the table no longer has, or another item now
  kNotANumber,     // the amount is not a plain amount (ReadTypedAmount); nothing written
  kOutOfRange,     // an added or subtracted cell would leave the amounts kept exactly; nothing
                   // written
};

// True when `column` can be filled: an item or the result column of this table, and (when the
// caption is given) still showing the item name the dialog was opened on, so a table reloaded
// meanwhile is not written blind.
bool IsWageFillColumn(const GridModel& grid, int column, std::string_view caption);

// The amount fills. The amount is taken only as a plain amount (ReadTypedAmount): "全额填列"
// copies it as it is, and an empty amount empties the column; the adding fills need an
// amount, and refuse the whole fill when one cell would go beyond kMaxTypedCents. Cells that
// are not numbers count as 0.
WageFillOutcome FillWageAmount(GridModel& grid, int column, std::string_view caption,
                               WageFillKind kind, std::string_view amount, int splitCount);

// Writes `valueFor(name)` into the column of every member row (the commission fill).
WageFillOutcome FillWageTexts(GridModel& grid, int column, std::string_view caption, int splitCount,
                              const std::function<std::string(const std::string&)>& valueFor);

// The column the dialog moves to after a fill (column + 1).
inline int NextWageFillColumn(int column) { return column + 1; }

}  // namespace kelvra
