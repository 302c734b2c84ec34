// The engine's Windows side under Wine: page images drawn with GDI+ and checked by pixels, the
// viewer window with its selection and events, and printing to a file through a printer.
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/card/default_card.h"
#include "core/text/text_convert.h"
#include "report/model/report_build.h"
#include "report/model/report_layout.h"
#include "report/model/report_page_settings.h"
#include "report/report_print.h"
#include "report/report_render.h"
#include "report/report_viewer.h"
#include "report/viewer_frame.h"
#include "report/tests/file_printer.h"
#include "runtime/card_print.h"
#include "runtime/picture.h"

namespace kelvra {
namespace {

using testing_printer::InstallFilePrinter;
using testing_printer::kTestPrinter;
using testing_printer::PrintLock;

using testing_printer::WinPath;
std::string OutDir() { return testing_printer::TestOutDir("report_test_out"); }

// Records of a roster-like list, fetched in the fetch-records event.
class ListSink : public ReportEventSink {
 public:
  std::vector<std::vector<std::string>> rows;
  int initialised = 0, fetched = 0;
  void OnInitialize(Report&) override { ++initialised; }
  void OnFetchRecords(Report& r) override {
    ++fetched;
    ReportRecordset& rs = r.DetailGrid().recordset;
    for (const auto& row : rows) {
      rs.Append();
      for (size_t i = 0; i < row.size(); ++i) rs.SetValue(static_cast<int>(i), row[i]);
      rs.Post();
    }
  }
};

std::vector<std::vector<std::string>> People(int n) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < n; ++i) {
    rows.push_back(
        {std::to_string(1000 + i), "职工" + std::to_string(i + 1), i % 2 ? "销售部" : "财务部"});
  }
  return rows;
}

void BuildRoster(Report& r, ListSink* sink) {
  PrepareReport(r, sink);
  auto settings = NormalizePageSettings(kDefaultPageSettingsText);
  ApplyPrinterSettings(r, settings);
  BuildReportHeaders(r, "凯乐公司职工花名册", "", "", "", settings);
  BuildReportColumns(r, {{"档案编号", "10"}, {"姓名", "7"}, {"部门", "12"}}, 1);
}

int Px(double cm) { return static_cast<int>(cm * 96 / 2.54); }

bool Dark(Gdiplus::Bitmap& b, int x, int y) {
  Gdiplus::Color c;
  b.GetPixel(x, y, &c);
  return c.GetR() < 128 && c.GetG() < 128 && c.GetB() < 128;
}

int DarkCount(Gdiplus::Bitmap& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Dark(b, x, y);
  return n;
}

uint32_t Rgb(Gdiplus::Bitmap& b, int x, int y) {
  Gdiplus::Color c;
  b.GetPixel(x, y, &c);
  return (static_cast<uint32_t>(c.GetR()) << 16) | (static_cast<uint32_t>(c.GetG()) << 8) |
         c.GetB();
}

