// Timed run under Wine (not a test): the pay slips of a month of 5,000 staff (8 earnings, 4
// deductions), from the request on the payroll window to the first screen of the slips painted,
// and to the first printed page laid out and drawn; against a floor measured in the same run: a
// plain Win32 window created maximised that takes the same rows from the same wage grid and
// paints one screen of the same cells with plain GDI. Also prints the parts of the time and
// plain GDI drawing of one screen into a memory bitmap. The first argument changes the number
// of staff.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_db.h"
#include "core/text/datetime.h"
#include "core/text/text_convert.h"
#include "payroll/pay_slips_window.h"
#include "payroll/payroll_module.h"
#include "payroll/payroll_window.h"
#include "payroll/rules/month_wages.h"
#include "payroll/tests/bench/bench_program_folder.h"
#include "payroll/rules/pay_slips.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/rules/wage_table.h"
#include "report/model/report_grid_source.h"
#include "report/model/report_layout.h"
#include "report/model/report_page_settings.h"
#include "report/report_render.h"
#include "report/report_viewer.h"
#include "runtime/win_text.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/shell.h"
#include "skin/base/skin_kit.h"

namespace {

using namespace kelvra;
using namespace kelvra::bench;

std::string MemberName(int i) {
  static const char* sur[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴"};
  static const char* given[] = {"伟", "芳", "娜", "敏", "静", "磊", "洋", "勇", "艳", "杰",
                                "军", "丽", "强", "霞", "平", "刚", "桂", "英", "华", "明"};
  return std::string(sur[i % 10]) + given[(i / 10) % 20] + given[(i / 200) % 20];
}

// The payroll's tables with one set of `staff` members and this month's wages stored for it.
bool WriteMonth(const std::string& folder, int staff, const CivilDate& today) {
  for (const char* sub : {"gzk", "hsk", "lsk", "rsk", "tck"}) MakeFolderPath(folder + "\\" + sub);
  TableDatabase db;
  for (const char* key : {"gzzt", "gzjl", "pz", "zzkm"}) {
    const TableSchema* s = FindTableSchema(key);
    if (!db.CreateTable(SchemaPath(*s, folder), s->fields)) return false;
  }
  if (!db.Open(folder + "\\hsk\\zzkm.edb")) return false;
  for (const char* a : {"现金", "管理费用"}) db.Append({a, "借", "", TableValue(), "", 0});
  db.Close();
  WageAccountSet set;
  set.name = "全厂";
  for (int i = 0; i < staff; ++i) {
    set.memberNames.push_back(MemberName(i));
    set.memberNumbers.push_back(std::to_string(10000 + i));
  }
  set.earnings = {"基本工资", "岗位工资", "绩效", "加班费", "交通补贴", "餐补", "工龄", "奖金"};
  set.deductions = {"社保", "公积金", "个税", "考勤"};
  if (!StoreWageAccountSet(db, folder + "\\gzk\\gzzt.edb", "", set)) return false;
  const WageTableHeader header{set.Items(), set.EarningCount()};
  GridModel g;
  LayOutWageTable(g, set.memberNames, header);
  const int items = int(set.Items().size());
  for (int r = 2; r < staff + 2; ++r) {
    for (int c = 1; c <= items; ++c)
      g.SetCellText(r, c, std::to_string((r * 31 + c * 7) % 900 + 100) + ".50");
    ComputeRowResult(g, r, header.splitCount);
  }
  const WageTotals t = WageTableTotals(g, header.splitCount);
  MonthWageSaveRequest q;
  q.programFolder = folder;
  q.payrollFolder = folder + "\\gzk";
  q.accountingFolder = folder + "\\hsk";
  q.setName = set.name;
  q.yearText = std::to_string(today.year);
  q.monthText = std::to_string(today.month);
  q.data = WageTableData(g);
  q.header = WageTableHeaderText(g, header);
  q.splitCount = header.splitCount;
  q.grossCents = t.gross;
  q.deductionCents = t.deductions;
  q.netCents = t.net;
  q.operatorName = "yyy";
  q.todaysDay = today.day;
  return SaveMonthWages(db, q) == MonthWageSaveOutcome::Saved;
}

void Cell(HDC dc, const std::string& gbk, int x, int y, int w, int h, UINT align) {
  std::u16string t = GbkToUtf16(gbk);
  RECT r{x, y, x + w, y + h};
  Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(t.c_str()), int(t.size()), &r,
            align | DT_VCENTER | DT_SINGLELINE);
}

// One screen drawn with plain GDI: the title, then either the sheet the viewer shows (the two
// title rows once, then the rows) or the printed slips (per member a blank band, the two title
// rows, the member's row and a grey band), until the screen is full.
void PlainScreen(HDC dc, const GridSource& grid, const std::string& title, int width, int height,
                 bool slips) {
  RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT big = CreateFontW(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
  HFONT bold = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
  HBRUSH grey = CreateSolidBrush(RGB(245, 245, 245));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, big);
  std::u16string t = GbkToUtf16(title);
  RECT tr{0, 8, width, 46};
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(t.c_str()), int(t.size()), &tr,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const int rowH = grid.RowHeight(), titleH = rowH * 11 / 10, band = 11;
  auto titles = [&](int& y) {
    SelectObject(dc, bold);
    for (int head = 0; head < 2; ++head) {
      int x = 8;
      for (int c = 0; c < grid.ColumnCount(); ++c) {
        Cell(dc, grid.CellText(head, c), x, y, grid.ColumnWidth(c), titleH, DT_CENTER);
        x += grid.ColumnWidth(c);
      }
      y += titleH;
    }
  };
  int y = 46;
  if (!slips) titles(y);
  for (int r = grid.FixedRowCount(); r < grid.RowCount() && y < height; ++r) {
    if (slips) {
      y += band;
      titles(y);
    }
    SelectObject(dc, font);
    int x = 8;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
      Cell(dc, grid.CellText(r, c), x, y, grid.ColumnWidth(c), rowH, c == 0 ? DT_LEFT : DT_RIGHT);
      x += grid.ColumnWidth(c);
    }
    y += rowH;
    if (slips) {
      RECT g{8, y, x, y + band};
      FillRect(dc, &g, grey);
      y += band;
    }
  }
  SelectObject(dc, old);
  DeleteObject(grey);
  DeleteObject(font);
  DeleteObject(bold);
  DeleteObject(big);
}

