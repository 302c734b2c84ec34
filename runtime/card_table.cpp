/*
 * Shows a CardSheet in a scrolling, zooming child window and lets the user edit its cells in
 * place. Window messages enter through Proc, which finds the object and hands them to Handle; keys
 * and mouse then change the current cell, the scroll position or the editor, and invalidate the
 * window so that Paint redraws it through PaintSheet. Hit testing and the editor's place use
 * ColumnLeft and RowTop, while PaintSheet adds up the widths and heights itself, so both must
 * round in the same way. An edit runs from BeginEdit through EditProc to EndEdit, which writes the
 * typed text back to the sheet.
 */
#include "runtime/card_table.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>

#include "core/text/text_convert.h"
#include "runtime/win_text.h"

namespace kelvra {
namespace {

constexpr wchar_t kClassName[] = L"KelvraCardTable";
constexpr int kEditId = 1;
constexpr COLORREF kGridLine = RGB(216, 216, 216);
constexpr COLORREF kBorderLine = RGB(40, 40, 40);
constexpr COLORREF kCurrentFrame = RGB(30, 90, 200);
constexpr COLORREF kReadOnlyBack = RGB(246, 246, 240);

// The static initialiser runs the startup once, on the first call; later calls just return the
// token.
ULONG_PTR StartGdiplus() {
  static ULONG_PTR token = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR t = 0;
    Gdiplus::GdiplusStartup(&t, &input, nullptr);
    return t;
  }();
  return token;
}

// Draws encoded picture bytes centred in the cell. Empty or undecodable bytes leave the cell as it
// is.
void DrawPicture(HDC dc, const std::string& bytes, const RECT& r) {
  if (bytes.empty()) return;
  StartGdiplus();
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                      static_cast<UINT>(bytes.size()));
  if (!stream) return;
  Gdiplus::GpImage* image = nullptr;
  if (Gdiplus::DllExports::GdipLoadImageFromStream(stream, &image) == Gdiplus::Ok && image) {
    Gdiplus::GpGraphics* g = nullptr;
    if (Gdiplus::DllExports::GdipCreateFromHDC(dc, &g) == Gdiplus::Ok) {
      UINT w = 0, h = 0;
      Gdiplus::DllExports::GdipGetImageWidth(image, &w);
      Gdiplus::DllExports::GdipGetImageHeight(image, &h);
      // Fit inside the cell keeping the aspect ratio.
      double cw = r.right - r.left - 4, ch = r.bottom - r.top - 4;
      if (w > 0 && h > 0 && cw > 0 && ch > 0) {
        // The smaller ratio makes both sides fit, and small pictures are enlarged too. A 200x50
        // picture in a 104x54 cell has 100x50 to fill, so s is min(0.5, 1) = 0.5 and it is drawn
        // 100x25, 12 pixels below the margin.
        double s = std::min(cw / w, ch / h);
        double dw = w * s, dh = h * s;
        Gdiplus::DllExports::GdipDrawImageRectI(g, image,
                                                static_cast<INT>(r.left + 2 + (cw - dw) / 2),
                                                static_cast<INT>(r.top + 2 + (ch - dh) / 2),
                                                static_cast<INT>(dw), static_cast<INT>(dh));
      }
      Gdiplus::DllExports::GdipDeleteGraphics(g);
    }
    Gdiplus::DllExports::GdipDisposeImage(image);
  }
  // GDI+ may read from the stream as long as the image exists, so the stream is released after the
  // image is disposed of.
  stream->Release();
}

// LineTo leaves out the end point, so callers can pass a rectangle's exclusive right or bottom
// edge as the end.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// Each width is rounded on its own: 100 units give 38 pixels at scale 1 and 77 at scale 2.
// Positions therefore have to be sums of rounded widths, not a scaled total.
int Px(int units, double scale) {
  return static_cast<int>(std::lround(units / CardTable::kUnitsPerPixel * scale));
}

}  // namespace

CardTable* CardTable::Create(HWND parent, int id, int x, int y, int width, int height) {
  // Registration is tried once per process and its outcome kept. A class that already exists
  // counts as success.
  static bool registered = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return nullptr;
  auto* table = new CardTable();
  // The object travels as the creation parameter; Proc stores it in the window on WM_NCCREATE, so
  // hwnd_ is already set when this call returns.
  HWND hwnd = CreateWindowExW(
      WS_EX_CLIENTEDGE, kClassName, L"",
      WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP, x, y, width, height, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), table);
  if (!hwnd) {
    delete table;
    return nullptr;
  }
  return table;
}

