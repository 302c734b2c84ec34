/*
 * Runs a modal dialog over ten page-settings texts and, optionally, a grid's column widths.
 * PreparePrintSettings keeps the state in a DialogContext on its stack and passes its address
 * through WM_INITDIALOG to DialogProc, which stores it in the window and hands it to the helpers.
 * Loading, filling and saving share one order of texts: left, right, top, bottom, header, footer,
 * orientation, paper name, width, height. Changes to column widths reach the grid at once, whereas
 * the store is written when the user saves and the texts pass validation.
 */
#include "print_services/page_settings_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/files/ini.h"
#include "core/text/text_convert.h"
#include "report/model/report_page_settings.h"
#include "report/report_print.h"

namespace kelvra {

namespace {

// Copying unit by unit works because wchar_t is 16 bits wide on Windows.
std::wstring W(const std::string& gbk) {
  std::u16string u = GbkToUtf16(gbk);
  return std::wstring(u.begin(), u.end());
}

std::string G(const std::wstring& w) { return Utf16ToGbk(std::u16string(w.begin(), w.end())); }

// ---- the dialog ----

constexpr COLORREF kReadOnlyBack = RGB(236, 236, 236);

// Lives as long as the modal call. The texts are copies, but `grid` and `store` are borrowed and
// must outlive the dialog. The font and brushes belong to the dialog and are freed in WM_DESTROY.
struct DialogContext {
  std::string file, section, key;
  // Column widths as texts, indexed by grid column. `current` is the base that scaling multiplies
  // and the list that Save writes.
  std::vector<std::string> defaults, current;
  GridColumnWidths* grid = nullptr;
  bool off = false;
  bool restored = false;  // "恢复列宽默认值" used
  const PrintSettingsStore* store = nullptr;
  std::vector<std::string> loaded;  // the ten values read when the dialog opened
  std::vector<PrinterPaper> printerPapers;
  HBRUSH greyBrush = nullptr;
  HBRUSH whiteBrush = nullptr;
  HFONT font = nullptr;
  bool sizesEditable = false;
};

// Shared by every dialog of the process until SetPrintSettingsTestHooks replaces it.
PrintSettingsTestHooks g_hooks;

void Message(HWND dlg, const wchar_t* text, UINT icon) {
  if (g_hooks.onMessage) {
    g_hooks.onMessage(text, icon);
    return;
  }
  MessageBoxW(dlg, text, L"打印设置", MB_OK | icon);
}

std::wstring Text(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  int n = GetWindowTextLengthW(h);
  // One extra unit holds the terminator that GetWindowTextW writes; the resize below cuts it off
  // again.
  std::wstring s(static_cast<size_t>(std::max(0, n)) + 1, L'\0');
  GetWindowTextW(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(0, n)));
  return s;
}

void SetText(HWND dlg, int id, const std::string& gbk) { SetDlgItemTextW(dlg, id, W(gbk).c_str()); }

std::string SizeText(double cm) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", cm);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // Stripping zeros can leave a bare point, so one zero goes back: 21 becomes "21.00", then "21.",
  // then "21.0", while 29.7 ends as "29.7".
  if (!s.empty() && s.back() == '.') s += '0';
  return s;
}

// The current paper name: the chosen list item.
std::string PaperName(HWND dlg) {
  HWND combo = GetDlgItem(dlg, kPsPaper);
  LRESULT i = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return {};
  LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return {};
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(n));
  return G(s);
}

