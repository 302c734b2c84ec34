/*
 * Turns a grid into one separated text and such a text back into a table addressed from 1. Both
 * directions rest on the piece rules of SplitText, above all that a separator at the very end
 * gives no piece after it.
 */
#include "core/text/text_table.h"

#include "core/text/text.h"

namespace kelvra {

// Negative counts become 0. cells_ is sized from rows_ and cols_, so these must stay declared
// before it in the class.
TextTableCells::TextTableCells(int rows, int cols)
    : rows_(rows > 0 ? rows : 0),
      cols_(cols > 0 ? cols : 0),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_)) {}

const std::string& TextTableCells::At(int row, int col) const {
  // Static because At returns a reference, which must outlive the call.
  static const std::string kEmpty;
  if (row < 1 || col < 1 || row > rows_ || col > cols_) return kEmpty;
  return cells_[static_cast<size_t>(row - 1) * cols_ + (col - 1)];
}

// Nothing is checked here; TextToTable keeps its loops within the table size.
std::string& TextTableCells::Cell(int row, int col) {
  return cells_[static_cast<size_t>(row - 1) * cols_ + (col - 1)];
}

std::string GridToText(const TextGrid& grid, std::string_view rowSeparator,
                       std::string_view cellSeparator, int skipFlag) {
  const int rowCount = grid.RowCount(), colCount = grid.ColCount();
  // A grid of 5 rows writes rows 1 to 4, or with skipFlag 1 the three rows 2 to 4.
  const int written = skipFlag == 1 ? rowCount - 2 : rowCount - 1;
  if (written < 1) return std::string();
  std::string out;
  for (int i = 1; i <= written; ++i) {
    const int g = skipFlag == 1 ? i + 1 : i;
    std::string row;
    for (int c = 1; c <= colCount - 1; ++c) {
      if (c > 1) row.append(cellSeparator);
      row += grid.CellText(g, c);
    }
    // Without the space "a!" would read back as one cell instead of two.
    if (!cellSeparator.empty() && EndsWithText(row, cellSeparator)) row += ' ';
    if (i > 1) out.append(rowSeparator);
    out += row;
  }
  if (!rowSeparator.empty() && EndsWithText(out, rowSeparator)) out += ' ';
  return out;
}

void TextToTable(TextTableCells* out, std::string_view text, std::string_view rowSeparator,
                 std::string_view cellSeparator, int rows, int cols) {
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  if (text.empty()) {
    *out = TextTableCells(rows + 1, cols + 1);
    return;
  }
  const std::vector<std::string> rowTexts = SplitText(text, rowSeparator);
  const int n = static_cast<int>(rowTexts.size());
  // rows = 3 gives 4 table rows even when the text holds only 2; with rows = 0 those 2 decide.
  int r = rows > 0 ? rows + 1 : n;
  int c = cols + 1;
  if (cols == 0) {
    c = n > 0 ? static_cast<int>(SplitText(rowTexts[0], cellSeparator).size()) : 1;
    if (c < 1) c = 1;  // a first row text without pieces still gets one column
  }
  if (r < 1) r = 1;
  TextTableCells table(r, c);
  // Both bounds count: rows beyond the table are dropped, and table rows without a row text stay
  // empty.
  for (int i = 1; i <= r && i <= n; ++i) {
    const std::vector<std::string> pieces =
        SplitText(rowTexts[static_cast<size_t>(i) - 1], cellSeparator);
    for (int j = 1; j <= c && j <= static_cast<int>(pieces.size()); ++j)
      table.Cell(i, j) = pieces[static_cast<size_t>(j) - 1];
  }
  *out = std::move(table);
}

std::string PickPart(std::string_view text, int n, std::string_view separator) {
  if (n < 1) return std::string();
  const std::vector<std::string> parts = SplitText(text, separator);
  if (static_cast<size_t>(n) > parts.size()) return std::string();
  return parts[static_cast<size_t>(n) - 1];
}

}  // namespace kelvra
