// The travel windows under Wine, driven with real messages: a claim written, saved, found in the
// history, reopened, saved again under its number and printed to a file printer.
#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/text/text_convert.h"
#include "report/model/report_layout.h"
#include "report/report_render.h"
#include "report/tests/file_printer.h"
#include "runtime/picture.h"
#include "runtime/win_text.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"
#include "skin/base/skin_kit.h"
#include "travel/rules/claim_store.h"
#include "travel/rules/travel_grid.h"
#include "travel/travel_history_window.h"
#include "travel/travel_module.h"
#include "travel/travel_state.h"
#include "travel/travel_window.h"

namespace kelvra {
namespace {

std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

using testing_printer::WinPath;
std::string OutDir() { return testing_printer::TestOutDir("travel_test_out"); }

void Pump() {
  MSG msg;
  for (int i = 0; i < 50 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A click on a skinned control, through the skinned window's mouse messages.
void Click(HWND window, SkinControl& control) {
  const int x = control.ControlLeft() + control.ControlWidth() / 2;
  const int y = control.ControlTop() + control.ControlHeight() / 2;
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Pump();
}

// Typing into an edit box (or the edit part of a combo box), character by character.
HWND EditOf(HWND control) {
  wchar_t cls[32] = {};
  GetClassNameW(control, cls, 32);
  if (_wcsicmp(cls, L"ComboBox") == 0) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(control, &info)) return info.hwndItem;
  }
  return control;
}
void Type(HWND control, const std::string& gbk, bool replace = true) {
  HWND edit = EditOf(control);
  if (replace) SendMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t ch : rt::Wide(gbk)) SendMessageW(edit, WM_CHAR, ch, 1);
  Pump();
}

// A click on a grid cell, F2, the text typed over the cell's text, and Enter.
void TypeCell(Grid& grid, int row, int col, const std::string& gbk) {
  RECT rc;
  grid.EnsureVisible(row, col);
  ASSERT_TRUE(grid.CellRect(row, col, &rc));
  const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  SendMessageW(grid.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(grid.Handle(), WM_LBUTTONUP, 0, at);
  SendMessageW(grid.Handle(), WM_KEYDOWN, VK_F2, 1);
  HWND editor = grid.EditorHandle();
  ASSERT_NE(editor, nullptr);
  HWND edit = EditOf(editor);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t ch : rt::Wide(gbk)) SendMessageW(edit, WM_CHAR, ch, 1);
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  SendMessageW(edit, WM_CHAR, VK_RETURN, 1);
  Pump();
}

// A date picked in a date box: the date set and the picker's change notice sent to its parent.
void PickDate(rt::Control& box, int year, int month, int day) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  SendMessageW(box.Hwnd(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  NMDATETIMECHANGE change{};
  change.nmhdr.hwndFrom = box.Hwnd();
  change.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(box.Hwnd()));
  change.nmhdr.code = DTN_DATETIMECHANGE;
  change.dwFlags = GDT_VALID;
  change.st = st;
  SendMessageW(GetParent(box.Hwnd()), WM_NOTIFY, change.nmhdr.idFrom,
               reinterpret_cast<LPARAM>(&change));
  Pump();
}

bool SaveShot(HWND hwnd, const std::string& fileName) {
  std::string path = "Z:" + OutDir() + "/" + fileName;
  for (char& c : path)
    if (c == '/') c = '\\';
  return rt::SaveWindowPng(hwnd, path);
}

// The dark pixels a window shows in its client area (the text drawn in a list).
int InkPixels(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int w = rc.right, h = rc.bottom;
  if (w <= 0 || h <= 0) return -1;
  HDC screen = GetDC(hwnd);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = rt::TopDownBitmapInfo(w, h);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  GdiFlush();
  int ink = 0;
  for (int i = 0; i < w * h; ++i) {
    const uint32_t p = static_cast<const uint32_t*>(bits)[i];
    if (((p >> 16) & 255) < 100 && ((p >> 8) & 255) < 100 && (p & 255) < 100) ++ink;
  }
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(hwnd, screen);
  return ink;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TravelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool once = [] {
      EnsureReportGdiplus();
      ModuleSkinKit(SkinModule::Travel).InitSkinKit();
      ConstructTravelObjects();
      return true;
    }();
    (void)once;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int n = 0;
    std::wstring dir = std::wstring(tmp) + L"kelvra-travel-" +
                       std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++n);
    CreateDirectoryW(dir.c_str(), nullptr);
    folder = Utf16ToGbk(std::u16string(dir.begin(), dir.end()));
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    SetProgramFolder(folder);
    std::string skin = "Z:" + std::string(KELVRA_SOURCE_DIR) + "/assets/skin",
                target = folder + "\\skin";
    for (char& c : skin) c = c == '/' ? '\\' : c;
    CopyFolderTree(skin, target);
    MakeFolderPath(folder + "\\hsk");
    WriteIniText(folder + "\\dycc.ini", "差旅费", "起点", "北京|天津");

