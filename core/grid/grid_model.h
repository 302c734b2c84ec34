// The advanced grid's content without any window: cells (GBK texts), column kinds, merged ranges,
// read-only ranges, cell styles, sizes, the current cell, live column sums and live product
// columns. The runtime's grid control paints and edits this model; working grids that are never
// shown use it as it stands.
//
// Rows and columns count from 0. Fixed rows sit at the top, fixed columns at the left; they do
// not scroll and hold headings. A number column keeps its body cells (rows below the fixed rows)
// in fixed decimals: a text that is a whole number ("12", "-3.5", " 7 ") is stored as
// "12.00", "-3.50", "7.00"; other texts (headings, labels) are kept as they are.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

enum class GridColumnKind : int {
  Text = 0,      // free text
  Number = 1,    // number with a count of decimals
  DropDown = 2,  // text chosen from the column's items or typed
  Check = 3,     // a tick box: the cell text is "1" when ticked, "0" or "" when not
  Password = 4,  // shows one "*" per character; the text keeps the real value
};

enum class GridAlign : int { General = 0, Left = 1, Centre = 2, Right = 3 };

// What StyleRange sets over a range. SetOff: 0 a body cell, 1 heading look, 2 heading look in
// bold. TextColor / BackColor: a colour 0x00BBGGRR. Align: a GridAlign value. Bold: 0 or 1.
enum class GridStyle : int { SetOff = 0, TextColor = 1, BackColor = 2, Align = 3, Bold = 4 };

// An inclusive rectangle of cells; the corners may be given in any order.
struct GridRange {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  GridRange() = default;
  GridRange(int r1, int c1, int r2, int c2);
  bool Contains(int row, int col) const {
    return row >= row1 && row <= row2 && col >= col1 && col <= col2;
  }
  bool Intersects(const GridRange& o) const {
    return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
  }
  bool operator==(const GridRange&) const = default;
};

struct GridColumnSum {
  int firstRow = 0, lastRow = -1, targetRow = 0;
};

inline constexpr uint32_t kGridWhite = 0x00FFFFFF;
inline constexpr uint32_t kGridBlack = 0x00000000;
inline constexpr uint32_t kGridHeadingBack = 0x00F0E6DC;  // light blue-grey of heading cells

// How a change reached the model, for whoever shows it.
enum class GridChange { Cells, Structure, Current };

class GridModel {
 public:
  GridModel();
  GridModel(const GridModel&) = delete;
  GridModel& operator=(const GridModel&) = delete;
  virtual ~GridModel() = default;

  // --- size ---------------------------------------------------------------------------
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // Growing adds empty rows/columns; shrinking drops them with their cells, merges that start
  // beyond the new size, and sums/products that read or write dropped columns.
  void SetRowCount(int rows);
  void SetColumnCount(int columns);
  int FixedRows() const { return fixedRows_; }
  int FixedColumns() const { return fixedColumns_; }
  void SetFixedRows(int rows);
  void SetFixedColumns(int columns);

  // --- cells --------------------------------------------------------------------------
  bool IsCell(int row, int col) const {
    return row >= 0 && col >= 0 && row < RowCount() && col < ColumnCount();
  }
  // The stored text; "" for a cell that does not exist.
  const std::string& CellText(int row, int col) const;
  // Writes a cell (normalised for number columns) and keeps sums and products current.
  // Ignored for a cell that does not exist. Read-only marks bind the user, not the program.
  void SetCellText(int row, int col, std::string_view text);
  // The text as shown: the mask of a password cell, else the stored text.
  std::string DisplayText(int row, int col) const;
  // The cell's number: the longest numeric prefix after blanks, 0 for empty or other text.
  double CellNumber(int row, int col) const;
  bool CellChecked(int row, int col) const;
  void SetCellChecked(int row, int col, bool checked);

  // --- columns ------------------------------------------------------------------------
  // Sets the kind of a column; decimals apply to number columns (0..10). Making a column a
  // number column brings its existing body numbers to those decimals.
  void SetColumnKind(int col, GridColumnKind kind, int decimals = 2);
  GridColumnKind ColumnKind(int col) const;
  int ColumnDecimals(int col) const;
  void SetColumnItems(int col, std::vector<std::string> items);
  void AddColumnItem(int col, std::string_view item);
  void ClearColumnItems(int col);
  const std::vector<std::string>& ColumnItems(int col) const;

