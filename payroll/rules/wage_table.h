// The month's wage table in the advanced grid: two heading rows ("姓名", "应发项目" over the
// earnings, "应扣项目" over the deductions, "合计"; then the item names), one row per member, and
// the totals row "累计" kept by live column sums. Money is counted in whole cents.
//
//   row 0      姓名 | 应发项目 ...   | 应扣项目 ...      | 合计
//   row 1           | earning items  | deduction items   |
//   rows 2..   name | amounts        | amounts           | the row's result
//   last row   累计 | column sums    | column sums       | sum of the results
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/grid_model.h"

namespace kelvra {

// What a wage table was built with: its item columns and where the earnings end. A stored month
// brings its own (its header and 分割号); a month built new takes the set's current items. Row
// results, totals and the save all use the header the table was built with.
struct WageTableHeader {
  std::vector<std::string> items;  // earnings, then deductions
  int splitCount = 0;              // the number of earning items
};

// Builds the set's empty table: member rows with their names, no amounts.
void LayOutWageTable(GridModel& grid, const std::vector<std::string>& members,
                     const WageTableHeader& header);
// Builds a stored month's table from its 数据 (rows of cells, "&" and "!"), cut or padded to the
// members plus the totals row and to the items plus the result column.
void FillWageTable(GridModel& grid, std::string_view data, const std::vector<std::string>& members,
                   const WageTableHeader& header);

// The live sums of the totals row: removed before the rows change, set again afterwards.
void UpdateWageTableColumns(GridModel& grid);
void SumWageTableColumns(GridModel& grid);

// Σ earnings − Σ deductions of a member row, written into its last cell; returns it in cents.
int64_t ComputeRowResult(GridModel& grid, int row, int splitCount);

// The status line's and the record's figures, in cents.
struct WageTotals {
  int64_t gross = 0;       // the totals row over the earning columns
  int64_t deductions = 0;  // the totals row over the deduction columns
  int64_t net = 0;         // the totals row's last cell
};
WageTotals WageTableTotals(const GridModel& grid, int splitCount);

int WageMemberCount(const GridModel& grid);  // rows − 3, never below 0
bool IsWageMemberRow(const GridModel& grid, int row);
std::vector<std::string> WageTableMembers(const GridModel& grid);
bool WageTableHasMember(const GridModel& grid, std::string_view name);

// Adds a member row before the totals row (sums off, row, sums on).
void AddWageRow(GridModel& grid, std::string_view name);
// Deletes a member row; refuses (false) a heading row or the totals row.
bool DeleteWageRow(GridModel& grid, int row);
// Empties every amount and result (rows 2 to the last, columns 1 to the last); names stay.
void ClearWageCells(GridModel& grid);

// The stored forms: 数据 (rows 2 … last, columns 1 … last, "&" and "!") and 表头 (members "!",
// "&", items "!").
std::string WageTableData(const GridModel& grid);
std::string WageTableHeaderText(const GridModel& grid, const WageTableHeader& header);
// Splits a stored 表头 at its first "&" into members and items.
void SplitWageTableHeader(std::string_view headerText, std::vector<std::string>* members,
                          std::vector<std::string>* items);

}  // namespace kelvra