TEST(ReportPages, ThreePageListImages) {
  ASSERT_TRUE(EnsureReportGdiplus());
  ListSink sink;
  sink.rows = People(100);
  Report r;
  BuildRoster(r, &sink);
  r.Generate();
  ReportLayout layout = LayOutReport(r);
  // Title 1.5-2.5 cm, subtitle and page-header bands to 4.5, titles to 5.1, rows of 0.6 to 27.7:
  // 37 rows on the first page, 42 on the next.
  ASSERT_EQ(layout.pages.size(), 3u);
  EXPECT_EQ(layout.pages[0].rows.size(), 37u);
  EXPECT_EQ(layout.pages[1].rows.size(), 42u);
  EXPECT_EQ(layout.pages[2].rows.size(), 21u);

  std::string dir = OutDir();
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> pages;
  for (size_t p = 0; p < 3; ++p) {
    std::wstring path = WinPath(dir + "/roster_page" + std::to_string(p + 1) + ".png");
    ASSERT_TRUE(SaveReportPageImage(layout, p, path)) << p;
    pages.push_back(RenderReportPage(layout, p));
    ASSERT_TRUE(pages.back());
    EXPECT_EQ(pages.back()->GetWidth(), 794u);
    EXPECT_EQ(pages.back()->GetHeight(), 1123u);
  }
  // The saved file is a PNG.
  std::ifstream png(dir + "/roster_page1.png", std::ios::binary);
  char sig[4] = {};
  png.read(sig, 4);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");

  Gdiplus::Bitmap& p1 = *pages[0];
  Gdiplus::Bitmap& p2 = *pages[1];
  Gdiplus::Bitmap& p3 = *pages[2];
  // The title is drawn, centred on the page, on the first page only.
  EXPECT_GT(DarkCount(p1, Px(8), Px(1.6), Px(13), Px(2.4)), 100);
  EXPECT_EQ(DarkCount(p1, Px(2.1), Px(1.6), Px(5), Px(2.4)), 0);  // left of the centred title
  EXPECT_EQ(DarkCount(p2, Px(8), Px(2.8), Px(13), Px(3.0)), 0)
      << "page 2 has rows, no title, there";
  // Column titles: on page 2 at the top margin, bold text inside the title cells.
  EXPECT_GT(DarkCount(p2, Px(2.1), Px(1.55), Px(3.4), Px(2.05)), 20);
  EXPECT_GT(DarkCount(p1, Px(2.1), Px(4.55), Px(3.4), Px(5.05)), 20);
  // The grid's left line runs down the rows.
  int lineX = Px(2.0);
  int darkOnLine = 0;
  for (int y = Px(2.2); y < Px(27.0); y += 7)
    darkOnLine += Dark(p2, lineX, y) || Dark(p2, lineX + 1, y);
  EXPECT_GT(darkOnLine, 100);
  // The first two columns are tinted, the third is not.
  EXPECT_EQ(Rgb(p2, Px(2.0) + 4, Px(2.1) + 4), 0xEEF2FFu);
  EXPECT_EQ(Rgb(p2, Px(2.0 + Report::PixelsToUnits(55)) + 4, Px(2.1) + 4), 0xEEF2FFu);
  EXPECT_EQ(Rgb(p2, Px(2.0 + Report::PixelsToUnits(93)) + 4, Px(2.1) + 4), 0xFFFFFFu);
  // Below the last row of page 3 the page is empty down to the footer.
  double end3 = layout.pages[2].rows.back().y + layout.pages[2].rows.back().h;
  EXPECT_EQ(DarkCount(p3, Px(1), Px(end3) + 3, Px(20), Px(27.6)), 0);
  // The page number at the foot of each page differs from page to page.
  auto footer = [&](Gdiplus::Bitmap& b) {
    std::string bits;
    for (int y = Px(27.7); y < Px(28.2); ++y)
      for (int x = Px(8); x < Px(13); ++x) bits += Dark(b, x, y) ? '1' : '0';
    return bits;
  };
  EXPECT_NE(footer(p1).find('1'), std::string::npos);
  EXPECT_NE(footer(p1), footer(p2));
  EXPECT_NE(footer(p2), footer(p3));
}

// The ink of a cell's text: its box inside the cell, borders left out.
struct Ink {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  bool any() const { return right >= 0; }
  double aspect() const { return double(right - left + 1) / double(bottom - top + 1); }
};
Ink InkIn(Gdiplus::Bitmap& b, double x, double y, double w, double h, int* firstRow = nullptr) {
  // Two pixels in from each border line (lines are antialiased over two pixel rows).
  const int x0 = Px(x) + 2, x1 = Px(x + w) - 2, y0 = Px(y) + 2, y1 = Px(y + h) - 2;
  Ink ink;
  for (int yy = y0; yy <= y1; ++yy)
    for (int xx = x0; xx <= x1; ++xx)
      if (Dark(b, xx, yy)) {
        ink.left = std::min(ink.left, xx), ink.right = std::max(ink.right, xx);
        ink.top = std::min(ink.top, yy), ink.bottom = std::max(ink.bottom, yy);
      }
  if (firstRow) *firstRow = y0;
  return ink;
}

