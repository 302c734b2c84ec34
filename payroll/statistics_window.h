// The wage statistics window "工资统计": totals per set, one set or one employee month by month
// over a period, in the advanced grid, printed through the grid print. Non-modal with the
// payroll window.
#pragma once
#include <optional>
#include <string>

#include "payroll/rules/wage_account_set.h"
#include "report/report_print.h"
#include "runtime/grid.h"
#include "runtime/window.h"

namespace kelvra {

class PayrollWindow;

class StatisticsWindow {
 public:
  explicit StatisticsWindow(PayrollWindow& payroll);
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

  PayrollWindow& payroll_;
  rt::Window form_;
  Grid grid_;
  std::string title_, subtitle_, leftCaption_;
  int headingRows_ = 1;
};

void OpenStatisticsFor(PayrollWindow& payroll);
StatisticsWindow* OpenStatisticsInstance();
void CloseStatistics();

}  // namespace kelvra
