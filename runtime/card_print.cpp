/*
 * Fits a card sheet to a page width, cuts its rows into pages and draws them on a printer or in a
 * preview window. CardPageRows and DrawCardPage serve both, but each target passes its own pixel
 * size, so the breaks are worked out anew for each. The two print functions differ in how they get
 * a device context and then share PrintOnDc. The preview runs its own message loop, with its state
 * on the stack of PreviewCardSheet and reached by PreviewProc through the window's user data.
 */
#include "runtime/card_print.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/text/text_convert.h"
#include "runtime/card_table.h"
#include "runtime/dialogs.h"
#include "runtime/print_failure.h"
#include "runtime/win_text.h"

namespace kelvra {
namespace {

// Screen pixels of the sheet at scale 1.
int SheetWidth(const CardSheet& s) {
  int w = 0;
  // Each column is rounded before adding, so three columns of 10.4 pixels make 30, not 31.
  for (int c = 1; c <= s.ColumnCount(); ++c)
    w += static_cast<int>(std::lround(s.ColumnWidth(c) / CardTable::kUnitsPerPixel));
  return w;
}

// Whether a page may begin at `row`. An area merged over rows 3 to 5 forbids 4 and 5 but allows 3
// and 6.
bool BreakAllowed(const CardSheet& s, int row) {
  for (const auto& m : s.Merges())
    if (m.row1 < row && row <= m.row2) return false;
  return true;
}

// Narrow sheets are enlarged as well: 357 pixels on a width of 714 give 2.0. A sheet without width
// gets 1.0, which avoids dividing by zero.
double FitScale(const CardSheet& s, int width) {
  int w = SheetWidth(s);
  return w > 0 ? static_cast<double>(width) / w : 1.0;
}

constexpr int kPreviewPageW = 794;  // A4 at 96 dpi
constexpr int kPreviewPageH = 1123;
constexpr int kPreviewMargin = 40;
constexpr int kPreviewGap = 16;
constexpr int kToolbarH = 36;
// These equal IDOK and IDCANCEL, so the Escape key that IsDialogMessageW turns into IDCANCEL
// arrives as kCloseId.
constexpr int kPrintId = 1, kCloseId = 2;

// The window holds a bare pointer to this and this one to the sheet, so both must outlive the
// window.
struct Preview {
  const CardSheet* sheet;
  PrintFailureTeller tellFailure;
  int pages = 1;
  int scrollY = 0;
  bool done = false;
};

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Null for messages that come before WM_NCCREATE has stored the pointer, hence the checks on p
  // below.
  auto* p = reinterpret_cast<Preview*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrW(
          hwnd, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
      // Goes on to DefWindowProcW, whose result lets the creation continue.
      break;
    case WM_COMMAND:
      if (LOWORD(wp) == kPrintId && p) {
        std::string error;
        // A false with an empty text means the dialog was cancelled, which calls for no message.
        if (!PrintCardSheet(hwnd, *p->sheet, true, &error) && !error.empty()) {
          if (p->tellFailure)
            p->tellFailure(hwnd, error);
          else
            rt::RuntimeMessageBox(hwnd, error, kPrintFailureTitle, rt::kMsgIconError);
        }
      } else if (LOWORD(wp) == kCloseId) {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (p) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Ends at the bottom of the last page: two pages give 2 * 1139 + 36 = 2314, so a client
        // area 700 high scrolls up to 1614. The max with 0 below keeps the clamp range valid when
        // everything fits.
        int total = p->pages * (kPreviewPageH + kPreviewGap) + kToolbarH;
        p->scrollY = std::clamp(p->scrollY - GET_WHEEL_DELTA_WPARAM(wp), 0,
                                std::max(0, total - static_cast<int>(rc.bottom)));
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE) DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
      RECT body = {0, kToolbarH, rc.right, rc.bottom};
      FillRect(dc, &body, grey);
      DeleteObject(grey);
      if (p) {
        int x = std::max(kPreviewGap, static_cast<int>(rc.right - kPreviewPageW) / 2);
        for (int i = 0; i < p->pages; ++i) {
          int y = kToolbarH + kPreviewGap + i * (kPreviewPageH + kPreviewGap) - p->scrollY;
          if (y > rc.bottom || y + kPreviewPageH < kToolbarH) continue;
          RECT page = {x, y, x + kPreviewPageW, y + kPreviewPageH};
          FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
          DrawCardPage(dc, *p->sheet, i, x + kPreviewMargin, y + kPreviewMargin,
                       kPreviewPageW - 2 * kPreviewMargin, kPreviewPageH - 2 * kPreviewMargin);
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      // Ends the loop in PreviewCardSheet. A quit message here would end the program's outer loop
      // too.
      if (p) p->done = true;
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// Fills pages greedily. With a page height of 100 and three rows of 40 the pages are {1, 2} and
// {3, 3}; if rows 2 and 3 are merged, the break moves up and they are {1, 1} and {2, 3}.
std::vector<std::pair<int, int>> CardPageRows(const CardSheet& sheet, double scale,
                                              int pageHeight) {
  std::vector<std::pair<int, int>> pages;
  auto height = [&](int r) { return static_cast<int>(std::lround(sheet.RowHeight(r) * scale)); };
  int first = 1, used = 0;
  for (int r = 1; r <= sheet.RowCount(); ++r) {
    if (used + height(r) > pageHeight && r > first) {
      // Break before the lowest row of this page that no merged area spans.
      int cut = 0;
      // Stops above `first`, so that a page keeps at least one row. If no break is allowed the
      // page grows past its height, and DrawCardPage clips it.
      for (int b = r; b > first && !cut; --b)
        if (BreakAllowed(sheet, b)) cut = b;
      if (cut) {
        pages.push_back({first, cut - 1});
        first = cut;
        used = 0;
        // Rows from the cut up to r - 1 move to the new page and count towards its height.
        for (int k = cut; k < r; ++k) used += height(k);
      }
    }
    used += height(r);
  }
  if (first <= sheet.RowCount()) pages.push_back({first, sheet.RowCount()});
  return pages;
}

int DrawCardPage(HDC dc, const CardSheet& sheet, int page, int x, int y, int width, int height) {
  double scale = FitScale(sheet, width);
  auto pages = CardPageRows(sheet, scale, height);
  // Returns before the device context is touched, so callers pass page -1, even with a null dc,
  // just to count the pages.
  if (page < 0 || page >= static_cast<int>(pages.size())) return static_cast<int>(pages.size());
  // Clipping only ever narrows, so without the restore the next page drawn on this dc would be cut
  // to the area of this one.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, x, y, x + width + 1, y + height + 1);
  CardTable::PaintSheet(dc, sheet, scale, x, y, 0, 0, pages[page].first, pages[page].second);
  RestoreDC(dc, saved);
  return static_cast<int>(pages.size());
}

namespace {

// Prints every page of the sheet on a printer device context (the job named 登记卡).
// Prints every page; false with the step that the driver refused and its error code in `error`.
bool PrintOnDc(HDC dc, const CardSheet& sheet, const wchar_t* outputFile, std::string* error) {
  int pw = GetDeviceCaps(dc, HORZRES), ph = GetDeviceCaps(dc, VERTRES);
  int margin = GetDeviceCaps(dc, LOGPIXELSX) / 2;  // half an inch
  DOCINFOW di = {sizeof(di)};
  di.lpszDocName = L"\x767B\x8BB0\x5361";  // 登记卡
  di.lpszOutput = outputFile;
  const char* step = nullptr;
  DWORD code = 0;
  // Returns false so that it can follow ||, and reads the error code before another call can
  // replace it. No later step runs once ok is false, so the first failure is the one reported.
  auto failed = [&](const char* what) {
    step = what;
    code = GetLastError();
    return false;
  };
  bool ok = StartDocW(dc, &di) > 0 || failed("StartDoc");
  // The area must be the same as in the drawing call below, or the count would not fit the pages
  // drawn.
  int pages = ok ? DrawCardPage(dc, sheet, -1, 0, 0, pw - 2 * margin, ph - 2 * margin) : 0;
  for (int i = 0; ok && i < pages; ++i) {
    ok = StartPage(dc) > 0 || failed("StartPage");
    if (ok) DrawCardPage(dc, sheet, i, margin, margin, pw - 2 * margin, ph - 2 * margin);
    ok = ok && (EndPage(dc) > 0 || failed("EndPage"));
  }
  if (ok)
    ok = EndDoc(dc) > 0 || failed("EndDoc");
  else
    AbortDoc(dc);
  if (!ok && error) *error = kPrintFailurePrefix + PrintStepFailure(step, code);
  return ok;
}

}  // namespace

bool PrintCardSheet(HWND owner, const CardSheet& sheet, bool showDialog, std::string* error) {
  // The dialog (or its default) only chooses the printer and its settings; the device context
  // is made from the printer's name as every print of the program makes it, so that a printer
  // on the port FILE: asks for the file name here too.
  PRINTDLGW pd = {};
  pd.lStructSize = sizeof(pd);
  pd.hwndOwner = owner;
  // The same choice as for a report: printer and settings, no "print to file" box of its own
  // (a printer on the port FILE: asks for the file itself).
  pd.Flags =
      PD_HIDEPRINTTOFILE | PD_NOSELECTION | PD_NOPAGENUMS | (showDialog ? 0 : PD_RETURNDEFAULT);
  // With PD_RETURNDEFAULT no dialog appears and the default printer's handles are filled in; that
  // needs both handles null on entry, as the zeroed pd has them.
  const BOOL chosen = PrintDlgW(&pd);
  std::wstring printer;
  std::vector<BYTE> devmode;
  if (chosen && pd.hDevNames) {
    if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames))) {
      // The offset counts characters, not bytes, so the cast comes before the addition.
      printer = reinterpret_cast<const wchar_t*>(dn) + dn->wDeviceOffset;
      GlobalUnlock(pd.hDevNames);
    }
  }
  if (chosen && pd.hDevMode) {
    const SIZE_T size = GlobalSize(pd.hDevMode);
    if (const void* p = GlobalLock(pd.hDevMode)) {
      if (size >= sizeof(DEVMODEW))
        devmode.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
      GlobalUnlock(pd.hDevMode);
    }
  }
  if (pd.hDC) DeleteDC(pd.hDC);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  if (!chosen || printer.empty()) {
    // CommDlgExtendedError is 0 when the user cancelled; the empty text set then is what
    // PreviewProc takes as nothing to report.
    if (error) *error = !chosen && CommDlgExtendedError() == 0 && showDialog ? "" : kNoPrinterText;
    return false;
  }
  HDC dc = CreateDCW(L"WINSPOOL", printer.c_str(), nullptr,
                     devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()));
  if (!dc) {
    if (error) *error = kPrintFailurePrefix + PrintStepFailure("CreateDC", GetLastError());
    return false;
  }
  const bool ok = PrintOnDc(dc, sheet, nullptr, error);
  DeleteDC(dc);
  // An empty text would read as a cancelled dialog, so a failed job gets a general one.
  if (!ok && error && error->empty()) *error = kPrintRefusedText;
  return ok;
}

// Passes no DEVMODE, so the printer's default settings apply. An empty `outputFile` becomes null
// and leaves the output to the printer's own port.
bool PrintCardSheetOn(const std::wstring& printerName, const std::wstring& outputFile,
                      const CardSheet& sheet, std::string* error) {
  HDC dc = CreateDCW(L"WINSPOOL", printerName.c_str(), nullptr, nullptr);
  if (!dc) {
    if (error) *error = kPrintFailurePrefix + PrintStepFailure("CreateDC", GetLastError());
    return false;
  }
  const bool ok = PrintOnDc(dc, sheet, outputFile.empty() ? nullptr : outputFile.c_str(), error);
  DeleteDC(dc);
  if (!ok && error && error->empty()) *error = kPrintRefusedText;
  return ok;
}

void PreviewCardSheet(HWND owner, const CardSheet& sheet, PrintFailureTeller tellFailure) {
  static const bool registered = [] {
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = PreviewProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"KelvraCardPreview";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  Preview state{&sheet, std::move(tellFailure)};
  // Uses the same page area as WM_PAINT, so the count matches what is drawn. A sheet without rows
  // still shows one blank page.
  state.pages =
      std::max(1, DrawCardPage(nullptr, sheet, -1, 0, 0, kPreviewPageW - 2 * kPreviewMargin,
                               kPreviewPageH - 2 * kPreviewMargin));
  HWND hwnd = CreateWindowExW(0, L"KelvraCardPreview", L"\x6253\x5370\x9884\x89C8",  // 打印预览
                              WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 880, 760, owner,
                              nullptr, GetModuleHandleW(nullptr), &state);
  if (!hwnd) return;
  CreateWindowExW(0, L"BUTTON", L"\x6253\x5370", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 6, 72,
                  24, hwnd, reinterpret_cast<HMENU>(kPrintId), GetModuleHandleW(nullptr), nullptr);
  CreateWindowExW(0, L"BUTTON", L"\x5173\x95ED", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 88, 6, 72,
                  24, hwnd, reinterpret_cast<HMENU>(kCloseId), GetModuleHandleW(nullptr), nullptr);
  // An owner that was already disabled stays so afterwards, as whoever disabled it still relies on
  // that.
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  MSG m;
  while (!state.done && GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(hwnd, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  if (ownerWasEnabled) {
    EnableWindow(owner, TRUE);
    // The preview closed while its owner was disabled, so Windows may have activated some other
    // window.
    SetActiveWindow(owner);
  }
  if (!state.done) {  // the loop ended on a quit message: pass it on
    // Sends WM_DESTROY while `state` still exists, which PreviewProc writes to.
    DestroyWindow(hwnd);
    PostQuitMessage(static_cast<int>(m.wParam));
  }
}

}  // namespace kelvra
