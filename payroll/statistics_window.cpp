/*
 * Builds wage reports for a chosen period in one grid and prints whichever was built last. Each
 * report checks its selections, loads the stored month records, lays the computed figures out in
 * the grid and then records the title and captions that printing uses. A missing selection, a
 * missing set or a failed read ends the report before the grid is touched, so the previous report
 * and its captions stay together. A single owned instance holds the window, and opening it again
 * only brings it forward.
 */
#include "payroll/statistics_window.h"

#include <utility>

#include "core/files/files.h"
#include "payroll/payroll_state.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/staff_pick.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/rules/wage_statistics.h"
#include "payroll/staff_picker.h"
#include "print_services/grid_print.h"
#include "shell/login_state.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

// A function-local static, so the holder is constructed on first use and the functions at the end
// of the file share it.
OwnedModuleWindow<StatisticsWindow>& TheWindow() {
  static OwnedModuleWindow<StatisticsWindow> window;
  return window;
}

// The toolbar's buttons by their index ("-" is a separator).
enum class StatisticsTool {
  kOverallTotals = 0,   // "总体累计"
  kSetTotals = 1,       // "单帐套累计"
  kEmployeeTotals = 2,  // "单人累计"
  // The separator takes index 3, so printing is 4; reordering the toolbar's items means changing
  // these values too.
  kPrint = 4,           // "打印"
};

// "编号表" is hidden but must exist: it holds the number for each row of "职工表", and the staff picker
// reads and fills the two as a pair.
rt::WindowSpec StatisticsSpec() {
  rt::WindowSpec spec;
  spec.caption = "工资统计";
  spec.width = 860;
  spec.height = 560;
  spec.options = rt::kWindowCentre | rt::kWindowSizable;
  spec.controls = {
      rt::ControlSpec(rt::ControlKind::Toolbar, "工具条1", 0, 0, 860, 28)
          .Items({"总体累计", "单帐套累计", "单人累计", "-", "打印"}),
      {rt::ControlKind::GroupBox, "指定时段", 8, 36, 200, 96, "指定时段"},
      {rt::ControlKind::Label, "开始标签", 16, 60, 60, 22, "开始时间"},
      {rt::ControlKind::DateBox, "日期框1", 80, 56, 120, 24},
      {rt::ControlKind::Label, "结束标签", 16, 96, 60, 22, "结束时间"},
      {rt::ControlKind::DateBox, "日期框2", 80, 92, 120, 24},
      {rt::ControlKind::GroupBox, "指定帐套", 8, 140, 200, 130, "指定帐套"},
      {rt::ControlKind::ListBox, "帐套框", 16, 160, 184, 100},
      {rt::ControlKind::GroupBox, "指定职工", 8, 278, 200, 230, "指定职工"},
      {rt::ControlKind::ListBox, "职工表", 16, 298, 184, 170},
      {rt::ControlKind::ListBox, "编号表", 16, 298, 10, 10, "", rt::kHidden},
      {rt::ControlKind::Button, "按钮4", 16, 474, 88, 26, "编辑"},
      {rt::ControlKind::Button, "按钮2", 112, 474, 88, 26, "清空"},
  };
  return spec;
}

}  // namespace