double PlainMs(const GridSource& grid, const std::string& title, int width, int height,
               bool slips) {
  HDC screenDc = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screenDc);
  HBITMAP bmp = CreateCompatibleBitmap(screenDc, width, height);
  HGDIOBJ old = SelectObject(mem, bmp);
  auto t = Clock::now();
  PlainScreen(mem, grid, title, width, height, slips);
  GdiFlush();
  const double ms = Ms(t, Clock::now());
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screenDc);
  return ms;
}

// The floor's window: paints the sheet it was given in WM_PAINT.
struct PlainSlips {
  const GridSource* grid = nullptr;
  const std::string* title = nullptr;
};

LRESULT CALLBACK PlainSlipsProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    auto* p = reinterpret_cast<PlainSlips*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (p) PlainScreen(dc, *p->grid, *p->title, rc.right, rc.bottom, false);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// From the request to one screen of the sheet on the screen: the rows taken from the wage grid,
// a maximised window made and painted.
double PlainSlipsWindow(const Grid& wages, const std::string& title) {
  auto t0 = Clock::now();
  RECT gr{};
  GetClientRect(wages.Handle(), &gr);
  GridSnapshot rows(GridModelSource(wages, gr.right - gr.left));
  PlainSlips data{&rows, &title};
  return TimePlainWindow(t0, L"PlainSlips", PlainSlipsProc, L"工资条打印", &data, 640, 480);
}

// The slips' report outside any window, for the parts of the window's time.
class SlipRecords : public ReportEventSink {
 public:
  explicit SlipRecords(const GridSource& grid) : grid_(grid) {}
  void OnFetchRecords(Report& report) override { FetchPaySlipRecords(report, grid_); }

 private:
  const GridSource& grid_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int staff = argc > 1 ? _wtoi(argv[1]) : 5000;
  const int runs = 5;
  const std::string folder = FreshProgramFolder(L"kelvra-pay-slips-bench");
  const CivilDate today = SplitDate(Today());
  if (!WriteMonth(folder, staff, today)) {
    std::printf("could not write the month's wages\n");
    return 1;
  }
  LoginState& p = ModuleLoginState(SkinModule::Payroll);
  p = LoginState{};
  p.PayrollFolder = folder + "\\gzk";
  p.AccountingFolder = folder + "\\hsk";
  p.HrFolder = folder + "\\rsk";
  p.CommissionFolder = folder + "\\tck";
  p.CurrentOperator = "yyy";
  ModuleSkinKit(SkinModule::Payroll).InitSkinKit();
  ConstructPayrollObjects();
  OpenPayrollWindow(nullptr);
  PayrollWindow* payroll = OpenPayrollWindowInstance();
  if (!payroll) {
    std::printf("no payroll window\n");
    return 1;
  }
  Pump();
  const int rows = payroll->WageGrid().RowCount() - 3;
  if (rows != staff) {
    std::printf("the payroll window shows %d members, not %d\n", rows, staff);
    return 1;
  }

