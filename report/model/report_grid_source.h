// The advanced grid's model read as a report's grid source, for printing a grid as a list.
#pragma once
#include "core/grid/grid_model.h"
#include "report/model/report_build.h"

namespace kelvra {

// Reads `model` as it stands (never changes it); `controlWidth` is the grid control's on-screen
// width in pixels, which the model does not know.
class GridModelSource : public GridSource {
 public:
  GridModelSource(const GridModel& model, int controlWidth)
      : model_(model), controlWidth_(controlWidth) {}
  int RowCount() const override { return model_.RowCount(); }
  int ColumnCount() const override { return model_.ColumnCount(); }
  int FixedRowCount() const override { return model_.FixedRows(); }
  // Heading cells as typed; body cells as shown (number columns with their decimals).
  std::string CellText(int row, int column) const override;
  int ColumnWidth(int column) const override { return model_.ColumnWidth(column); }
  int RowHeight() const override { return model_.RowHeight(0); }
  int ControlWidth() const override { return controlWidth_; }
  GridCellAlign CellAlign(int row, int column) const override;
  uint32_t CellTextColor(int row, int column) const override;  // 0xRRGGBB

 private:
  const GridModel& model_;
  int controlWidth_;
};

}  // namespace kelvra
