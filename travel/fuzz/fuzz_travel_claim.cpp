// Fuzzes the readers of a stored travel claim: the expense grid from 内容 and the header values
// from 表头, as the history reopens a claim of a damaged or hostile table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/grid/grid_model.h"
#include "travel/rules/travel_grid.h"
#include "travel/rules/travel_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string in(reinterpret_cast<const char*>(data), size);
  kelvra::GridModel grid;
  kelvra::SetUpTravelGrid(grid);
  kelvra::TravelTextToGrid(grid, in, "&", "!");
  // The sheet keeps its shape whatever the text holds.
  if (grid.ColumnCount() != kelvra::kTravelColumns || grid.RowCount() < 2 || grid.FixedRows() != 2)
    __builtin_trap();
  kelvra::LockComputedCells(grid);
  for (int row = 2; row < grid.RowCount(); ++row) kelvra::UpdateRowSubtotal(grid, row);
  (void)kelvra::TravelGridToText(grid, "&", "!");
  const auto parts = kelvra::SplitTravelHeaderText(in);
  if (parts.size() != static_cast<size_t>(kelvra::kTravelHeaderParts)) __builtin_trap();
  (void)kelvra::DateFromParts(parts[0], parts[1], parts[2]);
  kelvra::TravelSheetHeader header;
  header.name = parts[3];
  header.advance = parts[14];
  header.days = parts[15];
  (void)kelvra::CheckTravelSheet(header, grid);
  int32_t number = 0;
  std::string message;
  (void)kelvra::ParseClaimNumber(in, &number, &message);
  return 0;
}