  std::vector<double> screen, floorMs, page, plainSheet, plainSlips, snapshotMs, buildMs, fetchMs,
      viewerMs, viewerCreateMs, viewerStartMs, viewerPaintMs;
  size_t pages = 0;
  int width = 0, height = 0;
  const std::string title = payroll->StatusText(2);
  for (int run = 0; run < runs; ++run) {
    // The request ("打印工资条") to the slips' first screen painted.
    auto t0 = Clock::now();
    OpenPaySlipsFor(payroll->WageGrid(), payroll->StatusText(2), payroll->Form().Hwnd());
    PaySlipsWindow* slips = OpenPaySlipsInstance();
    if (!slips) return 1;
    UpdateWindow(slips->Form().Hwnd());
    UpdateWindow(slips->Viewer().Window());
    GdiFlush();
    screen.push_back(Ms(t0, Clock::now()));

    // The printed slips: every page laid out, the first one drawn.
    auto t1 = Clock::now();
    ReportLayout layout = LayOutReport(slips->SlipReport());
    std::unique_ptr<Gdiplus::Bitmap> first = RenderReportPage(layout, 0);
    page.push_back(Ms(t1, Clock::now()));
    pages = layout.pages.size();
    if (!first) return 1;

    RECT vr;
    GetClientRect(slips->Viewer().Window(), &vr);
    width = vr.right;
    height = vr.bottom;
    if (run == 0) {
      const std::string out = WindowsPath(KELVRA_BINARY_DIR);
      std::unique_ptr<Gdiplus::Bitmap> shot = slips->Viewer().Snapshot();
      if (shot) SaveBitmapPng(*shot, Wide(out + "\\pay_slips_bench_screen.png"));
      SaveBitmapPng(*first, Wide(out + "\\pay_slips_bench_page1.png"));
    }
    ClosePaySlips();
    Pump();

    // The parts: the wage grid taken, the report built, its records fetched.
    RECT gr{};
    GetClientRect(payroll->WageGrid().Handle(), &gr);
    auto t2 = Clock::now();
    GridSnapshot snapshot(GridModelSource(payroll->WageGrid(), gr.right - gr.left));
    auto t3 = Clock::now();
    SlipRecords sink(snapshot);
    Report report;
    BuildPaySlips(report, &sink, title, snapshot, NormalizePageSettings(kDefaultPageSettingsText));
    auto t4 = Clock::now();
    report.Generate();
    auto t5 = Clock::now();
    // The viewer alone in a plain window of the same size: started and painted.
    HWND plainWindow = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, width + 16,
                                       height + 16, nullptr, nullptr, nullptr, nullptr);
    auto t6 = Clock::now();
    {
      ReportViewer viewer;
      viewer.Create(plainWindow, 1, 8, 8, width, height);
      auto t7 = Clock::now();
      viewer.Attach(&report);
      viewer.Start();
      auto t8 = Clock::now();
      UpdateWindow(viewer.Window());
      GdiFlush();
      auto t9 = Clock::now();
      viewerMs.push_back(Ms(t6, t9));
      viewerCreateMs.push_back(Ms(t6, t7));
      viewerStartMs.push_back(Ms(t7, t8));
      viewerPaintMs.push_back(Ms(t8, t9));
      viewer.Attach(nullptr);
    }
    DestroyWindow(plainWindow);
    Pump();
    snapshotMs.push_back(Ms(t2, t3));
    buildMs.push_back(Ms(t3, t4));
    fetchMs.push_back(Ms(t4, t5));

    floorMs.push_back(PlainSlipsWindow(payroll->WageGrid(), title));
    plainSheet.push_back(PlainMs(snapshot, title, width, height, false));
    plainSlips.push_back(PlainMs(snapshot, title, width, height, true));
  }
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto line = [&](const char* what, const std::vector<double>& v) {
    std::printf("  %-56s %8.1f ms %8.1f ms\n", what, best(v), Median(v));
  };
  std::printf("pay slips, %d staff x 12 items, viewer %dx%d, best and median of %d runs:\n", staff,
              width, height, runs);
  line("request to the first screen painted", screen);
  line("floor: plain maximised window, rows taken, one screen", floorMs);
  line("  of it: the wage grid taken", snapshotMs);
  line("  of it: the report built", buildMs);
  line("  of it: the records fetched", fetchMs);
  line("the viewer alone in a plain window", viewerMs);
  line("  of it: created", viewerCreateMs);
  line("  of it: started (the records fetched)", viewerStartMs);
  line("  of it: the first paint", viewerPaintMs);
  char printed[96];
  std::snprintf(printed, sizeof printed, "every page laid out and page 1 drawn (%zu pages)", pages);
  line(printed, page);
  line("plain GDI, the same screen (title rows, the rows)", plainSheet);
  line("plain GDI, a screen of printed slips", plainSlips);
  std::printf("  ratio first screen / floor: %.2f (one thread each)\n",
              best(screen) / std::max(best(floorMs), 0.001));
  std::printf("  ratio first screen / plain GDI of that screen: %.1f\n",
              best(screen) / std::max(best(plainSheet), 0.001));
  CloseModuleWindows();
  DestroyPayrollObjects();
  CloseModuleDatabases();
  DeleteFolderTree(folder);
  return 0;
}
