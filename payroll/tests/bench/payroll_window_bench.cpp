// Timed run under Wine (not a test): the payroll window opened on the demonstration data set, from
// the request that 工资管理 makes to the wage grid's first screen on the screen, against a floor
// measured in the same run: a plain Win32 window created maximised that reads the same month's
// cells from the same tables (the sets, the month's stored wages, else the set's members) and
// paints that grid once with plain GDI. Windows are drawn as the program draws them (a hidden
// window's redraws wait until it is shown). Each run opens the tables afresh. Prints the figures.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "core/grid/grid_model.h"
#include "core/setup/demo_data_set.h"
#include "core/table/table_db.h"
#include "core/text/datetime.h"
#include "core/text/text_convert.h"
#include "payroll/payroll_module.h"
#include "payroll/payroll_state.h"
#include "payroll/payroll_window.h"
#include "payroll/rules/month_wages.h"
#include "payroll/tests/bench/bench_program_folder.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/rules/wage_table.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/shell.h"
#include "skin/base/skin_kit.h"
#include "skin/window/skin_window.h"

namespace {

using namespace kelvra;
using namespace kelvra::bench;

// ---------------------------------------------------------------- the floor

// The cells of the first set's month, read as the window reads them: the set list, the month's
// stored record, else the set with its members.
bool ReadMonthCells(const LoginState& s, const std::string& year, const std::string& month,
                    GridModel* cells) {
  TableDatabase db;
  std::vector<WageAccountSet> sets;
  if (!ReadWageAccountSets(db, WageAccountSetsFile(s), s.TablePasswordText, &sets) || sets.empty())
    return false;
  bool readable = false;
  std::optional<MonthWageRecord> stored = FindMonthWageRecord(
      db, MonthWagesFile(s), s.TablePasswordText, sets[0].name, year, month, &readable);
  if (!readable) return false;
  if (stored) {
    std::vector<std::string> members, items;
    SplitWageTableHeader(stored->header, &members, &items);
    FillWageTable(*cells, stored->data, members, {items, stored->splitCount});
  } else {
    std::optional<WageAccountSet> set =
        FindWageAccountSet(db, WageAccountSetsFile(s), s.TablePasswordText, sets[0].name);
    if (!set) return false;
    LayOutWageTable(*cells, set->memberNames, {set->Items(), set->EarningCount()});
  }
  return true;
}

struct PlainGrid {
  const GridModel* cells = nullptr;
};

// The grid under a band the height of the payroll window's top, every cell a framed text.
void PaintPlainGrid(HDC dc, const GridModel& g, const RECT& client) {
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const int rowH = 22;
  int y = 138;
  for (int r = 0; r < g.RowCount() && y < client.bottom; ++r, y += rowH) {
    int x = 8;
    for (int c = 0; c < g.ColumnCount() && x < client.right; ++c) {
      const int w = c == 0 ? 72 : 80;
      std::u16string t = GbkToUtf16(g.CellText(r, c));
      RECT rc{x, y, x + w, y + rowH};
      Rectangle(dc, rc.left, rc.top, rc.right + 1, rc.bottom + 1);
      DrawTextW(dc, reinterpret_cast<const wchar_t*>(t.c_str()), int(t.size()), &rc,
                (c == 0 ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE);
      x += w;
    }
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    auto* p = reinterpret_cast<PlainGrid*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    if (p && p->cells) PaintPlainGrid(dc, *p->cells, client);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// From nothing to the month's grid on the screen: the cells read from the tables, a maximised
// window made and painted once.
double PlainPayrollWindow(const LoginState& s, const std::string& year, const std::string& month) {
  auto t0 = Clock::now();
  GridModel cells;
  if (!ReadMonthCells(s, year, month, &cells)) return -1;
  PlainGrid data{&cells};
  return TimePlainWindow(t0, L"PlainPayroll", PlainProc, L"工资管理", &data, 800, 600);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(_wtoi(argv[1]), 1) : 7;
  const std::string folder = FreshProgramFolder(L"kelvra-payroll-window-bench");
  // The demonstration data set as first-run setup copies it into the program folder.
  const std::string password = "演示密码";
  std::string error;
  std::string ys = folder + "\\ys", target = folder;
  if (!BuildDemoDataSet(ys, password, Today(), &error) || !CopyFolderTree(ys, target)) {
    std::printf("no demonstration data set: %s\n", GbkToUtf8(error).c_str());
    return 1;
  }
  // The payroll module's login values as the main window hands them over.
  LoginState& p = ModuleLoginState(SkinModule::Payroll);
  p = LoginState{};
  p.PayrollFolder = folder + "\\gzk";
  p.AccountingFolder = folder + "\\hsk";
  p.HrFolder = folder + "\\rsk";
  p.CommissionFolder = folder + "\\tck";
  p.TablePasswordText = password;
  p.CurrentOperator = "yyy";
  p.FirmName = "凯乐公司";
  p.CommissionOffered = true;
  ModuleSkinKit(SkinModule::Payroll).InitSkinKit();
  ConstructPayrollObjects();
  SkinWindow::DeferHiddenRedraws(true);

  const CivilDate today = SplitDate(Today());
  const std::string year = std::to_string(today.year), month = std::to_string(today.month);
  std::vector<double> ours, floor;
  int rows = 0, cols = 0, width = 0, height = 0;
  for (int run = 0; run < runs; ++run) {
    // 工资管理: the window made, its tables read, shown and its grid painted.
    auto t0 = Clock::now();
    MakeFolder(ProgramPath("lsk"));
    OpenPayrollWindow(nullptr);
    PayrollWindow* w = OpenPayrollWindowInstance();
    if (!w) {
      std::printf("no payroll window\n");
      return 1;
    }
    UpdateWindow(w->Form().Hwnd());
    UpdateWindow(w->WageGrid().Handle());
    Pump();
    GdiFlush();
    ours.push_back(Ms(t0, Clock::now()));
    rows = w->WageGrid().RowCount();
    cols = w->WageGrid().ColumnCount();
    RECT rc;
    GetWindowRect(w->Form().Hwnd(), &rc);
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
    if (rows < 3 || !w->ReadFailure().empty()) {
      std::printf("the payroll window shows no month: %s\n", GbkToUtf8(w->ReadFailure()).c_str());
      return 1;
    }
    CloseModuleWindows();
    Pump();
    CloseModuleDatabases();

    const double plain = PlainPayrollWindow(p, year, month);
    if (plain < 0) {
      std::printf("the floor could not read the month\n");
      return 1;
    }
    floor.push_back(plain);
  }
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  std::printf("payroll window, demonstration data set (%d x %d cells), window %dx%d, %d runs:\n",
              rows, cols, width, height, runs);
  std::printf("  %-64s best %8.1f ms  median %8.1f ms\n",
              "the payroll window opened to its grid's first screen", best(ours), Median(ours));
  std::printf("  %-64s best %8.1f ms  median %8.1f ms\n",
              "floor: plain window made maximised, the cells read, painted once", best(floor),
              Median(floor));
  std::printf("  every run (ours / floor, ms):");
  for (size_t i = 0; i < ours.size(); ++i) std::printf(" %.0f/%.0f", ours[i], floor[i]);
  std::printf("\nratio ours / floor: %.2f best, %.2f median (one thread each)\n",
              best(ours) / std::max(best(floor), 0.001),
              Median(ours) / std::max(Median(floor), 0.001));
  DestroyPayrollObjects();
  CloseModuleDatabases();
  DeleteFolderTree(folder);
  return 0;
}
