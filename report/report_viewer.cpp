/*
 * Shows a report in a child window and lets the user scroll, select, sort, rearrange, print and
 * export it. Generate fills the report's records; Rebuild then lays out only the fixed header, and
 * rows are laid out one by one while DrawView paints the visible ones. Window messages enter
 * through Proc and go to Handle, which changes the selection or scroll position and invalidates
 * the window, leaving the drawing to WM_PAINT. Column visibility choices and the sort order are
 * stored in the viewer, apart from the report, so that they can be applied again after its events
 * have run.
 */
#include "report/report_viewer.h"

#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "core/text/text_convert.h"
#include "report/model/report_format.h"
#include "report/report_render.h"
#include "report/viewer_frame.h"
#include "runtime/dialogs.h"
#include "runtime/picture.h"
#include "runtime/win_text.h"

namespace kelvra {

namespace {

constexpr wchar_t kViewerClass[] = L"KelvraReportViewer";
constexpr double kSheetMarginCm = 0.2;
// 0xRRGGBB, like the colours of the report items.
constexpr uint32_t kSelectionColor = 0xCCE4FF;

// Registers the window class once for the process; a class that already exists under this name
// counts as success.
bool RegisterViewerClass(WNDPROC proc) {
  static bool done = false;
  if (done) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kViewerClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  done = true;
  return true;
}

// One callback for all viewers of the process. While it is set, the context menu is not shown and
// the callback's return value is taken as the chosen command.
std::function<int(HMENU)>& MenuSeam() {
  static std::function<int(HMENU)> seam;
  return seam;
}

}  // namespace

void ReportViewer::SetMenuSeam(std::function<int(HMENU menu)> seam) {
  MenuSeam() = std::move(seam);
}

ReportViewer::ReportViewer() = default;

ReportViewer::~ReportViewer() {
  if (hwnd_) {
    // Cleared first, so that the messages DestroyWindow sends go to the default procedure and not
    // into an object that is being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  FreeBackBuffer();
}

// May be called at any time, also with nothing or only half of the buffer made; the zero size
// makes the next WM_PAINT build a new one.
void ReportViewer::FreeBackBuffer() {
  if (backDc_) {
    // A bitmap can only be deleted once it is no longer selected, so the original one goes back in
    // first.
    SelectObject(backDc_, backOld_);
    DeleteDC(backDc_);
  }
  if (backBitmap_) DeleteObject(backBitmap_);
  backDc_ = nullptr;
  backBitmap_ = nullptr;
  backOld_ = nullptr;
  backSize_ = {0, 0};
}

// Makes the window once; a second call while it exists returns false. `this` travels in the
// creation parameters to Proc, which sets `hwnd_` before CreateWindowExW returns.
bool ReportViewer::Create(HWND parent, int id, int x, int y, int width, int height) {
  if (hwnd_ || !EnsureReportGdiplus() || !RegisterViewerClass(&ReportViewer::Proc)) return false;
  framePainted_ = false;
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, kViewerClass, L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, x, y, width,
                          height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  HDC dc = GetDC(hwnd_);
  if (dc) {
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    // 96 dpi gives 37.8 pixels per cm; layout positions and mouse hits are converted with this
    // factor.
    if (dpi > 0) ppc_ = dpi / 2.54;
    ReleaseDC(hwnd_, dc);
  }
  // The scroll bars keep the state they were made with until the first paint sets them.
  return true;
}

void ReportViewer::Move(int x, int y, int width, int height) {
  if (hwnd_) MoveWindow(hwnd_, x, y, width, height, TRUE);
}

// Switches to another report, or to none with nullptr, without generating it: Start does that.
// Only the pointer is stored, so the report has to live until another one is attached or the
// viewer ends.
void ReportViewer::Attach(Report* report) {
  report_ = report;
  header_.clear();
  layout_ = ReportLayout{};
  gdi_.ClearFonts();
  selected_ = -1;
  top_ = 0;
  scrollX_ = 0;
  UpdateScrollBars();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// A fresh start: drops the user's column choices, so the report's own visibility counts again, but
// keeps the sort order. Refresh is the counterpart that keeps the choices, the selection and the
// scroll position.
void ReportViewer::Start() {
  if (!report_) return;
  report_->Generate();
  shownChoices_.clear();
  ApplySort();
  selected_ = RowCount() > 0 ? 0 : -1;
  top_ = 0;
  scrollX_ = 0;
  Rebuild();
}

// Generates the report again and puts the viewer's state back on top, in this order: column
// choices, sorting, then the selection, which needs the new row count.
void ReportViewer::Refresh() {
  if (!report_) return;
  report_->Generate();
  ApplyLayoutChoices();
  ApplySort();
  int n = RowCount();
  // With 5 rows left, a selection at row 9 moves to row 4; with none left it becomes -1.
  if (selected_ >= n) selected_ = n - 1;
  if (n > 0 && selected_ < 0) selected_ = 0;
  top_ = std::clamp(top_, 0, std::max(0, n - 1));
  Rebuild();
}

// Turning sorting off forgets the column but leaves the rows in their present order until the
// records are read again.
void ReportViewer::SetSortable(bool sortable) {
  sortable_ = sortable;
  if (!sortable) sortColumn_ = -1;
}

// Makes sure that every field value is loaded before work that needs all of them, asking
// `onNeedAllValues` to load the rest. False when there is no such callback, when it refuses, or
// when values are still unread afterwards.
bool ReportViewer::AllValuesRead() const {
  const ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  if (!g || !g->recordset.HasUnreadFields()) return true;
  if (!onNeedAllValues || !onNeedAllValues()) return false;
  // Looked up again because the callback may have changed the report's grid.
  g = report_ ? report_->DetailGridIfAny() : nullptr;
  return !g || !g->recordset.HasUnreadFields();
}

void ReportViewer::ApplySort() {
  ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  if (!g || sortColumn_ < 0 || static_cast<size_t>(sortColumn_) >= g->columns.size()) return;
  if (!AllValuesRead()) return;
  g->recordset.SortRecords(g->recordset.FieldIndex(g->columns[sortColumn_].dataField),
                           sortDescending_);
}

// Choices are stored by column name, because positions change in MoveColumn; a name the grid no
// longer has is skipped.
void ReportViewer::ApplyLayoutChoices() {
  ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  if (!g) return;
  for (const auto& [name, shown] : shownChoices_)
    if (ReportColumn* c = g->FindColumn(name)) c->visible = shown;
}

void ReportViewer::SetColumnShown(int column, bool shown) {
  ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  if (!g || column < 0 || static_cast<size_t>(column) >= g->columns.size()) return;
  // Showing a column may need values that were not read yet; hiding one does not.
  if (shown && !AllValuesRead()) return;
  const std::string& name = g->columns[column].name;
  bool found = false;
  // A later choice for the same column overwrites the earlier one, so each name stands in the list
  // once.
  for (auto& choice : shownChoices_)
    if (choice.first == name) choice.second = shown, found = true;
  if (!found) shownChoices_.emplace_back(name, shown);
  g->columns[column].visible = shown;
  Rebuild();
}

// `to` is the position in the finished order. In A B C D, moving 0 to 2 first removes A (B C D)
// and then inserts it at 2: B C A D.
void ReportViewer::MoveColumn(int from, int to) {
  ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  if (!g) return;
  const int n = static_cast<int>(g->columns.size());
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  ReportColumn moved = std::move(g->columns[from]);
  g->columns.erase(g->columns.begin() + from);
  g->columns.insert(g->columns.begin() + to, std::move(moved));
  if (sortColumn_ == from) sortColumn_ = to;
  Rebuild();
}

// While the viewer prints, the report's events run again: this sink runs them and then puts the
// viewer's column choices and order back, so that the print shows what the viewer shows.
class ReportViewer::LayoutKeeper : public ReportEventSink {
 public:
  LayoutKeeper(ReportViewer& viewer, ReportEventSink* inner) : viewer_(viewer), inner_(inner) {}
  // The report's own handler runs first; applied before it, the choices could be overwritten by
  // what the handler sets.
  void OnInitialize(Report& report) override {
    if (inner_) inner_->OnInitialize(report);
    viewer_.ApplyLayoutChoices();
  }
  // Sorting has to wait until the inner sink has fetched the records.
  void OnFetchRecords(Report& report) override {
    if (inner_) inner_->OnFetchRecords(report);
    viewer_.ApplySort();
  }

 private:
  // Both are borrowed: the keeper lives on the stack of Print, and `inner_` may be null.
  ReportViewer& viewer_;
  ReportEventSink* inner_;
};

// Column -1 goes back to record order. Sorting rearranges the records themselves, so the old order
// can only be had by generating the report again.
void ReportViewer::SortByColumn(int column, bool descending) {
  if (!report_) return;
  if (column >= 0 && !AllValuesRead()) return;
  sortColumn_ = column;
  sortDescending_ = descending;
  // Back to record order needs the records again; an order is applied to what is there.
  if (column < 0)
    report_->Generate();
  else
    ApplySort();
  if (RowCount() > 0) selected_ = 0;
  top_ = 0;
  Rebuild();
}

// Finds the column whose title lies under a client point, or -1. The result indexes all columns,
// hidden ones included, as SortByColumn and MoveColumn expect.
int ReportViewer::TitleColumnAt(int clientX, int clientY) const {
  const ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  if (!g || !g->columnTitle.visible) return -1;
  const double y = clientY / ppc_;
  // The titles are the lowest band of the header, so they reach from `headerCm_` upwards by their
  // own height.
  if (y > headerCm_ || y < headerCm_ - g->columnTitle.height) return -1;
  // Makes x relative to the first column; the loop then takes off each visible width. With columns
  // 3 and 2 cm wide, x = 4 misses the first, becomes 1 and hits the second. A point in the left
  // margin stays negative and hits none.
  double x = (clientX + scrollX_) / ppc_ - kSheetMarginCm;
  for (size_t c = 0; c < g->columns.size(); ++c) {
    if (!g->columns[c].visible) continue;
    if (x >= 0 && x < g->columns[c].width) return static_cast<int>(c);
    x -= g->columns[c].width;
  }
  return -1;
}

// Searches from the row after the selection, or from row 0 when nothing is selected (-1 + 1). A
// hit is selected as if by the user, so `onSelectionChanged` is called.
int ReportViewer::FindNext(const std::string& text) {
  const ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  if (!g || !AllValuesRead()) return -1;
  const int row = g->recordset.FindRecord(text, selected_ + 1);
  if (row >= 0) UserSelect(row);
  return row;
}

int ReportViewer::RowCount() const {
  const ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  return g ? static_cast<int>(g->recordset.RecordCount()) : 0;
}

// Lays the header out again and resets the widths and scroll bars that depend on it. `report_`
// must not be null: callers check it first. Needed after each change of columns or records.
void ReportViewer::Rebuild() {
  layout_ = ReportLayout{};
  // The cache finds fonts by their index in the layout, and the new layout numbers its fonts
  // afresh.
  gdi_.ClearFonts();
  header_.clear();
  // Header bands span the page's width, or the columns when they are wider.
  double width = std::max(
      VisibleColumnsWidth(*report_),
      report_->printer.PageWidth() - report_->printer.leftMargin - report_->printer.rightMargin);
  // A page 21 cm wide with margins of 1.5 cm leaves 18 cm; with columns 20 cm wide the larger
  // value counts, and the sheet is 20.4 cm.
  sheetWidthCm_ = width + 2 * kSheetMarginCm;
  columnsCm_ = VisibleColumnsWidth(*report_);
  double y = kSheetMarginCm;
  for (const auto& band : report_->ReportHeaders()) {
    y += LayOutBand(*report_, *band, LaidRole::kReportHeader, kSheetMarginCm, y, width,
                    std::nullopt, layout_, header_);
  }
  y += LayOutColumnTitle(*report_, kSheetMarginCm, y, layout_, header_);
  FillPageFields(*report_, header_, 1, 1);
  headerCm_ = y;
  UpdateScrollBars();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Kept as a fraction of pixels so that rounding does not add up over many rows. The minimum of 4
// also keeps the divisions by this height away from zero.
double ReportViewer::RowHeightPx() const {
  const ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  return std::max(4.0, (g ? g->rowHeight : 0.6) * ppc_);
}

int ReportViewer::HeaderHeightPx() const { return static_cast<int>(std::lround(headerCm_ * ppc_)); }

// Counts whole rows only: 400 pixels with rows of 22.68 give 17. At least 1, so that paging still
// moves when the header fills the window.
int ReportViewer::VisibleRowCount() const {
  if (!hwnd_) return 0;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  int h = rc.bottom - HeaderHeightPx();
  return std::max(1, static_cast<int>(h / RowHeightPx()));
}

void ReportViewer::UpdateScrollBars() {
  if (!hwnd_) return;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  // The vertical bar counts rows. Windows lets the thumb go up to max - page + 1: for 100 rows
  // with 20 visible that is 99 - 20 + 1 = 80, the same last top row as in ScrollToRow.
  SetScrollBar(SB_VERT, std::max(0, RowCount() - 1), VisibleRowCount(), top_);
  int sheetPx = static_cast<int>(std::lround(sheetWidthCm_ * ppc_));
  // The horizontal bar counts pixels. Clamping here lets WM_HSCROLL store any value in `scrollX_`
  // and call this method afterwards.
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, sheetPx - static_cast<int>(rc.right)));
  SetScrollBar(SB_HORZ, std::max(0, sheetPx - 1), static_cast<int>(std::max(1L, rc.right)),
               scrollX_);
}

void ReportViewer::SetScrollBar(int bar, int max, int page, int pos) {
  int* wanted = scrollWanted_[bar == SB_VERT ? 0 : 1];
  wanted[0] = max;
  wanted[1] = page;
  wanted[2] = pos;
  // A window that is not on the screen (its parent still hidden) takes the bar at once without
  // drawing it: its showing draws the frame with the bars as they are. A window on the screen
  // that was never painted notes it: the first paint sets the bars, and each is drawn once.
  if (painted_ || !IsWindowVisible(hwnd_)) ApplyScrollBar(bar);
}

// Skips a bar that already shows these values, which saves redrawing it at each update; a negative
// maximum leaves the bar alone.
void ReportViewer::ApplyScrollBar(int bar) {
  const int* wanted = scrollWanted_[bar == SB_VERT ? 0 : 1];
  int* shown = scrollShown_[bar == SB_VERT ? 0 : 1];
  if (wanted[0] < 0 || std::equal(wanted, wanted + 3, shown)) return;
  std::copy(wanted, wanted + 3, shown);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // SIF_DISABLENOSCROLL greys out a bar that is not needed instead of hiding it, so the client
  // area keeps its size.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = wanted[0];
  si.nPage = static_cast<UINT>(wanted[1]);
  si.nPos = wanted[2];
  SetScrollInfo(hwnd_, bar, &si, IsWindowVisible(hwnd_));
}

// Takes any row and clamps it, so callers need not check the range; the last page stays filled as
// far as there are rows.
void ReportViewer::ScrollToRow(int row) {
  int n = RowCount();
  int maxTop = std::max(0, n - VisibleRowCount());
  top_ = std::clamp(row, 0, maxTop);
  UpdateScrollBars();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Selects without telling `onSelectionChanged`; UserSelect does that. A negative row clears the
// selection, and one past the end becomes the last row.
void ReportViewer::SetSelectedRow(int row) {
  int n = RowCount();
  selected_ = (row < 0 || n == 0) ? -1 : std::min(row, n - 1);
  if (selected_ >= 0) {
    // Scrolls only as far as needed: with top row 0 and 20 rows visible, selecting row 25 makes
    // row 6 the top, so that 25 is the lowest whole row.
    int vis = VisibleRowCount();
    if (selected_ < top_)
      ScrollToRow(selected_);
    else if (selected_ >= top_ + vis)
      ScrollToRow(selected_ - vis + 1);
  }
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Compares the selection after clamping, so pressing Down on the last row raises no event.
void ReportViewer::UserSelect(int row) {
  int before = selected_;
  SetSelectedRow(row);
  if (selected_ != before && selected_ >= 0 && onSelectionChanged) onSelectionChanged(selected_);
}

// Prints what the viewer shows, reports a failure to the user, and then shows the report as the
// print left it.
PrintOutcome ReportViewer::Print(bool showDialog, PrintOptions options) {
  if (!report_) return PrintOutcome::kFailed;
  options.showDialog = showDialog;
  if (!options.owner) options.owner = hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr;
  // The report's own sink is replaced only for the duration of the print and must be put back
  // before `keeper` goes out of scope.
  ReportEventSink* inner = report_->EventSink();
  LayoutKeeper keeper(*this, inner);
  report_->SetEventSink(&keeper);
  PrintOutcome o = PrintReport(*report_, options);
  report_->SetEventSink(inner);
  const std::string failure = PrintFailureText(o);
  if (!failure.empty()) {
    if (onPrintFailed)
      onPrintFailed(options.owner, failure);
    else
      rt::RuntimeMessageBox(options.owner, failure, kPrintFailureTitle, rt::kMsgIconError);
  }
  // Printing ran the events again: show what was printed.
  int keep = selected_;
  Rebuild();
  // The print may have changed the number of rows; SetSelectedRow clamps the kept selection and
  // scrolls it into view.
  SetSelectedRow(keep);
  return o;
}

// Writes the visible columns as tab-separated lines, the titles first, with the records in their
// present order. The bytes go out in the encoding the report holds, without conversion.
bool ReportViewer::ExportText(const std::wstring& path) const {
  const ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
  if (!g || path.empty() || !AllValuesRead()) return false;
  // Tabs and line breaks inside a value would shift the columns, so they become spaces. Going byte
  // by byte does not break GBK text: the second byte of a GBK character is 0x40 or higher.
  auto clean = [](std::string t) {
    for (char& c : t) {
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return t;
  };
  std::string out;
  std::vector<size_t> cols;
  for (size_t i = 0; i < g->columns.size(); ++i) {
    if (g->columns[i].visible) cols.push_back(i);
  }
  for (size_t k = 0; k < cols.size(); ++k)
    out += (k ? "\t" : "") + clean(g->columns[cols[k]].title.text);
  out += "\r\n";
  const auto& rs = g->recordset;
  for (size_t r = 0; r < rs.RecordCount(); ++r) {
    for (size_t k = 0; k < cols.size(); ++k) {
      const ReportColumn& c = g->columns[cols[k]];
      int f = rs.FieldIndex(c.dataField);
      std::string v;
      // A column without a matching field gets an empty cell, which keeps the cells after it in
      // their places.
      if (f >= 0) {
        const ReportField& field = rs.Fields()[static_cast<size_t>(f)];
        // The column's own format goes before the field's.
        v = FormatReportValue(rs.Value(r, f), field.type,
                              c.content.format.empty() ? field.format : c.content.format);
      }
      out += (k ? "\t" : "") + clean(v);
    }
    out += "\r\n";
  }
  std::wstring temp = path + L".tmp";
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Comparing `written` with the full size also catches a text too long for a DWORD. The flush
  // puts the data on the disk before the file takes its final name.
  bool ok = WriteFile(h, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) &&
            written == out.size() && FlushFileBuffers(h);
  // Closed before the move: the file was opened without sharing, so it could not be renamed while
  // open.
  CloseHandle(h);
  if (ok)
    ok =
        MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

// Carries out a command from the context menu or the keyboard. Numbers from kCommandColumn up
// stand for columns: kCommandColumn + 3 switches the column at index 3. With `onColumnChosen` set,
// the owner decides and the viewer changes nothing itself.
void ReportViewer::RunCommand(int command) {
  if (command >= kCommandColumn) {
    const ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr;
    const int column = command - kCommandColumn;
    if (g && static_cast<size_t>(column) < g->columns.size()) {
      if (onColumnChosen)
        onColumnChosen(column, !g->columns[column].visible);
      else
        SetColumnShown(column, !g->columns[column].visible);
    }
  } else if (command == kCommandPrint) {
    Print(true);
  } else if (command == kCommandFind) {
    if (!AllValuesRead()) return;
    rt::InputBoxResult answer = rt::InputBox(hwnd_, "查找内容：", "查找");
    if (answer.ok && !answer.text.empty() && FindNext(answer.text) < 0)
      MessageBoxW(hwnd_, L"没有找到", L"提示", MB_OK | MB_ICONINFORMATION);
  } else if (command == kCommandExport) {
    // Checked before the file dialog, so that the user is not asked for a name in vain.
    if (!AllValuesRead()) return;
    wchar_t file[MAX_PATH] = L"报表.txt";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = L"文本文件 (*.txt)\0*.txt\0所有文件 (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"txt";
    // OFN_NOCHANGEDIR keeps the dialog from changing the current directory of the whole process.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    // Cancelling the dialog shows no message; only a failed export does.
    if (GetSaveFileNameW(&ofn) && !ExportText(file))
      MessageBoxW(hwnd_, L"导出失败", L"提示", MB_OK | MB_ICONERROR);
  }
}

// Gives the client rectangle of a row, or an empty one when it lies above the top row, past the
// last row or below the window. A row cut off by the lower edge still gets its full height.
RECT ReportViewer::RowRect(int row) const {
  RECT r{0, 0, 0, 0};
  if (!hwnd_ || row < top_ || row >= RowCount()) return r;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  double y = HeaderHeightPx() + (row - top_) * RowHeightPx();
  if (y >= rc.bottom) return r;
  r.left = static_cast<LONG>(std::lround(kSheetMarginCm * ppc_)) - scrollX_;
  r.right = static_cast<LONG>(std::lround((kSheetMarginCm + columnsCm_) * ppc_)) - scrollX_;
  r.top = static_cast<LONG>(std::lround(y));
  r.bottom = static_cast<LONG>(std::lround(y + RowHeightPx()));
  return r;
}

// With the header 60 pixels high, rows of 24 and top row 10, y = 110 gives 10 + 50 / 24 = row 12.
// The horizontal position does not matter; the header and the space below the last row give -1.
int ReportViewer::RowAt(int clientX, int clientY) const {
  if (clientY < HeaderHeightPx()) return -1;
  int row = top_ + static_cast<int>((clientY - HeaderHeightPx()) / RowHeightPx());
  return row < RowCount() ? row : -1;
}

// Paints the whole view onto any device context of the given size; WM_PAINT and Snapshot share it.
void ReportViewer::DrawView(HDC dc, int width, int height) {
  RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (!report_) return;
  // Plain GDI on the screen: the viewer draws a screen of cells at every scroll.
  ReportGdiPainter painter(dc, layout_, ppc_, scrollX_, 0, &gdi_);
  // Rows first, then the fixed header over them.
  double rowCm = RowHeightPx() / ppc_;
  int n = RowCount();
  std::vector<LaidItem> rowItems;
  for (int r = top_; r < n; ++r) {
    // `rowCm` is computed back from RowHeightPx, so the minimum of 4 pixels holds here too and the
    // rows lie where RowAt and RowRect expect them.
    double y = headerCm_ + (r - top_) * rowCm;
    if (y * ppc_ >= height) break;
    if (r == selected_) painter.FillRow(y, rowCm, kSheetMarginCm, columnsCm_, kSelectionColor);
    rowItems.clear();
    // Laying out a row may add fonts to `layout_`; the painter refers to the same layout and makes
    // them when they are needed.
    LayOutDetailRow(*report_, r, kSheetMarginCm, y, layout_, rowItems);
    if (r == selected_) {
      for (auto& it : rowItems) it.backColor = kReportNoColor;  // the selection shows through
    }
    painter.Draw(rowItems);
  }
  // Clears whatever rows have drawn into the header's area before the header goes on top.
  RECT head{0, 0, width, HeaderHeightPx()};
  FillRect(dc, &head, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  painter.Draw(header_);
}

// Draws the view afresh into a bitmap in memory, so the picture does not depend on the window
// being visible or uncovered.
std::unique_ptr<Gdiplus::Bitmap> ReportViewer::Snapshot() {
  if (!hwnd_ || !EnsureReportGdiplus()) return nullptr;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  int w = std::max(1L, rc.right), h = std::max(1L, rc.bottom);
  BITMAPINFO bi = rt::TopDownBitmapInfo(w, h);
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!mem || !dib) {
    if (dib) DeleteObject(dib);
    if (mem) DeleteDC(mem);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(mem, dib);
  DrawView(mem, w, h);
  // GDI may still hold drawing calls in its batch; they have to reach the bitmap's memory before
  // GDI+ reads it.
  GdiFlush();
  SelectObject(mem, old);
  auto bmp = std::make_unique<Gdiplus::Bitmap>(dib, nullptr);
  DeleteObject(dib);
  DeleteDC(mem);
  return bmp;
}

LRESULT CALLBACK ReportViewer::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The first message that carries the creation parameters: it ties the window to its viewer.
  // Messages before it find no pointer and get the default handling.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    reinterpret_cast<ReportViewer*>(cs->lpCreateParams)->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<ReportViewer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  // The last message of a window, also when its parent destroys it. Clearing `hwnd_` tells the
  // destructor that there is nothing left to destroy.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return self->Handle(msg, wp, lp);
}

LRESULT ReportViewer::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // DrawView fills the whole area itself; erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_NCPAINT: {
      // The first frame of a new viewer is copied when one was kept for the same state; else
      // the system draws it, and a whole first frame is kept. Later frames (the bars moved,
      // the pointer over them) are the system's.
      if (framePainted_) break;
      // Set before anything is tried, so the copying and keeping happen at most once per window.
      framePainted_ = true;
      ViewerFrameState state;
      if (!ReadViewerFrameState(hwnd_, &state)) break;
      const HRGN update = reinterpret_cast<HRGN>(wp);
      if (DrawKeptViewerFrame(hwnd_, state, update)) return 0;
      const LRESULT drawn = DefWindowProcW(hwnd_, msg, wp, lp);
      KeepViewerFrame(hwnd_, state, update);
      return drawn;
    }
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    // Kept frames show the old look, so they are dropped when the theme, colours or settings
    // change.
    case WM_SETTINGCHANGE: ForgetViewerFrames(); break;
    case WM_PAINT: {
      if (!painted_) {
        // From here on SetScrollBar applies new values at once; the two calls below catch up on
        // those noted before.
        painted_ = true;
        ApplyScrollBar(SB_VERT);
        ApplyScrollBar(SB_HORZ);
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT rc;
      GetClientRect(hwnd_, &rc);
      if (rc.right > 0 && rc.bottom > 0) {
        if (!backDc_ || backSize_.cx != rc.right || backSize_.cy != rc.bottom) {
          FreeBackBuffer();
          backDc_ = CreateCompatibleDC(dc);
          // Made compatible with the window's context, not with `backDc_`: a new memory context
          // holds a monochrome bitmap, and the buffer would come out in black and white.
          backBitmap_ = backDc_ ? CreateCompatibleBitmap(dc, rc.right, rc.bottom) : nullptr;
          if (backBitmap_) {
            backOld_ = SelectObject(backDc_, backBitmap_);
            backSize_ = {rc.right, rc.bottom};
          }
        }
        if (backBitmap_) {
          DrawView(backDc_, rc.right, rc.bottom);
          BitBlt(dc, 0, 0, rc.right, rc.bottom, backDc_, 0, 0, SRCCOPY);
        } else {
          // Without a buffer the view is drawn straight into the window, and what was made of the
          // buffer is freed so that the next paint tries again.
          FreeBackBuffer();
          DrawView(dc, rc.right, rc.bottom);
        }
      }
      EndPaint(hwnd_, &ps);
      if (onPainted) onPainted();
      return 0;
    }
    case WM_SIZE:
      UpdateScrollBars();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_VSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      GetScrollInfo(hwnd_, SB_VERT, &si);
      int pos = top_;
      switch (LOWORD(wp)) {
        case SB_LINEUP: --pos; break;
        case SB_LINEDOWN: ++pos; break;
        case SB_PAGEUP: pos -= VisibleRowCount(); break;
        case SB_PAGEDOWN: pos += VisibleRowCount(); break;
        case SB_THUMBTRACK:
        // Read from SCROLLINFO, because the position inside `wp` has only 16 bits and would wrap
        // beyond 65535 rows.
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_TOP: pos = 0; break;
        // One past the last row; ScrollToRow clamps it.
        case SB_BOTTOM: pos = RowCount(); break;
        default: break;
      }
      ScrollToRow(pos);
      return 0;
    }
    case WM_HSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      GetScrollInfo(hwnd_, SB_HORZ, &si);
      int pos = scrollX_;
      switch (LOWORD(wp)) {
        case SB_LINELEFT: pos -= 20; break;
        case SB_LINERIGHT: pos += 20; break;
        case SB_PAGELEFT: pos -= static_cast<int>(si.nPage); break;
        case SB_PAGERIGHT: pos += static_cast<int>(si.nPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        default: break;
      }
      scrollX_ = pos;
      UpdateScrollBars();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      int delta = GET_WHEEL_DELTA_WPARAM(wp);
      // One notch is WHEEL_DELTA and moves 3 rows. Turning away from the user gives a positive
      // delta and moves up; -240 moves 6 rows down.
      ScrollToRow(top_ - delta / WHEEL_DELTA * 3);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd_);
      if (sortable_) {
        pressedTitle_ = TitleColumnAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (pressedTitle_ >= 0) {
          // With the mouse captured, the release arrives here even when the pointer has left the
          // window.
          SetCapture(hwnd_);
          return 0;
        }
      }
      int row = RowAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      if (row >= 0) UserSelect(row);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (pressedTitle_ < 0) break;
      // Copied and cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and would reset
      // `pressedTitle_` anyway.
      const int from = pressedTitle_;
      pressedTitle_ = -1;
      if (GetCapture() == hwnd_) ReleaseCapture();
      // Clicking the same title again turns the order round: ascending first, then descending,
      // then ascending again.
      const int to = TitleColumnAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      // Released on the same title: sort; on another title: the column moves there.
      if (to == from)
        SortByColumn(from, from == sortColumn_ && !sortDescending_);
      else if (to >= 0)
        MoveColumn(from, to);
      return 0;
    }
    // When another window takes the mouse, the press is dropped and a later release does nothing.
    case WM_CAPTURECHANGED: pressedTitle_ = -1; break;
    case WM_LBUTTONDBLCLK: {
      int row = RowAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      if (row >= 0) {
        UserSelect(row);
        if (onDoubleClick) onDoubleClick(row);
      }
      return 0;
    }
    case WM_CONTEXTMENU: {
      HMENU menu = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING | (report_ ? 0 : MF_GRAYED), kCommandPrint, L"打印...\tCtrl+P");
      AppendMenuW(menu, MF_STRING | (RowCount() ? 0 : MF_GRAYED), kCommandExport,
                  L"导出文本...\tCtrl+S");
      AppendMenuW(menu, MF_STRING | (RowCount() ? 0 : MF_GRAYED), kCommandFind, L"查找...\tCtrl+F");
      if (const ReportDetailGrid* g = report_ ? report_->DetailGridIfAny() : nullptr) {
        HMENU columns = CreatePopupMenu();
        // Each item's number carries the column's index, hidden columns included, which RunCommand
        // takes apart again.
        for (size_t c = 0; c < g->columns.size() && c < 500; ++c)
          AppendMenuW(columns, MF_STRING | (g->columns[c].visible ? MF_CHECKED : 0),
                      kCommandColumn + c, Wide(g->columns[c].title.text).c_str());
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(columns), L"显示和打印的列");
      }
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Windows sends (-1, -1) when the menu was opened from the keyboard; it then appears just
      // below the header.
      if (pt.x == -1 && pt.y == -1) {
        pt = {10, HeaderHeightPx()};
        ClientToScreen(hwnd_, &pt);
      }
      int cmd = MenuSeam() ? MenuSeam()(menu)
                           : TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0,
                                            hwnd_, nullptr);
      // Also destroys the submenu with the columns. The command runs afterwards, as it may open
      // dialogs of its own; 0 means that nothing was chosen.
      DestroyMenu(menu);
      if (cmd) RunCommand(cmd);
      return 0;
    }
    // In a dialog the arrow keys would otherwise move the focus to another control.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      if (GetKeyState(VK_CONTROL) < 0 && (wp == 'P' || wp == 'S' || wp == 'F')) {
        RunCommand(wp == 'P' ? kCommandPrint : wp == 'S' ? kCommandExport : kCommandFind);
        return 0;
      }
      int n = RowCount();
      if (n == 0) return 0;
      int row = selected_ < 0 ? 0 : selected_;
      switch (wp) {
        case VK_UP: row -= 1; break;
        case VK_DOWN: row += 1; break;
        case VK_PRIOR: row -= VisibleRowCount(); break;
        case VK_NEXT: row += VisibleRowCount(); break;
        case VK_HOME: row = 0; break;
        case VK_END: row = n - 1; break;
        case VK_RETURN:
          // Enter acts like a double click on the selected row and leaves the selection where it
          // is.
          if (selected_ >= 0 && onDoubleClick) onDoubleClick(selected_);
          return 0;

        default: return 0;
      }
      // The steps above may leave the range, for instance Page Up near the top; clamping ends them
      // at the first or last row.
      UserSelect(std::clamp(row, 0, n - 1));
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace kelvra
