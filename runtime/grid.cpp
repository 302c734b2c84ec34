/*
 * Draws a scrollable grid of cells in its own window class and lets the user move through it and
 * edit it. Model changes arrive through onModelChange_, which marks the layout dirty and asks for
 * a repaint; Layout then rebuilds the running sums of row heights and column widths on which
 * painting, hit testing and scrolling rest, so it must run before those sums are read. Window
 * messages enter at WndProc and go on to OnMessage. An edit lays a child edit box or combo box
 * over the current cell in BeginEdit, and EndEdit hides it and writes the text back.
 */
#include "runtime/grid.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "core/text/text_convert.h"
#include "runtime/win_text.h"

namespace kelvra {

namespace {

constexpr UINT kMsgCommitChoice = WM_APP + 0x31;  // a drop-down item was chosen
// SetWindowSubclass and RemoveWindowSubclass find a subclass by procedure and id together, so both
// must be given this same value.
constexpr UINT_PTR kEditorSubclassId = 0x4B47;
constexpr int kEditId = 0xE01, kPwdId = 0xE02, kComboId = 0xE03;
constexpr COLORREF kLineColor = RGB(208, 215, 229);
constexpr COLORREF kFixedLineColor = RGB(160, 168, 184);
constexpr COLORREF kOutsideColor = RGB(250, 250, 250);
constexpr COLORREF kCurrentColor = RGB(32, 80, 160);

// The length call may report more than is really copied, so the buffer is sized by the first
// answer plus a terminator and then cut to the second.
std::wstring WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
  int got = GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

HFONT MakeFont(bool bold) {
  LOGFONTW lf{};
  // A negative height asks for characters 12 units high, without the internal leading that a
  // positive value would include.
  lf.lfHeight = -12;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, L"宋体", LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

}  // namespace

Grid::Grid() {
  // Both hooks capture this, so they are valid only while the object stays at its address.
  onModelChange_ = [this](GridChange change) { OnModelChanged(change); };
  onCurrentCellSet_ = [this] {
    // Moving the current cell from code commits a running edit first, so the caller's handler
    // already sees the new value. Setting the cell that is being edited leaves the edit open.
    if (editing_ && (CurrentRow() != editRow_ || CurrentColumn() != editCol_)) EndEdit(true);
    if (onCurrentCellChanged) onCurrentCellChanged(CurrentRow(), CurrentColumn());
  };
}

Grid::~Grid() {
  if (hwnd_) {
    // Detaching first keeps messages sent during destruction away from the dying object. WndProc
    // then skips its own WM_NCDESTROY cleanup too, which is why the back bitmap is also freed
    // here. font_ belongs to the caller and is not deleted.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (backBitmap_) DeleteObject(backBitmap_);
  if (defaultFont_) DeleteObject(defaultFont_);
  if (boldFont_) DeleteObject(boldFont_);
  if (callerBold_) DeleteObject(callerBold_);
}

const wchar_t* Grid::ClassName() { return L"KelvraGrid"; }

bool Grid::RegisterWindowClass() {
  WNDCLASSEXW wc{};
  // The class is registered once per module, and later grids find it here.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), ClassName(), &wc)) return true;
  wc.cbSize = sizeof wc;
  // Without this style Windows sends no WM_LBUTTONDBLCLK, which OnMessage uses to start an edit.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Grid::WndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = ClassName();
  return RegisterClassExW(&wc) != 0;
}

bool Grid::Create(HWND parent, int id, int x, int y, int width, int height) {
  // A second Create while the window exists fails and leaves that window alone. WM_NCDESTROY
  // clears hwnd_, so the same object can be given a window again later.
  if (hwnd_ || !RegisterWindowClass()) return false;
  // The object travels as the creation parameter, and WndProc stores the handle in hwnd_ during
  // WM_NCCREATE, so messages that arrive before this call returns already find it set.
  HWND hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, ClassName(), L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, x, y, width,
                              height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), this);
  return hwnd != nullptr;
}

int Grid::Id() const { return hwnd_ ? GetDlgCtrlID(hwnd_) : 0; }

HWND Grid::EditorHandle() const { return editing_ ? activeEditor_ : nullptr; }

void Grid::Move(int x, int y, int width, int height) {
  if (hwnd_) MoveWindow(hwnd_, x, y, std::max(width, 0), std::max(height, 0), TRUE);
}

void Grid::Show(bool visible) {
  // SW_SHOWNA makes the grid visible without activating it.
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

// The caller keeps ownership of the font, which must outlive its use here; the bold variant is
// made from it and owned by the grid. nullptr goes back to the default fonts. Editors that already
// exist are told now, and ones made later get their font in BeginEdit.
void Grid::SetFont(HFONT font) {
  font_ = font;
  if (callerBold_) DeleteObject(callerBold_);
  callerBold_ = nullptr;
  if (font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    callerBold_ = CreateFontIndirectW(&lf);
  }
  HFONT f = CellFont(false);
  for (HWND e : {edit_, editPwd_, combo_})
    if (e) SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  Invalidate();
}

HFONT Grid::CellFont(bool bold) const {
  // If no bold variant could be made from the caller's font, bold cells fall back to the plain
  // one.
  if (font_) return bold && callerBold_ ? callerBold_ : font_;
  return bold ? boldFont_ : defaultFont_;
}

// --- layout ------------------------------------------------------------------------------------

void Grid::OnModelChanged(GridChange change) {
  // Only a structural change can move cells. Any other change needs no more than the repaint at
  // the end.
  if (change == GridChange::Structure) {
    layoutDirty_ = true;
    if (editing_ && !ending_) {
      // A new width or height moves the editor along; rows or columns coming or going
      // leave the edited cell's place unknown, so the edit is dropped.
      if (RowCount() == editRows_ && ColumnCount() == editCols_) {
        PlaceEditor();
      } else {
        EndEdit(false);
      }
    }
  }
  Invalidate();
}

// Many model changes between two paints cost one InvalidateRect: the flag stays set until WM_PAINT
// clears it. It is cleared before the painting starts, so a change made meanwhile asks for another
// paint.
void Grid::Invalidate() {
  if (hwnd_ && !invalidPending_) {
    invalidPending_ = true;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

// Unlike Invalidate this ignores the pending flag, rebuilds the layout in any case and paints
// before returning.
void Grid::Refresh() {
  layoutDirty_ = true;
  if (hwnd_) {
    Layout();
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
  }
}

int Grid::ClientWidth() const {
  RECT rc{};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  return rc.right;
}

int Grid::ClientHeight() const {
  RECT rc{};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  return rc.bottom;
}

void Grid::Layout() {
  if (!layoutDirty_) return;
  // Cleared first because UpdateScrollBars may set it again and call Layout from inside this call.
  layoutDirty_ = false;
  int rows = RowCount(), cols = ColumnCount();
  // Entry r is the offset of row r and the last entry is the total: heights 20, 20, 30 give 0, 20,
  // 40, 70. The extra entry means that row r always ends at entry r + 1, and an empty grid still
  // has one entry.
  rowPrefix_.assign(static_cast<size_t>(rows) + 1, 0);
  for (int r = 0; r < rows; ++r)
    rowPrefix_[static_cast<size_t>(r) + 1] = rowPrefix_[static_cast<size_t>(r)] + RowHeight(r);
  colPrefix_.assign(static_cast<size_t>(cols) + 1, 0);
  for (int c = 0; c < cols; ++c)
    colPrefix_[static_cast<size_t>(c) + 1] = colPrefix_[static_cast<size_t>(c)] + ColumnWidth(c);
  int fr = std::min(FixedRows(), rows), fc = std::min(FixedColumns(), cols);
  // The fixed sizes must be known before the clamps below, since MaxTopRow and MaxLeftColumn
  // subtract them from the client area.
  fixedHeight_ = rowPrefix_[static_cast<size_t>(fr)];
  fixedWidth_ = colPrefix_[static_cast<size_t>(fc)];
  // Brings the scroll position back into range after rows or columns were removed or the window
  // grew.
  topRow_ = std::clamp(topRow_, fr, std::max(fr, MaxTopRow()));
  leftCol_ = std::clamp(leftCol_, fc, std::max(fc, MaxLeftColumn()));
  UpdateScrollBars();
}

// The greatest first row that still fills the body with rows down to the last.
int Grid::MaxTopRow() const {
  int rows = RowCount(), fr = std::min(FixedRows(), rows);
  // Walks up from the end while the tail still fits. With ten rows of 20, one of them fixed, and
  // room for 65, rows 7 to 9 take 60 and a fourth would make 80, so the answer is 7.
  int room = ClientHeight() - fixedHeight_;
  int r = rows;
  while (r > fr &&
         rowPrefix_[static_cast<size_t>(rows)] - rowPrefix_[static_cast<size_t>(r) - 1] <= room)
    --r;
  return std::max(r, fr);
}

int Grid::MaxLeftColumn() const {
  int cols = ColumnCount(), fc = std::min(FixedColumns(), cols);
  // The same walk as in MaxTopRow, over column widths.
  int room = ClientWidth() - fixedWidth_;
  int c = cols;
  while (c > fc &&
         colPrefix_[static_cast<size_t>(cols)] - colPrefix_[static_cast<size_t>(c) - 1] <= room)
    --c;
  return std::max(c, fc);
}

// Sets a scroll bar only when its values change: every call makes the bar redraw.
void Grid::SetBar(int bar, int max, int page, int pos, BarState* last) {
  if (last->max == max && last->page == page && last->pos == pos) return;
  *last = {max, page, pos};
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // SIF_DISABLENOSCROLL greys a bar that has nothing to scroll instead of hiding it, so showing
  // and hiding stay with FitScrollBars.
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = max;
  si.nPage = static_cast<UINT>(page);
  si.nPos = pos;
  SetScrollInfo(hwnd_, bar, &si, TRUE);
}

// Shows a scroll bar only where the cells do not fit: measured against the room the window
// offers without bars, less the other bar when that one is needed. True when a bar came or went
// (the client area changed size).
bool Grid::FitScrollBars() {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  const bool hadV = (style & WS_VSCROLL) != 0, hadH = (style & WS_HSCROLL) != 0;
  const int barW = GetSystemMetrics(SM_CXVSCROLL), barH = GetSystemMetrics(SM_CYHSCROLL);
  // Adds back what the present bars take away. A client width of 583 beside a 17 pixel vertical
  // bar means a room of 600, and so the decision does not depend on which bars happen to be there.
  const int roomW = rc.right + (hadV ? barW : 0), roomH = rc.bottom + (hadH ? barH : 0);
  const int contentW = colPrefix_.empty() ? 0 : colPrefix_.back();
  const int contentH = rowPrefix_.empty() ? 0 : rowPrefix_.back();
  bool needV = contentH > roomH, needH = contentW > roomW;
  // One bar can make the other necessary: content 590 wide fits a room of 600, but not the 583
  // left beside a vertical bar.
  if (needV && !needH) needH = contentW > roomW - barW;
  if (needH && !needV) needV = contentH > roomH - barH;
  if (needV == hadV && needH == hadH) return false;
  // A bar that goes keeps no stale values for the next time it comes.
  if (!needV) lastV_ = BarState();
  if (!needH) lastH_ = BarState();
  if (needV != hadV) ShowScrollBar(hwnd_, SB_VERT, needV);
  if (needH != hadH) ShowScrollBar(hwnd_, SB_HORZ, needH);
  return true;
}

void Grid::UpdateScrollBars() {
  if (!hwnd_) return;
  // Showing or hiding a bar resizes the client area, and the WM_SIZE that follows runs Layout and
  // comes back here. The flag keeps such an inner call from fitting the bars again; it goes on to
  // set their values.
  if (!fittingBars_) {
    fittingBars_ = true;
    const bool changed = FitScrollBars();
    if (changed) {
      // The client area has its new size: lay out against it (which sets the bars' values).
      layoutDirty_ = true;
      Layout();
    }
    fittingBars_ = false;
    // The nested Layout has already set the values for the new size.
    if (changed) return;
  }
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  int rows = RowCount(), fr = std::min(FixedRows(), rows);
  int cols = ColumnCount(), fc = std::min(FixedColumns(), cols);
  int maxTop = MaxTopRow();
  // The bar counts body rows, not pixels. With ten rows, one fixed and a greatest top row of 7,
  // the maximum is 8 and the page 3, so the last position is 8 - 3 + 1 = 6, which is row 7 once
  // the fixed row is added.
  int vMax = std::max(rows - fr - 1, 0);
  // When all rows fit, the page covers the whole range and leaves nothing to scroll.
  int vPage = maxTop <= fr ? vMax + 1 : std::max(rows - maxTop, 1);
  if (style & WS_VSCROLL) SetBar(SB_VERT, vMax, vPage, topRow_ - fr, &lastV_);
  int maxLeft = MaxLeftColumn();
  int hMax = std::max(cols - fc - 1, 0);
  int hPage = maxLeft <= fc ? hMax + 1 : std::max(cols - maxLeft, 1);
  if (style & WS_HSCROLL) SetBar(SB_HORZ, hMax, hPage, leftCol_ - fc, &lastH_);
}

// Fixed rows stay at their own offset, and the others are shifted by the top row: with one fixed
// row, all rows 20 high and topRow_ 5, row 6 lies at 20 + 120 - 100 = 40. A row scrolled out above
// gets a value less than fixedHeight_, which painting uses for merged areas that start out of
// sight. The sums must be up to date.
int Grid::RowTop(int row) const {
  if (row < FixedRows()) return rowPrefix_[static_cast<size_t>(row)];
  return fixedHeight_ + rowPrefix_[static_cast<size_t>(row)] -
         rowPrefix_[static_cast<size_t>(topRow_)];
}

// The horizontal counterpart of RowTop, with the same need for current sums.
int Grid::ColumnLeft(int col) const {
  if (col < FixedColumns()) return colPrefix_[static_cast<size_t>(col)];
  return fixedWidth_ + colPrefix_[static_cast<size_t>(col)] -
         colPrefix_[static_cast<size_t>(leftCol_)];
}

void Grid::ScrollTo(int topRow, int leftColumn) {
  Layout();
  int fr = std::min(FixedRows(), RowCount()), fc = std::min(FixedColumns(), ColumnCount());
  // Callers may pass positions out of range, such as the row count for the end; the clamp settles
  // them.
  int newTop = std::clamp(topRow, fr, std::max(fr, MaxTopRow()));
  int newLeft = std::clamp(leftColumn, fc, std::max(fc, MaxLeftColumn()));
  if (newTop == topRow_ && newLeft == leftCol_) return;
  // The editor is a child window that does not scroll with the cells, so the edit is committed
  // before the position changes. A call that moves nothing returned above and leaves the edit
  // open.
  if (editing_) EndEdit(true);
  topRow_ = newTop;
  leftCol_ = newLeft;
  UpdateScrollBars();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Grid::EnsureVisible(int row, int col) {
  Layout();
  if (!IsCell(row, col)) return;
  int top = topRow_, left = leftCol_;
  int bodyH = ClientHeight() - fixedHeight_, bodyW = ClientWidth() - fixedWidth_;
  // A fixed row is never scrolled, so it asks for no vertical movement.
  if (row >= FixedRows()) {
    // Scrolls no further than needed. With rows of 20, top at 1 and a body of 60, row 5 ends at
    // 120, so top goes to 3, where 120 - 60 = 60 fits. A row taller than the body ends up as the
    // top row and shows its start.
    if (row < top) top = row;
    while (top < row &&
           rowPrefix_[static_cast<size_t>(row) + 1] - rowPrefix_[static_cast<size_t>(top)] > bodyH)
      ++top;
  }
  if (col >= FixedColumns()) {
    if (col < left) left = col;
    while (left < col &&
           colPrefix_[static_cast<size_t>(col) + 1] - colPrefix_[static_cast<size_t>(left)] > bodyW)
      ++left;
  }
  ScrollTo(top, left);
}

// Gives the client rectangle of the cell, or of the whole merged area it belongs to. The rectangle
// can begin above or left of the body when the area is partly scrolled away. False, with the
// output untouched, means no such cell or one that is out of view.
bool Grid::CellRect(int row, int col, RECT* rect) {
  Layout();
  if (!IsCell(row, col)) return false;
  GridRange m(row, col, row, col);
  MergeAt(row, col, &m);
  // A merged area may reach past the last row or column, and the sums have no entries there.
  int r2 = std::min(m.row2, RowCount() - 1), c2 = std::min(m.col2, ColumnCount() - 1);
  RECT rc{ColumnLeft(m.col1), RowTop(m.row1), 0, 0};
  rc.right =
      rc.left + colPrefix_[static_cast<size_t>(c2) + 1] - colPrefix_[static_cast<size_t>(m.col1)];
  rc.bottom =
      rc.top + rowPrefix_[static_cast<size_t>(r2) + 1] - rowPrefix_[static_cast<size_t>(m.row1)];
  // The area is out of sight only when its last row is above the top row too.
  if (m.row1 >= FixedRows() && m.row1 < topRow_ && m.row2 < topRow_) return false;
  if (m.col1 >= FixedColumns() && m.col1 < leftCol_ && m.col2 < leftCol_) return false;
  if (rc.top >= ClientHeight() || rc.left >= ClientWidth()) return false;
  *rect = rc;
  return true;
}

// Finds the cell under a client point and reports the top-left cell of a merged area. The outputs
// are written only on success.
bool Grid::HitTest(POINT pt, int* row, int* col) {
  Layout();
  int rows = RowCount(), cols = ColumnCount();
  if (pt.x < 0 || pt.y < 0 || rows == 0 || cols == 0) return false;
  int r = -1, c = -1;
  if (pt.y < fixedHeight_) {
    // The first offset greater than the point belongs to the next row, so one less is the row hit:
    // with offsets 0, 20, 40 a y of 20 finds 40 at index 2 and gives row 1. A row of height 0 has
    // the same offset as its successor and is never hit.
    auto it = std::upper_bound(rowPrefix_.begin(),
                               rowPrefix_.begin() + std::min(FixedRows(), rows) + 1, pt.y);
    r = static_cast<int>(it - rowPrefix_.begin()) - 1;
  } else {
    // Turns the window position into an offset within the full content, undoing the shift made by
    // RowTop.
    int y = pt.y - fixedHeight_ + rowPrefix_[static_cast<size_t>(topRow_)];
    auto it = std::upper_bound(rowPrefix_.begin(), rowPrefix_.end(), y);
    r = static_cast<int>(it - rowPrefix_.begin()) - 1;
    // Below the last row the search runs off the end and gives the row count, which is no row.
    if (r >= rows) return false;
  }
  if (pt.x < fixedWidth_) {
    auto it = std::upper_bound(colPrefix_.begin(),
                               colPrefix_.begin() + std::min(FixedColumns(), cols) + 1, pt.x);
    c = static_cast<int>(it - colPrefix_.begin()) - 1;
  } else {
    int x = pt.x - fixedWidth_ + colPrefix_[static_cast<size_t>(leftCol_)];
    auto it = std::upper_bound(colPrefix_.begin(), colPrefix_.end(), x);
    c = static_cast<int>(it - colPrefix_.begin()) - 1;
    if (c >= cols) return false;
  }
  if (!IsCell(r, c)) return false;
  MergeAnchor(&r, &c);
  *row = r;
  *col = c;
  return true;
}

// --- painting ----------------------------------------------------------------------------------

// Paints one cell (or a merged area from its top-left cell). The DC's own brush and pen are
// recoloured instead of making GDI objects per cell; text is clipped to the cell.
void Grid::PaintCell(HDC dc, int row, int col, const RECT& rc) {
  bool fixed = CellSetOff(row, col) > 0;
  SetDCBrushColor(dc, static_cast<COLORREF>(CellBackColor(row, col)));
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  // Grid lines on the right and bottom edges.
  SetDCPenColor(dc, fixed ? kFixedLineColor : kLineColor);
  // Only two edges are drawn, so neighbours share one line instead of doubling it. LineTo leaves
  // out its end point, hence the target one pixel left of the cell. The DC pen must have been
  // selected by PaintTo.
  MoveToEx(dc, rc.right - 1, rc.top, nullptr);
  LineTo(dc, rc.right - 1, rc.bottom - 1);
  LineTo(dc, rc.left - 1, rc.bottom - 1);

  GridColumnKind kind = ColumnKind(col);
  bool body = row >= FixedRows();
  // Heading cells of a check column skip this branch and show their text.
  if (body && kind == GridColumnKind::Check) {
    // The box is at most 13 pixels and leaves 2 spare; a cell less than 7 pixels wide or high gets
    // none.
    int size = std::min(13, static_cast<int>(std::min(rc.right - rc.left, rc.bottom - rc.top)) - 2);
    if (size > 4) {
      RECT box{(rc.left + rc.right - size) / 2, (rc.top + rc.bottom - size) / 2, 0, 0};
      box.right = box.left + size;
      box.bottom = box.top + size;
      UINT state = DFCS_BUTTONCHECK | DFCS_FLAT | (CellChecked(row, col) ? DFCS_CHECKED : 0);
      if (IsReadOnly(row, col)) state |= DFCS_INACTIVE;
      DrawFrameControl(dc, &box, DFC_BUTTON, state);
    }
    return;
  }
  std::string shown = DisplayText(row, col);
  if (shown.empty()) return;
  std::wstring text = Wide(shown);
  GridAlign align = CellAlign(row, col);
  // General alignment is settled by content: fixed cells are centred, number columns and texts
  // that read as numbers go right, and the rest goes left.
  if (align == GridAlign::General) {
    double v = 0;
    if (fixed) {
      align = GridAlign::Centre;
    } else if (kind == GridColumnKind::Number || ParseWholeNumber(shown, &v)) {
      align = GridAlign::Right;
    } else {
      align = GridAlign::Left;
    }
  }
  HFONT font = CellFont(CellBold(row, col));
  // paintFont_ mirrors the font selected in the DC, so runs of cells in one font cost no
  // reselection. PaintTo sets its starting value.
  if (font != paintFont_) {
    SelectObject(dc, font);
    paintFont_ = font;
  }
  SetTextColor(dc, static_cast<COLORREF>(CellTextColor(row, col)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The clip stays inside the cell's right and bottom grid lines, so long text cannot draw over
  // them.
  RECT clip{rc.left + 2, rc.top + 1, rc.right - 3, rc.bottom - 1};
  int x = clip.left + 1;
  if (align == GridAlign::Right) x = clip.right - 1 - extent.cx;
  if (align == GridAlign::Centre) x = (clip.left + clip.right - extent.cx) / 2;
  if (x < clip.left + 1) x = clip.left + 1;  // too wide: show its start
  int y = (rc.top + rc.bottom - extent.cy) / 2;
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void Grid::PaintTo(HDC dc, const RECT& client) {
  // WM_PRINTCLIENT comes here directly, so the sums and the layout are settled here as well as in
  // WM_PAINT.
  SettleSums();
  Layout();
  SetDCBrushColor(dc, kOutsideColor);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  int rows = RowCount(), cols = ColumnCount();
  if (rows == 0 || cols == 0) return;
  // The saved state brings back the caller's font, pen, text mode and clipping at the end,
  // whatever the cells selected.
  int savedDc = SaveDC(dc);
  SelectObject(dc, GetStockObject(DC_PEN));
  SetBkMode(dc, TRANSPARENT);
  paintFont_ = CellFont(false);
  SelectObject(dc, paintFont_);
  int fr = std::min(FixedRows(), rows), fc = std::min(FixedColumns(), cols);

  // Visible rows and columns of each band: the fixed ones, then the scrolled ones that fit.
  auto visibleRows = [&](bool fixedBand) {
    std::vector<int> out;
    if (fixedBand) {
      for (int r = 0; r < fr; ++r) out.push_back(r);
    } else {
      // Stops at the first row that starts below the client area, so the cost follows what is
      // visible, not the row count.
      for (int r = topRow_; r < rows && RowTop(r) < client.bottom; ++r) out.push_back(r);
    }
    return out;
  };
  auto visibleCols = [&](bool fixedBand) {
    std::vector<int> out;
    if (fixedBand) {
      for (int c = 0; c < fc; ++c) out.push_back(c);
    } else {
      for (int c = leftCol_; c < cols && ColumnLeft(c) < client.right; ++c) out.push_back(c);
    }
    return out;
  };
  // Bodies first, fixed bands last, each clipped to its pane.
  const bool bands[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& band : bands) {
    bool fixedRowsBand = band[0], fixedColsBand = band[1];
    RECT pane{fixedColsBand ? 0 : fixedWidth_, fixedRowsBand ? 0 : fixedHeight_,
              fixedColsBand ? fixedWidth_ : client.right,
              fixedRowsBand ? fixedHeight_ : client.bottom};
    // A grid without fixed rows or columns, or a window smaller than them, leaves some panes
    // empty.
    if (pane.left >= pane.right || pane.top >= pane.bottom) continue;
    HRGN clip = CreateRectRgnIndirect(&pane);
    // The DC takes a copy of the region, so the original still has to be deleted after use.
    SelectClipRgn(dc, clip);
    // Kept per pane: an area that spans fixed and scrolled cells is painted in both panes, each
    // time clipped to its part.
    std::vector<int> paintedMerges;
    for (int r : visibleRows(fixedRowsBand)) {
      for (int c : visibleCols(fixedColsBand)) {
        // A merged area is painted once, from its top-left cell, wherever that lies (a merge
        // scrolled partly out of sight starts above or left of the pane and is clipped).
        GridRange m(r, c, r, c);
        if (MergeAt(r, c, &m)) {
          int id = m.row1 * 65536 + m.col1;
          if (std::find(paintedMerges.begin(), paintedMerges.end(), id) != paintedMerges.end())
            continue;
          paintedMerges.push_back(id);
        }
        int ar = m.row1, ac = m.col1;
        int r2 = std::min(m.row2, rows - 1), c2 = std::min(m.col2, cols - 1);
        int top = RowTop(ar), left = ColumnLeft(ac);
        RECT rc{
            left, top,
            left + colPrefix_[static_cast<size_t>(c2) + 1] - colPrefix_[static_cast<size_t>(ac)],
            top + rowPrefix_[static_cast<size_t>(r2) + 1] - rowPrefix_[static_cast<size_t>(ar)]};
        // Hidden rows and columns have size 0 and nothing to paint.
        if (rc.right <= rc.left || rc.bottom <= rc.top) continue;
        PaintCell(dc, ar, ac, rc);
      }
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
  }
  // The current cell's frame, drawn over whatever pane it lies in.
  RECT cur;
  if (CurrentRow() >= 0 && CellRect(CurrentRow(), CurrentColumn(), &cur)) {
    RECT body{fixedWidth_, fixedHeight_, client.right, client.bottom};
    // The frame is kept off the fixed bands unless the current cell lies in one, so a partly
    // scrolled cell does not draw its frame over the headings.
    if (CurrentRow() < fr) body.top = 0;
    if (CurrentColumn() < fc) body.left = 0;
    HRGN clip = CreateRectRgnIndirect(&body);
    SelectClipRgn(dc, clip);
    HPEN pen = CreatePen(PS_SOLID, 2, kCurrentColor);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // A pen two pixels wide is centred on its line, so the rectangle is drawn one pixel in to keep
    // the frame inside the cell.
    Rectangle(dc, cur.left + 1, cur.top + 1, cur.right, cur.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
  }
  RestoreDC(dc, savedDc);
}

// --- current cell and editing --------------------------------------------------------------------

void Grid::SetCurrentByUser(int row, int col) {
  SetCurrentCell(row, col);
  // Scrolls to the position the model now reports, not to the one asked for.
  EnsureVisible(CurrentRow(), CurrentColumn());
}

// Moves by a step of rows and columns, as the keys ask. With wrap, running off one end of a row
// goes on in the next or previous one. A grid without body cells ignores the call.
void Grid::MoveCurrent(int dr, int dc, bool wrap) {
  int rows = RowCount(), cols = ColumnCount();
  int fr = FixedRows(), fc = FixedColumns();
  if (rows <= fr || cols <= fc) return;
  int r = CurrentRow(), c = CurrentColumn();
  // With no current cell, any move goes to the first body cell, whatever its direction.
  if (r < 0 || c < 0) {
    SetCurrentByUser(fr, fc);
    return;
  }
  GridRange m(r, c, r, c);
  MergeAt(r, c, &m);
  // Going down or right starts from the far edge of a merged area; a step from its first cell
  // would land inside the same area again.
  if (dr > 0) r = m.row2;
  if (dc > 0) c = m.col2;
  r += dr;
  c += dc;
  if (wrap) {
    // With five columns, the first one fixed, a Tab from column 4 goes to column 1 of the next row
    // and a Shift+Tab from column 1 to column 4 of the previous one. In the last or first row the
    // move stays at the edge.
    if (c >= cols) {
      if (r + 1 < rows) {
        c = fc;
        ++r;
      } else {
        c = cols - 1;
      }
    } else if (c < fc) {
      if (r - 1 >= fr) {
        c = cols - 1;
        --r;
      } else {
        c = fc;
      }
    }
  }
  r = std::clamp(r, fr, rows - 1);
  c = std::clamp(c, fc, cols - 1);
  // Hidden columns (width 0) and rows (height 0) are stepped over; at the edge the move stops.
  int stepC = dc < 0 ? -1 : 1, stepR = dr < 0 ? -1 : 1;
  int tryC = c, tryR = r;
  while (tryC >= fc && tryC < cols && ColumnWidth(tryC) == 0) tryC += stepC;
  while (tryR >= fr && tryR < rows && RowHeight(tryR) == 0) tryR += stepR;
  // If only hidden columns or rows lay ahead, the search ran out of the body and the current
  // position is kept.
  if (tryC < fc || tryC >= cols) tryC = CurrentColumn() >= 0 ? CurrentColumn() : c;
  if (tryR < fr || tryR >= rows) tryR = CurrentRow() >= 0 ? CurrentRow() : r;
  SetCurrentByUser(tryR, tryC);
}

// The model is changed before the handler is called, so the handler reads the new state.
void Grid::ToggleCheck(int row, int col) {
  if (!IsUserEditable(row, col) || ColumnKind(col) != GridColumnKind::Check) return;
  SetCellChecked(row, col, !CellChecked(row, col));
  if (onCellChanged) onCellChanged(row, col);
}

void Grid::PlaceEditor() {
  RECT rc;
  // A cell that is out of view gives no rectangle, and the editor stays where it was.
  if (!activeEditor_ || !CellRect(editRow_, editCol_, &rc)) return;
  int height = rc.bottom - rc.top - 1;
  if (activeEditor_ == combo_) {
    // Index -1 addresses the closed field of the combo box, not its list items. A combo box does
    // not take its field height from MoveWindow, so it is set here to follow the row.
    SendMessageW(combo_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(height - 6, 8));
    // The height given to a drop-down combo box includes its list, so 180 pixels are added for
    // that.
    MoveWindow(combo_, rc.left, rc.top, rc.right - rc.left - 1, height + 180, TRUE);
  } else {
    MoveWindow(activeEditor_, rc.left + 1, rc.top + 1, rc.right - rc.left - 3, height - 2, TRUE);
  }
}

// Opens an editor on the current cell, either with the cell's text selected or, with replace, with
// the typed text and the caret behind it. While an edit is running it returns true and ignores the
// new text. Read-only cells and check cells give false.
bool Grid::BeginEdit(const std::wstring& typed, bool replace) {
  if (!hwnd_ || editing_) return editing_;
  int row = CurrentRow(), col = CurrentColumn();
  if (!IsUserEditable(row, col)) return false;
  GridColumnKind kind = ColumnKind(col);
  if (kind == GridColumnKind::Check) return false;
  // Scrolling comes before the editor is placed, because PlaceEditor needs a visible cell and
  // ScrollTo would end an edit already begun.
  EnsureVisible(row, col);
  HINSTANCE inst = GetModuleHandleW(nullptr);
  HFONT font = CellFont(false);
  // An editor is made on first use and then only hidden, so later edits reuse the same window. The
  // slot is passed by reference so that the new handle lands in the member.
  auto makeEdit = [&](HWND& slot, DWORD extra, int id) {
    if (!slot) {
      slot =
          CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL | extra, 0, 0, 10, 10, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
      SetWindowSubclass(slot, &Grid::EditorProc, kEditorSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
      SendMessageW(slot, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return slot;
  };
  if (kind == GridColumnKind::DropDown) {
    if (!combo_) {
      combo_ = CreateWindowExW(
          0, L"COMBOBOX", L"", WS_CHILD | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 0, 10,
          200, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), inst, nullptr);
      SendMessageW(combo_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      if (GetComboBoxInfo(combo_, &info)) comboEdit_ = info.hwndItem;
      SetWindowSubclass(combo_, &Grid::EditorProc, kEditorSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
      // The keys typed in a combo box go to its inner edit box, so that one is subclassed as well.
      if (comboEdit_)
        SetWindowSubclass(comboEdit_, &Grid::EditorProc, kEditorSubclassId,
                          reinterpret_cast<DWORD_PTR>(this));
    }
    // The one combo box serves all drop-down columns, so its list is filled anew for each edit.
    SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : ColumnItems(col)) {
      std::wstring w = Wide(item);
      SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
    }
    activeEditor_ = combo_;
  } else if (kind == GridColumnKind::Password) {
    activeEditor_ = makeEdit(editPwd_, ES_PASSWORD, kPwdId);
  } else {
    activeEditor_ = makeEdit(edit_, kind == GridColumnKind::Number ? ES_RIGHT : 0, kEditId);
    // The alignment style of an edit box is fixed at creation: number and text cells share
    // one box, so it is made again when the kind of cell changes.
    LONG_PTR style = GetWindowLongPtrW(edit_, GWL_STYLE);
    bool right = (style & ES_RIGHT) != 0;
    if (right != (kind == GridColumnKind::Number)) {
      RemoveWindowSubclass(edit_, &Grid::EditorProc, kEditorSubclassId);
      DestroyWindow(edit_);
      edit_ = nullptr;
      activeEditor_ = makeEdit(edit_, kind == GridColumnKind::Number ? ES_RIGHT : 0, kEditId);
    }
  }
  // The edit's state is complete before text, position and focus are set, since those calls can
  // send messages whose handlers look at it.
  editing_ = true;
  comboChosen_ = false;
  // Tags this edit, so that a choice posted during an earlier one is recognized as stale.
  ++editSerial_;
  editRow_ = row;
  editCol_ = col;
  // OnModelChanged compares these counts to tell a mere resize from rows or columns that came or
  // went.
  editRows_ = RowCount();
  editCols_ = ColumnCount();
  std::wstring text = replace ? typed : Wide(CellText(row, col));
  SetWindowTextW(activeEditor_, text.c_str());
  PlaceEditor();
  ShowWindow(activeEditor_, SW_SHOW);
  SetFocus(activeEditor_ == combo_ && comboEdit_ ? comboEdit_ : activeEditor_);
  HWND target = activeEditor_ == combo_ ? comboEdit_ : activeEditor_;
  if (target) {
    if (replace) {
      SendMessageW(target, EM_SETSEL, text.size(), text.size());
    } else {
      SendMessageW(target, EM_SETSEL, 0, -1);
    }
  }
  return true;
}

// Closes the editor and, with commit, writes its text to the cell. Does nothing without a running
// edit or when called again from inside itself.
void Grid::EndEdit(bool commit) {
  if (!editing_ || ending_) return;
  ending_ = true;
  HWND editor = activeEditor_;
  // Text and cell are taken before the state is cleared, because nothing below may rely on an edit
  // still running.
  std::wstring text = WindowText(editor);
  int row = editRow_, col = editCol_;
  // Hiding the editor and moving the focus send a lost-focus notice that would commit again. The
  // cleared flag and ending_ both stop that.
  editing_ = false;
  comboChosen_ = false;
  // The focus returns to the grid only if the editor still had it; when the user clicked another
  // control, that control keeps it.
  bool hadFocus = GetFocus() == editor || (editor == combo_ && GetFocus() == comboEdit_);
  if (editor == combo_) SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
  ShowWindow(editor, SW_HIDE);
  activeEditor_ = nullptr;
  if (hadFocus && hwnd_) SetFocus(hwnd_);
  // Released before the handlers below run, so one of them can begin a new edit.
  ending_ = false;
  if (!commit || !IsCell(row, col)) return;
  std::string value = Narrow(text);
  if (ColumnKind(col) == GridColumnKind::Number && onCheckNumber) {
    // A non-empty answer refuses the value: the cell keeps its old text and neither onCellChanged
    // nor onCellEdited is called.
    std::string refused = onCheckNumber(row, col, value);
    if (!refused.empty()) {
      if (onEditRefused) onEditRefused(row, col, refused);
      return;
    }
  } else if (ColumnKind(col) == GridColumnKind::Number) {
    // Empty text is passed on as it is, so a number cell can be cleared.
    double v = 0;
    // A number cell takes what reads as a number at the start of the typed text.
    if (!ParseWholeNumber(value, &v) && !value.empty())
      value = FormatFixedNumber(LeadingNumber(value), ColumnDecimals(col));
  }
  std::string before = CellText(row, col);
  SetCellText(row, col, value);
  // Compares what the model holds before and after, not what was typed, so a text stored in the
  // same form counts as no change. onCellEdited follows every accepted commit, changed or not.
  if (CellText(row, col) != before && onCellChanged) onCellChanged(row, col);
  if (onCellEdited) onCellEdited(row, col);
}

// Keys that end or steer an edit; true when handled.
bool Grid::OnEditorKey(HWND editor, WPARAM key) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool inCombo = editor == combo_ || editor == comboEdit_;
  bool dropped = inCombo && SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0);
  switch (key) {
    case VK_RETURN:
      if (dropped) {
        // The highlighted item is read before the list closes and selected again afterwards, so
        // its text stands in the field when EndEdit reads it.
        int sel = static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
        SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
        if (sel >= 0) SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
      }
      EndEdit(true);
      MoveCurrent(1, 0, false);
      return true;
    case VK_TAB:
      EndEdit(true);
      MoveCurrent(0, shift ? -1 : 1, true);
      return true;
    case VK_ESCAPE:
      // With the list open, the first Esc only closes it; the next one drops the edit.
      if (dropped) return false;
      EndEdit(false);
      return true;
    case VK_UP:
    case VK_DOWN:
      if (inCombo) return false;  // the list steps through its items
      EndEdit(true);
      MoveCurrent(key == VK_UP ? -1 : 1, 0, false);
      return true;
    default: return false;
  }
}

LRESULT CALLBACK Grid::EditorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                  DWORD_PTR ref) {
  Grid* grid = reinterpret_cast<Grid*>(ref);
  switch (msg) {
    // Claims Tab, Enter and Esc for the editor, which a dialog message loop would otherwise use
    // for itself.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, msg, wp, lp);
    case WM_KEYDOWN:
      if (grid->editing_ && grid->OnEditorKey(hwnd, wp)) return 0;
      break;
    case WM_CHAR:
      if (wp == VK_RETURN || wp == VK_TAB) return 0;  // handled as keys; no beep
      if (wp == VK_ESCAPE && (hwnd != grid->combo_ && hwnd != grid->comboEdit_)) return 0;
      // Filters typing only while no onCheckNumber decides. Codes below 32, such as Backspace,
      // pass. Pasted text does not come through here and is dealt with in EndEdit.
      if (grid->editing_ && grid->ColumnKind(grid->editCol_) == GridColumnKind::Number &&
          !grid->onCheckNumber && wp >= 32) {
        bool ok = (wp >= L'0' && wp <= L'9') || wp == L'.' || wp == L'-' || wp == L'+';
        if (!ok) {
          MessageBeep(MB_OK);
          return 0;
        }
      }
      break;
    // A subclass has to be taken off before its window is gone.
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &Grid::EditorProc, kEditorSubclassId); break;
    default: break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// --- window procedure
// ------------------------------------------------------------------------------

LRESULT CALLBACK Grid::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The first message that carries the creation parameter. Messages sent before it find no grid
  // and get default handling.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* grid = static_cast<Grid*>(cs->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(grid));
    grid->hwnd_ = hwnd;
    grid->defaultFont_ = MakeFont(false);
    grid->boldFont_ = MakeFont(true);
  }
  auto* grid = reinterpret_cast<Grid*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!grid) return DefWindowProcW(hwnd, msg, wp, lp);
  // Reached when the window goes while the object lives on, for instance with its parent. The
  // child editors are already destroyed by now, so their handles are only cleared. The remembered
  // bar values are reset because a later window starts with bars of its own.
  if (msg == WM_NCDESTROY) {
    grid->hwnd_ = nullptr;
    grid->edit_ = grid->editPwd_ = grid->combo_ = grid->comboEdit_ = grid->activeEditor_ = nullptr;
    grid->editing_ = false;
    grid->lastV_ = grid->lastH_ = BarState();
    if (grid->backBitmap_) DeleteObject(grid->backBitmap_);
    grid->backBitmap_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return grid->OnMessage(msg, wp, lp);
}

// Turns a scroll bar action into a new top row. Results out of range are left to the clamp in
// ScrollTo.
void Grid::OnVScroll(int code) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(hwnd_, SB_VERT, &si);
  int fr = std::min(FixedRows(), RowCount());
  int top = topRow_;
  // A page step keeps one row of the old view in sight: a page of 10 moves by 9.
  int page = std::max(static_cast<int>(si.nPage) - 1, 1);
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBTRACK:
    // Taken from GetScrollInfo because the message itself carries only 16 bits of the position.
    // Positions count from the first body row, hence the added fixed rows.
    case SB_THUMBPOSITION: top = fr + si.nTrackPos; break;
    case SB_TOP: top = fr; break;
    case SB_BOTTOM: top = RowCount(); break;
    default: return;
  }
  ScrollTo(top, leftCol_);
}

// Works as OnVScroll does, with columns counted from the first one that is not fixed.
void Grid::OnHScroll(int code) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(hwnd_, SB_HORZ, &si);
  int fc = std::min(FixedColumns(), ColumnCount());
  int left = leftCol_;
  int page = std::max(static_cast<int>(si.nPage) - 1, 1);
  switch (code) {
    case SB_LINELEFT: --left; break;
    case SB_LINERIGHT: ++left; break;
    case SB_PAGELEFT: left -= page; break;
    case SB_PAGERIGHT: left += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: left = fc + si.nTrackPos; break;
    case SB_LEFT: left = fc; break;
    case SB_RIGHT: left = ColumnCount(); break;
    default: return;
  }
  ScrollTo(topRow_, left);
}

LRESULT Grid::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Claims the erase as done: painting covers the whole client area from a bitmap, and an erase
    // in between would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      invalidPending_ = false;
      // Done before BeginPaint, since Layout may show or hide a scroll bar and so change the
      // client size read below.
      SettleSums();
      Layout();
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT client;
      GetClientRect(hwnd_, &client);
      if (client.right > 0 && client.bottom > 0) {
        // The bitmap is kept between paints and made anew only when the client size changes.
        if (!backBitmap_ || backSize_.cx != client.right || backSize_.cy != client.bottom) {
          if (backBitmap_) DeleteObject(backBitmap_);
          backBitmap_ = CreateCompatibleBitmap(dc, client.right, client.bottom);
          backSize_ = {client.right, client.bottom};
        }
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, backBitmap_);
        PaintTo(mem, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
        // A bitmap can be selected into one DC at a time and not deleted while selected, so it is
        // released before the memory DC goes.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(hwnd_, &client);
      PaintTo(reinterpret_cast<HDC>(wp), client);
      return 0;
    }
    case WM_SIZE:
      layoutDirty_ = true;
      Layout();
      if (editing_) PlaceEditor();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_VSCROLL: OnVScroll(LOWORD(wp)); return 0;
    case WM_HSCROLL: OnHScroll(LOWORD(wp)); return 0;
    case WM_MOUSEWHEEL: {
      int delta = GET_WHEEL_DELTA_WPARAM(wp);
      // Three rows per wheel notch: a delta of -240 is two notches towards the user and moves the
      // top row down by 6.
      ScrollTo(topRow_ - delta / WHEEL_DELTA * 3, leftCol_);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Committed before the hit test, because the handlers of the commit may change the layout
      // under the pointer.
      if (editing_) EndEdit(true);
      SetFocus(hwnd_);
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      int r, c;
      if (!HitTest(pt, &r, &c) || r < FixedRows() || c < FixedColumns()) return 0;
      // Taken before the cell is set: a click on the cell that was already current opens the
      // editor, while a first click only selects. Check cells toggle on any press.
      bool wasCurrent = r == CurrentRow() && c == CurrentColumn();
      SetCurrentByUser(r, c);
      if (ColumnKind(c) == GridColumnKind::Check) {
        ToggleCheck(r, c);
      } else if (msg == WM_LBUTTONDBLCLK || wasCurrent) {
        BeginEdit();
      }
      return 0;
    }
    case WM_KEYDOWN: {
      bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (wp) {
        case VK_UP: MoveCurrent(-1, 0, false); return 0;
        case VK_DOWN: MoveCurrent(1, 0, false); return 0;
        case VK_LEFT: MoveCurrent(0, -1, false); return 0;
        case VK_RIGHT: MoveCurrent(0, 1, false); return 0;
        case VK_TAB: MoveCurrent(0, shift ? -1 : 1, true); return 0;
        case VK_PRIOR:
          // A page is the number of default-height rows in the window less one, and at least 1: a
          // height of 200 with rows of 20 gives 9.
          MoveCurrent(-std::max(ClientHeight() / std::max(DefaultRowHeight(), 1) - 1, 1), 0, false);
          return 0;
        case VK_NEXT:
          MoveCurrent(std::max(ClientHeight() / std::max(DefaultRowHeight(), 1) - 1, 1), 0, false);
          return 0;
        case VK_HOME:
          if (CurrentRow() >= 0) SetCurrentByUser(CurrentRow(), FixedColumns());
          return 0;
        case VK_END:
          if (CurrentRow() >= 0) SetCurrentByUser(CurrentRow(), ColumnCount() - 1);
          return 0;
        case VK_RETURN:
        case VK_F2:
          if (ColumnKind(CurrentColumn()) == GridColumnKind::Check) {
            // F2 has no meaning on a check cell, so there only Enter acts.
            if (wp == VK_RETURN) ToggleCheck(CurrentRow(), CurrentColumn());
          } else {
            BeginEdit();
          }
          return 0;
        case VK_SPACE:
          if (ColumnKind(CurrentColumn()) == GridColumnKind::Check)
            ToggleCheck(CurrentRow(), CurrentColumn());
          return 0;
        default: break;
      }
      break;
    }
    case WM_CHAR:
      // Typing on a cell opens the editor with that character in place of the old text. Code 127
      // comes from Ctrl+Backspace and is no text.
      if (wp >= 32 && wp != 127 && !editing_ && CurrentRow() >= 0 &&
          ColumnKind(CurrentColumn()) != GridColumnKind::Check &&
          IsUserEditable(CurrentRow(), CurrentColumn())) {
        // The first character arrives before the editor exists, so it gets the same filter here as
        // later ones in EditorProc.
        if (ColumnKind(CurrentColumn()) == GridColumnKind::Number && !onCheckNumber &&
            !((wp >= L'0' && wp <= L'9') || wp == L'.' || wp == L'-' || wp == L'+')) {
          MessageBeep(MB_OK);
          return 0;
        }
        BeginEdit(std::wstring(1, static_cast<wchar_t>(wp)), true);
      }
      return 0;
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lp);
      UINT code = HIWORD(wp);
      if (from == combo_) {
        // The choice notice comes before the list closes. Closing without a choice leaves the flag
        // unset and the edit open.
        if (code == CBN_SELENDOK) comboChosen_ = true;
        // Posted, not done at once, so the combo box can finish closing its list before EndEdit
        // hides it.
        if (code == CBN_CLOSEUP && comboChosen_)
          PostMessageW(hwnd_, kMsgCommitChoice, editSerial_, 0);
        // Leaving the editor commits it, unless the focus moved because EndEdit is already closing
        // it.
        if (code == CBN_KILLFOCUS && editing_ && !ending_) EndEdit(true);
      } else if ((from == edit_ || from == editPwd_) && code == EN_KILLFOCUS && editing_ &&
                 !ending_) {
        EndEdit(true);
      }
      return 0;
    }
    case kMsgCommitChoice:
      // Only for the edit that was running when the item was chosen.
      if (editing_ && activeEditor_ == combo_ && wp == editSerial_) {
        int sel = static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
        // EndEdit reads the window text, so the chosen item is written there first. With nothing
        // selected, the typed text is committed.
        if (sel >= 0) {
          int len =
              static_cast<int>(SendMessageW(combo_, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0));
          std::wstring item(static_cast<size_t>(std::max(len, 0)) + 1, L'\0');
          SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                       reinterpret_cast<LPARAM>(item.data()));
          item.resize(static_cast<size_t>(std::max(len, 0)));
          SetWindowTextW(combo_, item.c_str());
        }
        EndEdit(true);
      }
      comboChosen_ = false;
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace kelvra
