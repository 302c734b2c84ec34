// The expense grid of a travel claim sheet: 14 columns under two heading rows, with the two
// allowance amounts kept as products and a subtotal per row; its stored text form (the claim's
// 内容) and back.
#pragma once
#include <string>
#include <string_view>

#include "core/grid/grid_model.h"

namespace kelvra {

constexpr int kTravelColumns = 14;
constexpr int kTravelHeadingRows = 2;  // row 0 the group titles, row 1 the column titles
constexpr int kTravelFirstDataRow = 2;

// Column numbers of the sheet.
enum TravelColumn : int {
  kTravelMonth = 0,
  kTravelDay = 1,
  kTravelFrom = 2,
  kTravelTo = 3,
  kTravelFare = 4,
  kTravelLodging = 5,
  kTravelSundry = 6,
  kTravelRoadDays = 7,
  kTravelRoadRate = 8,
  kTravelRoadAmount = 9,
  kTravelStayDays = 10,
  kTravelStayRate = 11,
  kTravelStayAmount = 12,
  kTravelSubtotal = 13,
};

// The share of the grid's width each column takes.
double TravelColumnShare(int col);

// A new sheet: two heading rows with their titles and merges, the column kinds and decimals,
// the month and day lists and the two products; no data rows.
void SetUpTravelGrid(GridModel& grid);

// Makes the computed cells (金额, 金额, 小计) read-only in every data row.
void LockComputedCells(GridModel& grid);

// Column 13 of the row := columns 4 + 5 + 6 + 9 + 12 of that row (an empty cell counts 0).
void UpdateRowSubtotal(GridModel& grid, int row);

// The data row that "删除行" may delete: the current cell's row when it is a data row, else -1.
int DeletableExpenseRow(const GridModel& grid);

// Empties the data rows and leaves as many empty ones (the heading rows stay).
void ClearTravelRows(GridModel& grid);

// Rows 1 to the last, each row's cells joined by the cell separator, rows by the row separator;
// a row text ending in the cell separator gets one blank, and so does the whole text ending in
// the row separator.
std::string TravelGridToText(const GridModel& grid, std::string_view rowSeparator,
                             std::string_view cellSeparator);

// The inverse: row text k (from 1) into grid row k. The sheet keeps its 14 columns: cells past
// the last column are dropped and missing cells left empty, so a damaged text cannot change the
// sheet's shape. An empty text leaves only the heading rows.
void TravelTextToGrid(GridModel& grid, std::string_view text, std::string_view rowSeparator,
                      std::string_view cellSeparator);

}  // namespace kelvra
