// The card table: a spreadsheet-like child window that shows and edits a CardSheet.
// Cells are drawn by column widths in sheet units (2.6 units a pixel) and row heights in pixels,
// both scaled by the zoom. Editable cells are edited in place by an EDIT child of the table, so a
// window that subclasses the table sees the editor's WM_CTLCOLOREDIT and WM_COMMAND messages.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/card/card_sheet.h"

namespace kelvra {

class CardTable {
 public:
  static constexpr double kUnitsPerPixel = 2.6;

  // Creates the table as a child of `parent`; the object lives until the window is destroyed
  // (it deletes itself then). Returns nullptr on failure.
  static CardTable* Create(HWND parent, int id, int x, int y, int width, int height);
  // The object behind a table window, or nullptr.
  static CardTable* FromWindow(HWND hwnd);

  HWND Window() const { return hwnd_; }

  // The sheet shown; the table does not own it. Binding resets the current cell to none.
  void Bind(CardSheet* sheet);
  CardSheet* Sheet() const { return sheet_; }

  // Current cell (0, 0 for none) and the selection's other corner.
  int CurrentRow() const { return row_; }
  int CurrentColumn() const { return col_; }
  bool SetCurrentCell(int row, int col);
  int SelectionEndRow() const { return selRow_; }
  int SelectionEndColumn() const { return selCol_; }
  void SetSelectionEnd(int row, int col);

  // Display scale in per cent (10 to 400).
  int Zoom() const { return zoom_; }
  void SetZoom(int percent);

  // Pixel rectangle of a cell (its whole merged area) in the table's client coordinates.
  RECT CellRect(int row, int col) const;
  // The cell under a client point; false when there is none.
  bool CellAt(POINT pt, int* row, int* col) const;

  // In-place editing of the current cell.
  bool BeginEdit();
  void EndEdit(bool commit);
  bool IsEditing() const { return edit_ != nullptr; }
  HWND EditorWindow() const { return edit_; }

  // Repaints after the sheet was changed from outside.
  void Refresh();

  // Draws the sheet at `scale` pixels per screen pixel into any device context (screen, bitmap,
  // printer), with its top-left corner at (x, y).
  // Only rows firstRow..lastRow are drawn (lastRow 0: to the end), the first of them at y.
  static void PaintSheet(HDC dc, const CardSheet& sheet, double scale, int x, int y,
                         int currentRow = 0, int currentCol = 0, int firstRow = 1, int lastRow = 0);

  // Events.
  std::function<void(int row, int col)> onCurrentCellChanged;
  std::function<void(int row, int col, const std::string& text)> onCellEdited;
  std::function<void(POINT pt)> onLeftButtonDown;
  std::function<void(int delta)> onWheel;
  std::function<void(int row, int col)> onClick;
  std::function<void(int row, int col)> onDoubleClick;

 private:
  CardTable() = default;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                   DWORD_PTR data);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Paint(HDC dc);
  void MoveCurrent(int dRow, int dCol);
  int ColumnLeft(int col) const;  // unscrolled, zoomed pixels
  int RowTop(int row) const;
  int ContentWidth() const;
  int ContentHeight() const;
  void UpdateScrollBars();
  void Scroll(int bar, int code);

  HWND hwnd_ = nullptr;
  HWND edit_ = nullptr;
  HFONT font_ = nullptr;
  CardSheet* sheet_ = nullptr;
  int row_ = 0, col_ = 0, selRow_ = 0, selCol_ = 0;
  int editRow_ = 0, editCol_ = 0;
  int zoom_ = 100;
  int scrollX_ = 0, scrollY_ = 0;
};

}  // namespace kelvra