// Keeps the flag and the boxes' read-only state in step. The repaint is needed because WM_CTLCOLOR
// picks the background from the flag.
void SetSizesEditable(HWND dlg, DialogContext& c, bool editable) {
  c.sizesEditable = editable;
  for (int id : {kPsPaperWidth, kPsPaperHeight}) {
    SendDlgItemMessageW(dlg, id, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
    InvalidateRect(GetDlgItem(dlg, id), nullptr, TRUE);
  }
}

void ShowPaperSize(HWND dlg, DialogContext& c, const std::string& name) {
  // Index 1 is landscape; no selection gives CB_ERR, which is negative and counts as portrait.
  bool landscape = SendDlgItemMessageW(dlg, kPsOrientation, CB_GETCURSEL, 0, 0) > 0;
  std::string w, h;
  if (!PaperSizeTexts(name, landscape, &w, &h)) {
    // A paper of the printer that the table does not list: the printer's own size.
    for (const auto& p : c.printerPapers) {
      if (G(p.name) == name && p.widthCm > 0 && p.lengthCm > 0) {
        // Printer sizes are taken as portrait and swapped for landscape: a paper 21.0 wide and
        // 29.7 long shows as 29.7 wide and 21.0 high.
        w = SizeText(landscape ? p.lengthCm : p.widthCm);
        h = SizeText(landscape ? p.widthCm : p.lengthCm);
        break;
      }
    }
  }
  SetText(dlg, kPsPaperWidth, w);
  SetText(dlg, kPsPaperHeight, h);
}

// Runs when the user picks a paper. The custom paper unlocks the size boxes and brings back the
// sizes read when the dialog opened; other papers lock them and show a looked-up size.
void ShowChosenPaper(HWND dlg, DialogContext& c) {
  std::string name = PaperName(dlg);
  if (name == kCustomPaperName) {
    SetSizesEditable(dlg, c, true);
    SetText(dlg, kPsPaperWidth, c.loaded[8]);
    SetText(dlg, kPsPaperHeight, c.loaded[9]);
  } else {
    SetSizesEditable(dlg, c, false);
    ShowPaperSize(dlg, c, name);
  }
}

void SelectPaper(HWND dlg, const std::string& name) {
  HWND combo = GetDlgItem(dlg, kPsPaper);
  std::wstring w = W(name);
  // A start index of -1 searches the list from its beginning.
  LRESULT i = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(w.c_str()));
  // CB_FINDSTRINGEXACT ignores case; names count exactly, so check the hit.
  if (i != CB_ERR) {
    LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring s(static_cast<size_t>(std::max<LRESULT>(0, n)) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
    if (s != w) i = CB_ERR;
  }
  if (i == CB_ERR && !name.empty()) {
    // A stored name the list does not hold still shows.
    i = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
  }
  // An empty name that was not found ends here with -1, which clears the selection.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i == CB_ERR ? -1 : i), 0);
}

// `v` must hold all ten texts in the shared order, as NormalizePageSettings returns them here; the
// indexes are not checked. Used both for the stored settings and for restoring the defaults.
void FillControls(HWND dlg, DialogContext& c, const std::vector<std::string>& v) {
  const int ids[] = {kPsLeft, kPsRight, kPsTop, kPsBottom, kPsHeader, kPsFooter};
  for (int i = 0; i < 6; ++i) SetText(dlg, ids[i], v[static_cast<size_t>(i)]);
  double o = PageSettingNumber(v[6]);
  // Exactly 1 selects landscape; other numbers fall back to portrait.
  SendDlgItemMessageW(dlg, kPsOrientation, CB_SETCURSEL, o == 1 ? 1 : 0, 0);
  SelectPaper(dlg, v[7]);
  // The sizes come from the texts, not from a lookup by paper name. CB_SETCURSEL sends no
  // CBN_SELCHANGE, so ShowChosenPaper does not run and overwrite them.
  SetText(dlg, kPsPaperWidth, v[8]);
  SetText(dlg, kPsPaperHeight, v[9]);
  SetSizesEditable(dlg, c, v[7] == kCustomPaperName);
}

HWND Child(HWND dlg, DialogContext& c, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
           int x, int y, int w, int h, DWORD ex = 0) {
  // For a child window the menu argument carries the control id, which GetDlgItem and WM_COMMAND
  // use later.
  HWND hw = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
  if (hw && c.font) SendMessageW(hw, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
  return hw;
}

// Size boxes of the custom paper take decimal numbers only.
LRESULT CALLBACK DecimalEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_CHAR) {
    wchar_t ch = static_cast<wchar_t>(wp);
    // Codes below 32 pass, so backspace and shortcuts such as Ctrl+C and Ctrl+V, which also arrive
    // as WM_CHAR, keep working.
    if (!(ch >= L'0' && ch <= L'9') && ch != L'.' && ch != L'\b' && ch >= 32) return 0;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// Positions are client pixels matching the 380 by 340 area set up in WM_INITDIALOG. The font must
// exist before this runs, because Child applies it and the label gaps are measured with it.
// Creation order is also the tab order.
void BuildControls(HWND dlg, DialogContext& c) {
  const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER;
  Child(dlg, c, L"BUTTON", L"打印设置", BS_GROUPBOX, 1100, 10, 8, 360, 212);
  struct Pair {
    const wchar_t* label;
    int id, x, y;
  } pairs[] = {{L"上：", kPsTop, 24, 32},      {L"下：", kPsBottom, 196, 32},
               {L"左：", kPsLeft, 24, 62},     {L"右：", kPsRight, 196, 62},
               {L"页眉：", kPsHeader, 24, 92}, {L"页脚：", kPsFooter, 196, 92}};
  for (const auto& p : pairs) {
    Child(dlg, c, L"STATIC", p.label, SS_RIGHT, -1, p.x, p.y + 3, 44, 20);
    Child(dlg, c, L"EDIT", L"", edit, p.id, p.x + 48, p.y, 100, 22);
  }
  Child(dlg, c, L"STATIC", L"方向：", SS_RIGHT, -1, 24, 125, 44, 20);
  HWND orient = Child(dlg, c, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                      kPsOrientation, 72, 122, 100, 120);
  // The order matters: the list index is the stored orientation value, 0 for portrait and 1 for
  // landscape.
  SendMessageW(orient, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"纵向"));
  SendMessageW(orient, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"横向"));
  Child(dlg, c, L"STATIC", L"纸型", SS_RIGHT, -1, 196, 125, 44, 20);
  HWND paper = Child(dlg, c, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kPsPaper,
                     244, 122, 100, 240);
  // Fallback papers, which Load replaces when the printer reports its own.
  for (const wchar_t* n : {L"A3", L"A4", L"A5", L"B4", L"B5", L"自定义"})
    SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
  // The size boxes sit in the gap between the two words of their labels.
  int gapX = 30, gapW = 60;
  if (HDC dc = GetDC(dlg)) {
    HGDIOBJ old = c.font ? SelectObject(dc, c.font) : nullptr;
    SIZE word{}, blanks{};
    GetTextExtentPoint32W(dc, L"宽度", 2, &word);
    GetTextExtentPoint32W(dc, L"                ", 16, &blanks);
    // With a word 24 pixels wide and blanks of 64, the box starts 26 pixels into the label and is
    // 60 wide, leaving the unit after it readable. The width never drops below 30.
    gapX = word.cx + 2;
    gapW = std::max(30L, blanks.cx - 4);
    if (old) SelectObject(dc, old);
    ReleaseDC(dlg, dc);
  }
  Child(dlg, c, L"STATIC", L"宽度                厘米", 0, -1, 24, 158, 160, 20);
  HWND pw = Child(dlg, c, L"EDIT", L"", edit, kPsPaperWidth, 24 + gapX, 155, gapW, 22);
  Child(dlg, c, L"STATIC", L"高度                厘米", 0, -1, 196, 158, 160, 20);
  HWND ph = Child(dlg, c, L"EDIT", L"", edit, kPsPaperHeight, 196 + gapX, 155, gapW, 22);
  SetWindowSubclass(pw, DecimalEditProc, 1, 0);
  SetWindowSubclass(ph, DecimalEditProc, 1, 0);
  Child(dlg, c, L"BUTTON", L"恢复边距默认值", WS_TABSTOP, kPsRestoreMargins, 24, 186, 140, 26);

  Child(dlg, c, L"BUTTON", L"表格设置", BS_GROUPBOX, 1101, 10, 228, 360, 62);
  Child(dlg, c, L"STATIC", L"同步缩放列宽：", 0, -1, 24, 256, 100, 20);
  Child(dlg, c, L"EDIT", L"", edit, kPsScale, 126, 253, 60, 22);
  Child(dlg, c, L"STATIC", L"%", 0, -1, 190, 256, 16, 20);
  Child(dlg, c, L"BUTTON", L"恢复列宽默认值", WS_TABSTOP, kPsRestoreWidths, 220, 251, 136, 26);

  Child(dlg, c, L"BUTTON", L"保存", WS_TABSTOP | BS_DEFPUSHBUTTON, kPsSave, 170, 302, 90, 28);
  Child(dlg, c, L"BUTTON", L"退出", WS_TABSTOP, kPsExit, 270, 302, 90, 28);
}