    LoginState& s = ModuleLoginState(SkinModule::Travel);
    s = LoginState{};
    KeyMaterial material = DefaultKeyMaterial();
    std::vector<std::string> passwords;
    ASSERT_TRUE(BuildKeyTable(material.source, &passwords, material.selector, &s.RunTimeKey));
    s.StoredTablePassword = passwords[1];
    s.AccountingFolder = folder + "\\hsk";

    Seams() = ShellSeams{};
    Seams().messageBox = [this](HWND, const std::string& text, int buttons, const std::string&,
                                int icon) {
      boxes.push_back(U(text));
      icons.push_back(icon);
      buttonSets.push_back(buttons);
      if (answers.empty()) return 0;
      int a = answers.front();
      answers.pop_front();
      return a;
    };
  }
  void TearDown() override {
    CloseModuleWindows();
    Pump();
    Seams() = ShellSeams{};
    TravelPrintTarget() = PrintOptions{};
    TravelFormTextOverride().clear();
    std::error_code ec;
    std::u16string w = GbkToUtf16(folder);
    std::filesystem::remove_all(std::filesystem::path(std::wstring(w.begin(), w.end())), ec);
  }

  TravelWindow& OpenWindow() {
    OpenTravelModuleWindow();
    Pump();
    TravelWindow* w = TravelWindowInstance();
    EXPECT_NE(w, nullptr);
    return *w;
  }
  void Button(TravelWindow& w, int n) { Click(w.Form().Hwnd(), *w.Objects().buttons[n - 1]); }
  std::vector<TravelSheetRecord> Stored() {
    return ReadAllClaims(TravelDatabase(), TravelClaimTablePath(),
                         ModuleLoginState(SkinModule::Travel).Keys());
  }
  // The header and two expense rows of a claim, typed as a clerk types them.
  void WriteClaim(TravelWindow& w) {
    rt::Window& f = w.Form();
    Type(f["部门框"].Hwnd(), "财务部");
    Type(f["姓名框"].Hwnd(), "王五");
    Type(f["职务框"].Hwnd(), "会计");
    Type(f["预支框"].Hwnd(), "1000");
    Type(f["张数框"].Hwnd(), "3");
    Type(f["事由框"].Hwnd(), "参加培训");
    PickDate(f["填制日期框"], 2024, 3, 15);
    PickDate(f["出差日期框"], 2024, 3, 1);
    PickDate(f["回来日期框"], 2024, 3, 5);
    Button(w, 1);
    Button(w, 1);
    Grid& g = w.ExpenseGrid();
    TypeCell(g, 2, kTravelMonth, "3");
    TypeCell(g, 2, kTravelDay, "1");
    TypeCell(g, 2, kTravelFrom, "北京");
    TypeCell(g, 2, kTravelTo, "上海");
    TypeCell(g, 2, kTravelFare, "553.5");
    TypeCell(g, 2, kTravelRoadDays, "2");
    TypeCell(g, 2, kTravelRoadRate, "50");
    TypeCell(g, 3, kTravelMonth, "3");
    TypeCell(g, 3, kTravelDay, "5");
    TypeCell(g, 3, kTravelFrom, "上海");
    TypeCell(g, 3, kTravelTo, "北京");
    TypeCell(g, 3, kTravelLodging, "400");
    TypeCell(g, 3, kTravelStayDays, "4");
    TypeCell(g, 3, kTravelStayRate, "30");
    Type(f["编辑框1"].Hwnd(), "12");
  }

  std::string folder;
  std::vector<std::string> boxes;
  std::vector<int> icons, buttonSets;
  std::deque<int> answers;
};

