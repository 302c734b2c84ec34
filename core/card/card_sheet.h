// The data source behind a card table: a sheet of cells with texts, merged areas, style values,
// read-only flags, cell marks, picture cells, row heights and column widths, and its file form.
// Rows and columns are counted from 1, as the card windows address them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

struct CellRange {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // inclusive, row1 <= row2, col1 <= col2
  bool Contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
  bool operator==(const CellRange&) const = default;
};

struct SheetCell {
  std::string text;
  int32_t style = 0;  // style value over a range (53, 63 draw borders)
  bool readOnly = false;
  int32_t mark = -1;        // cell mark; -1 when none was set
  int32_t pictureMode = 0;  // 0 no picture; 1 shown as picture cell in design; 3 picture in use
  std::string picture;      // picture bytes (JPEG, BMP, GIF, PNG)
  bool operator==(const SheetCell&) const = default;
};

class CardSheet {
 public:
  static constexpr int kDefaultRowHeight = 24;
  static constexpr int kDefaultColumnWidth = 208;  // report units; pixels = width / 2.6
  static constexpr int kMaxCells = 1 << 20;

  CardSheet() = default;
  CardSheet(int rows, int cols) { Resize(rows, cols); }

  int RowCount() const { return rows_; }
  int ColumnCount() const { return cols_; }
  // Grows or shrinks; merges that no longer fit are dropped.
  void Resize(int rows, int cols);
  bool Valid(int r, int c) const { return r >= 1 && r <= rows_ && c >= 1 && c <= cols_; }

  // Cell access; out-of-range reads give an empty cell, writes are ignored.
  const SheetCell& Cell(int r, int c) const;
  const std::string& CellText(int r, int c) const { return Cell(r, c).text; }
  void SetCellText(int r, int c, std::string_view text);
  void SetReadOnly(int r, int c, bool readOnly);
  void SetMark(int r, int c, int32_t mark);
  void SetPictureMode(int r, int c, int32_t mode);
  void SetPicture(int r, int c, std::string_view bytes);
  // Style value over a range (clamped to the sheet).
  void SetStyle(int row1, int col1, int row2, int col2, int32_t value);

  int RowHeight(int r) const;
  int ColumnWidth(int c) const;
  void SetRowHeight(int r, int height);
  void SetColumnWidth(int c, int width);

  // Inserts `count` rows before row `at` (at = RowCount() + 1 appends). Merges below move down,
  // merges that span the insertion point grow.
  bool InsertRows(int at, int count = 1);
  bool DeleteRows(int at, int count = 1);
  bool InsertColumns(int at, int count = 1);
  bool DeleteColumns(int at, int count = 1);

  // Merges a range (any two corners); merged areas it overlaps are absorbed into it.
  // A single cell is no merge (false).
  bool Merge(int row1, int col1, int row2, int col2);
  // Removes the merged area that holds the cell; false when the cell is not merged.
  bool Split(int r, int c);
  // The merged area holding the cell, or nullptr.
  const CellRange* MergeAt(int r, int c) const;
  // True when the cell and its right neighbour lie in one merged area.
  bool IsMergedWithRight(int r, int c) const;
  const std::vector<CellRange>& Merges() const { return merges_; }

  // Copies row heights and column widths from another sheet (over the common range).
  void CopyMetricsFrom(const CardSheet& other);

  // File form; Load() leaves the sheet unchanged and explains the failure on damaged input.
  std::string Save() const;
  bool Load(std::string_view bytes, std::string* error);

  bool operator==(const CardSheet&) const = default;

 private:
  size_t Index(int r, int c) const { return static_cast<size_t>(r - 1) * cols_ + (c - 1); }

  int rows_ = 0;
  int cols_ = 0;
  std::vector<SheetCell> cells_;
  std::vector<int> rowHeights_;
  std::vector<int> colWidths_;
  std::vector<CellRange> merges_;
};

}  // namespace kelvra
