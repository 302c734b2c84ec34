// Timed run under Wine: a 10,000-row, 20-column list shown in the viewer, from Attach to the
// first screen on the window, side by side with its floors in the same run:
// - a plain window of the same size and style (a client edge and both scroll bars, set to the
//   same ranges) whose paint draws the same cells of that screen with plain GDI from rows
//   already in memory: what any program showing this screen pays;
// - the same cells alone drawn into a memory bitmap (no window, no scroll bars).
// Twice: a viewer already shown empty that is then started (its scroll bars drawn again), and a
// viewer made, started and painted at once beside a plain window made and painted at once.
// The fetch of the records (the report's fetch event copying 200,000 texts) is counted in the
// viewer's figure and given apart. Prints the best of several runs and their median.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/text/text_convert.h"
#include "report/model/report_build.h"
#include "report/model/report_layout.h"
#include "report/model/report_page_settings.h"
#include "report/report_render.h"
#include "report/report_viewer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 10000, kCols = 20, kRuns = 7;
constexpr int kWidth = 1340, kHeight = 960;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::vector<std::vector<std::string>> g_rows;

class Rows : public kelvra::ReportEventSink {
 public:
  void OnFetchRecords(kelvra::Report& r) override {
    auto& rs = r.DetailGrid().recordset;
    for (const auto& row : g_rows) {
      rs.Append();
      for (int c = 0; c < kCols; ++c) rs.SetValue(c, row[static_cast<size_t>(c)]);
      rs.Post();
    }
  }
};

// What the plain window draws: the screen's geometry, taken from the viewer's first screen.
struct PlainScreen {
  int titleHeight = 0;  // the report title and the column titles above the rows
  int rowHeight = 23, colWidth = 66, rows = 40, left = 8;
  HFONT font = nullptr, bold = nullptr;
} g_plain;

