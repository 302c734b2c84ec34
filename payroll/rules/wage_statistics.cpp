/*
 * Adds up stored wage months and lays the sums out as report grids. The overall report takes the
 * gross and deduction figures kept in each record, while the set and employee reports share one
 * walk that reparses each month's stored table and differ only in the row they pick from it.
 * Months are gathered in a map keyed by month number, which both merges records of the same month
 * and yields them in date order. The layout functions come last and turn cents into cell text and
 * live sums.
 */
#include "payroll/rules/wage_statistics.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/text/money.h"
#include "core/text/text_table.h"

namespace kelvra {
namespace {

using MonthGroups = std::map<int, MonthStatisticsRow>;  // by MonthKey

// A year or month that converts to 0 disqualifies the record. The two outputs are filled only once
// the set name matches, so callers use them only after a true result.
bool Counts(const MonthWageRecord& record, const StatisticsPeriod& period, std::string_view setName,
            int* year, int* month) {
  if (record.setName != setName) return false;
  *year = WageYear(record.year);
  *month = WageMonth(record.month);
  return *year != 0 && *month != 0 && period.Contains(*year, *month);
}

// Adds row `row` (from 1) of the stored table into the group of its month, mapping the stored
// items onto the current ones by name. A row that is not in the table adds nothing (false).
bool AddStoredRow(MonthGroups& groups, int year, int month, const TextTableCells& cells, int row,
                  const std::vector<std::string>& storedItems,
                  const std::vector<std::string>& items) {
  // This test must come before the map lookup, because the lookup creates the month: a picked row
  // of 0 would otherwise leave an empty month in the report.
  if (row < 1 || row > cells.Rows()) return false;
  MonthStatisticsRow& group = groups[MonthKey(year, month)];
  group.year = year;
  group.month = month;
  // Allocates one slot per current item plus one for the result; for a second record of the same
  // month the size already fits and the earlier sums are kept.
  group.cents.resize(items.size() + 1, 0);
  for (size_t i = 0; i < items.size(); ++i) {
    // With stored items A, B and current items B, C, B is found at index 1 and read from column 2,
    // C stays 0 for this month, and A has no column of its own.
    auto it = std::find(storedItems.begin(), storedItems.end(), items[i]);
    if (it == storedItems.end()) continue;
    group.cents[i] += LeadingCents(cells.At(row, static_cast<int>(it - storedItems.begin()) + 1));
  }
  // The result is read from the stored result column and not recomputed, so it still includes
  // items the set no longer has, and can differ from the sum of the columns shown.
  group.cents.back() += LeadingCents(cells.At(row, static_cast<int>(storedItems.size()) + 1));
  return true;
}

// The map iterates by ascending month key, so no separate sort is needed.
std::vector<MonthStatisticsRow> Sorted(MonthGroups groups) {
  std::vector<MonthStatisticsRow> out;
  out.reserve(groups.size());
  for (auto& [key, row] : groups) out.push_back(std::move(row));
  return out;
}

// Walks the set's months in the period: `pickRow` names the row (from 1) of each stored table
// to add, 0 for none.
template <typename PickRow>
std::vector<MonthStatisticsRow> Walk(const std::vector<MonthWageRecord>& records,
                                     const StatisticsPeriod& period, std::string_view setName,
                                     const std::vector<std::string>& items, PickRow pickRow) {
  MonthGroups groups;
  for (const MonthWageRecord& record : records) {
    int year = 0, month = 0;
    if (!Counts(record, period, setName, &year, &month) || record.data.empty()) continue;
    std::vector<std::string> members, storedItems;
    SplitWageTableHeader(record.header, &members, &storedItems);
    TextTableCells cells;
    // The sizes come from the record's own header, since the set may have gained or lost members
    // and items since then; the parsed table has one row more than the members, for the totals.
    TextToTable(&cells, record.data, "&", "!", static_cast<int>(members.size()),
                static_cast<int>(storedItems.size()));
    AddStoredRow(groups, year, month, cells, pickRow(members, cells), storedItems, items);
  }
  return Sorted(std::move(groups));
}

}  // namespace

bool StatisticsPeriod::Contains(int year, int month) const {
  // December 2023 gives 24288 and January 2024 gives 24289, so the keys run on across the year end
  // and a plain range comparison is enough. A period whose end lies before its start contains
  // nothing.
  const int key = MonthKey(year, month);
  return key >= MonthKey(startYear, startMonth) && key <= MonthKey(endYear, endMonth);
}

// The stored tables are not opened here, so a month with an empty table still contributes its
// recorded figures.
std::vector<SetTotalsRow> OverallWageTotals(const std::vector<MonthWageRecord>& records,
                                            const StatisticsPeriod& period) {
  std::map<std::string, SetTotalsRow> sets;
  for (const MonthWageRecord& record : records) {
    int year = 0, month = 0;
    // Passing the record's own name makes the name test hold for every set, leaving just the date
    // to decide.
    if (!Counts(record, period, record.setName, &year, &month)) continue;
    SetTotalsRow& row = sets[record.setName];
    row.setName = record.setName;
    row.grossCents += record.grossCents;
    row.deductionCents += record.deductionCents;
  }
  std::vector<SetTotalsRow> out;
  for (auto& [name, row] : sets) out.push_back(std::move(row));
  return out;
}

std::vector<MonthStatisticsRow> SetWageStatistics(const std::vector<MonthWageRecord>& records,
                                                  const StatisticsPeriod& period,
                                                  std::string_view setName,
                                                  const std::vector<std::string>& items) {
  // The stored totals row is the table's last row.
  return Walk(
      records, period, setName, items,
      [](const std::vector<std::string>&, const TextTableCells& cells) { return cells.Rows(); });
}

std::vector<MonthStatisticsRow> EmployeeWageStatistics(const std::vector<MonthWageRecord>& records,
                                                       const StatisticsPeriod& period,
                                                       std::string_view setName,
                                                       const std::vector<std::string>& items,
                                                       std::string_view name) {
  return Walk(records, period, setName, items,
              [name](const std::vector<std::string>& members, const TextTableCells&) {
                // The member at index 2 is table row 3. When a name occurs twice in a month, the
                // first one's row is taken.
                auto it = std::find(members.begin(), members.end(), name);
                return it == members.end() ? 0 : static_cast<int>(it - members.begin()) + 1;
              });
}

std::string StatisticsMonthLabel(int year, int month) {
  return std::to_string(year) + "年" + std::to_string(month) + "月";
}

void LayOutOverallTotals(GridModel& grid, const std::vector<SetTotalsRow>& rows) {
  // The sums are taken off while the grid still has its previous columns; after the change to four
  // columns the loop would no longer reach the others.
  for (int c = 1; c < grid.ColumnCount(); ++c) grid.RemoveColumnSum(c);
  grid.SetRowCount(0);
  grid.Empty();
  grid.SetColumnCount(4);
  grid.SetRowCount(static_cast<int>(rows.size()) + 2);
  grid.SetFixedRows(1);
  grid.SetFixedColumns(1);
  const char* headings[] = {"帐套名称", "应发工资", "应扣工资", "合计"};
  for (int c = 0; c < 4; ++c) grid.SetCellText(0, c, headings[c]);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    grid.SetCellText(r, 0, rows[i].setName);
    grid.SetCellText(r, 1, FormatCents(rows[i].grossCents));
    grid.SetCellText(r, 2, FormatCents(rows[i].deductionCents));
    grid.SetCellText(r, 3, FormatCents(rows[i].grossCents - rows[i].deductionCents));
  }
  const int last = grid.RowCount() - 1;
  grid.SetCellText(last, 0, "累计");
  for (int c = 1; c <= 3; ++c) {
    grid.SetColumnKind(c, GridColumnKind::Number, 2);
    // Three sets make 5 rows: rows 1 to 3 are summed into row 4.
    grid.SetColumnSum(c, 1, last - 1, last);
  }
}

// The month labels take the place of member names, so the report reuses the wage table's layout.
// The rows must have been gathered with the same items, in the same order, as the header, because
// values are placed by position.
void LayOutMonthStatistics(GridModel& grid, const WageTableHeader& header,
                           const std::vector<MonthStatisticsRow>& rows) {
  std::vector<std::string> labels;
  for (const MonthStatisticsRow& row : rows)
    labels.push_back(StatisticsMonthLabel(row.year, row.month));
  LayOutWageTable(grid, labels, header);
  grid.SetCellText(0, 0, "月份");
  // The layout has just switched the live sums on; they go off again while the cells are filled.
  UpdateWageTableColumns(grid);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 2;
    // Value c goes to column c + 1, past the label column, so the last value lands in the result
    // column. The second condition drops values for which the grid has no column.
    for (size_t c = 0; c < rows[i].cents.size() && c + 1 < size_t(grid.ColumnCount()); ++c)
      grid.SetCellText(r, static_cast<int>(c) + 1, FormatCents(rows[i].cents[c]));
  }
  SumWageTableColumns(grid);
}

}  // namespace kelvra
