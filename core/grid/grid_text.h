// The advanced grid read as a text table: GridToText (core/text/text_table.h) over a GridModel.
#pragma once
#include <string>
#include <string_view>

#include "core/grid/grid_model.h"
#include "core/text/text_table.h"

namespace kelvra {

class GridModelTextGrid : public TextGrid {
 public:
  explicit GridModelTextGrid(const GridModel& grid) : grid_(grid) {}
  int RowCount() const override { return grid_.RowCount(); }
  int ColCount() const override { return grid_.ColumnCount(); }
  std::string CellText(int row, int col) const override { return grid_.CellText(row, col); }

 private:
  const GridModel& grid_;
};

// GridToText over a grid: rows 1 (2 with skipFlag 1) to the last, columns 1 to the last.
inline std::string GridModelToText(const GridModel& grid, std::string_view rowSeparator,
                                   std::string_view cellSeparator, int skipFlag) {
  return GridToText(GridModelTextGrid(grid), rowSeparator, cellSeparator, skipFlag);
}

}  // namespace kelvra