// Plain GDI: the column titles in bold and every visible cell's text and box.
void PlainCells(HDC dc, int top) {
  HGDIOBJ old = SelectObject(dc, g_plain.bold);
  SetBkMode(dc, TRANSPARENT);
  const int titleTop = top - g_plain.rowHeight;
  for (int c = 0; c < kCols; ++c) {
    std::u16string t = kelvra::GbkToUtf16("字段" + std::to_string(c + 1));
    RECT r{g_plain.left + c * g_plain.colWidth, titleTop, g_plain.left + (c + 1) * g_plain.colWidth,
           top};
    Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(t.c_str()), static_cast<int>(t.size()), &r,
              DT_CENTER | DT_TOP | DT_SINGLELINE);
  }
  SelectObject(dc, g_plain.font);
  for (int i = 0; i < g_plain.rows; ++i) {
    int y = top + i * g_plain.rowHeight;
    const auto& row = g_rows[static_cast<size_t>(i)];
    for (int c = 0; c < kCols; ++c) {
      std::u16string t = kelvra::GbkToUtf16(row[static_cast<size_t>(c)]);
      RECT r{g_plain.left + c * g_plain.colWidth, y, g_plain.left + (c + 1) * g_plain.colWidth,
             y + g_plain.rowHeight};
      Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
      DrawTextW(dc, reinterpret_cast<const wchar_t*>(t.c_str()), static_cast<int>(t.size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  SelectObject(dc, old);
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) return 1;
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    std::u16string title = kelvra::GbkToUtf16("职工花名册");
    RECT tr{0, 0, rc.right, g_plain.titleHeight - g_plain.rowHeight};
    HGDIOBJ old = SelectObject(dc, g_plain.bold);
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(title.c_str()), static_cast<int>(title.size()),
              &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    PlainCells(dc, g_plain.titleHeight);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

void SetBar(HWND h, int bar, int max, int page) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMax = max;
  si.nPage = static_cast<UINT>(page);
  SetScrollInfo(h, bar, &si, TRUE);
}

struct Figures {
  std::vector<double> v;
  void Add(double ms) { v.push_back(ms); }
  double Best() const { return *std::min_element(v.begin(), v.end()); }
  double Median() const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

}  // namespace

// With the argument "hold" the viewer stays on the screen for three seconds after the runs, for a
// screenshot.
int wmain(int argc, wchar_t** argv) {
  const bool hold = argc > 1 && std::wstring(argv[1]) == L"hold";
  g_rows.assign(kRows, std::vector<std::string>(kCols));
  for (int i = 0; i < kRows; ++i)
    for (int c = 0; c < kCols; ++c)
      g_rows[i][c] = c == 1 ? "职工" + std::to_string(i) : std::to_string(i * 31 + c);
  kelvra::EnsureReportGdiplus();

  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = inst;
  wc.lpszClassName = L"KelvraBenchHost";
  RegisterClassW(&wc);
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = L"KelvraBenchPlain";
  RegisterClassW(&wc);
  HWND host = CreateWindowW(L"KelvraBenchHost", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            kWidth + 20, kHeight + 40, nullptr, nullptr, inst, nullptr);
  UpdateWindow(host);

  Rows sink;
  kelvra::Report report;
  kelvra::PrepareReport(report, &sink);
  auto settings = kelvra::NormalizePageSettings("10,10,10,10,8,5,1,A3,,");
  kelvra::ApplyPrinterSettings(report, settings);
  kelvra::BuildReportHeaders(report, "职工花名册", "", "", "", settings);
  std::vector<std::vector<std::string>> table;
  for (int c = 0; c < kCols; ++c) table.push_back({"字段" + std::to_string(c + 1), "12"});
  kelvra::BuildReportColumns(report, table, 1);

  Figures viewerFirst, viewerStart, viewerRepaint, fetch, plainWindow, plainCells, layoutAll,
      plainAll, viewerMade, plainMade, pageImage;
  int shownRows = 0;
  for (int run = 0; run < kRuns; ++run) {
    {
      kelvra::ReportViewer viewer;
      viewer.Create(host, 1, 0, 0, kWidth, kHeight);
      UpdateWindow(viewer.Window());  // made and shown empty, as a module window shows it
      auto t0 = Clock::now();
      viewer.Attach(&report);
      viewer.Start();
      auto t1 = Clock::now();
      UpdateWindow(viewer.Window());  // the first screen painted
      GdiFlush();
      auto t2 = Clock::now();
      viewerFirst.Add(Ms(t0, t2));
      viewerStart.Add(Ms(t0, t1));
      // A second paint of the same screen, as when it is uncovered.
      InvalidateRect(viewer.Window(), nullptr, FALSE);
      auto t3 = Clock::now();
      UpdateWindow(viewer.Window());
      GdiFlush();
      viewerRepaint.Add(Ms(t3, Clock::now()));

      // The plain window draws the cells the viewer shows, where it shows them.
      RECT row0 = viewer.RowRect(0);
      g_plain.titleHeight = row0.top;
      g_plain.rowHeight = row0.bottom - row0.top;
      g_plain.left = row0.left;
      g_plain.colWidth = (row0.right - row0.left) / kCols;
      g_plain.rows = std::min(kRows, viewer.VisibleRowCount() + 1);
      shownRows = g_plain.rows;
    }
    UpdateWindow(host);
    {
      // Made, started and painted at once, as a window built before it is shown.
      auto m0 = Clock::now();
      kelvra::ReportViewer viewer;
      viewer.Create(host, 1, 0, 0, kWidth, kHeight);
      viewer.Attach(&report);
      viewer.Start();
      UpdateWindow(viewer.Window());
      GdiFlush();
      viewerMade.Add(Ms(m0, Clock::now()));
    }
    UpdateWindow(host);

    auto f0 = Clock::now();
    report.Generate();
    fetch.Add(Ms(f0, Clock::now()));

    if (!g_plain.font) {
      g_plain.font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                 CLEARTYPE_QUALITY, 0, L"宋体");
      g_plain.bold = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                 CLEARTYPE_QUALITY, 0, L"宋体");
    }
    {
      HWND plain = CreateWindowExW(WS_EX_CLIENTEDGE, L"KelvraBenchPlain", L"",
                                   WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, kWidth,
                                   kHeight, host, nullptr, inst, nullptr);
      UpdateWindow(plain);
      RECT rc;
      GetClientRect(plain, &rc);
      auto p0 = Clock::now();
      SetBar(plain, SB_VERT, kRows - 1, g_plain.rows - 1);
      SetBar(plain, SB_HORZ, g_plain.left * 2 + g_plain.colWidth * kCols, rc.right);
      InvalidateRect(plain, nullptr, FALSE);
      UpdateWindow(plain);
      GdiFlush();
      plainWindow.Add(Ms(p0, Clock::now()));
      DestroyWindow(plain);
      UpdateWindow(host);
      auto m0 = Clock::now();
      plain = CreateWindowExW(WS_EX_CLIENTEDGE, L"KelvraBenchPlain", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, kWidth,
                              kHeight, host, nullptr, inst, nullptr);
      SetBar(plain, SB_VERT, kRows - 1, g_plain.rows - 1);
      SetBar(plain, SB_HORZ, g_plain.left * 2 + g_plain.colWidth * kCols, rc.right);
      UpdateWindow(plain);
      GdiFlush();
      plainMade.Add(Ms(m0, Clock::now()));
      DestroyWindow(plain);
      UpdateWindow(host);
    }

    auto l0 = Clock::now();
    report.Generate();
    kelvra::ReportLayout layout = kelvra::LayOutReport(report);
    layoutAll.Add(Ms(l0, Clock::now()));
    auto g0 = Clock::now();
    auto page = kelvra::RenderReportPage(layout, 0, 96);
    pageImage.Add(Ms(g0, Clock::now()));
    if (run == 0)
      std::printf("pages laid out: %zu, rows on the first screen: %d\n", layout.pages.size(),
                  shownRows);

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = SelectObject(mem, bmp);
    auto c0 = Clock::now();
    PlainCells(mem, g_plain.titleHeight);
    GdiFlush();
    plainCells.Add(Ms(c0, Clock::now()));
    // Every row drawn once: the floor of laying out all pages.
    auto a0 = Clock::now();
    const int screenRows = g_plain.rows;
    for (int first = 0; first < kRows; first += screenRows) {
      g_plain.rows = std::min(screenRows, kRows - first);
      PlainCells(mem, g_plain.titleHeight);
    }
    g_plain.rows = screenRows;
    GdiFlush();
    plainAll.Add(Ms(a0, Clock::now()));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  auto line = [](const char* what, const Figures& f) {
    std::printf("%-58s %7.1f ms  (median %.1f)\n", what, f.Best(), f.Median());
  };
  std::printf("best of %d runs:\n", kRuns);
  line("viewer: Attach + Start to the first screen painted", viewerFirst);
  line("  of which Attach + Start (fetch 10,000 records, headers)", viewerStart);
  line("  of which the fetch event alone", fetch);
  line("  a repaint of that screen", viewerRepaint);
  line("floor: plain window, same scroll bars, same cells painted", plainWindow);
  line("floor: the same cells alone into a memory bitmap", plainCells);
  std::printf("viewer / plain window = %.1f, viewer / cells alone = %.1f\n",
              viewerFirst.Best() / plainWindow.Best(), viewerFirst.Best() / plainCells.Best());
  std::printf("viewer without the fetch / plain window = %.1f\n",
              (viewerFirst.Best() - fetch.Best()) / plainWindow.Best());
  line("viewer made, started and first painted at once", viewerMade);
  line("floor: plain window made, its scroll bars set, painted", plainMade);
  std::printf("viewer / plain window = %.1f\n", viewerMade.Best() / plainMade.Best());
  line("engine: fetch + lay out all pages", layoutAll);
  line("plain GDI: all rows drawn", plainAll);
  std::printf("layout / plain = %.2f\n", layoutAll.Best() / plainAll.Best());
  line("GDI+: the first page drawn as an image (print path)", pageImage);
  if (hold) {
    kelvra::ReportViewer viewer;
    viewer.Create(host, 1, 0, 0, kWidth, kHeight);
    viewer.Attach(&report);
    viewer.Start();
    viewer.SetSelectedRow(2);
    const ULONGLONG end = GetTickCount64() + 3000;
    while (GetTickCount64() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(10);
    }
  }
  DeleteObject(g_plain.font);
  DeleteObject(g_plain.bold);
  DestroyWindow(host);
  return 0;
}