CardTable* CardTable::FromWindow(HWND hwnd) {
  wchar_t cls[64] = {};
  // The class name is checked first because the user data of a window of another class need not be
  // a CardTable pointer.
  if (!hwnd || !GetClassNameW(hwnd, cls, 64) || lstrcmpW(cls, kClassName) != 0) return nullptr;
  return reinterpret_cast<CardTable*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void CardTable::Bind(CardSheet* sheet) {
  // An open edit is dropped rather than committed, so its text reaches neither the old sheet nor
  // the new one. A null sheet is allowed: the table is then blank, with nothing to scroll.
  EndEdit(false);
  sheet_ = sheet;
  row_ = col_ = selRow_ = selCol_ = 0;
  scrollX_ = scrollY_ = 0;
  Refresh();
}

bool CardTable::SetCurrentCell(int row, int col) {
  if (!sheet_ || !sheet_->Valid(row, col)) return false;
  // A cell inside a merged area stands for the area's top-left cell.
  if (const CellRange* m = sheet_->MergeAt(row, col)) {
    row = m->row1;
    col = m->col1;
  }
  // An open edit is committed before the move. Its text goes to editRow_ and editCol_, which do
  // not follow row_ and col_.
  if (IsEditing()) EndEdit(true);
  bool changed = row != row_ || col != col_;
  // Moving the current cell also collapses the selection onto it. The event fires last, when the
  // members already hold the new cell, and is left out when the cell stays the same.
  row_ = selRow_ = row;
  col_ = selCol_ = col;
  InvalidateRect(hwnd_, nullptr, FALSE);
  if (changed && onCurrentCellChanged) onCurrentCellChanged(row_, col_);
  return true;
}

void CardTable::SetSelectionEnd(int row, int col) {
  if (!sheet_ || !sheet_->Valid(row, col)) return;
  selRow_ = row;
  selCol_ = col;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CardTable::SetZoom(int percent) {
  zoom_ = std::clamp(percent, 10, 400);
  if (font_) DeleteObject(font_);
  // A null font makes the next WM_PAINT create one at the new zoom.
  font_ = nullptr;
  // The editor was placed and sized for the old zoom, so the edit is committed and closed instead
  // of being moved.
  if (edit_) EndEdit(true);
  Refresh();
}

// Left edge of a column as the sum of the rounded widths before it. Passing ColumnCount() + 1
// gives the right edge of the last column, which ContentWidth relies on. sheet_ must be set.
int CardTable::ColumnLeft(int col) const {
  int x = 0;
  for (int c = 1; c < col; ++c) x += Px(sheet_->ColumnWidth(c), zoom_ / 100.0);
  return x;
}

int CardTable::RowTop(int row) const {
  int y = 0;
  for (int r = 1; r < row; ++r)
    y += static_cast<int>(std::lround(sheet_->RowHeight(r) * zoom_ / 100.0));
  return y;
}

int CardTable::ContentWidth() const { return sheet_ ? ColumnLeft(sheet_->ColumnCount() + 1) : 0; }
int CardTable::ContentHeight() const { return sheet_ ? RowTop(sheet_->RowCount() + 1) : 0; }

RECT CardTable::CellRect(int row, int col) const {
  RECT r = {0, 0, 0, 0};
  if (!sheet_ || !sheet_->Valid(row, col)) return r;
  int r1 = row, c1 = col, r2 = row, c2 = col;
  if (const CellRange* m = sheet_->MergeAt(row, col)) {
    r1 = m->row1, c1 = m->col1, r2 = m->row2, c2 = m->col2;
  }
  r.left = ColumnLeft(c1) - scrollX_;
  r.top = RowTop(r1) - scrollY_;
  // The right and bottom edges are where the next column and row begin, so they lie outside the
  // cell. For a merged area they follow its last column and row.
  r.right = ColumnLeft(c2 + 1) - scrollX_;
  r.bottom = RowTop(r2 + 1) - scrollY_;
  return r;
}

bool CardTable::CellAt(POINT pt, int* row, int* col) const {
  if (!sheet_) return false;
  int x = pt.x + scrollX_, y = pt.y + scrollY_;
  if (x < 0 || y < 0) return false;
  // Counts up until the next column or row starts beyond the point. With two columns 38 pixels
  // wide, x = 37 is column 1 and x = 38 is column 2; at x = 76 the count reaches 3, past the last
  // column, and there is no cell. The result may lie inside a merged area, which SetCurrentCell
  // maps to its top-left cell.
  int c = 1, r = 1;
  while (c <= sheet_->ColumnCount() && ColumnLeft(c + 1) <= x) ++c;
  while (r <= sheet_->RowCount() && RowTop(r + 1) <= y) ++r;
  if (c > sheet_->ColumnCount() || r > sheet_->RowCount()) return false;
  *row = r;
  *col = c;
  return true;
}

bool CardTable::BeginEdit() {
  if (!sheet_ || !sheet_->Valid(row_, col_) || sheet_->Cell(row_, col_).readOnly) return false;
  if (sheet_->Cell(row_, col_).pictureMode == 3) return false;
  // An edit already open counts as success and keeps what has been typed.
  if (edit_) return true;
  RECT r = CellRect(row_, col_);
  // The edited cell is remembered apart from the current cell so that EndEdit writes to the right
  // place.
  editRow_ = row_;
  editCol_ = col_;
  // The height is in zoomed pixels: a row of 30 gets a single-line editor at 100% and a multi-line
  // one at 200%, where it is 60 high. PaintSheet uses the same limit for wrapping.
  bool multiline = r.bottom - r.top > 40;
  // WS_VISIBLE is left out so that the editor appears only after it has its font and selection.
  DWORD style =
      WS_CHILD | (multiline ? ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL : ES_AUTOHSCROLL);
  edit_ = CreateWindowExW(0, L"EDIT", Wide(sheet_->CellText(row_, col_)).c_str(), style, r.left + 1,
                          r.top + 1, r.right - r.left - 1, r.bottom - r.top - 1, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)),
                          GetModuleHandleW(nullptr), nullptr);
  if (!edit_) return false;
  SetWindowSubclass(edit_, EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SendMessageW(edit_, EM_SETSEL, 0, -1);
  ShowWindow(edit_, SW_SHOW);
  SetFocus(edit_);
  return true;
}

void CardTable::EndEdit(bool commit) {
  if (!edit_) return;
  HWND edit = edit_;
  // Cleared before the window is destroyed. Destroying it can send WM_KILLFOCUS, and EditProc then
  // finds that this editor is no longer current and posts no second commit.
  edit_ = nullptr;
  int len = GetWindowTextLengthW(edit);
  // One extra character leaves room for the terminator: a text of 3 needs a buffer of 4, which is
  // cut back to 3 afterwards.
  std::wstring w(static_cast<size_t>(len) + 1, L'\0');
  GetWindowTextW(edit, w.data(), len + 1);
  w.resize(static_cast<size_t>(len));
  // Must be asked before the window is destroyed. Handing the focus back lets the arrow keys go on
  // working in the table.
  bool hadFocus = GetFocus() == edit;
  DestroyWindow(edit);
  if (hadFocus) SetFocus(hwnd_);
  if (commit && sheet_ && sheet_->Valid(editRow_, editCol_)) {
    std::string text = Narrow(w);
    // Unchanged text is not written and raises no event, so opening and leaving a cell does not
    // count as an edit.
    if (text != sheet_->CellText(editRow_, editCol_)) {
      sheet_->SetCellText(editRow_, editCol_, text);
      if (onCellEdited) onCellEdited(editRow_, editCol_, text);
    }
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CardTable::Refresh() {
  if (!hwnd_) return;
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CardTable::UpdateScrollBars() {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  si.nMax = std::max(0, ContentWidth() - 1);
  si.nPage = static_cast<UINT>(rc.right);
  // Pulls the offset back when the content has shrunk or the window has grown. Content of 500
  // pixels in a window of 300 allows offsets 0 to 200; content that fits allows just 0.
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, ContentWidth() - static_cast<int>(rc.right)));
  si.nPos = scrollX_;
  SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
  si.nMax = std::max(0, ContentHeight() - 1);
  si.nPage = static_cast<UINT>(rc.bottom);
  scrollY_ = std::clamp(scrollY_, 0, std::max(0, ContentHeight() - static_cast<int>(rc.bottom)));
  si.nPos = scrollY_;
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

void CardTable::Scroll(int bar, int code) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  int& pos = bar == SB_HORZ ? scrollX_ : scrollY_;
  int page = bar == SB_HORZ ? rc.right : rc.bottom;
  int limit = std::max(0, (bar == SB_HORZ ? ContentWidth() : ContentHeight()) - page);
  // The drag position is read from the scroll bar because the one packed into the message has just
  // 16 bits.
  SCROLLINFO si = {sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd_, bar, &si);
  switch (code) {
    case SB_LINEUP: pos -= 20; break;
    case SB_LINEDOWN: pos += 20; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = limit; break;
    default: return;
  }
  pos = std::clamp(pos, 0, limit);
  // The editor is a child window at a fixed place and would not move with the cells, so scrolling
  // commits it.
  if (edit_) EndEdit(true);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void CardTable::MoveCurrent(int dRow, int dCol) {
  if (!sheet_ || sheet_->RowCount() == 0) return;
  // With no current cell the move starts from row 1, column 1, so Down leads to row 2.
  int r = row_ ? row_ : 1, c = col_ ? col_ : 1;
  // Step out of the current merged area in the direction of travel.
  if (const CellRange* m = sheet_->MergeAt(r, c)) {
    // From an area over rows 2 to 4, Down starts at row 4 and reaches row 5. Starting at row 2 it
    // would reach row 3, which SetCurrentCell maps back to row 2. Up and Left need no such step,
    // as the current cell is the area's top-left one.
    if (dRow > 0) r = m->row2;
    if (dCol > 0) c = m->col2;
  }
  r = std::clamp(r + dRow, 1, sheet_->RowCount());
  c = std::clamp(c + dCol, 1, sheet_->ColumnCount());
  SetCurrentCell(r, c);
}

void CardTable::PaintSheet(HDC dc, const CardSheet& sheet, double scale, int x0, int y0,
                           int currentRow, int currentCol, int firstRow, int lastRow) {
  if (lastRow <= 0 || lastRow > sheet.RowCount()) lastRow = sheet.RowCount();
  firstRow = std::max(1, firstRow);
  // The negative height asks for a character height rather than a line height: 18 pixels at scale
  // 1.5.
  HFONT font = CreateFontW(-static_cast<int>(std::lround(12 * scale)), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                           GB2312_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"宋体");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  // Indexed from 1, with one entry past the last cell for its far edge. Columns of 38 and 38 from
  // x0 = 0 give lefts[1] = 0, lefts[2] = 38 and lefts[3] = 76.
  std::vector<int> lefts(sheet.ColumnCount() + 2, x0), tops(sheet.RowCount() + 2, y0);
  for (int c = 1; c <= sheet.ColumnCount(); ++c)
    lefts[c + 1] = lefts[c] + Px(sheet.ColumnWidth(c), scale);
  for (int r = 1; r <= sheet.RowCount(); ++r)
    tops[r + 1] = tops[r] + static_cast<int>(std::lround(sheet.RowHeight(r) * scale));
  // Shifts all rows so that firstRow starts at y0. With rows 20 high and firstRow 3, tops[3] goes
  // from 40 to 0 and row 1 lies at -40, above the drawn part.
  const int shift = tops[firstRow] - y0;
  for (auto& t : tops) t -= shift;
  HPEN grid = CreatePen(PS_SOLID, 1, kGridLine);
  HPEN border = CreatePen(PS_SOLID, std::max(1, static_cast<int>(scale)), kBorderLine);
  HGDIOBJ oldPen = SelectObject(dc, grid);
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = 1; c <= sheet.ColumnCount(); ++c) {
      const CellRange* m = sheet.MergeAt(r, c);
      // A merged area is drawn with its first cell, or with the first drawn row it reaches.
      if (m && (m->col1 != c || (m->row1 != r && !(r == firstRow && m->row1 < r)))) continue;
      // The full extent is kept even when the area starts above firstRow: for rows 2 to 4 drawn
      // from row 3, the rectangle begins at row 2's top, above y0.
      int r1 = m ? m->row1 : r, r2 = m ? m->row2 : r, c2 = m ? m->col2 : c;
      RECT rc = {lefts[c], tops[r1], lefts[c2 + 1], tops[r2 + 1]};
      const SheetCell& cell = sheet.Cell(r, c);
      if (cell.readOnly) {
        HBRUSH b = CreateSolidBrush(kReadOnlyBack);
        FillRect(dc, &rc, b);
        DeleteObject(b);
      }
      // The cell before may have left the border pen selected.
      SelectObject(dc, grid);
      Line(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1);
      Line(dc, rc.right - 1, rc.top, rc.right - 1, rc.bottom);
      // Both styles get heavy top and bottom lines; 63 adds the left and right ones. They are
      // drawn after the grid lines so that they cover them.
      if (cell.style == 63 || cell.style == 53) {
        SelectObject(dc, border);
        Line(dc, rc.left, rc.top, rc.right, rc.top);
        Line(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1);
        if (cell.style == 63) {
          Line(dc, rc.left, rc.top, rc.left, rc.bottom);
          Line(dc, rc.right - 1, rc.top, rc.right - 1, rc.bottom);
        }
      }
      if (cell.pictureMode == 3 && !cell.picture.empty()) {
        DrawPicture(dc, cell.picture, rc);
      } else if (!cell.text.empty()) {
        RECT tr = {rc.left + 3, rc.top + 1, rc.right - 3, rc.bottom - 1};
        std::wstring w = Wide(cell.text);
        bool tall = rc.bottom - rc.top > 40 && !cell.readOnly;
        bool centred = cell.readOnly || cell.pictureMode != 0;
        // Text wraps just in editable cells over 40 pixels high whose pictureMode is 0; the rest
        // is one line, centred vertically. DT_NOPREFIX below keeps an ampersand in the text from
        // turning into an underline.
        UINT fmt = tall && !centred ? DT_WORDBREAK | DT_LEFT | DT_TOP
                                    : DT_SINGLELINE | DT_VCENTER | (centred ? DT_CENTER : DT_LEFT);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &tr,
                  fmt | DT_NOPREFIX | DT_END_ELLIPSIS);
      }
      // This matches for a merged area because SetCurrentCell stores its top-left cell. The
      // default of 0, 0 matches no cell, so callers that leave it out get no frame.
      if (r == currentRow && c == currentCol) {
        HPEN cur = CreatePen(PS_SOLID, 2, kCurrentFrame);
        SelectObject(dc, cur);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, rc.left + 1, rc.top + 1, rc.right, rc.bottom);
        SelectObject(dc, oldBrush);
        // Puts the grid pen back first, since a pen that is still selected cannot be deleted.
        SelectObject(dc, grid);
        DeleteObject(cur);
      }
    }
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(grid);
  DeleteObject(border);
  DeleteObject(font);
}

