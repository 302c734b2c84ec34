// The page-settings dialog "打印设置" driven with real messages, and the grid print to a file.
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/text/text_convert.h"
#include "print_services/grid_print.h"
#include "print_services/page_settings_dialog.h"
#include "report/model/report_page_settings.h"
#include "report/report_render.h"
#include "report/tests/file_printer.h"

namespace kelvra {
namespace {

using testing_printer::WinPath;
std::string OutDir() { return testing_printer::TestOutDir("reports_test_out"); }

// The ini path in the GBK form the system passes around.
std::string GbkPath(const std::string& unixPath) {
  // On Windows a wchar_t is one UTF-16 unit, so copying unit by unit into a u16string keeps the
  // text intact, surrogate pairs included.
  std::wstring w = WinPath(unixPath);
  return Utf16ToGbk(std::u16string(w.begin(), w.end()));
}

// Binary mode keeps the bytes as they lie on disk, with no line-end translation. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads at most 255 characters. The buffer starts zeroed, so an empty or missing control gives an
// empty string.
std::wstring Text(HWND dlg, int id) {
  wchar_t buf[256] = {};
  GetDlgItemTextW(dlg, id, buf, 256);
  return buf;
}

// Sends the dialog the notification a real button click would cause. SendMessageW returns only
// after the dialog has handled it, so the caller can check the outcome on the next line.
void Click(HWND dlg, int id) {
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

void ChoosePaper(HWND dlg, const wchar_t* name) {
  HWND combo = GetDlgItem(dlg, kPsPaper);
  // The start index -1 searches the whole list, and the entry must match the full name, so "A3"
  // cannot pick a longer name that begins with it.
  LRESULT i = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(name));
  ASSERT_NE(i, CB_ERR);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  // CB_SETCURSEL changes the selection without notifying the parent, so the change is announced by
  // hand; otherwise the dialog would not react to the new paper.
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(kPsPaper, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}

bool ReadOnly(HWND dlg, int id) {
  return (GetWindowLongW(GetDlgItem(dlg, id), GWL_STYLE) & ES_READONLY) != 0;
}

// Copies the window's rectangle from the screen, so the window has to be visible and uncovered for
// the picture to show it.
void SavePicture(HWND hwnd, const std::string& path) {
  RECT r;
  GetWindowRect(hwnd, &r);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
  HGDIOBJ old = SelectObject(mem, bmp);
  // What the screen shows of the window, once it and its controls have painted.
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME | RDW_ERASE);
  // GDI may batch drawing calls; they are flushed before the screen is read.
  GdiFlush();
  BitBlt(mem, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  // The bitmap is taken out of the device context first, since GDI+ must not be given a bitmap
  // that is still selected into one.
  SelectObject(mem, old);
  {
    // The inner scope ends the GDI+ object before the bitmap it was made from is deleted.
    Gdiplus::Bitmap picture(bmp, nullptr);
    SaveBitmapPng(picture, WinPath(path));
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// The dialogs stay off the screen (other test programs share the display and its focus); set
// KELVRA_SHOW_DIALOGS=1 to have the first one shown and saved as a picture.
bool ShowDialogs() { return GetEnvironmentVariableW(L"KELVRA_SHOW_DIALOGS", nullptr, 0) > 0; }

// Stands in for an on-screen grid. The middle column starts at width 0, like a hidden one, while
// the fixture's width list says 60 for it, so the tests can tell which of the two a step used.
class FakeGrid : public GridColumnWidths {
 public:
  std::vector<int> widths{80, 0, 100};
  int ColumnCount() const override { return static_cast<int>(widths.size()); }
  int ColumnWidth(int c) const override { return widths[static_cast<size_t>(c)]; }
  void SetColumnWidth(int c, int w) override { widths[static_cast<size_t>(c)] = w; }
};

// Each test scripts the dialog through hooks: Open() installs them, runs the given steps on the
// opened dialog and then leaves it by the exit button. Message boxes are collected in messages
// instead of being shown, and add up over several Open() calls until a test clears them.
class PageSettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureReportGdiplus();
    ini = OutDir() + "/dycc.ini";
    // Removes what an earlier run stored, so every test begins without settings and the dialog
    // shows its defaults.
    DeleteFileW(WinPath(ini).c_str());
  }
  // The hooks capture the fixture and outlast Open(), so they are cleared before the fixture goes
  // away.
  void TearDown() override { SetPrintSettingsTestHooks({}); }
  void Open(std::function<void(HWND)> drive, GridColumnWidths* grid = nullptr, bool off = false,
            bool show = false) {
    PrintSettingsTestHooks hooks;
    hooks.show = show;
    hooks.onOpen = [&, drive](HWND dlg) {
      drive(dlg);
      // Exit follows whatever the steps did, so only a save clicked within them can store
      // anything.
      Click(dlg, kPsExit);
    };
    hooks.onMessage = [&](const std::wstring& text, UINT icon) {
      messages.push_back({text, icon});
    };
    SetPrintSettingsTestHooks(hooks);
    PreparePrintSettings(nullptr, GbkPath(ini), "花名册", "边距文本", defaults, current, grid, off);
  }
  std::string Stored(const char* key = "边距文本") {
    return DefaultPrintSettingsStore().read(GbkPath(ini), "花名册", key, "<none>");
  }
  std::string ini;
  std::vector<std::string> defaults{"80", "60", "100"}, current{"80", "60", "100"};
  std::vector<std::pair<std::wstring, UINT>> messages;
};

TEST_F(PageSettingsDialogTest, OpensWithTheDefaultsAndSavesTheCustomPaper) {
  Open(
      [&](HWND dlg) {
        wchar_t caption[64];
        GetWindowTextW(dlg, caption, 64);
        EXPECT_STREQ(caption, L"打印设置");
        EXPECT_EQ(Text(dlg, kPsLeft), L"20");
        EXPECT_EQ(Text(dlg, kPsTop), L"15");
        EXPECT_EQ(Text(dlg, kPsHeader), L"8");
        EXPECT_EQ(Text(dlg, kPsFooter), L"5");
        EXPECT_EQ(Text(dlg, kPsPaper), L"A4");
        EXPECT_EQ(Text(dlg, kPsPaperWidth), L"21.0");
        EXPECT_EQ(Text(dlg, kPsOrientation), L"纵向");
        EXPECT_TRUE(ReadOnly(dlg, kPsPaperWidth));
        if (ShowDialogs()) SavePicture(dlg, OutDir() + "/page_settings_dialog.png");

        // A named paper in landscape: the table's sizes swapped; the boxes stay read-only.
        SendDlgItemMessageW(dlg, kPsOrientation, CB_SETCURSEL, 1, 0);
        // Setting the orientation above sent no notification; choosing the paper is what makes the
        // dialog work out the sizes, now with landscape in force. A3 of 29.7 by 42.0 therefore
        // shows as 42.0 by 29.7.
        ChoosePaper(dlg, L"A3");
        EXPECT_EQ(Text(dlg, kPsPaperWidth), L"42.0");
        EXPECT_EQ(Text(dlg, kPsPaperHeight), L"29.7");
        // 自定义: editable, showing the sizes loaded at opening, not those shown before.
        ChoosePaper(dlg, L"自定义");
        EXPECT_FALSE(ReadOnly(dlg, kPsPaperWidth));
        EXPECT_EQ(Text(dlg, kPsPaperWidth), L"21.0");
        EXPECT_EQ(Text(dlg, kPsPaperHeight), L"29.7");
        SetDlgItemTextW(dlg, kPsPaperWidth, L"25.5");
        SetDlgItemTextW(dlg, kPsPaperHeight, L"30");
        SetDlgItemTextW(dlg, kPsLeft, L"1 5");  // the blank goes on saving
        Click(dlg, kPsSave);
      },
      nullptr, false, ShowDialogs());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, L"完成");
  EXPECT_EQ(messages[0].second, static_cast<UINT>(MB_ICONINFORMATION));
  // The blank in "1 5" is gone, leaving 15, and the seventh field is 1 for landscape. Both sides
  // are converted so that a mismatch prints as UTF-8.
  EXPECT_EQ(GbkToUtf8(Stored()), GbkToUtf8("15,20,15,15,8,5,1,自定义,25.5,30"));
  // One save writes both keys; without a grid the column widths come from the lists handed in.
  EXPECT_EQ(Stored("设置列宽"), "80,60,100");
  // What was stored reaches a report's printer.
  Report r;
  ApplyPrinterSettings(r, NormalizePageSettings(Stored()));
  EXPECT_EQ(r.printer.paperKind, kPaperKindCustom);
  // Landscape turns the stored 25.5 by 30 sheet, so its height of 30 becomes the page width.
  // Margins are stored in millimetres and reach the printer in centimetres: 15 becomes 1.5.
  EXPECT_DOUBLE_EQ(r.printer.PageWidth(), 30);
  EXPECT_DOUBLE_EQ(r.printer.leftMargin, 1.5);

  // Opening again shows the stored text.
  messages.clear();
  // Only SetUp() deletes the ini file, so this second opening in the same test reads what the
  // first one saved.
  Open([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, kPsLeft), L"15");
    EXPECT_EQ(Text(dlg, kPsPaper), L"自定义");
    EXPECT_EQ(Text(dlg, kPsOrientation), L"横向");
    EXPECT_FALSE(ReadOnly(dlg, kPsPaperWidth));
    EXPECT_EQ(Text(dlg, kPsPaperWidth), L"25.5");
  });
  EXPECT_TRUE(messages.empty());
}

