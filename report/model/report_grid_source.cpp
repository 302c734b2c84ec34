/*
 * Guards every cell question with IsCell, so a cell the grid lacks gives an empty text, kOther or
 * black, and turns the model's answers into the report's terms.
 */
#include "report/model/report_grid_source.h"

namespace kelvra {

std::string GridModelSource::CellText(int row, int column) const {
  if (!model_.IsCell(row, column)) return {};
  return row < model_.FixedRows() ? model_.CellText(row, column) : model_.DisplayText(row, column);
}

GridCellAlign GridModelSource::CellAlign(int row, int column) const {
  if (!model_.IsCell(row, column)) return GridCellAlign::kOther;
  switch (model_.CellAlign(row, column)) {
    case GridAlign::Left: return GridCellAlign::kLeft;
    case GridAlign::Centre: return GridCellAlign::kCenter;
    case GridAlign::Right: return GridCellAlign::kRight;
    default: return GridCellAlign::kOther;
  }
}

uint32_t GridModelSource::CellTextColor(int row, int column) const {
  if (!model_.IsCell(row, column)) return kReportBlack;
  uint32_t bgr = model_.CellTextColor(row, column);
  // Swaps the lowest and third bytes: 0x0000FF in the model becomes 0xFF0000 here.
  return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

}  // namespace kelvra