TEST_F(TravelWindowTest, AClaimIsWrittenSavedFoundReopenedSavedAgainAndPrinted) {
  TravelWindow& w = OpenWindow();
  rt::Window& f = w.Form();
  EXPECT_EQ(U(f.Caption()), U("差旅费专项管理"));
  EXPECT_TRUE(IsRegularFile(folder + "\\hsk\\clbx.edb"));
  EXPECT_TRUE(IsRegularFile(folder + "\\hsk\\clbx.edt"));
  Grid& g = w.ExpenseGrid();
  EXPECT_EQ(g.RowCount(), 2);  // a new sheet: the headings only
  // The 起点 list came from dycc.ini, the 终点 list is empty.
  EXPECT_EQ(g.ColumnItems(kTravelFrom).size(), 2u);
  EXPECT_TRUE(g.ColumnItems(kTravelTo).empty());

  WriteClaim(w);
  EXPECT_EQ(f["天数框"].Text(), "4");
  EXPECT_EQ(g.CellText(2, kTravelRoadAmount), "100.00");
  EXPECT_EQ(g.CellText(2, kTravelSubtotal), "653.50");
  EXPECT_EQ(g.CellText(3, kTravelStayAmount), "120.00");
  EXPECT_EQ(g.CellText(3, kTravelSubtotal), "520.00");
  EXPECT_FALSE(g.IsUserEditable(3, kTravelSubtotal));
  ASSERT_TRUE(boxes.empty()) << boxes[0];
  // Its rows and columns fit the sheet: no scroll bar takes room from them.
  EXPECT_EQ(GetWindowLongPtrW(g.Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  EXPECT_TRUE(SaveShot(f.Hwnd(), "travel_window.png"));

  Button(w, 4);  // 保存
  ASSERT_EQ(boxes, std::vector<std::string>({U("保存成功")}));
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].number, 12);
  EXPECT_EQ(stored[0].date, MakeDate(2024, 3, 15));
  EXPECT_EQ(U(stored[0].header),
            U("2024,3,15,王五,会计,2024,财务部,3,1,2024,3,5,3,参加培训,1000,4"));
  EXPECT_EQ(U(stored[0].content.substr(0, 2)), U("月"));
  // The values used joined the pick lists and dycc.ini.
  EXPECT_EQ(U(ReadIniText(folder + "\\dycc.ini", "差旅费", "姓名")), U("王五"));
  EXPECT_EQ(U(ReadIniText(folder + "\\dycc.ini", "差旅费", "起点")), U("北京|天津|上海"));
  EXPECT_EQ(U(ReadIniText(folder + "\\dycc.ini", "差旅费", "终点")), U("上海|北京"));
  EXPECT_EQ(f["姓名框"].ItemCount(), 1);

  // A new sheet under another number is not asked about; then the fields are emptied.
  Button(w, 3);  // 清空数据
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.CellText(2, kTravelFare), "");
  Type(f["姓名框"].Hwnd(), "李四");
  Type(f["预支框"].Hwnd(), "");
  SendMessageW(EditOf(f["预支框"].Hwnd()), WM_CHAR, VK_BACK, 1);

  // The history finds the claim by its month and brings it back, over the changed sheet once
  // the clerk lets the changes go.
  Button(w, 5);  // 查询
  TravelHistoryWindow* h = TravelHistoryInstance();
  ASSERT_NE(h, nullptr);
  rt::Window& hf = h->Form();
  EXPECT_EQ(U(hf.Caption()), U("差旅费查询"));
  CivilDate march;
  march.year = 2024;
  march.month = 3;
  march.day = 20;
  hf["日期框1"].SetDate(march);
  SendMessageW(hf["按钮1"].Hwnd(), BM_CLICK, 0, 0);
  Pump();
  rt::Control& list = hf["列表框1"];
  ASSERT_EQ(list.ItemCount(), 1);
  EXPECT_EQ(list.ItemText(0), "12");
  EXPECT_TRUE(SaveShot(hf.Hwnd(), "travel_history.png"));
  RECT item;
  SendMessageW(list.Hwnd(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM(item.left + 5, item.top + 3);
  SendMessageW(list.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list.Hwnd(), WM_LBUTTONUP, 0, at);
  answers = {kResultYes};
  SendMessageW(list.Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(list.Hwnd(), WM_LBUTTONUP, 0, at);
  Pump();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes.back(), U(UnsavedEditsQuestion("差旅费报销单")));
  EXPECT_EQ(buttonSets.back(), kButtonsNoYes);
  boxes.pop_back();
  buttonSets.pop_back();
  icons.pop_back();
  EXPECT_EQ(U(f["姓名框"].Text()), U("王五"));
  EXPECT_EQ(f["预支框"].Text(), "1000");
  EXPECT_EQ(f["天数框"].Text(), "4");
  EXPECT_EQ(U(f["事由框"].Text()), U("参加培训"));
  EXPECT_EQ(f["编辑框1"].Text(), "12");
  EXPECT_EQ(f["出差日期框"].Date().day, 1);
  EXPECT_EQ(f["回来日期框"].Date().day, 5);
  EXPECT_EQ(f["填制日期框"].Date().day, 15);
  ASSERT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.CellText(2, kTravelSubtotal), "653.50");
  EXPECT_FALSE(g.IsUserEditable(2, kTravelRoadAmount));

  // Changed and saved again under the same number: asked, then one record with the change.
  TypeCell(g, 3, kTravelSundry, "26.5");
  EXPECT_EQ(g.CellText(3, kTravelSubtotal), "546.50");
  answers = {0};  // 确认
  Button(w, 4);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], U("编号存在，要替换吗？"));
  EXPECT_EQ(buttonSets[1], 1);
  EXPECT_EQ(boxes[2], U("保存成功"));
  stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].content.find("546.50"), std::string::npos);
  // 取消 leaves the stored claim as it is.
  TypeCell(g, 3, kTravelSundry, "1");
  answers = {1};
  Button(w, 4);
  EXPECT_EQ(boxes.size(), 4u);
  EXPECT_NE(Stored()[0].content.find("546.50"), std::string::npos);
  TypeCell(g, 3, kTravelSundry, "26.5");

  // Printed to the file printer: one sheet with the form; the page as the engine lays it out.
  // The header is read when printing: a changed, unsaved name prints as shown.
  Type(f["姓名框"].Hwnd(), "赵六");
  Report& form = w.ClaimForm();
  form.Generate();
  EXPECT_EQ(U(form.FindParameter("姓名")->value), U("赵六"));
  EXPECT_EQ(form.FindParameter("起日")->value, "1");
  EXPECT_EQ(form.FindParameter("预支")->value, "1000");
  ReportLayout layout = LayOutReport(form);
  ASSERT_EQ(layout.pages.size(), 1u);
  EXPECT_EQ(layout.pages[0].rows.size(), 6u);
  std::string capital;
  for (const auto& it : layout.pages[0].items)
    if (it.name && *it.name == "大写金额") capital = it.text;
  EXPECT_EQ(U(capital), U("壹仟贰佰元整"));  // 653.50 + 546.50
  auto page = RenderReportPage(layout, 0, 96);
  ASSERT_TRUE(page);
  // The title is drawn in blue ink, the filled values in black.
  int blue = 0, black = 0;
  for (UINT y = 0; y < page->GetHeight(); ++y) {
    for (UINT x = 0; x < page->GetWidth(); ++x) {
      Gdiplus::Color c;
      page->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
      if (c.GetB() > 200 && c.GetR() < 80 && c.GetG() > 100 && c.GetG() < 200) ++blue;
      if (c.GetR() < 60 && c.GetG() < 60 && c.GetB() < 60) ++black;
    }
  }
  EXPECT_GT(blue, 2000);
  EXPECT_GT(black, 200);
  EXPECT_TRUE(SaveReportPageImage(layout, 0, WinPath(OutDir() + "/claim_form_page.png"), 150));

  if (testing_printer::InstallFilePrinter()) {
    testing_printer::PrintLock lock;
    std::string ps = OutDir() + "/claim_form.ps";
    DeleteFileW(WinPath(ps).c_str());
    TravelPrintTarget().printerName = testing_printer::kTestPrinter;
    TravelPrintTarget().outputFile = WinPath(ps);
    Button(w, 6);  // 打印
    EXPECT_EQ(boxes.size(), 4u) << boxes.back();
    std::string out = ReadAll(ps);
    EXPECT_EQ(out.rfind("%!PS", 0), 0u);
    // The page read back: the printer has A4 only, so the sheet of continuous form paper
    // (24.1 cm wide) is shrunk into A4's printable area, never cut: every line, every text box
    // and every glyph's place lies inside it, and the form still spans its width (小计, the
    // amount of 应退（补）, "日填" and the side note "附件共张" at the right are all there).
    testing_printer::PrintedJob job = testing_printer::ReadPrintedJob(out);
    EXPECT_DOUBLE_EQ(job.paperWidthPt, 595);
    ASSERT_EQ(job.pages.size(), 1u);
    const testing_printer::PrintedPage& p = job.pages[0];
    EXPECT_TRUE(job.Inside(p)) << p.minX << "," << p.minY << " - " << p.maxX << "," << p.maxY
                               << " on " << job.width << " x " << job.height;
    EXPECT_GT(p.maxX, 0.9 * job.width);
    for (const char* glyph : {"/uni5C0F", "/uni8BA1", "/uni586B", "/uni9644", "/uni5F20"})
      EXPECT_NE(out.find(glyph), std::string::npos) << glyph;  // 小 计 填 附 张
  }
  if (testing_printer::InstallContinuousPrinter()) {
    // A printer that offers the continuous form paper: the form prints on it as designed, at
    // full size (the title's box 20.08 cm wide is 2372 dots at 300 dpi).
    testing_printer::PrintLock lock;
    std::string ps = OutDir() + "/claim_form_continuous.ps";
    DeleteFileW(WinPath(ps).c_str());
    TravelPrintTarget().printerName = testing_printer::kContinuousPrinter;
    TravelPrintTarget().outputFile = WinPath(ps);
    Button(w, 6);  // 打印
    EXPECT_EQ(boxes.size(), 4u) << boxes.back();
    std::string out = ReadAll(ps);
    testing_printer::PrintedJob job = testing_printer::ReadPrintedJob(out);
    EXPECT_DOUBLE_EQ(job.paperWidthPt, 683);
    EXPECT_DOUBLE_EQ(job.paperHeightPt, 864);
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_TRUE(job.Inside(job.pages[0]));
    EXPECT_NE(out.find(" 2372 78 rectclip"), std::string::npos);
  }
  {
    // For a look: the sheet as it lands on A4, the printable area (0.635 cm in) outlined.
    const double dpi = 100, ppc = dpi / 2.54;
    Gdiplus::Bitmap sheet(static_cast<INT>(21 * ppc), static_cast<INT>(29.7 * ppc),
                          PixelFormat32bppARGB);
    Gdiplus::Graphics g(&sheet);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    const SheetFit fit = FitSheetOnPaper(SheetContentBox(layout), 0.635, 0.635, 19.73, 28.58);
    EXPECT_TRUE(fit.Scaled());
    ReportPainter painter(g, layout, ppc * fit.scale, -(fit.x - fit.scale * fit.content.x) * ppc,
                          -(fit.y - fit.scale * fit.content.y) * ppc);
    painter.Draw(layout.pages[0].items);
    Gdiplus::Pen red(Gdiplus::Color(255, 255, 0, 0), 1);
    g.DrawRectangle(&red, static_cast<float>(0.635 * ppc), static_cast<float>(0.635 * ppc),
                    static_cast<float>(19.73 * ppc), static_cast<float>(28.58 * ppc));
    EXPECT_TRUE(SaveBitmapPng(sheet, WinPath(OutDir() + "/claim_form_on_a4.png")));
  }
  // A print that fails says so.
  TravelPrintTarget().printerName = L"No Such Printer";
  TravelPrintTarget().outputFile.clear();
  Button(w, 6);
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[4].rfind(U("打印失败"), 0), 0u) << boxes[4];
  EXPECT_EQ(icons[4], 16);
}

