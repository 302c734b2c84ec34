// The wage statistics over stored months: totals per set, one set month by month and one
// employee of a set month by month. A month counts when year × 12 + month lies in the period;
// each stored month is read by its own header (its members and items) and added into the
// set's current items by item name; months are grouped by year and month and sorted by date.
// Money is whole cents.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/grid_model.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/wage_table.h"

namespace kelvra {

struct StatisticsPeriod {
  int startYear = 0, startMonth = 0;
  int endYear = 0, endMonth = 0;
  // Both ends included; a month of another year between them counts too.
  bool Contains(int year, int month) const;
};
inline int MonthKey(int year, int month) { return year * 12 + month; }

struct SetTotalsRow {
  std::string setName;
  int64_t grossCents = 0;
  int64_t deductionCents = 0;
};
// One row per set with a month in the period, in the order of the set names.
std::vector<SetTotalsRow> OverallWageTotals(const std::vector<MonthWageRecord>& records,
                                            const StatisticsPeriod& period);

struct MonthStatisticsRow {
  int year = 0;
  int month = 0;
  std::vector<int64_t> cents;  // per current item, then the result
};
// The set's months in the period: each month's totals row. A month whose table is empty is
// left out; the months after it still count.
std::vector<MonthStatisticsRow> SetWageStatistics(const std::vector<MonthWageRecord>& records,
                                                  const StatisticsPeriod& period,
                                                  std::string_view setName,
                                                  const std::vector<std::string>& items);
// The employee's rows of the set's months in the period; a month without the employee is left
// out and the later months still count.
std::vector<MonthStatisticsRow> EmployeeWageStatistics(const std::vector<MonthWageRecord>& records,
                                                       const StatisticsPeriod& period,
                                                       std::string_view setName,
                                                       const std::vector<std::string>& items,
                                                       std::string_view name);

// The month column's text: "2024年3月".
std::string StatisticsMonthLabel(int year, int month);

// The overall report: one heading row ("帐套名称", "应发工资", "应扣工资", "合计"), a row per set,
// the totals row "累计" with live sums.
void LayOutOverallTotals(GridModel& grid, const std::vector<SetTotalsRow>& rows);
// The set and employee reports: the wage table's two heading rows with "月份" over the month
// column, a row per month, the totals row "累计" with live sums.
void LayOutMonthStatistics(GridModel& grid, const WageTableHeader& header,
                           const std::vector<MonthStatisticsRow>& rows);

}  // namespace kelvra