// A refused save warns and leaves the dialog open, so the steps can go on to a second bad value.
// Restoring the margins changes just the boxes; as no save succeeds, the ini keeps its B5 text and
// gets no column widths.
TEST_F(PageSettingsDialogTest, BadNumbersAreRefusedAndRestoreThenExitStoresNothing) {
  ASSERT_TRUE(DefaultPrintSettingsStore().write(GbkPath(ini), "花名册", "边距文本",
                                                "10,10,10,10,8,5,0,B5,17.6,25.0"));
  Open([&](HWND dlg) {
    EXPECT_EQ(Text(dlg, kPsPaper), L"B5");
    SetDlgItemTextW(dlg, kPsTop, L"abc");
    Click(dlg, kPsSave);
    ChoosePaper(dlg, L"自定义");
    // The top margin is made valid again, so the second refusal can come only from the paper width
    // of 0.
    SetDlgItemTextW(dlg, kPsTop, L"10");
    SetDlgItemTextW(dlg, kPsPaperWidth, L"0");
    Click(dlg, kPsSave);
    Click(dlg, kPsRestoreMargins);
    EXPECT_EQ(Text(dlg, kPsLeft), L"20");
    EXPECT_EQ(Text(dlg, kPsPaper), L"A4");
  });
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].second, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(messages[1].second, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(Stored(), "10,10,10,10,8,5,0,B5,17.6,25.0");
  EXPECT_EQ(Stored("设置列宽"), "<none>");
}