TEST_F(TravelWindowTest, WrongInputIsRefusedWhereItIsTypedAndBeforeSaving) {
  TravelWindow& w = OpenWindow();
  rt::Window& f = w.Form();
  Grid& g = w.ExpenseGrid();
  // 删除行 with no current cell, and with a heading current, deletes nothing.
  Button(w, 1);
  Button(w, 2);
  EXPECT_EQ(g.RowCount(), 3);
  g.SetCurrentCell(1, 4);
  Button(w, 2);
  EXPECT_EQ(g.RowCount(), 3);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], U("请先选中要删除的费用行"));
  g.SetCurrentCell(2, 4);
  Button(w, 2);
  EXPECT_EQ(g.RowCount(), 2);
  boxes.clear();

  // A comma in a header field and "&" in a cell are refused as they are typed.
  Type(f["姓名框"].Hwnd(), "王");
  Type(f["姓名框"].Hwnd(), ",", false);
  EXPECT_EQ(U(f["姓名框"].Text()), U("王"));
  Type(f["事由框"].Hwnd(), "开会,", true);
  EXPECT_EQ(U(f["事由框"].Text()), U("开会"));
  Button(w, 1);
  TypeCell(g, 2, kTravelFrom, "北京&上海");
  EXPECT_EQ(U(g.CellText(2, kTravelFrom)), "");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], U("不能输入逗号“,”"));
  EXPECT_EQ(boxes[2], U("表格中不能输入“&”或“!”"));
  boxes.clear();

  // A return before the departure is refused at once.
  PickDate(f["出差日期框"], 2024, 3, 5);
  PickDate(f["回来日期框"], 2024, 3, 1);
  EXPECT_EQ(f["天数框"].Text(), "");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), U("回来日期不能早于出差日期"));
  boxes.clear();

  // Saving: no number, a fractional number, the dates, then a number cell that is no number.
  Button(w, 4);
  Type(f["编辑框1"].Hwnd(), "12.5");
  Button(w, 4);
  Type(f["编辑框1"].Hwnd(), "12");
  Button(w, 4);
  PickDate(f["回来日期框"], 2024, 3, 6);
  // The number editor takes digits only; a cell can still hold other text (a damaged claim).
  TypeCell(g, 2, kTravelFare, "12元");
  EXPECT_EQ(g.CellText(2, kTravelFare), "12.00");
  g.SetCellText(2, kTravelFare, "12元");
  Button(w, 4);
  EXPECT_EQ(boxes, std::vector<std::string>({U("请填写编号"), U("编号必须是整数"),
                                             U("回来日期不能早于出差日期"),
                                             U("第1行“飞机车船费”必须是数字")}));
  EXPECT_TRUE(Stored().empty());  // nothing was stored
}

