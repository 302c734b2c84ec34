// Timed run under Wine: a 10,000-row, 20-column list shown in the viewer (time to the first
// screen painted) and laid out on all pages, against plain GDI drawing of the same rows into a
// memory bitmap (one screen, and all rows), the physical floor. Prints the figures.
#include <windows.h>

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
constexpr int kRows = 10000, kCols = 20;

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

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Plain GDI: every cell's text and its box, rows of 23 px, columns of 66 px.
void PlainRows(HDC dc, int first, int count, int top) {
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
  HGDIOBJ old = SelectObject(dc, font);
  for (int i = 0; i < count; ++i) {
    int y = top + (i % 40) * 23;
    const auto& row = g_rows[static_cast<size_t>(first + i)];
    for (int c = 0; c < kCols; ++c) {
      std::u16string t = kelvra::GbkToUtf16(row[static_cast<size_t>(c)]);
      RECT r{c * 66, y, c * 66 + 66, y + 23};
      Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
      DrawTextW(dc, reinterpret_cast<const wchar_t*>(t.c_str()), static_cast<int>(t.size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

int wmain() {
  g_rows.assign(kRows, std::vector<std::string>(kCols));
  for (int i = 0; i < kRows; ++i)
    for (int c = 0; c < kCols; ++c)
      g_rows[i][c] = c == 1 ? "职工" + std::to_string(i) : std::to_string(i * 31 + c);
  kelvra::EnsureReportGdiplus();

  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KelvraBenchHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowW(L"KelvraBenchHost", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            1360, 1000, nullptr, nullptr, wc.hInstance, nullptr);

  Rows sink;
  kelvra::Report report;
  kelvra::PrepareReport(report, &sink);
  auto settings = kelvra::NormalizePageSettings("10,10,10,10,8,5,1,A3,,");
  kelvra::ApplyPrinterSettings(report, settings);
  kelvra::BuildReportHeaders(report, "职工花名册", "", "", "", settings);
  std::vector<std::vector<std::string>> table;
  for (int c = 0; c < kCols; ++c) table.push_back({"字段" + std::to_string(c + 1), "12"});
  kelvra::BuildReportColumns(report, table, 1);

  const int runs = 5;
  double viewerBest = 1e9, layoutBest = 1e9, plainScreenBest = 1e9, plainAllBest = 1e9,
         startBest = 1e9, repaintBest = 1e9;
  for (int run = 0; run < runs; ++run) {
    kelvra::ReportViewer viewer;
    viewer.Create(host, 1, 0, 0, 1340, 960);
    auto t0 = Clock::now();
    viewer.Attach(&report);
    viewer.Start();
    auto tStart = Clock::now();
    UpdateWindow(viewer.Window());  // the first screen painted
    GdiFlush();
    auto t1 = Clock::now();
    viewerBest = std::min(viewerBest, Ms(t0, t1));
    startBest = std::min(startBest, Ms(t0, tStart));
    // A second paint of the same screen (fonts made, rows as before), as when scrolling back.
    InvalidateRect(viewer.Window(), nullptr, FALSE);
    auto tr0 = Clock::now();
    UpdateWindow(viewer.Window());
    GdiFlush();
    repaintBest = std::min(repaintBest, Ms(tr0, Clock::now()));

    auto t2 = Clock::now();
    report.Generate();
    kelvra::ReportLayout layout = kelvra::LayOutReport(report);
    auto t3 = Clock::now();
    layoutBest = std::min(layoutBest, Ms(t2, t3));
    if (run == 0)
      std::printf("pages laid out: %zu, viewer rows: %d\n", layout.pages.size(), viewer.RowCount());

    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 1340, 960);
    HGDIOBJ old = SelectObject(mem, bmp);
    auto t4 = Clock::now();
    PlainRows(mem, 0, 40, 0);
    GdiFlush();
    auto t5 = Clock::now();
    PlainRows(mem, 0, kRows, 0);
    GdiFlush();
    auto t6 = Clock::now();
    plainScreenBest = std::min(plainScreenBest, Ms(t4, t5));
    plainAllBest = std::min(plainAllBest, Ms(t5, t6));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  std::printf("viewer first screen (fetch + lay out + paint): %.1f ms\n", viewerBest);
  std::printf("  of which fetch + lay out (Start): %.1f ms; a repaint of that screen: %.1f ms\n",
              startBest, repaintBest);
  std::printf("plain GDI, one screen of the same rows:        %.1f ms  (viewer / plain = %.1f)\n",
              plainScreenBest, viewerBest / plainScreenBest);
  std::printf("engine: fetch + lay out all pages:             %.1f ms\n", layoutBest);
  std::printf("plain GDI, all %d rows drawn:               %.1f ms  (layout / plain = %.2f)\n",
              kRows, plainAllBest, layoutBest / plainAllBest);
  DestroyWindow(host);
  return 0;
}