// Needs the controls from BuildControls. The paper list is rebuilt before FillControls, since
// clearing it afterwards would lose the selected paper and any stored name added to the list.
void Load(HWND dlg, DialogContext& c) {
  c.loaded =
      NormalizePageSettings(c.store->read(c.file, c.section, c.key, kDefaultPageSettingsText));
  c.printerPapers = PrinterPapers(DefaultPrinterName());
  if (!c.printerPapers.empty()) {
    HWND paper = GetDlgItem(dlg, kPsPaper);
    SendMessageW(paper, CB_RESETCONTENT, 0, 0);
    SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"自定义"));
    for (const auto& p : c.printerPapers)
      SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name.c_str()));
  }
  FillControls(dlg, c, c.loaded);
}

// Runs on each change of the percent box. The number is a change, not a target: 25 on a width of
// 120 gives floor(120 * 1.25) = 150. The result goes to both the grid and `current`, so that Save
// writes what the grid shows.
void ScaleColumnWidths(HWND dlg, DialogContext& c) {
  if (c.off || !c.grid) return;
  double p = PageSettingNumber(G(Text(dlg, kPsScale)));
  int n = c.grid->ColumnCount();
  for (int col = 0; col < n && static_cast<size_t>(col) < c.current.size(); ++col) {
    // A column of width 0 is skipped and stays hidden.
    if (c.grid->ColumnWidth(col) == 0) continue;
    double w = std::floor(PageSettingNumber(c.current[static_cast<size_t>(col)]) * (p / 100 + 1));
    // The negated comparison also catches NaN, and the upper limit keeps the cast below within the
    // range of int.
    if (!(w >= 0) || w > 100000) continue;  // a factor that makes no width on screen
    int width = static_cast<int>(w);
    c.grid->SetColumnWidth(col, width);
    c.current[static_cast<size_t>(col)] = std::to_string(width);
  }
}