TEST_F(TravelWindowTest, AFormThatCannotBePreparedClosesTheWindowSayingWhy) {
  // The engine refuses the text and the fallback file cannot be written: a file stands where
  // the folder grf should be.
  TravelFormTextOverride() = "Report {";
  ASSERT_TRUE(WriteWholeFile(folder + "\\grf", "x", nullptr));
  OpenTravelModuleWindow();
  Pump();
  EXPECT_EQ(TravelWindowInstance(), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind(U("差旅费报销单无法准备"), 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find(U("无法写入")), std::string::npos) << boxes[0];
  EXPECT_EQ(icons[0], 16);
  // With the folder free the text goes through grf\bb.grf, which is emptied again.
  DeleteFileAt(folder + "\\grf");
  boxes.clear();
  OpenTravelModuleWindow();
  Pump();
  EXPECT_EQ(TravelWindowInstance(), nullptr);  // the same text fails from the file too
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(FileSize(folder + "\\grf\\bb.grf"), 0);
  // The stored definition opens the window.
  TravelFormTextOverride().clear();
  boxes.clear();
  TravelWindow& w = OpenWindow();
  EXPECT_TRUE(boxes.empty());
  // The skin button picks one of the six backgrounds and keeps it under the caption.
  w.ChangeSkin();
  const std::string skin = ReadIniText(folder + "\\dycc.ini", "皮肤", "差旅费专项管理");
  EXPECT_EQ(skin.rfind(folder + "\\skin\\bk\\", 0), 0u) << U(skin);
  EXPECT_TRUE(w.Form()["图片框1"].HasPicture());
}

TEST_F(TravelWindowTest, TheHistoryRefusesWhatItCannotOpen) {
  TravelWindow& w = OpenWindow();
  const ModuleKeys keys = ModuleLoginState(SkinModule::Travel).Keys();
  TravelSheetRecord claim;
  claim.number = 5;
  claim.date = MakeDate(2024, 3, 2);
  claim.header = "2024,3,2,王五";
  claim.content = "月!日";
  ASSERT_EQ(SaveClaim(TravelDatabase(), TravelClaimTablePath(), keys, claim, nullptr),
            ClaimSaveResult::kSaved);
  Button(w, 5);
  rt::Window& hf = TravelHistoryInstance()->Form();
  auto search = [&](int year, int month) {
    CivilDate d;
    d.year = year;
    d.month = month;
    d.day = 1;
    hf["日期框1"].SetDate(d);
    SendMessageW(hf["按钮1"].Hwnd(), BM_CLICK, 0, 0);
    Pump();
  };
  auto open = [&] {
    rt::Control& list = hf["列表框1"];
    list.SetSelected(0);
    SendMessageW(hf.Hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list.Hwnd()), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(list.Hwnd()));
    Pump();
  };
  search(2024, 3);
  ASSERT_EQ(hf["列表框1"].ItemCount(), 1);
  // A month without claims: said, and the list is emptied first, so the numbers of March are
  // not left under the answer for April (nor drawn in the list's pixels).
  search(2024, 4);
  ASSERT_EQ(boxes, std::vector<std::string>({U("没有历史记录")}));
  EXPECT_EQ(hf["列表框1"].ItemCount(), 0);
  RedrawWindow(hf["列表框1"].Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(InkPixels(hf["列表框1"].Hwnd()), 0);
  EXPECT_TRUE(SaveShot(hf.Hwnd(), "history_empty_month.png"));
  open();  // nothing to choose
  EXPECT_EQ(boxes.size(), 1u);
  // March again lists its claim; with the travel window closed there is nothing to write the
  // claim into.
  search(2024, 3);
  ASSERT_EQ(hf["列表框1"].ItemCount(), 1);
  EXPECT_GT(InkPixels(hf["列表框1"].Hwnd()), 0);
  w.Form().Destroy();
  Pump();
  open();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], U("差旅费专项管理窗口已关闭，请先打开它"));
}