// Column titles and bold cells whose text is wider than the width the field table gives are
// drawn smaller and whole, and a title at the top of its cell keeps its upper strokes.
TEST(ReportPages, TitlesAndCellsFitTheirColumns) {
  ASSERT_TRUE(EnsureReportGdiplus());
  auto render = [](const std::vector<std::vector<std::string>>& columns, ReportLayout* layout) {
    ListSink sink;
    sink.rows = People(3);
    Report r;
    PrepareReport(r, &sink);
    auto settings = NormalizePageSettings(kDefaultPageSettingsText);
    ApplyPrinterSettings(r, settings);
    BuildReportHeaders(r, "职工花名册", "", "", "", settings);
    BuildReportColumns(r, columns, 1);
    r.Generate();
    *layout = LayOutReport(r);
    return RenderReportPage(*layout, 0);
  };
  ReportLayout narrow, wide;
  auto n = render({{"档案编号", "10"}, {"姓名", "7"}, {"部门", "12"}}, &narrow);
  auto w = render({{"档案编号", "40"}, {"姓名", "40"}, {"部门", "40"}}, &wide);
  ASSERT_TRUE(n && w);
  SaveReportPageImage(narrow, 0, WinPath(OutDir() + "/narrow_columns.png"));
  auto title = [](const ReportLayout& l, const std::string& text) {
    for (const LaidItem& it : l.pages[0].items)
      if (it.role == LaidRole::kColumnTitle && it.text == text) return it;
    ADD_FAILURE() << "no title " << text;
    return LaidItem{};
  };
  for (const char* text : {"档案编号", "姓名", "部门"}) {
    const LaidItem a = title(narrow, text), b = title(wide, text);
    int firstRow = 0;
    const Ink in = InkIn(*n, a.x, a.y, a.w, a.h, &firstRow), whole = InkIn(*w, b.x, b.y, b.w, b.h);
    ASSERT_TRUE(in.any() && whole.any()) << text;
    // Every character is there: the text keeps the shape it has in a wide column.
    EXPECT_NEAR(in.aspect(), whole.aspect(), whole.aspect() * 0.15) << text;
    // Its upper strokes are inside the cell, below the border.
    EXPECT_GT(in.top, firstRow) << text;
  }
  // The first data row's bold 姓名 cell, "职工1", in its 38-pixel column.
  const LaidItem a = title(narrow, "姓名"), b = title(wide, "姓名");
  const LaidRow& rn = narrow.pages[0].rows.at(0);
  const LaidRow& rw = wide.pages[0].rows.at(0);
  const Ink in = InkIn(*n, a.x, rn.y, a.w, rn.h), whole = InkIn(*w, b.x, rw.y, b.w, rw.h);
  ASSERT_TRUE(in.any() && whole.any());
  EXPECT_NEAR(in.aspect(), whole.aspect(), whole.aspect() * 0.15);
}

TEST(ReportPages, RefusesPagesThatDoNotExist) {
  ReportLayout empty;
  EXPECT_EQ(RenderReportPage(empty, 0), nullptr);
  EXPECT_FALSE(SaveReportPageImage(empty, 0, WinPath(OutDir() + "/none.png")));
}

std::string ReadAll(const std::string& path);
size_t CountOf(const std::string& text, const std::string& what);

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

