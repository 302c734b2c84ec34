// Text tables: two-dimensional tables of texts kept in one text, rows joined by a row
// separator ("&"), cells by a cell separator ("!"), without escaping.
//
// Writing: a row text ending in the cell separator (its last cell empty) gets one space, and so
// does a whole text ending in the row separator (its last row text empty); the space stays part
// of that cell when read back. Reading splits by SplitText (core/text/text.h).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// What GridToText needs of a grid: counts and cell texts, numbered from 0; row 0 is the fixed
// heading row and column 0 the fixed heading column.
class TextGrid {
 public:
  virtual ~TextGrid() = default;
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  virtual std::string CellText(int row, int col) const = 0;
};

// A parsed table: rows x cols texts, addressed from 1.
class TextTableCells {
 public:
  TextTableCells() = default;
  TextTableCells(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Cell (row, col), both from 1; outside the table the empty text.
  const std::string& At(int row, int col) const;
  std::string& Cell(int row, int col);  // inside the table only

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<std::string> cells_;
};

// Writes grid rows 1 (2 with skipFlag 1) to RowCount-1 and columns 1 to ColCount-1.
std::string GridToText(const TextGrid& grid, std::string_view rowSeparator,
                       std::string_view cellSeparator, int skipFlag);

// Parses `text`; rows/cols above 0 fix the size at rows + 1 / cols + 1, 0 takes the number of
// row texts / the piece count of the first row text. Missing cells are empty, extra ones cut.
void TextToTable(TextTableCells* out, std::string_view text, std::string_view rowSeparator,
                 std::string_view cellSeparator, int rows, int cols);

// The n-th piece (from 1) of the text split at the separator; "" when there are fewer or n < 1.
std::string PickPart(std::string_view text, int n, std::string_view separator);

}  // namespace kelvra