TEST_F(PageSettingsDialogTest, ColumnWidthsScaleAndRestore) {
  FakeGrid grid;
  Open(
      [&](HWND dlg) {
        SetDlgItemTextW(dlg, kPsScale, L"1");   // x 1.01
        SetDlgItemTextW(dlg, kPsScale, L"10");  // x 1.10 on the scaled values
        // Each text change scales the grid at once. The results fit fractions being cut off: 80
        // becomes 80.8, kept as 80, then 88, where rounding to 81 would end at 89. 100 goes to 101
        // and then 111. A width of 0 stays 0.
        EXPECT_EQ(grid.widths, (std::vector<int>{88, 0, 111}));
        Click(dlg, kPsSave);
      },
      &grid);
  // The hidden column is stored as 60, its listed width, not as the grid's 0, so its width is not
  // lost by a save.
  EXPECT_EQ(Stored("设置列宽"), "88,60,111");
  EXPECT_EQ(current, (std::vector<std::string>{"80", "60", "100"}));  // changed only by a restore

  Open(
      [&](HWND dlg) {
        SetDlgItemTextW(dlg, kPsScale, L"50");
        Click(dlg, kPsRestoreWidths);
        // A restore sets the default widths whatever the scaling did before, and gives the hidden
        // column its 60 back.
        EXPECT_EQ(grid.widths, (std::vector<int>{80, 60, 100}));
      },
      &grid);
  EXPECT_EQ(current, defaults);

  // With the table settings off nothing changes.
  grid.widths = {10, 20, 30};
  // These differ from the defaults on purpose: a restore that got through would show as 80, 60,
  // 100.
  current = {"10", "20", "30"};
  Open(
      [&](HWND dlg) {
        SetDlgItemTextW(dlg, kPsScale, L"50");
        Click(dlg, kPsRestoreWidths);
      },
      &grid, true);
  EXPECT_EQ(grid.widths, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(current, (std::vector<std::string>{"10", "20", "30"}));
}

// Two heading rows, two people and a total row. The figures agree: 3000 + 500 + 200 - 300 - 100 =
// 3300, and 3300 + 3040 = 6340. Cells, widths and aligns each cover seven columns, so a new column
// needs an entry in all of them.
TableGridSource WageGrid() {
  TableGridSource g;
  g.fixedRows = 2;
  g.cells = {
      {"姓名", "应发项目", "", "", "应扣项目", "", "合计"},
      {"", "基本工资", "奖金", "补贴", "社保", "个税", ""},
      {"张三", "3000", "500", "200", "300", "100", "3300"},
      {"李四", "2800", "400", "200", "280", "80", "3040"},
      {"累计", "5800", "900", "400", "580", "180", "6340"},
  };
  g.widths = {60, 80, 80, 80, 80, 80, 90};
  g.aligns = std::vector<GridCellAlign>(7, GridCellAlign::kRight);
  g.controlWidth = 900;
  return g;
}

TEST(GridPrintWindow, PrintsTheWageGridLandscapeToAFile) {
  if (!testing_printer::InstallFilePrinter())
    GTEST_SKIP() << "this Wine offers no printer driver to print to a file";
  testing_printer::PrintLock lock;
  TableGridSource wage = WageGrid();
  std::string out = OutDir() + "/wage.ps";
  // An old output file is removed, so the checks below cannot pass on the result of an earlier
  // run.
  DeleteFileW(WinPath(out).c_str());
  PrintOptions opts;
  opts.printerName = testing_printer::kTestPrinter;
  opts.outputFile = WinPath(out);
  GridPrintRequest request;
  request.title = "凯乐公司工资表";
  request.leftCaption = "时间：2024年3月";
  request.rightCaption = "帐套：总部";
  request.orientation = 2;
  request.options = opts;
  PrintOutcome o = PrintGridViaReport(request, wage);
  EXPECT_EQ(o, PrintOutcome::kPrinted) << LastPrintError();
  const Report& r = LastGridPrintReport();
  EXPECT_EQ(r.printer.orientation, 2);
  ASSERT_TRUE(r.DetailGridIfAny());
  // Five rows less the two fixed ones leave three records; the total row counts as one.
  EXPECT_EQ(r.DetailGridIfAny()->recordset.RecordCount(), 3u);
  EXPECT_EQ(r.ReportHeaders().size(), 2u);
  std::string ps = ReadAll(out);
  // rfind() with position 0 can match only at the start, so this asks whether the file begins with
  // the PostScript mark.
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  EXPECT_NE(ps.find("%%Orientation: Landscape"), std::string::npos);
  EXPECT_NE(ps.find("%%Page: 1"), std::string::npos);

  // Page image of what was printed, to look at.
  ReportLayout layout = LayOutReport(r);
  // The same report is laid out again for the picture; page index 0 below needs at least one page.
  ASSERT_EQ(layout.pages.size(), 1u);
  EXPECT_TRUE(SaveReportPageImage(layout, 0, WinPath(OutDir() + "/wage_page1.png")));

  // Stored settings of the caller's ini: portrait A3 from the text, whatever the orientation asked.
  std::string ini = OutDir() + "/grid.ini";
  DeleteFileW(WinPath(ini).c_str());
  ASSERT_TRUE(DefaultPrintSettingsStore().write(GbkPath(ini), "工资", "边距文本",
                                                "10,10,10,10,8,5,0,A3,默认,默认"));
  GridPrintRequest stored;
  stored.title = "表";
  stored.orientation = 2;
  stored.iniFile = GbkPath(ini);
  stored.section = "工资";
  stored.options = opts;
  // The options are a copy, so this print gets a file of its own and wage.ps stays as it was.
  stored.options.outputFile = WinPath(OutDir() + "/wage_a3.ps");
  EXPECT_EQ(PrintGridViaReport(stored, wage), PrintOutcome::kPrinted) << LastPrintError();
  // The stored 0 means portrait, which the printer counts as 1, and it wins over the 2 requested.
  // Both paper sizes are stored as 默认, so A3's own width of 29.7 applies, and the margin of 10 mm
  // becomes 1.0 cm.
  EXPECT_EQ(LastGridPrintReport().printer.orientation, 1);
  EXPECT_DOUBLE_EQ(LastGridPrintReport().printer.PageWidth(), 29.7);
  EXPECT_DOUBLE_EQ(LastGridPrintReport().printer.leftMargin, 1.0);
}

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Prints from a real grid control instead of a prepared table. Its host window is never shown, so
// the print has to work from the control's contents and sizes, not from what is on the screen.
TEST(GridPrintWindow, PrintsTheRuntimeGrid) {
  if (!testing_printer::InstallFilePrinter())
    GTEST_SKIP() << "this Wine offers no printer driver to print to a file";
  testing_printer::PrintLock lock;
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KelvraGridPrintHost";
  // The result is not looked at here; if the class were not available, creating the window would
  // fail and the assertion after it would stop the test.
  RegisterClassW(&wc);
  HWND host = CreateWindowW(wc.lpszClassName, L"grid", WS_OVERLAPPEDWINDOW, 0, 0, 700, 400, nullptr,
                            nullptr, wc.hInstance, nullptr);
  ASSERT_NE(host, nullptr);
  Grid grid;
  ASSERT_TRUE(grid.Create(host, 10, 0, 0, 600, 300));
  grid.SetColumnCount(3);
  grid.SetRowCount(4);
  grid.SetFixedRows(1);
  const char* cells[4][3] = {{"部门", "人数", "工资"},
                             {"财务", "3", "9000"},
                             {"销售", "5", "15000"},
                             {"合计", "8", "24000"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) grid.SetCellText(r, c, cells[r][c]);
  PrintOptions opts;
  opts.printerName = testing_printer::kTestPrinter;
  opts.outputFile = WinPath(OutDir() + "/grid.ps");
  GridPrintRequest request;
  request.title = "部门统计";
  request.options = opts;
  EXPECT_EQ(PrintGridViaReport(request, grid), PrintOutcome::kPrinted) << LastPrintError();
  const Report& r = LastGridPrintReport();
  ASSERT_TRUE(r.DetailGridIfAny());
  // Four rows less one fixed heading row give three records, the 合计 row among them.
  EXPECT_EQ(r.DetailGridIfAny()->recordset.RecordCount(), 3u);
  EXPECT_EQ(r.DetailGridIfAny()->columns[0].title.align, 18);
  // The title box is as wide as the grid on screen (about 15.8 cm).
  EXPECT_GT(r.ReportHeaders()[0]->boxes[0]->width, 10);
  // Destroying the host takes its child windows along while the Grid object is still alive.
  DestroyWindow(host);
}

}  // namespace
}  // namespace kelvra