StatisticsWindow::StatisticsWindow(std::vector<std::string> setNames)
    : setNames_(std::move(setNames)), form_(StatisticsSpec()) {
  form_.onCreate = [this](rt::Window& w) {
    RegisterModuleWindow(w.Hwnd());
    w["工具条1"].onToolClick = [this](rt::Control&, int index) {
      switch (static_cast<StatisticsTool>(index)) {
        case StatisticsTool::kOverallTotals: BuildOverallTotals(); break;
        case StatisticsTool::kSetTotals: BuildSetStatistics(); break;
        case StatisticsTool::kEmployeeTotals: BuildEmployeeStatistics(); break;
        case StatisticsTool::kPrint: PrintStatistics(); break;
        // Reached by an index without a value in the enum, such as the separator's 3.
        default: break;
      }
    };
    w["帐套框"].onDoubleClick = [this](rt::Control&) { BuildSetStatistics(); };
    w["职工表"].onDoubleClick = [this](rt::Control&) { BuildEmployeeStatistics(); };
    w["按钮4"].onClick = [this](rt::Control&) {
      // The picker works directly on these two lists. The pointers stay good because the call is
      // modal and the controls belong to form_.
      PickStaffInto(form_.Hwnd(), PayrollLoginState(), {&form_["职工表"], &form_["编号表"]});
    };
    w["按钮2"].onClick = [this](rt::Control&) {
      // Both lists are emptied together, or the numbers would no longer match the names row by
      // row.
      form_["职工表"].ClearItems();
      form_["编号表"].ClearItems();
    };
    OpenStatisticsWindow();
  };
  form_.onResize = [this](rt::Window&, int width, int height) {
    // A resize can arrive before the grid exists, hence the check. The grid starts at 216, 8 past
    // the left panels (8 + 200), and keeps 8 free at the right and bottom: a client area 860 wide
    // gives it 860 - 224 = 636. OpenStatisticsWindow uses the same numbers, so change both
    // together.
    if (grid_.Handle()) MoveWindow(grid_.Handle(), 216, 36, width - 224, height - 44, TRUE);
  };
  form_.onDestroy = [](rt::Window& w) { UnregisterModuleWindow(w.Hwnd()); };
}

StatisticsWindow::~StatisticsWindow() { EndOwnedModuleForm(form_); }

bool StatisticsWindow::Open(HWND owner) { return form_.Load(owner); }

void StatisticsWindow::OpenStatisticsWindow() {
  SIZE sz = form_.ClientSize();
  // The grid is not part of the window's spec, so it is created here, from the client size the
  // window has at creation.
  grid_.Create(form_.Hwnd(), form_.NewControlId(), 216, 36, sz.cx - 224, sz.cy - 44);
  rt::Control& sets = form_["帐套框"];
  for (const std::string& name : setNames_) sets.AddItem(name);
  const LoginState& state = PayrollLoginState();
  std::vector<StaffEntry> staff;
  // The empty department path asks for the whole roster. The result is not checked, as a failed
  // read just leaves fewer or no staff to choose from.
  ReadRosterStaff(PayrollDatabase(), PathParent(state.HrFolder), state.TablePasswordText, "",
                  &staff);
  for (const StaffEntry& e : staff) {
    form_["职工表"].AddItem(e.name);
    form_["编号表"].AddItem(e.number);
  }
}

std::string StatisticsWindow::PeriodText() {
  auto text = [](const CivilDate& d) {
    // Months and days are not padded, and the same dash joins the two dates: 5 January to 31 March
    // 2024 reads "2024-1-5-2024-3-31".
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
  };
  return text(form_["日期框1"].Date()) + "-" + text(form_["日期框2"].Date());
}

bool StatisticsWindow::ReadPeriodMonths(StatisticsPeriod* period,
                                        std::vector<MonthWageRecord>* records) {
  // Only year and month go into the period, so the days picked do not narrow it: 20 January to 5
  // March 2024 becomes {2024, 1, 2024, 3}, the same as 1 January to 31 March.
  const CivilDate start = form_["日期框1"].Date(), end = form_["日期框2"].Date();
  *period = {start.year, start.month, end.year, end.month};
  const LoginState& state = PayrollLoginState();
  if (!ReadMonthWageRecords(PayrollDatabase(), MonthWagesFile(state), state.TablePasswordText,
                            records)) {
    // The user is told here, so callers just return on false.
    ShowMessageBox(form_.Hwnd(), "工资记录读取失败，无法统计", kButtonsOk, "系统提示", kIconError);
    return false;
  }
  return true;
}

void StatisticsWindow::BuildOverallTotals() {
  StatisticsPeriod period;
  std::vector<MonthWageRecord> records;
  // Returning here leaves the grid and the captions of the earlier report unchanged.
  if (!ReadPeriodMonths(&period, &records)) return;
  LayOutOverallTotals(grid_, OverallWageTotals(records, period));
  title_ = "工资总体累计表";
  // This report has neither a subtitle nor a left caption; clearing them keeps those of an earlier
  // set or employee report off the printed page.
  subtitle_.clear();
  leftCaption_.clear();
}