// Resets `current` as well as the grid, so later scaling starts from the defaults. The loop stops
// at the shorter of the two column counts, and without a grid just the texts are reset.
void RestoreColumnWidths(DialogContext& c) {
  if (c.off) return;
  c.current = c.defaults;
  if (c.grid) {
    int n = c.grid->ColumnCount();
    for (size_t col = 0; col < c.current.size() && static_cast<int>(col) < n; ++col)
      c.grid->SetColumnWidth(static_cast<int>(col),
                             static_cast<int>(std::trunc(PageSettingNumber(c.defaults[col]))));
  }
  // Tells PreparePrintSettings to copy the defaults into the caller's widths after the dialog
  // closes.
  c.restored = true;
}

// Gathers the texts in the shared order and validates them before either write, so a rejected
// value leaves the store untouched and the dialog open for correction. Saving does not close the
// dialog either.
void Save(HWND dlg, DialogContext& c) {
  std::vector<std::string> v;
  for (int id : {kPsLeft, kPsRight, kPsTop, kPsBottom, kPsHeader, kPsFooter})
    v.push_back(RemoveAllBlanks(G(Text(dlg, id))));
  LRESULT o = SendDlgItemMessageW(dlg, kPsOrientation, CB_GETCURSEL, 0, 0);
  // The list index is stored as it is; no selection is stored as 0, portrait.
  v.push_back(std::to_string(o == CB_ERR ? 0 : o));
  v.push_back(RemoveAllBlanks(PaperName(dlg)));
  v.push_back(RemoveAllBlanks(G(Text(dlg, kPsPaperWidth))));
  v.push_back(RemoveAllBlanks(G(Text(dlg, kPsPaperHeight))));
  std::string problem;
  if (!ValidatePageSettings(v, &problem)) {
    Message(dlg, W(problem).c_str(), MB_ICONWARNING);
    return;
  }
  std::string text = JoinTexts(v, ",");
  bool ok = c.store->write(c.file, c.section, "设置列宽", JoinTexts(c.current, ","));
  // The call stands before `&& ok` so that the settings are written even if the widths failed;
  // success is reported when both writes worked.
  ok = c.store->write(c.file, c.section, c.key, RemoveAllBlanks(text)) && ok;
  if (ok)
    Message(dlg, L"完成", MB_ICONINFORMATION);
  else
    Message(dlg, L"保存失败", MB_ICONERROR);
}