TEST_F(TravelWindowTest, ALockClosesTheTravelWindows) {
  TravelWindow& w = OpenWindow();
  Button(w, 5);
  ASSERT_NE(TravelHistoryInstance(), nullptr);
  EXPECT_EQ(CloseModuleWindows(), 2);
  Pump();
  EXPECT_EQ(TravelWindowInstance(), nullptr);
  EXPECT_EQ(TravelHistoryInstance(), nullptr);
  // It opens again afresh.
  TravelWindow& again = OpenWindow();
  EXPECT_EQ(again.ExpenseGrid().RowCount(), 2);
}

// Every kind of change to the sheet is asked about before a close drops it: 否 keeps the window
// with the change, 是 lets it close. A sheet just opened, saved or brought back closes unasked,
// and the program's end asks the same question for it.
TEST_F(TravelWindowTest, AChangeThatWasNotSavedIsAskedAboutBeforeItIsDropped) {
  const std::string question = U(UnsavedEditsQuestion("差旅费报销单"));
  auto closeAnswering = [&](TravelWindow& w, int answer) {
    answers = {answer};
    SendMessageW(w.Form().Hwnd(), WM_CLOSE, 0, 0);
    Pump();
    answers.clear();
  };
  {
    TravelWindow& w = OpenWindow();
    closeAnswering(w, kResultNo);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(TravelWindowInstance(), nullptr);
  }
  const struct {
    const char* what;
    std::function<void(TravelWindow&)> change;
  } changes[] = {
      {"a typed name", [](TravelWindow& w) { Type(w.Form()["姓名框"].Hwnd(), "王五"); }},
      {"a picked date", [](TravelWindow& w) { PickDate(w.Form()["出差日期框"], 2024, 3, 1); }},
      {"a typed number", [](TravelWindow& w) { Type(w.Form()["编辑框1"].Hwnd(), "7"); }},
      {"an inserted row", [this](TravelWindow& w) { Button(w, 1); }},
      {"a typed amount",
       [this](TravelWindow& w) {
         Button(w, 1);
         TypeCell(w.ExpenseGrid(), 2, kTravelFare, "12.5");
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    TravelWindow& w = OpenWindow();
    c.change(w);
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    closeAnswering(w, kResultNo);
    ASSERT_EQ(boxes, std::vector<std::string>({question}));
    EXPECT_EQ(buttonSets.back(), kButtonsNoYes);
    ASSERT_EQ(TravelWindowInstance(), &w);
    closeAnswering(w, kResultYes);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(TravelWindowInstance(), nullptr);
  }

  // Saved, then closed: nothing to ask.
  boxes.clear();
  TravelWindow& w = OpenWindow();
  WriteClaim(w);
  Button(w, 4);
  ASSERT_EQ(boxes, std::vector<std::string>({U("保存成功")}));
  closeAnswering(w, kResultNo);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(TravelWindowInstance(), nullptr);

  // The program's end asks for a changed sheet too; 否 keeps it.
  TravelWindow& again = OpenWindow();
  Type(again.Form()["事由框"].Hwnd(), "开会");
  boxes.clear();
  answers = {kResultNo};
  EXPECT_FALSE(ConfirmDropModuleEdits());
  EXPECT_EQ(boxes, std::vector<std::string>({question}));
  answers = {kResultYes};
  EXPECT_TRUE(ConfirmDropModuleEdits());
  EXPECT_EQ(TravelWindowInstance(), &again);
}

}  // namespace
}  // namespace kelvra