  // --- sizes in pixels ----------------------------------------------------------------
  int ColumnWidth(int col) const;  // 0 hides the column
  void SetColumnWidth(int col, int width);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int height);
  int DefaultColumnWidth() const { return defaultColumnWidth_; }
  void SetDefaultColumnWidth(int width);

  // --- merges -------------------------------------------------------------------------
  // Merges a range into one cell shown with the text and look of its top-left cell. Merges
  // that overlap the range are dissolved first; a 1x1 range only dissolves. Corners beyond
  // the grid are cut to it.
  void MergeRange(GridRange range);
  // Dissolves every merge that overlaps the range.
  void UnmergeRange(GridRange range);
  // The merge covering a cell, if any.
  bool MergeAt(int row, int col, GridRange* merge) const;
  const std::vector<GridRange>& Merges() const { return merges_; }
  // The top-left cell of the merge covering (row, col), or the cell itself.
  void MergeAnchor(int* row, int* col) const;

  // --- read-only ----------------------------------------------------------------------
  void SetReadOnly(GridRange range, bool readOnly = true);
  bool IsReadOnly(int row, int col) const;
  // True when the user may change the cell: it exists, is a body cell, is not read-only and is
  // not hidden under another cell of a merge.
  bool IsUserEditable(int row, int col) const;

  // --- styles -------------------------------------------------------------------------
  void StyleRange(GridRange range, GridStyle style, int64_t value);
  uint32_t CellBackColor(int row, int col) const;  // effective colour
  void SetCellBackColor(int row, int col, uint32_t color);
  uint32_t CellTextColor(int row, int col) const;
  void SetCellTextColor(int row, int col, uint32_t color);
  GridAlign CellAlign(int row, int col) const;
  void SetCellAlign(int row, int col, GridAlign align);
  int CellSetOff(int row, int col) const;  // 0, 1 or 2; fixed cells count as 1 at least
  bool CellBold(int row, int col) const;

  // --- rows ---------------------------------------------------------------------------
  // Inserts an empty row before `row` (RowCount() appends). Merges, sums, products and the
  // current cell shift with the rows below; a merge or a sum range that spans the place grows.
  void InsertRow(int row);
  void AppendRow() { InsertRow(RowCount()); }
  // Deletes a row; what lies below moves up. A sum whose target row is deleted is removed.
  void DeleteRow(int row);
  // Empties every cell: texts, styles, read-only marks and merges go; the size, the fixed
  // counts, the column kinds and items, the sizes, the sums and the products stay.
  void Empty();

  // --- current cell -------------------------------------------------------------------
  int CurrentRow() const { return currentRow_; }
  int CurrentColumn() const { return currentCol_; }
  // Makes a cell current (its merge anchor); (-1, -1) clears. Returns false for no such cell.
  bool SetCurrentCell(int row, int col);

  // --- live sums and products ---------------------------------------------------------
  // The cell (targetRow, col) shows the sum of rows firstRow..lastRow of the column with two
  // decimals, exact to the cent (each cell counts as its amount rounded to the cent), written at
  // once and after every later change of those cells.
  // A column holds at most one sum; setting another replaces it.
  void SetColumnSum(int col, int firstRow, int lastRow, int targetRow);
  void RemoveColumnSum(int col);
  bool HasColumnSum(int col) const;
  GridColumnSum ColumnSum(int col) const;
  // Recomputes every live sum (each sum is a pass over its column's cached numbers). Totals
  // are otherwise brought up to date lazily: a change marks its column's total, and the next
  // read of any cell writes it, so a run of writes costs one pass per column.
  void RecomputeSums();
  // Writes the totals that are due now (every cell read does this first).
  void SettleSums() const;
  // Column `target` = column a x column b in every body row, written whenever an operand
  // changes (an empty operand counts 0).
  void SetProductColumn(int target, int a, int b);
  void RemoveProductColumn(int target);
  bool HasProductColumn(int target) const;

  // A single-precision amount as text with two decimals: FormatGridSum(1.5f) == "1.50". (Live
  // sums are exact and written by FormatCents, core/text/money.h.)
  static std::string FormatGridSum(float sum);
  // The cell's amount in whole cents (the longest numeric prefix, rounded half away from zero).
  int64_t CellCents(int row, int col) const;
  // A number in fixed decimals, rounded half away from zero; "-0.00" never appears.
  static std::string FormatFixedNumber(double value, int decimals);
  // True when the whole text (blanks around allowed) is one decimal number.
  static bool ParseWholeNumber(std::string_view text, double* value);
  // The longest numeric prefix after leading blanks; 0 for none.
  static double LeadingNumber(std::string_view text);

 protected:
  // Called after every change so a control can repaint; bulk changes call it many times and
  // the receiver is expected to coalesce.
  std::function<void(GridChange)> onModelChange_;
  // Called when SetCurrentCell moved the current cell.
  std::function<void()> onCurrentCellSet_;

 private:
  static constexpr uint32_t kUnsetColor = 0xFF000000u;
  enum : uint8_t { kReadOnly = 1, kBold = 2 };

  struct Cell {
    std::string text;
    double number = 0;  // LeadingNumber(text), kept with the text
    int64_t cents = 0;  // LeadingCents(text), kept with the text
    uint32_t back = kUnsetColor;
    uint32_t fore = kUnsetColor;
    int32_t merge = -1;  // index into merges_
    int8_t align = 0;
    uint8_t setOff = 0;
    uint8_t flags = 0;
  };
  struct Column {
    GridColumnKind kind = GridColumnKind::Text;
    int decimals = 2;
    std::vector<std::string> items;
    int width = -1;  // -1: the default width
    bool hasSum = false;
    bool sumDirty = false;  // a source cell changed since the total was written
    GridColumnSum sum;
    int productA = -1, productB = -1;  // both >= 0 for a product column
  };

  Cell* At(int row, int col);
  const Cell* At(int row, int col) const;
  void StoreText(int row, int col, std::string_view text, int depth);
  std::string Normalise(int row, int col, std::string_view text) const;
  void AfterCellChange(int row, int col, int depth);
  void ComputeSum(int col, int depth);
  void ComputeProduct(int target, int row, int depth);
  void RebuildMergeIndex();
  void FlushSums();
  void CountDirtySums();
  void DropMergesBeyond();
  void Notify(GridChange change) {
    if (onModelChange_) onModelChange_(change);
  }

  std::vector<std::vector<Cell>> rows_;
  std::vector<Column> columns_;
  std::vector<int> rowHeights_;  // -1: the default height
  std::vector<GridRange> merges_;
  int fixedRows_ = 0, fixedColumns_ = 0;
  int defaultRowHeight_ = 22, defaultColumnWidth_ = 72;
  int currentRow_ = -1, currentCol_ = -1;
  int dirtySums_ = 0;
  bool syncing_ = false;
};

}  // namespace kelvra