void CardTable::Paint(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  // Everything is drawn into a memory bitmap and copied over in one go, so no half-drawn sheet
  // shows on screen.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp =
      CreateCompatibleBitmap(dc, std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom));
  HGDIOBJ old = SelectObject(mem, bmp);
  FillRect(mem, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Scrolling is a negative origin: with scrollX_ at 50, column 1 starts 50 pixels left of the
  // window.
  if (sheet_) PaintSheet(mem, *sheet_, zoom_ / 100.0, -scrollX_, -scrollY_, row_, col_);
  BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

LRESULT CALLBACK CardTable::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                     DWORD_PTR data) {
  auto* self = reinterpret_cast<CardTable*>(data);
  if (msg == WM_KEYDOWN) {
    bool multiline = (GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
    if (wp == VK_ESCAPE) {
      // EndEdit destroys this very window, so the key branches return at once and do not pass the
      // message on.
      self->EndEdit(false);
      return 0;
    }
    // Enter ends the edit; in a multi-line cell Ctrl+Enter starts a new line instead.
    if (wp == VK_RETURN && !(multiline && GetKeyState(VK_CONTROL) < 0)) {
      self->EndEdit(true);
      self->MoveCurrent(1, 0);
      return 0;
    }
    if (wp == VK_TAB) {
      self->EndEdit(true);
      self->MoveCurrent(0, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
      return 0;
    }
  }
  // Keeps the characters that go with the handled keys out of the text.
  if (msg == WM_CHAR && (wp == VK_TAB || wp == VK_ESCAPE)) return 0;
  if (msg == WM_CHAR && wp == VK_RETURN && GetKeyState(VK_CONTROL) >= 0) return 0;
  if (msg == WM_CHAR && wp == 0x0A) {  // Ctrl+Enter arrives as a line feed
    // An EDIT control breaks lines at a carriage return and line feed pair, so the lone line feed
    // is replaced by both.
    SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\n"));
    return 0;
  }
  if (msg == WM_KILLFOCUS && self->edit_ == hwnd) {
    // Leaving the editor keeps what was typed.
    HWND to = reinterpret_cast<HWND>(wp);
    // Posted rather than done here, because the editor would be destroyed in the middle of its own
    // focus change. When the focus goes to the table itself nothing is posted.
    if (to != self->hwnd_) PostMessageW(self->hwnd_, WM_APP + 1, 0, 0);
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, EditProc, 1);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK CardTable::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // This comes during CreateWindowExW. Messages that arrive earlier find no object and get the
  // default handling below.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<CardTable*>(cs->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<CardTable*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The default handling runs while the object still exists. The pointer is then cleared before
    // the delete, and self must not be used afterwards.
    LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (self->font_) DeleteObject(self->font_);
    delete self;
    return r;
  }
  return self->Handle(msg, wp, lp);
}

LRESULT CardTable::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      // This font is for the in-place editor, which BeginEdit gives it to; PaintSheet creates its
      // own of the same size.
      if (!font_)
        font_ = CreateFontW(-static_cast<int>(std::lround(12 * zoom_ / 100.0)), 0, 0, 0, FW_NORMAL,
                            0, 0, 0, GB2312_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"宋体");
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    // Paint fills the whole client area, so erasing first would just add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: UpdateScrollBars(); return 0;
    case WM_HSCROLL: Scroll(SB_HORZ, LOWORD(wp)); return 0;
    case WM_VSCROLL: Scroll(SB_VERT, LOWORD(wp)); return 0;
    case WM_MOUSEWHEEL: {
      int delta = GET_WHEEL_DELTA_WPARAM(wp);
      if (onWheel) onWheel(delta);
      // Only the sign of the delta counts: each message scrolls one line step of 20 pixels.
      Scroll(SB_VERT, delta > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // The casts keep the sign: a low word of 0xFFFB becomes -5, not 65531.
      POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      SetFocus(hwnd_);
      if (onLeftButtonDown) onLeftButtonDown(pt);
      int r, c;
      if (CellAt(pt, &r, &c)) {
        if (wp & MK_SHIFT)
          SetSelectionEnd(r, c);
        else
          SetCurrentCell(r, c);
        // Reports the current cell, which after a Shift click is still the selection's first
        // corner and not the cell under the mouse.
        if (onClick) onClick(row_, col_);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      int r, c;
      if (CellAt(pt, &r, &c)) {
        SetCurrentCell(r, c);
        if (onDoubleClick) onDoubleClick(row_, col_);
        BeginEdit();
      }
      return 0;
    }
    // In a dialog this claims arrow keys and characters for the table; Tab is not claimed and
    // still moves between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_LEFT: MoveCurrent(0, -1); return 0;
        case VK_RIGHT: MoveCurrent(0, 1); return 0;
        case VK_UP: MoveCurrent(-1, 0); return 0;
        case VK_DOWN: MoveCurrent(1, 0); return 0;
        case VK_RETURN:
        case VK_F2: BeginEdit(); return 0;
        case VK_DELETE:
          if (sheet_ && sheet_->Valid(row_, col_) && !sheet_->Cell(row_, col_).readOnly &&
              !sheet_->CellText(row_, col_).empty()) {
            sheet_->SetCellText(row_, col_, "");
            if (onCellEdited) onCellEdited(row_, col_, "");
            InvalidateRect(hwnd_, nullptr, FALSE);
          }
          return 0;
      }
      break;
    case WM_CHAR:
      // Typing on a cell starts editing with the typed character.
      if (wp >= 0x20 && !IsEditing() && BeginEdit()) {
        // BeginEdit loads the old text, so it is cleared before the character is passed on and
        // typing replaces the cell's content.
        SetWindowTextW(edit_, L"");
        SendMessageW(edit_, WM_CHAR, wp, lp);
      }
      return 0;
    case WM_APP + 1:
      // The focus is checked again because it may have returned to the editor since the message
      // was posted.
      if (edit_ && GetFocus() != edit_) EndEdit(true);
      return 0;
    case WM_CTLCOLOREDIT:
      SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 230));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace kelvra