// Messages can arrive before WM_INITDIALOG has stored the context, so `c` may be null and the
// cases that use it outside initialization check it first.
INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<DialogContext*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      c = reinterpret_cast<DialogContext*>(lp);
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      SetWindowTextW(dlg, L"打印设置");
      NONCLIENTMETRICSW ncm{};
      ncm.cbSize = sizeof ncm;
      // If the query fails the font stays null and the controls keep their default font.
      if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
        c->font = CreateFontIndirectW(&ncm.lfMessageFont);
      c->greyBrush = CreateSolidBrush(kReadOnlyBack);
      c->whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
      // The client area wanted in pixels, grown by caption and frame. It replaces the size given
      // in the template.
      RECT r{0, 0, 380, 340};
      AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_EXSTYLE)));
      RECT owner{};
      HWND parent = GetParent(dlg);
      if (parent)
        GetWindowRect(parent, &owner);
      else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &owner, 0);
      int w = r.right - r.left, h = r.bottom - r.top;
      // Centred over the owner: a dialog 400 wide over an owner 1000 wide starts 300 in. Over a
      // smaller owner the offset is held at 0, so the top left corners meet.
      SetWindowPos(dlg, nullptr, owner.left + std::max(0L, (owner.right - owner.left - w) / 2),
                   owner.top + std::max(0L, (owner.bottom - owner.top - h) / 2), w, h,
                   SWP_NOZORDER);
      BuildControls(dlg, *c);
      Load(dlg, *c);
      // Tests drive the dialog once it is on the screen; it then takes no focus from other
      // programs on the same display.
      if (g_hooks.onOpen) {
        // The delay lets initialization finish and the message loop start before the hook runs.
        SetTimer(dlg, 1, 150, nullptr);
        return FALSE;
      }
      return TRUE;
    }
    case WM_WINDOWPOSCHANGING:
      if (g_hooks.onOpen) {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        pos->flags |= SWP_NOACTIVATE;
        // Without `show` the dialog stays invisible, although its message loop runs as usual.
        if (!g_hooks.show) pos->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
      }
      break;
    case WM_TIMER:
      if (wp == 1) {
        // Stopped before the hook is called: a timer repeats, and a hook that dispatches messages
        // could otherwise be entered again.
        KillTimer(dlg, 1);
        if (g_hooks.onOpen) g_hooks.onOpen(dlg);
        return TRUE;
      }
      break;
    // A read-only edit box asks for its colours with WM_CTLCOLORSTATIC and an editable one with
    // WM_CTLCOLOREDIT, so both lead here.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      if (!c) break;
      int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
      if (id == kPsPaperWidth || id == kPsPaperHeight) {
        HDC dc = reinterpret_cast<HDC>(wp);
        COLORREF back = c->sizesEditable ? RGB(255, 255, 255) : kReadOnlyBack;
        // The text background must match the brush, or the characters would stand on a differently
        // coloured strip.
        SetBkColor(dc, back);
        // For the colour messages a dialog procedure returns the brush directly. The context still
        // owns it, so it must live until the window is destroyed.
        return reinterpret_cast<INT_PTR>(c->sizesEditable ? c->whiteBrush : c->greyBrush);
      }
      break;
    }
    case WM_COMMAND: {
      if (!c) break;
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == kPsPaper && code == CBN_SELCHANGE)
        ShowChosenPaper(dlg, *c);
      else if (id == kPsRestoreMargins && code == BN_CLICKED)
        FillControls(dlg, *c, NormalizePageSettings(kDefaultPageSettingsText));
      else if (id == kPsScale && code == EN_CHANGE)
        ScaleColumnWidths(dlg, *c);
      else if (id == kPsRestoreWidths && code == BN_CLICKED)
        RestoreColumnWidths(*c);
      else if (id == kPsSave && code == BN_CLICKED)
        Save(dlg, *c);
      else if ((id == kPsExit && code == BN_CLICKED) || id == IDCANCEL)
        EndDialog(dlg, 0);
      return TRUE;
    }
    case WM_CLOSE: EndDialog(dlg, 0); return TRUE;
    case WM_DESTROY:
      if (c) {
        // The context outlives the window, so the handles are cleared after deletion and cannot be
        // used or freed twice.
        if (c->font) DeleteObject(c->font);
        if (c->greyBrush) DeleteObject(c->greyBrush);
        if (c->whiteBrush) DeleteObject(c->whiteBrush);
        c->font = nullptr;
        c->greyBrush = c->whiteBrush = nullptr;
      }
      break;
    default: break;
  }
  return FALSE;
}

}  // namespace

