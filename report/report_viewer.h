// The report viewer: a child window that shows a report as one continuous sheet (its visible
// report headers, the column titles and every record in record order), with a selected row,
// scrolling, double-click and selection-changed events.
#pragma once
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "report/model/report_layout.h"
#include "report/model/report_model.h"
#include "report/report_print.h"
#include "report/report_render.h"

namespace kelvra {

class ReportViewer {
 public:
  ReportViewer();
  ~ReportViewer();
  ReportViewer(const ReportViewer&) = delete;
  ReportViewer& operator=(const ReportViewer&) = delete;

  // Creates the child window in `parent`; false when it could not be made.
  bool Create(HWND parent, int id, int x, int y, int width, int height);
  HWND Window() const { return hwnd_; }
  void Move(int x, int y, int width, int height);

  // The report stays the caller's; it must outlive the viewer or be detached (nullptr).
  void Attach(Report* report);
  Report* AttachedReport() const { return report_; }

  // Generates the report (initialise and fetch-records events) and shows it from the top.
  void Start();
  // Generates it again; the selected row and the scroll position stay where they can.
  void Refresh();

  int RowCount() const;
  // The selected row, 0-based in record order; -1 when none.
  int SelectedRow() const { return selected_; }
  // Selects a row (-1 clears) and scrolls it into view; raises no event.
  void SetSelectedRow(int row);
  int FirstVisibleRow() const { return top_; }
  int VisibleRowCount() const;
  void ScrollToRow(int row);

  // Raised with the row when the user double-clicks a row, and when the user moves the
  // selection (click or keys).
  std::function<void(int row)> onDoubleClick;
  std::function<void(int row)> onSelectionChanged;

  // The record of the selected row (rows keep record order): -1 when none.
  int CurrentRecord() const { return selected_; }

  // The viewer's own commands, also on its context menu (right click) and keys (Ctrl+P print,
  // Ctrl+S export). Print generates the report again and prints every page, with the print
  // dialog when asked. ExportText writes the column titles and every row, tab-separated, as a
  // GBK text file (through a temporary file beside it); false when it could not be written.
  // A print that did not go through (PrintFailureText) is told through onPrintFailed, or in
  // the runtime's message box when that is not set.
  PrintOutcome Print(bool showDialog, PrintOptions options = {});
  std::function<void(HWND owner, const std::string& text)> onPrintFailed;
  bool ExportText(const std::wstring& path) const;
  enum Command { kCommandPrint = 1, kCommandExport = 2, kCommandFind = 3, kCommandColumn = 100 };

  // With sorting on, a click on a column title orders the rows by that column (a second click
  // reverses the order); the order is kept across Refresh. Off (the default) the rows keep
  // record order. The callers that delete by position leave it off.
  void SetSortable(bool sortable);
  // Orders the rows by a column (index into the detail grid's columns); -1 back to record order.
  void SortByColumn(int column, bool descending);
  int SortColumn() const { return sortColumn_; }
  // The column under a client point in the column titles, -1 elsewhere.
  int TitleColumnAt(int clientX, int clientY) const;
  // Shows or hides a column for this view and its prints (not stored; the report's own events
  // decide again at the next Start). The choice holds across Refresh and Print.
  void SetColumnShown(int column, bool shown);
  // When set, a column chosen on the context menu goes to the owner instead (column index and
  // the wanted state): a window that keeps its own stored column choices shows them through the
  // report's events, so the menu and its other column settings stay one set.
  std::function<void(int column, bool shown)> onColumnChosen;
  // Tests replace the context menu's modal loop: given the built menu, the command chosen (0
  // none). nullptr restores the real menu.
  static void SetMenuSeam(std::function<int(HMENU menu)> seam);
  // Moves a column to another place among the columns (with sorting on, a column title dragged
  // onto another one does this).
  void MoveColumn(int from, int to);
  // Selects the next row after the selected one (wrapping) that holds the text in any field;
  // the row, or -1 when none does.
  int FindNext(const std::string& text);
  // Runs a menu command as the user would (the print dialog, the save-file dialog).
  void RunCommand(int command);

  // A report whose fetch left some fields unread (ReportRecordset::MarkFieldUnread) has them
  // filled through this before anything here uses their values: a search, an order, showing a
  // column, an export. It returns false when they could not be had (the owner told the user);
  // the action then does not run. Without it such an action does not run either.
  std::function<bool()> onNeedAllValues;
  // Runs after each paint of the window (an owner waiting for its first screen).
  std::function<void()> onPainted;

  // Geometry for tests and callers: the client rectangle of a visible row (empty when the row
  // is not in view) and the row under a client point (-1 for none).
  RECT RowRect(int row) const;
  int RowAt(int clientX, int clientY) const;

  // What the window shows, drawn into a new bitmap of the client size.
  std::unique_ptr<Gdiplus::Bitmap> Snapshot();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Rebuild();
  void UpdateScrollBars();
  void SetScrollBar(int bar, int max, int page, int pos);
  void ApplyScrollBar(int bar);
  void DrawView(HDC dc, int width, int height);
  void UserSelect(int row);
  double RowHeightPx() const;
  int HeaderHeightPx() const;

  HWND hwnd_ = nullptr;
  Report* report_ = nullptr;
  ReportLayout layout_;  // fonts of every item drawn

  std::vector<LaidItem> header_;  // report headers and column titles, in cm from the sheet top
  double headerCm_ = 0;
  double sheetWidthCm_ = 0;
  double columnsCm_ = 0;
  void ApplySort();
  void ApplyLayoutChoices();
  // True when every value of the records is there (filled through onNeedAllValues if need be).
  bool AllValuesRead() const;
  class LayoutKeeper;
  std::vector<std::pair<std::string, bool>> shownChoices_;  // column name, shown
  int pressedTitle_ = -1;  // the column title under a left press, while sorting is on
  int selected_ = -1;
  bool sortable_ = false;
  int sortColumn_ = -1;
  bool sortDescending_ = false;
  int top_ = 0;      // first visible row
  int scrollX_ = 0;  // pixels
  double ppc_ = 96.0 / 2.54;
  ReportGdiCache gdi_;  // fonts of layout_, pens and brushes, kept across paints
  // The back buffer of the paints, kept while the size stays.
  HDC backDc_ = nullptr;
  HBITMAP backBitmap_ = nullptr;
  HGDIOBJ backOld_ = nullptr;
  SIZE backSize_{0, 0};
  void FreeBackBuffer();
  // The scroll bars (vertical, horizontal): max, page and position wanted and last set; a bar
  // is set only when they differ, and not before the first paint.
  int scrollWanted_[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  int scrollShown_[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  bool painted_ = false;
  bool framePainted_ = false;  // the frame was painted once
};

}  // namespace kelvra