// The chosen set as stored; none, with the reason told, when it is gone or cannot be read.
std::optional<WageAccountSet> StatisticsWindow::ChosenSet(const std::string& set) {
  const LoginState& state = PayrollLoginState();
  std::string error;
  auto found = FindWageAccountSet(PayrollDatabase(), WageAccountSetsFile(state),
                                  state.TablePasswordText, set, &error);
  // An empty error means the table was read but holds no set of that name; otherwise the error
  // text is shown as the reason for the failure.
  if (!found)
    ShowMessageBox(form_.Hwnd(),
                   error.empty() ? "帐套不存在：" + set : "工资帐套读取失败：" + error,
                   kButtonsOk, "系统提示", kIconError);
  return found;
}

void StatisticsWindow::BuildSetStatistics() {
  const std::string set = form_["帐套框"].Text();
  if (form_["帐套框"].Selected() < 0) {
    ShowMessageBox(form_.Hwnd(), "请选择统计帐套", kButtonsOk, "系统提示", kIconInformation);
    return;
  }
  // The list holds only names handed over when the window was made, so the set is looked up again
  // and may be gone by now.
  const std::optional<WageAccountSet> found = ChosenSet(set);
  if (!found) return;
  StatisticsPeriod period;
  std::vector<MonthWageRecord> records;
  if (!found || !ReadPeriodMonths(&period, &records)) return;
  // The columns come from the set as it is stored now, and the same items are passed to the
  // statistics so that the figures line up with the header.
  const WageTableHeader header{found->Items(), found->EarningCount()};
  LayOutMonthStatistics(grid_, header, SetWageStatistics(records, period, set, header.items));
  title_ = "工资统计表";
  subtitle_ = "指定帐套";
  leftCaption_ = "帐套：" + set;
}

void StatisticsWindow::BuildEmployeeStatistics() {
  // Both an employee and a set are needed, because the set supplies the columns. The employee is
  // asked for first, so with neither selected only that message appears.
  if (form_["职工表"].Selected() < 0) {
    ShowMessageBox(form_.Hwnd(), "请选择一个职工姓名", kButtonsOk, "系统提示", kIconInformation);
    return;
  }
  if (form_["帐套框"].Selected() < 0) {
    ShowMessageBox(form_.Hwnd(), "请选择统计帐套", kButtonsOk, "系统提示", kIconInformation);
    return;
  }
  const std::string set = form_["帐套框"].Text(), name = form_["职工表"].Text();
  const std::optional<WageAccountSet> found = ChosenSet(set);
  if (!found) return;
  StatisticsPeriod period;
  std::vector<MonthWageRecord> records;
  if (!found || !ReadPeriodMonths(&period, &records)) return;
  const WageTableHeader header{found->Items(), found->EarningCount()};
  // Shares the month layout with the set report; only the figures and the captions differ.
  LayOutMonthStatistics(grid_, header,
                        EmployeeWageStatistics(records, period, set, header.items, name));
  title_ = "工资统计表";
  subtitle_ = "指定职工";
  leftCaption_ = "职工：" + name;
}

PrintOutcome StatisticsWindow::PrintStatistics(PrintOptions options) {
  GridPrintRequest request;
  // The captions describe the last report built; before the first one they are empty.
  request.title = title_;
  request.subtitle = subtitle_;
  request.leftCaption = leftCaption_;
  request.rightCaption = PeriodText();
  request.orientation = 2;
  request.options = options;
  // Set after the copy, so this window replaces any owner in the caller's options while the other
  // options are kept.
  request.options.owner = form_.Hwnd();
  return PrintGridViaReport(request, grid_);
}

void OpenStatisticsFor(std::vector<std::string> setNames, HWND owner) {
  OwnedModuleWindow<StatisticsWindow>& window = TheWindow();
  // When a window is already open, the names passed in are dropped and it keeps the sets it was
  // made with.
  if (window.BringToFront()) return;
  // Make only constructs the window and Open loads it. If loading fails, the holder is reset so
  // that no unloaded instance is left in it.
  if (!window.Make(std::move(setNames)).Open(owner)) window.Reset();
}

StatisticsWindow* OpenStatisticsInstance() { return TheWindow().Loaded(); }

void CloseStatistics() { TheWindow().Reset(); }

}  // namespace kelvra