HWND MakeHost(bool show = true) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KelvraReportTestHost";
  RegisterClassW(&wc);
  // Shown without taking the focus from tests running beside this one on the same display; a
  // hidden host stands for a window whose viewer is never shown.
  HWND h =
      CreateWindowExW(WS_EX_NOACTIVATE, L"KelvraReportTestHost", L"viewer", WS_OVERLAPPEDWINDOW, 10,
                      10, 720, 520, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (h && show) ShowWindow(h, SW_SHOWNOACTIVATE);
  return h;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

LPARAM Point(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

TEST(ReportViewerWindow, SelectionEventsAndRefresh) {
  HWND host = MakeHost();
  ASSERT_NE(host, nullptr);
  ListSink sink;
  sink.rows = People(100);
  Report r;
  BuildRoster(r, &sink);
  ReportViewer viewer;
  ASSERT_TRUE(viewer.Create(host, 100, 0, 0, 700, 480));
  std::vector<int> changed, doubled;
  viewer.onSelectionChanged = [&](int row) { changed.push_back(row); };
  viewer.onDoubleClick = [&](int row) { doubled.push_back(row); };
  viewer.Attach(&r);
  viewer.Start();
  Pump();
  EXPECT_EQ(sink.initialised, 1);
  EXPECT_EQ(sink.fetched, 1);
  EXPECT_EQ(viewer.RowCount(), 100);
  EXPECT_EQ(viewer.SelectedRow(), 0);
  // Record order is kept: row i is record i as fetched.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(r.DetailGrid().recordset.Value(static_cast<size_t>(i), 0),
              sink.rows[static_cast<size_t>(i)][0]);

  RECT row3 = viewer.RowRect(3);
  ASSERT_GT(row3.bottom, row3.top);
  SendMessageW(viewer.Window(), WM_LBUTTONDOWN, MK_LBUTTON, Point(row3));
  SendMessageW(viewer.Window(), WM_LBUTTONUP, 0, Point(row3));
  EXPECT_EQ(viewer.SelectedRow(), 3);
  EXPECT_EQ(changed, std::vector<int>{3});
  // Clicking the selected row again changes nothing.
  SendMessageW(viewer.Window(), WM_LBUTTONDOWN, MK_LBUTTON, Point(row3));
  EXPECT_EQ(changed.size(), 1u);

  RECT row5 = viewer.RowRect(5);
  SendMessageW(viewer.Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, Point(row5));
  EXPECT_EQ(doubled, std::vector<int>{5});
  EXPECT_EQ(viewer.SelectedRow(), 5);
  SendMessageW(viewer.Window(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(viewer.SelectedRow(), 6);
  EXPECT_EQ(changed.back(), 6);
  SendMessageW(viewer.Window(), WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(viewer.SelectedRow(), 99);
  EXPECT_GE(viewer.FirstVisibleRow() + viewer.VisibleRowCount(), 100);
  // A click on the column titles selects nothing.
  SendMessageW(viewer.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  EXPECT_EQ(viewer.SelectedRow(), 99);

  // Set from code: scrolled into view, no event.
  size_t events = changed.size();
  viewer.SetSelectedRow(40);
  EXPECT_EQ(viewer.SelectedRow(), 40);
  EXPECT_LE(viewer.FirstVisibleRow(), 40);
  EXPECT_GT(viewer.FirstVisibleRow() + viewer.VisibleRowCount(), 40);
  EXPECT_EQ(changed.size(), events);
  viewer.SetSelectedRow(-1);
  EXPECT_EQ(viewer.SelectedRow(), -1);
  viewer.SetSelectedRow(12);

  // The wheel scrolls by three rows.
  viewer.ScrollToRow(10);
  SendMessageW(viewer.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(viewer.FirstVisibleRow(), 13);

  // The selection shows in the drawing.
  viewer.ScrollToRow(0);
  viewer.SetSelectedRow(2);
  auto shot = viewer.Snapshot();
  ASSERT_TRUE(shot);
  RECT sel = viewer.RowRect(2);
  EXPECT_EQ(Rgb(*shot, sel.left + 3, sel.top + 3), 0xCCE4FFu);
  RECT other = viewer.RowRect(4);
  EXPECT_NE(Rgb(*shot, other.left + 3, other.top + 3), 0xCCE4FFu);
  EXPECT_TRUE(SaveBitmapPng(*shot, WinPath(OutDir() + "/viewer.png")));

  // Refresh: the events run again; a selection past the new end moves to the last row.
  viewer.SetSelectedRow(80);
  sink.rows = People(50);
  viewer.Refresh();
  EXPECT_EQ(sink.fetched, 2);
  EXPECT_EQ(sink.initialised, 2);
  EXPECT_EQ(viewer.RowCount(), 50);
  EXPECT_EQ(viewer.SelectedRow(), 49);
  viewer.SetSelectedRow(7);
  viewer.Refresh();
  EXPECT_EQ(viewer.SelectedRow(), 7);

  // An empty report: no selection, clicks and keys do nothing.
  sink.rows.clear();
  viewer.Refresh();
  EXPECT_EQ(viewer.RowCount(), 0);
  EXPECT_EQ(viewer.SelectedRow(), -1);
  SendMessageW(viewer.Window(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(viewer.SelectedRow(), -1);
  Pump();
  DestroyWindow(host);
}

// The vertical scroll bar's range, page and position.
SCROLLINFO VerticalBar(HWND hwnd) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(hwnd, SB_VERT, &si);
  return si;
}

// The scroll bars are set by the first paint, not before it, and follow the view after it;
// cell texts sit in the middle of their cells, and one that is too wide and may not shrink is
// cut at its cell's edges.
TEST(ReportViewerWindow, FirstPaintSetsScrollBarsAndCellsHoldTheirTexts) {
  HWND host = MakeHost();
  ListSink sink;
  sink.rows = People(100);
  sink.rows[0][1] = "职工职工职工职工职工1";
  Report r;
  BuildRoster(r, &sink);
  r.DetailGrid().columns[1].content.shrinkToFit = false;
  ReportViewer viewer;
  ASSERT_TRUE(viewer.Create(host, 100, 0, 0, 700, 480));
  viewer.Attach(&r);
  viewer.Start();
  SCROLLINFO si = VerticalBar(viewer.Window());
  EXPECT_NE(si.nMax, 99);  // not yet painted
  UpdateWindow(viewer.Window());
  si = VerticalBar(viewer.Window());
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(static_cast<int>(si.nPage), viewer.VisibleRowCount());
  viewer.ScrollToRow(10);
  si = VerticalBar(viewer.Window());
  EXPECT_EQ(si.nPos, 10);
  viewer.ScrollToRow(0);
  viewer.SetSelectedRow(-1);

  auto shot = viewer.Snapshot();
  ASSERT_TRUE(shot);
  RECT row = viewer.RowRect(0);
  const int col0 = row.left + 55, col1 = col0 + 38;  // 10 and 7 characters wide
  // The ink of "1000" inside the cell's borders: as much room left as right, about as much
  // above as below.
  int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
  for (int y = row.top + 2; y < row.bottom - 1; ++y)
    for (int x = row.left + 2; x < col0 - 1; ++x)
      if (Dark(*shot, x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left);
  EXPECT_LE(std::abs((left - row.left) - (col0 - right)), 3) << left << " " << right;
  // Digits have no descenders: a little more room below.
  EXPECT_GE(top - row.top, 3);
  EXPECT_GE(row.bottom - bottom, 3);
  EXPECT_LE(std::abs((top - row.top) - (row.bottom - bottom)), 6) << top << " " << bottom;
  // The long name fills its cell and stops at its right border: the next cell's text starts
  // well inside that cell.
  EXPECT_GT(DarkCount(*shot, col1 - 10, row.top + 2, col1 - 1, row.bottom - 2), 0);
  EXPECT_EQ(DarkCount(*shot, col1 + 1, row.top + 2, col1 + 12, row.bottom - 2), 0);
  EXPECT_TRUE(SaveBitmapPng(*shot, WinPath(OutDir() + "/viewer_cells.png")));
  DestroyWindow(host);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A viewer whose window is not yet on the screen (its parent hidden, as a window being built)
// takes its scroll bars at once, so that the showing draws them once as they are; shown, they
// follow the view as before.
TEST(ReportViewerWindow, HiddenViewerTakesItsScrollBarsBeforeItIsShown) {
  HWND host = MakeHost(false);
  ListSink sink;
  sink.rows = People(100);
  Report r;
  BuildRoster(r, &sink);
  ReportViewer viewer;
  ASSERT_TRUE(viewer.Create(host, 100, 0, 0, 700, 480));
  viewer.Attach(&r);
  viewer.Start();
  SCROLLINFO si = VerticalBar(viewer.Window());
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(static_cast<int>(si.nPage), viewer.VisibleRowCount());
  viewer.ScrollToRow(20);
  si = VerticalBar(viewer.Window());
  EXPECT_EQ(si.nPos, 20);
  ShowWindow(host, SW_SHOWNOACTIVATE);
  UpdateWindow(host);
  UpdateWindow(viewer.Window());
  si = VerticalBar(viewer.Window());
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(si.nPos, 20);
  viewer.ScrollToRow(5);
  si = VerticalBar(viewer.Window());
  EXPECT_EQ(si.nPos, 5);
  DestroyWindow(host);
}

// Screen fonts outlive the viewer that made them: a viewer made after another one was destroyed
// draws the same pixels with them, and so does a viewer beside a living one.
TEST(ReportViewerWindow, ViewersMadeAgainDrawTheSamePixels) {
  HWND host = MakeHost(false);
  ListSink sink;
  sink.rows = People(40);
  Report r;
  BuildRoster(r, &sink);
  auto draw = [&](ReportViewer& viewer) {
    EXPECT_TRUE(viewer.Create(host, 100, 0, 0, 700, 480));
    viewer.Attach(&r);
    viewer.Start();
    return viewer.Snapshot();
  };
  std::unique_ptr<Gdiplus::Bitmap> first;
  {
    ReportViewer viewer;
    first = draw(viewer);
  }
  ReportViewer again, beside;
  std::unique_ptr<Gdiplus::Bitmap> second = draw(again), third = draw(beside);
  ASSERT_TRUE(first && second && third);
  ASSERT_EQ(first->GetWidth(), second->GetWidth());
  ASSERT_EQ(first->GetHeight(), second->GetHeight());
  int differ = 0, ink = 0;
  for (UINT y = 0; y < first->GetHeight(); y += 2)
    for (UINT x = 0; x < first->GetWidth(); x += 2) {
      const uint32_t a = Rgb(*first, int(x), int(y));
      if (a != Rgb(*second, int(x), int(y)) || a != Rgb(*third, int(x), int(y))) ++differ;
      if (a != 0xFFFFFFu && a != 0xCCE4FFu) ++ink;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(ink, 250);  // texts and lines were drawn
  DestroyWindow(host);
}

// The frame of a window (edge, scroll bars) as the screen shows it, the client area left out.
std::vector<uint32_t> FramePixels(HWND hwnd) {
  RECT w{}, c{};
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  OffsetRect(&c, origin.x - w.left, origin.y - w.top);
  const int width = w.right - w.left, height = w.bottom - w.top;
  BITMAPINFO bi = rt::TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  HDC dc = GetWindowDC(hwnd);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<uint32_t> px(static_cast<const uint32_t*>(bits),
                           static_cast<const uint32_t*>(bits) + size_t(width) * size_t(height));
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(hwnd, dc);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) px[size_t(y) * size_t(width) + size_t(x)] = 0;
  return px;
}

// A viewer shown for the first time in the state of a viewer shown before it (size, bars)
// copies that one's frame instead of having it drawn again; copied or drawn, the frame has the
// pixels the system draws for it.
TEST(ReportViewerWindow, FirstFrameIsWhatTheSystemDrawsForItsState) {
  SetCursorPos(1270, 1010);  // no scroll bar under the pointer
  ForgetViewerFrames();
  ListSink sink;
  sink.rows = People(100);
  Report r;
  BuildRoster(r, &sink);
  struct Case {
    int width, top;
    bool copied;
  };
  const Case cases[] = {
      {700, 0, false},   // the first in its state: drawn by the system, kept
      {700, 0, true},    // the same state again
      {700, 30, false},  // the bar elsewhere
      {600, 0, false},   // another size
      {700, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.top));
    HWND host = MakeHost(false);
    ReportViewer viewer;
    ASSERT_TRUE(viewer.Create(host, 100, 0, 0, c.width, 480));
    viewer.Attach(&r);
    viewer.Start();
    viewer.ScrollToRow(c.top);
    const int copiedBefore = KeptViewerFramesDrawn();
    ShowWindow(host, SW_SHOWNOACTIVATE);
    UpdateWindow(host);
    UpdateWindow(viewer.Window());
    EXPECT_EQ(KeptViewerFramesDrawn() - copiedBefore, c.copied ? 1 : 0);
    const std::vector<uint32_t> shown = FramePixels(viewer.Window());
    RedrawWindow(viewer.Window(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const std::vector<uint32_t> drawn = FramePixels(viewer.Window());
    ASSERT_EQ(shown.size(), drawn.size());
    int differ = 0, lit = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] != drawn[i]) ++differ;
      if ((drawn[i] & 0xFFFFFFu) != 0) ++lit;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, 2 * 480);  // the bars and the edge are there
    SCROLLINFO si = VerticalBar(viewer.Window());
    EXPECT_EQ(si.nPos, c.top);
    DestroyWindow(host);
    Pump();
  }
}

TEST(ReportPrinting, ThreePagesToAFile) {
  if (!InstallFilePrinter())
    GTEST_SKIP() << "this Wine offers no printer driver to print to a file";
  PrintLock lock;
  // The printer's papers, as the page-settings dialog lists them.
  auto papers = PrinterPapers(kTestPrinter);
  ASSERT_GE(papers.size(), 3u);
  bool a4 = false;
  for (const auto& p : papers) {
    if (p.name == L"A4") {
      a4 = true;
      EXPECT_NEAR(p.widthCm, 21.0, 0.05);
      EXPECT_NEAR(p.lengthCm, 29.7, 0.05);
    }
  }
  EXPECT_TRUE(a4);

  ListSink sink;
  sink.rows = People(100);
  Report r;
  BuildRoster(r, &sink);
  std::string out = OutDir() + "/roster.ps";
  DeleteFileW(WinPath(out).c_str());
  PrintOptions opts;
  opts.printerName = kTestPrinter;
  opts.outputFile = WinPath(out);
  EXPECT_EQ(PrintReport(r, opts), PrintOutcome::kPrinted) << LastPrintError();
  EXPECT_EQ(sink.fetched, 1);
  std::string ps = ReadAll(out);
  ASSERT_GT(ps.size(), 1000u);
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  EXPECT_EQ(CountOf(ps, "%%Page: "), 3u);
  EXPECT_NE(ps.find("%%Orientation: Portrait"), std::string::npos);

  // Landscape reaches the printer.
  r.printer.orientation = 2;
  std::string out2 = OutDir() + "/roster_landscape.ps";
  DeleteFileW(WinPath(out2).c_str());
  opts.outputFile = WinPath(out2);
  EXPECT_EQ(PrintReport(r, opts), PrintOutcome::kPrinted);
  EXPECT_NE(ReadAll(out2).find("%%Orientation: Landscape"), std::string::npos);
}

TEST(ReportViewerWindow, PrintsAndExportsWhatItShows) {
  HWND host = MakeHost(false);
  ListSink sink;
  sink.rows = People(60);
  Report r;
  BuildRoster(r, &sink);
  r.DetailGrid().columns[2].visible = false;  // 部门 hidden: neither exported nor printed
  ReportViewer viewer;
  ASSERT_TRUE(viewer.Create(host, 100, 0, 0, 700, 480));
  viewer.Attach(&r);
  viewer.Start();
  viewer.SetSelectedRow(9);
  EXPECT_EQ(viewer.CurrentRecord(), 9);
  // Drawn before it was ever painted: the rows' fonts join the layout while drawing.
  auto shot = viewer.Snapshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(Rgb(*shot, viewer.RowRect(9).left + 3, viewer.RowRect(9).top + 3), 0xCCE4FFu);

  std::string txt = OutDir() + "/viewer_export.txt";
  ASSERT_TRUE(viewer.ExportText(WinPath(txt)));
  std::string text = ReadAll(txt);
  EXPECT_EQ(text.rfind("档案编号\t姓名\r\n1000\t职工1\r\n", 0), 0u)
      << GbkToUtf8(text.substr(0, 60));
  EXPECT_EQ(CountOf(text, "\r\n"), 61u);
  EXPECT_EQ(text.find("财务部"), std::string::npos);
  EXPECT_FALSE(viewer.ExportText(WinPath(OutDir() + "/no_such_folder/x.txt")));

  if (InstallFilePrinter()) {
    PrintLock lock;
    PrintOptions opts;
    opts.printerName = kTestPrinter;
    std::string ps = OutDir() + "/viewer.ps";
    DeleteFileW(WinPath(ps).c_str());
    opts.outputFile = WinPath(ps);
    EXPECT_EQ(viewer.Print(false, opts), PrintOutcome::kPrinted) << LastPrintError();
    EXPECT_EQ(CountOf(ReadAll(ps), "%%Page: "), 2u);  // 37 + 23 rows
    EXPECT_EQ(viewer.SelectedRow(), 9);               // printing keeps the selection
    EXPECT_EQ(sink.fetched, 2);
  }
  DestroyWindow(host);
}

TEST(ReportPrinting, ThreeFormsOnOneSheetAndVerticalText) {
  ListSink sink;
  sink.rows = People(30);
  Report r;
  BuildRoster(r, &sink);
  r.printer.formsPerSheet = 3;
  r.printer.topMargin = r.printer.bottomMargin = 0.5;
  ReportBand& side = *r.ReportHeaders()[0];
  ReportBox& label = side.AddBox(ReportBoxKind::kStatic);
  label.text = "附件共张";
  label.vertical = true;
  label.left = 16;
  label.width = 0.8;
  label.height = 3.5;
  label.align = kAlignTopCenter;
  label.fontSet = true;
  label.font.size = 10;
  side.height = 4;  // room for the label written downwards
  r.Generate();
  ReportLayout layout = LayOutReport(r);
  ASSERT_EQ(layout.pages.size(), 4u);  // 3 rows under the tall headers, then 13, 13 and 1
  auto page = RenderReportPage(layout, 0);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->GetHeight(), static_cast<UINT>(std::lround(29.7 / 3 * 96 / 2.54)));
  // The label's ink runs down, not across: taller than the box is wide.
  int top = 100000, bottom = -1, left = 100000, right = -1;
  for (int y = Px(0.5); y < Px(4.5); ++y)
    for (int x = Px(2 + 16 - 0.2); x < Px(2 + 16 + 1.0); ++x)
      if (Dark(*page, x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(bottom, 0);
  EXPECT_GT(bottom - top, 2 * (right - left));
  EXPECT_TRUE(SaveReportPageImage(layout, 0, WinPath(OutDir() + "/forms_page1.png")));

  if (InstallFilePrinter()) {
    PrintLock lock;
    PrintOptions opts;
    opts.printerName = kTestPrinter;
    std::string ps = OutDir() + "/forms.ps";
    DeleteFileW(WinPath(ps).c_str());
    opts.outputFile = WinPath(ps);
    EXPECT_EQ(PrintReport(r, opts), PrintOutcome::kPrinted) << LastPrintError();
    EXPECT_EQ(CountOf(ReadAll(ps), "%%Page: "), 2u);  // four forms on two sheets
  }
}

// The viewer's own menu (打印… and 确定 in the print dialog) and a print without the dialog
// go the same way: the printer on the port FILE: asks for the file name both times, and the
// output lands in the file named there (never in a file called "FILE:").
TEST(ReportViewerWindow, TheMenuPrintAsksForTheFileAsEveryPrintDoes) {
  if (!InstallFilePrinter()) GTEST_SKIP() << "no printer driver to print to a file";
  PrintLock lock;
  HWND host = MakeHost();
  ListSink sink;
  sink.rows = People(20);
  Report r;
  BuildRoster(r, &sink);
  r.printer.printerName = "Kelvra Test File";
  ReportViewer viewer;
  ASSERT_TRUE(viewer.Create(host, 100, 0, 0, 700, 480));
  viewer.Attach(&r);
  viewer.Start();
  wchar_t cwd[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, cwd);
  const std::wstring stray = std::wstring(cwd) + L"\\FILE:";
  DeleteFileW(stray.c_str());
  for (bool menu : {true, false}) {
    std::string ps = OutDir() + (menu ? "/menu_print.ps" : "/plain_print.ps");
    DeleteFileW(WinPath(ps).c_str());
    testing_printer::PrintDialogAnswerer answers(WinPath(ps));
    if (menu) {
      // 打印… from the context menu, chosen by keyboard.
      PostMessageW(viewer.Window(), WM_KEYDOWN, VK_DOWN, 0);
      PostMessageW(viewer.Window(), WM_KEYDOWN, VK_RETURN, 0);
      SendMessageW(viewer.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer.Window()),
                   MAKELPARAM(100, 100));
    } else {
      EXPECT_EQ(viewer.Print(false), PrintOutcome::kPrinted) << LastPrintError();
    }
    std::vector<std::wstring> titles = answers.Answered();
    if (menu)
      EXPECT_EQ(titles, std::vector<std::wstring>({L"打印", L"打印到文件"}));
    else
      EXPECT_EQ(titles, std::vector<std::wstring>({L"打印到文件"}));
    EXPECT_EQ(CountOf(ReadAll(ps), "%%Page: "), 1u) << (menu ? "menu" : "plain");
    EXPECT_EQ(GetFileAttributesW(stray.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileW(stray.c_str());
  }
  DestroyWindow(host);
}

// A print that fails is told in one wording, whichever print of the program it was: the report
// engine's and the card's print of the same refusal read alike, in Chinese, with the step.
TEST(ReportPrinting, FailuresAreReportedInOneWording) {
  Report r;
  PrintOptions opts;
  opts.printerName = L"No Such Printer";
  EXPECT_EQ(PrintReport(r, opts), PrintOutcome::kFailed);
  const std::string reportText = GbkToUtf8(PrintFailureText(PrintOutcome::kFailed));
  EXPECT_EQ(reportText.rfind(GbkToUtf8("打印失败：CreateDC 出错（错误码 "), 0), 0u) << reportText;
  CardSheet card;
  std::string error;
  ASSERT_TRUE(card.Load(DefaultCardFile(), &error));
  std::string cardText;
  EXPECT_FALSE(PrintCardSheetOn(L"No Such Printer", L"", card, &cardText));
  EXPECT_EQ(GbkToUtf8(cardText), reportText);
  EXPECT_EQ(GbkToUtf8(PrintFailureText(PrintOutcome::kNoPrinter)), GbkToUtf8(kNoPrinterText));
}

}  // namespace
}  // namespace kelvra
