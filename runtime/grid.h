// The runtime's advanced grid: a child window of its own class that shows a GridModel and edits
// it in place. It paints only the visible cells into a back buffer, scrolls by rows and columns
// with fixed heading rows and columns standing still, and edits a cell with an edit box (text,
// number, password) or an editable drop-down list; check cells toggle with a click or Space.
//
// Keys: arrows and Tab move the current cell (Shift+Tab back), Enter or F2 starts editing, a
// typed character starts editing with that character; while editing Enter commits and moves
// down, Tab commits and moves right, Up and Down (edit box) commit and move, Esc cancels.
//
// Everything the model offers is called on the grid directly (grid.SetCellText(...)); the
// window repaints itself after each change.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/grid/grid_model.h"

namespace kelvra {

class Grid : public GridModel {
 public:
  Grid();
  ~Grid() override;

  // The window class, registered once per process (Create does it when needed).
  static const wchar_t* ClassName();
  static bool RegisterWindowClass();

  // Creates the grid as a child of `parent` with the control id `id` (below 0xF000).
  bool Create(HWND parent, int id, int x, int y, int width, int height);
  HWND Handle() const { return hwnd_; }
  int Id() const;

  // --- events (run on the user-interface thread) ----------------------------------------
  // A cell became current, by the user or by SetCurrentCell.
  std::function<void(int row, int col)> onCurrentCellChanged;
  // The user changed a cell: an in-cell edit committed with a new text, a tick toggled.
  std::function<void(int row, int col)> onCellChanged;
  // An in-cell edit ended with a commit (after onCellChanged when the text changed).
  std::function<void(int row, int col)> onCellEdited;
  // When set, checks the text committed into a number cell: "" takes it as typed, any other
  // text refuses it: the cell keeps what it held and onEditRefused gets that text as the
  // message, after the editor is gone. While it is set, every character may be typed into a
  // number cell (the check tells what is wrong, nothing is dropped or re-read on the way).
  // Without it a number cell takes what reads as a number at the start of the typed text.
  std::function<std::string(int row, int col, const std::string& text)> onCheckNumber;
  std::function<void(int row, int col, const std::string& message)> onEditRefused;

  // --- editing ----------------------------------------------------------------------------
  // Starts editing the current cell; `typed` replaces the text (a typed first character).
  bool BeginEdit(const std::wstring& typed = std::wstring(), bool replace = false);
  // Ends editing: commit writes the editor's text into the cell, else it is dropped.
  void EndEdit(bool commit);
  bool IsEditing() const { return editing_; }
  HWND EditorHandle() const;  // the edit box or the combo box in use, 0 when not editing

  // --- view -------------------------------------------------------------------------------
  void Refresh();
  void EnsureVisible(int row, int col);
  int TopRow() const { return topRow_; }       // first scrolling row shown
  int LeftColumn() const { return leftCol_; }  // first scrolling column shown
  void ScrollTo(int topRow, int leftColumn);
  // The cell's rectangle in client coordinates (a merge's whole rectangle); false when the
  // cell is scrolled out of sight.
  bool CellRect(int row, int col, RECT* rect);
  // The cell under a client point (the merge anchor); false outside the cells.
  bool HitTest(POINT pt, int* row, int* col);
  // The font of the cells; the grid does not own it. 0 goes back to the default.
  void SetFont(HFONT font);
  // Paints the whole control into a device context of the client size.
  void PaintTo(HDC dc, const RECT& client);

  // --- window -----------------------------------------------------------------------------
  void Move(int x, int y, int width, int height);
  void Show(bool visible);

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR ref);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  bool OnEditorKey(HWND editor, WPARAM key);
  void OnModelChanged(GridChange change);
  void Invalidate();
  void Layout();
  struct BarState {
    int max = -1, page = -1, pos = -1;
  };
  void UpdateScrollBars();
  bool FitScrollBars();
  void SetBar(int bar, int max, int page, int pos, BarState* last);
  int RowTop(int row) const;  // client y, layout current
  int ColumnLeft(int col) const;
  int MaxTopRow() const;
  int MaxLeftColumn() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void MoveCurrent(int dr, int dc, bool wrap);
  void SetCurrentByUser(int row, int col);
  void ToggleCheck(int row, int col);
  void PaintCell(HDC dc, int row, int col, const RECT& rect);
  void PlaceEditor();
  HFONT CellFont(bool bold) const;
  void OnVScroll(int code);
  void OnHScroll(int code);

  HWND hwnd_ = nullptr;
  HWND edit_ = nullptr;     // edit box for text, number and password cells
  HWND editPwd_ = nullptr;  // the same with the password style
  HWND combo_ = nullptr;    // editable drop-down list
  HWND comboEdit_ = nullptr;
  HWND activeEditor_ = nullptr;
  HFONT font_ = nullptr;  // caller's font, not owned
  HFONT defaultFont_ = nullptr, boldFont_ = nullptr, callerBold_ = nullptr;
  HFONT paintFont_ = nullptr;  // the font selected while painting
  HBITMAP backBitmap_ = nullptr;
  SIZE backSize_{0, 0};
  bool editing_ = false, ending_ = false, comboChosen_ = false, invalidPending_ = false;
  bool layoutDirty_ = true;
  int editRow_ = -1, editCol_ = -1;
  int editRows_ = 0, editCols_ = 0;  // the grid's size when the edit began
  WPARAM editSerial_ = 0;            // tells one edit from the next
  int topRow_ = 0, leftCol_ = 0;
  std::vector<int> rowPrefix_, colPrefix_;  // pixel offsets of each row / column start
  int fixedHeight_ = 0, fixedWidth_ = 0;
  BarState lastV_, lastH_;
  bool fittingBars_ = false;  // FitScrollBars is changing the bars (its relayout sets values)
};

}  // namespace kelvra