PrintSettingsStore DefaultPrintSettingsStore() {
  return PrintSettingsStore{
      [](const std::string& file, const std::string& section, const std::string& key,
         const std::string& fallback) { return ReadIniText(file, section, key, fallback); },
      [](const std::string& file, const std::string& section, const std::string& key,
         const std::string& value) { return WriteIniText(file, section, key, value); }};
}

// Passing a default-constructed value brings the real message boxes and normal activation back.
void SetPrintSettingsTestHooks(PrintSettingsTestHooks hooks) { g_hooks = std::move(hooks); }

// Blocks until the dialog ends, which keeps `c` and the borrowed `grid` and `store` valid for
// every message. `currentWidths` is copied in and is not touched unless the defaults were
// restored.
void PreparePrintSettings(HWND owner, const std::string& iniFile, const std::string& section,
                          const std::string& key, const std::vector<std::string>& defaultWidths,
                          std::vector<std::string>& currentWidths, GridColumnWidths* grid,
                          bool tableSettingsOff, const PrintSettingsStore& store) {
  DialogContext c;
  c.file = iniFile;
  c.section = section;
  c.key = key;
  c.defaults = defaultWidths;
  c.current = currentWidths;
  c.grid = grid;
  c.off = tableSettingsOff;
  c.restored = false;
  c.store = &store;
  // An empty dialog template; the controls are made when it opens.
  struct alignas(4) Template {
    DLGTEMPLATE t;
    WORD menu, cls, title;
  } tpl{};
  tpl.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  tpl.t.cx = 250;
  tpl.t.cy = 220;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tpl.t, owner, DialogProc,
                          reinterpret_cast<LPARAM>(&c));
  if (c.restored) currentWidths = defaultWidths;
}

}  // namespace kelvra
