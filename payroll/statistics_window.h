// The wage statistics window "工资统计": totals per set, one set or one employee month by month
// over a period, in the advanced grid, printed through the grid print. Non-modal with the
// payroll window.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "payroll/rules/wage_account_set.h"
#include "report/report_print.h"
#include "runtime/grid.h"
#include "runtime/window.h"

namespace kelvra {

class StatisticsWindow {
 public:
  // The sets offered in "帐套框": the payroll window's set list when the window opens.
  explicit StatisticsWindow(std::vector<std::string> setNames);
  ~StatisticsWindow();
  rt::Window& Form() { return form_; }
  Grid& ReportGrid() { return grid_; }
  bool Open(HWND owner);

  void BuildOverallTotals();
  std::optional<WageAccountSet> ChosenSet(const std::string& set);
  void BuildSetStatistics();
  void BuildEmployeeStatistics();
  // "打印": the report shown, through the grid print, on the default printer or the one the
  // options name; the window is the owner.
  PrintOutcome PrintStatistics(PrintOptions options = {});
  const std::string& Title() const { return title_; }

 private:
  void OpenStatisticsWindow();
  bool ReadPeriodMonths(struct StatisticsPeriod* period, std::vector<struct MonthWageRecord>* out);
  std::string PeriodText();

  std::vector<std::string> setNames_;
  rt::Window form_;
  Grid grid_;
  std::string title_, subtitle_, leftCaption_;
};

// Opens the statistics over the sets named, owned by `owner` (one at a time; a second call brings
// it forward), and the window open now (nullptr when none is).
void OpenStatisticsFor(std::vector<std::string> setNames, HWND owner);
StatisticsWindow* OpenStatisticsInstance();
void CloseStatistics();

}  // namespace kelvra
