/*
 * Keeps a grid of text cells together with their merges, styles, current cell, column totals and
 * row products. Every ordinary write goes through StoreText, which normalises the text, refreshes
 * the cell's number and cents and hands over to AfterCellChange; that computes dependent products
 * at once but only marks totals as due. Reads of text or numbers call SettleSums first, so a due
 * total is written before it can be seen. Cells hold indexes into the merge list, so whatever
 * changes that list or the grid's shape must rebuild the index before notifying.
 */
#include "core/grid/grid_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/text/money.h"

namespace kelvra {

namespace {

// Limits both the nested writes of AfterCellChange and the passes of FlushSums, so columns that
// feed each other in a circle still come to an end.
constexpr int kMaxChainDepth = 8;  // products feeding sums feeding products...

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Length of the decimal number at the start of s (sign, digits, point, digits, exponent), 0
// when there is none.
size_t NumberPrefixLength(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while "-"
  // and "." are not.
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // Looks ahead with `j` and takes the exponent only when it has a digit: "12e3" gives 4, but
    // "12e+" gives 2 and leaves the "e+" as trailing text.
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i;
}

// Takes text that NumberPrefixLength has already measured. The sign is handled here because
// std::from_chars does not accept a leading '+'.
double ParseNumber(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  double value = 0;
  auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  // A number too large for a double, such as "1e999", counts as 0 and not as infinity.
  if (result.ec != std::errc()) value = 0;
  if (!std::isfinite(value)) value = 0;
  return negative ? -value : value;
}

}  // namespace

// Puts the corners in order, so callers may give any two opposite ones: (5, 3, 2, 7) becomes rows
// 2-5, columns 3-7.
GridRange::GridRange(int r1, int c1, int r2, int c2)
    : row1(std::min(r1, r2)),
      col1(std::min(c1, c2)),
      row2(std::max(r1, r2)),
      col2(std::max(c1, c2)) {}

GridModel::GridModel() = default;

// --- numbers as text -----------------------------------------------------------------------

double GridModel::LeadingNumber(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  // Text after the number is ignored: " 12.5 kg" gives 12.5, and text that does not start with a
  // number gives 0.
  size_t n = NumberPrefixLength(text);
  return n == 0 ? 0.0 : ParseNumber(text.substr(0, n));
}

// "Whole" means that the entire text is a number, not that it is an integer: " 1.5 " passes and
// "1.5 kg" does not. On failure `*value` is left as it was.
bool GridModel::ParseWholeNumber(std::string_view text, double* value) {
  text = TrimBlanks(text);
  size_t n = NumberPrefixLength(text);
  if (n == 0 || n != text.size()) return false;
  *value = ParseNumber(text);
  return true;
}

namespace {

// Rounds a plain decimal text ("-12.3456", no exponent) half away from zero to `decimals`.
std::string RoundDecimalText(std::string_view text, int decimals) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view frac =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Only the first dropped digit decides. For "2.005" at 2 decimals that is the '5', so the kept
  // digits "200" become "201" and the result is "2.01".
  bool up =
      frac.size() > static_cast<size_t>(decimals) && frac[static_cast<size_t>(decimals)] >= '5';
  // The digits of the whole part and of `decimals` decimals, padded with zeros.
  std::string digits;
  digits.reserve(whole.size() + static_cast<size_t>(decimals) + 2);
  if (whole.empty()) digits.push_back('0');
  digits.append(whole);
  digits.append(frac.substr(0, std::min(frac.size(), static_cast<size_t>(decimals))));
  // Pads short fractions so that exactly `decimals` digits follow the whole part: "3.5" at 2
  // decimals gives the digits "350".
  while (digits.size() < std::max<size_t>(whole.size(), 1) + static_cast<size_t>(decimals))
    digits.push_back('0');
  if (up) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    // The carry ran through every digit, so the number grows by one: "9.996" at 2 decimals goes
    // from "999" to "000" to "1000", which reads "10.00".
    if (i < 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[static_cast<size_t>(i)];
    }
  }
  // Counted from the end, because a carry may have made the whole part longer.
  size_t wholeLen = digits.size() - static_cast<size_t>(decimals);
  // Keeps a minus sign off a value that rounds to nothing: "-0.004" at 2 decimals gives "0.00".
  bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::string out;
  out.reserve(digits.size() + 2);
  if (negative && !zero) out.push_back('-');
  out.append(digits, 0, wholeLen);
  if (decimals > 0) {
    out.push_back('.');
    out.append(digits, wholeLen, std::string::npos);
  }
  return out;
}

// The shortest decimal text that reads back as the value, in plain (non-exponent) form.
template <typename T>
std::string ShortestText(T value) {
  // Fixed notation writes out every zero, so the largest doubles take 309 digits and the smallest
  // over 320 characters; the buffer holds both.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

}  // namespace

std::string GridModel::FormatFixedNumber(double value, int decimals) {
  // The clamp keeps `decimals` non-negative, which RoundDecimalText needs since it casts the count
  // to size_t.
  decimals = std::clamp(decimals, 0, 10);
  if (!std::isfinite(value)) value = 0;
  // Rounding the shortest decimal form makes 2.005 give 2.01, as it reads.
  return RoundDecimalText(ShortestText(value), decimals);
}

std::string GridModel::FormatGridSum(float sum) {
  if (!std::isfinite(sum)) sum = 0;
  // The sum stays a float here so that the shortest text is that of a float: 0.1f reads "0.1",
  // while widened to double it would read 0.10000000149011612.
  return RoundDecimalText(ShortestText(sum), 2);
}

// --- size ------------------------------------------------------------------------------------

void GridModel::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  if (rows == RowCount()) return;
  size_t cols = columns_.size();
  rows_.resize(static_cast<size_t>(rows));
  // Rows just added start out empty; each must have one cell per column, since At checks only the
  // grid's size before it indexes.
  for (auto& row : rows_) row.resize(cols);
  // -1 means that the row has no height of its own and follows the default.
  rowHeights_.resize(static_cast<size_t>(rows), -1);
  DropMergesBeyond();
  // Row and column of the current cell are cleared together, so there is never half a position.
  if (currentRow_ >= rows) currentRow_ = currentCol_ = -1;
  RebuildMergeIndex();
  Notify(GridChange::Structure);
}

void GridModel::SetColumnCount(int cols) {
  cols = std::max(cols, 0);
  if (cols == ColumnCount()) return;
  columns_.resize(static_cast<size_t>(cols));
  for (auto& row : rows_) row.resize(static_cast<size_t>(cols));
  for (auto& c : columns_) {
    // A product that loses either factor is removed as a whole; its cells keep the text they had.
    if (c.productA >= cols || c.productB >= cols) c.productA = c.productB = -1;
  }
  // A column cut off may have had a total due, so the counter is taken afresh from the columns
  // that remain.
  CountDirtySums();
  DropMergesBeyond();
  if (currentCol_ >= cols) currentRow_ = currentCol_ = -1;
  RebuildMergeIndex();
  Notify(GridChange::Structure);
}

void GridModel::SetFixedRows(int rows) {
  fixedRows_ = std::max(rows, 0);
  Notify(GridChange::Structure);
}

void GridModel::SetFixedColumns(int cols) {
  fixedColumns_ = std::max(cols, 0);
  Notify(GridChange::Structure);
}

// --- cells -----------------------------------------------------------------------------------

GridModel::Cell* GridModel::At(int row, int col) {
  // The bounds check shared by the cell accessors: a position outside the grid gives null, which
  // readers turn into an empty or default value and StoreText ignores.
  return IsCell(row, col) ? &rows_[static_cast<size_t>(row)][static_cast<size_t>(col)] : nullptr;
}

const GridModel::Cell* GridModel::At(int row, int col) const {
  return IsCell(row, col) ? &rows_[static_cast<size_t>(row)][static_cast<size_t>(col)] : nullptr;
}

const std::string& GridModel::CellText(int row, int col) const {
  static const std::string kEmpty;
  // Must come before the cell is read, because settling may rewrite this very cell. The reference
  // returned is to the stored text, so it shows later writes and must not be kept across a change
  // of the grid's shape.
  SettleSums();
  const Cell* cell = At(row, col);
  return cell ? cell->text : kEmpty;
}

std::string GridModel::Normalise(int row, int col, std::string_view text) const {
  const Column& column = columns_[static_cast<size_t>(col)];
  // Heading rows keep their text as given even in a Number column. In data rows only text that is
  // a number throughout is reformatted: with 2 decimals "1e3" becomes "1000.00", while "12 pcs"
  // stays. `col` must be valid.
  if (column.kind != GridColumnKind::Number || row < fixedRows_) return std::string(text);
  double value = 0;
  if (!ParseWholeNumber(text, &value)) return std::string(text);
  return FormatFixedNumber(value, column.decimals);
}

void GridModel::StoreText(int row, int col, std::string_view text, int depth) {
  Cell* cell = At(row, col);
  if (!cell) return;
  std::string stored = Normalise(row, col, text);
  // Unchanged text ends the work here, without a notification or any recomputing; this is also
  // what lets most chains of products settle early.
  if (stored == cell->text) return;
  cell->text = std::move(stored);
  // Number and cents are taken from the stored text, not the text passed in, so that computing
  // agrees with what is shown: "1.005" in a column of 2 decimals is stored as "1.01" and counts as
  // 1.01.
  cell->number = LeadingNumber(cell->text);
  cell->cents = LeadingCents(cell->text);
  Notify(GridChange::Cells);
  AfterCellChange(row, col, depth);
}

void GridModel::SetCellText(int row, int col, std::string_view text) {
  if (!IsCell(row, col)) return;
  // A total still due would have been written before this write; the write stands over it.
  Column& column = columns_[static_cast<size_t>(col)];
  // Without this the next read would settle the due total and overwrite the text written here. A
  // later change to a summed row makes the total due again and replaces it.
  if (column.hasSum && column.sumDirty && row == column.sum.targetRow) {
    column.sumDirty = false;
    --dirtySums_;
  }
  StoreText(row, col, text, 0);
}

std::string GridModel::DisplayText(int row, int col) const {
  SettleSums();
  const Cell* cell = At(row, col);
  if (!cell) return {};
  if (row >= fixedRows_ && columns_[static_cast<size_t>(col)].kind == GridColumnKind::Password) {
    // One mark per character: a two-byte GBK character counts once.
    size_t chars = 0;
    const std::string& t = cell->text;
    for (size_t i = 0; i < t.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(t[i]);
      // A lead byte takes the byte after it along; one at the very end of the text counts as a
      // character by itself.
      if (b >= 0x81 && b <= 0xFE && i + 1 < t.size()) ++i;
      ++chars;
    }
    return std::string(chars, '*');
  }
  return cell->text;
}

double GridModel::CellNumber(int row, int col) const {
  SettleSums();
  const Cell* cell = At(row, col);
  return cell ? cell->number : 0.0;
}

int64_t GridModel::CellCents(int row, int col) const {
  SettleSums();
  const Cell* cell = At(row, col);
  return cell ? cell->cents : 0;
}

// Checked means exactly the text "1", the form SetCellChecked hands to SetCellText; anything else
// is unchecked.
bool GridModel::CellChecked(int row, int col) const { return CellText(row, col) == "1"; }

void GridModel::SetCellChecked(int row, int col, bool checked) {
  SetCellText(row, col, checked ? "1" : "0");
}

void GridModel::AfterCellChange(int row, int col, int depth) {
  // `depth` counts the products computed on the way to this write. At the limit the change is
  // stored but passed on no further.
  if (depth >= kMaxChainDepth) return;
  Column& column = columns_[static_cast<size_t>(col)];
  // The target row is left out, or writing the total would make it due again. Testing sumDirty
  // first keeps dirtySums_ equal to the number of marked columns.
  if (column.hasSum && !column.sumDirty && row >= column.sum.firstRow &&
      row <= column.sum.lastRow && row != column.sum.targetRow) {
    // The total is brought up to date at the next read, so a run of writes costs one pass.
    column.sumDirty = true;
    ++dirtySums_;
  }
  if (row < fixedRows_) return;
  for (int t = 0; t < ColumnCount(); ++t) {
    const Column& c = columns_[static_cast<size_t>(t)];
    // ComputeProduct stores its result through StoreText, which comes back here for column `t` one
    // level deeper, so a product can feed other products and totals. A column whose two factors
    // are both `col` is computed once.
    if (c.productA >= 0 && (c.productA == col || c.productB == col))
      ComputeProduct(t, row, depth + 1);
  }
}

// --- columns ---------------------------------------------------------------------------------

void GridModel::SetColumnKind(int col, GridColumnKind kind, int decimals) {
  if (col < 0 || col >= ColumnCount()) return;
  Column& column = columns_[static_cast<size_t>(col)];
  column.kind = kind;
  column.decimals = std::clamp(decimals, 0, 10);
  if (kind == GridColumnKind::Number) {
    // Applies the new format to text already in the data rows. Number and cents are refreshed
    // along with the text, as in StoreText, but one notification at the end serves the whole
    // column.
    for (int r = fixedRows_; r < RowCount(); ++r) {
      Cell& cell = rows_[static_cast<size_t>(r)][static_cast<size_t>(col)];
      std::string n = Normalise(r, col, cell.text);
      if (n != cell.text) {
        cell.text = std::move(n);
        cell.number = LeadingNumber(cell.text);
        cell.cents = LeadingCents(cell.text);
      }
    }
  }
  Notify(GridChange::Cells);
}

GridColumnKind GridModel::ColumnKind(int col) const {
  return (col >= 0 && col < ColumnCount()) ? columns_[static_cast<size_t>(col)].kind
                                           : GridColumnKind::Text;
}

int GridModel::ColumnDecimals(int col) const {
  return (col >= 0 && col < ColumnCount()) ? columns_[static_cast<size_t>(col)].decimals : 0;
}

void GridModel::SetColumnItems(int col, std::vector<std::string> items) {
  if (col >= 0 && col < ColumnCount()) columns_[static_cast<size_t>(col)].items = std::move(items);
}

void GridModel::AddColumnItem(int col, std::string_view item) {
  if (col >= 0 && col < ColumnCount()) columns_[static_cast<size_t>(col)].items.emplace_back(item);
}

void GridModel::ClearColumnItems(int col) {
  if (col >= 0 && col < ColumnCount()) columns_[static_cast<size_t>(col)].items.clear();
}

const std::vector<std::string>& GridModel::ColumnItems(int col) const {
  static const std::vector<std::string> kNone;
  return (col >= 0 && col < ColumnCount()) ? columns_[static_cast<size_t>(col)].items : kNone;
}

// --- sizes -----------------------------------------------------------------------------------

int GridModel::ColumnWidth(int col) const {
  if (col < 0 || col >= ColumnCount()) return 0;
  int w = columns_[static_cast<size_t>(col)].width;
  // A negative width means none was set. SetColumnWidth stores nothing below 0, so 0 is a real
  // width and not a request for the default.
  return w < 0 ? defaultColumnWidth_ : w;
}

void GridModel::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= ColumnCount()) return;
  columns_[static_cast<size_t>(col)].width = std::max(width, 0);
  Notify(GridChange::Structure);
}

int GridModel::RowHeight(int row) const {
  if (row < 0 || row >= RowCount()) return 0;
  int h = rowHeights_[static_cast<size_t>(row)];
  return h < 0 ? defaultRowHeight_ : h;
}

void GridModel::SetRowHeight(int row, int height) {
  if (row < 0 || row >= RowCount()) return;
  rowHeights_[static_cast<size_t>(row)] = std::max(height, 0);
  Notify(GridChange::Structure);
}

void GridModel::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = std::max(height, 1);
  Notify(GridChange::Structure);
}

void GridModel::SetDefaultColumnWidth(int width) {
  defaultColumnWidth_ = std::max(width, 0);
  Notify(GridChange::Structure);
}

// --- merges ----------------------------------------------------------------------------------

void GridModel::RebuildMergeIndex() {
  // All marks are cleared first because erasing from merges_ moves the indexes of the merges
  // behind it; a mark left over would point at the wrong merge or past the end.
  for (auto& row : rows_)
    for (auto& cell : row) cell.merge = -1;
  for (size_t m = 0; m < merges_.size(); ++m) {
    const GridRange& g = merges_[m];
    // A merge may reach beyond the grid, so only its visible part is marked: rows 0-1 in a grid of
    // one row mark row 0 alone.
    int r2 = std::min(g.row2, RowCount() - 1), c2 = std::min(g.col2, ColumnCount() - 1);
    for (int r = g.row1; r <= r2; ++r)
      for (int c = g.col1; c <= c2; ++c)
        rows_[static_cast<size_t>(r)][static_cast<size_t>(c)].merge = static_cast<int32_t>(m);
  }
}

// Merges that start outside the grid go; merges that reach beyond it stay and are shown cut,
// so a heading merged over rows 0-1 survives the grid being cut to one row and grown again.
void GridModel::DropMergesBeyond() {
  std::erase_if(
      merges_, [&](const GridRange& g) { return g.row1 >= RowCount() || g.col1 >= ColumnCount(); });
}

void GridModel::UnmergeRange(GridRange range) {
  size_t before = merges_.size();
  // A merge that meets the range goes as a whole, not just the part inside it.
  std::erase_if(merges_, [&](const GridRange& g) { return g.Intersects(range); });
  if (merges_.size() != before) {
    RebuildMergeIndex();
    Notify(GridChange::Cells);
  }
}

void GridModel::MergeRange(GridRange range) {
  // The range's fields can be set after it was built, so its corners are put in order again before
  // the clamps.
  range = GridRange(range.row1, range.col1, range.row2, range.col2);
  if (RowCount() == 0 || ColumnCount() == 0) return;
  range.row1 = std::clamp(range.row1, 0, RowCount() - 1);
  range.row2 = std::clamp(range.row2, 0, RowCount() - 1);
  range.col1 = std::clamp(range.col1, 0, ColumnCount() - 1);
  range.col2 = std::clamp(range.col2, 0, ColumnCount() - 1);
  // Older merges in the way are removed first, so that a cell belongs to one merge at most, as its
  // single index requires.
  std::erase_if(merges_, [&](const GridRange& g) { return g.Intersects(range); });
  // A range of one cell is not stored, so merging a single cell only takes apart the merge it was
  // in.
  if (range.row1 != range.row2 || range.col1 != range.col2) merges_.push_back(range);
  RebuildMergeIndex();
  // The current cell may now be covered by the new merge; it moves to the top left cell, the only
  // one of a merge that can be current or edited.
  if (currentRow_ >= 0) MergeAnchor(&currentRow_, &currentCol_);
  Notify(GridChange::Cells);
}

bool GridModel::MergeAt(int row, int col, GridRange* merge) const {
  const Cell* cell = At(row, col);
  if (!cell || cell->merge < 0) return false;
  // Gives the merge as stored, which may reach beyond the grid; callers that walk it must clip it
  // themselves.
  if (merge) *merge = merges_[static_cast<size_t>(cell->merge)];
  return true;
}

void GridModel::MergeAnchor(int* row, int* col) const {
  GridRange g;
  // A cell outside any merge is its own anchor, so the position is left alone.
  if (MergeAt(*row, *col, &g)) {
    *row = g.row1;
    *col = g.col1;
  }
}

// --- read-only and styles --------------------------------------------------------------------

void GridModel::SetReadOnly(GridRange range, bool readOnly) {
  range = GridRange(range.row1, range.col1, range.row2, range.col2);
  // The range is clipped and not refused: the part outside the grid is passed over, and a range
  // wholly outside changes nothing.
  for (int r = std::max(range.row1, 0); r <= std::min(range.row2, RowCount() - 1); ++r)
    for (int c = std::max(range.col1, 0); c <= std::min(range.col2, ColumnCount() - 1); ++c) {
      Cell& cell = rows_[static_cast<size_t>(r)][static_cast<size_t>(c)];
      cell.flags = readOnly ? (cell.flags | kReadOnly) : (cell.flags & ~kReadOnly);
    }
  Notify(GridChange::Cells);
}

bool GridModel::IsReadOnly(int row, int col) const {
  const Cell* cell = At(row, col);
  return cell && (cell->flags & kReadOnly);
}

bool GridModel::IsUserEditable(int row, int col) const {
  if (!IsCell(row, col) || row < fixedRows_ || col < fixedColumns_ || IsReadOnly(row, col))
    return false;
  GridRange g;
  // Of a merge only the top left cell takes input; text typed into a covered cell would not belong
  // to the cell that stands for the merge.
  if (MergeAt(row, col, &g) && (g.row1 != row || g.col1 != col)) return false;
  return true;
}

void GridModel::StyleRange(GridRange range, GridStyle style, int64_t value) {
  range = GridRange(range.row1, range.col1, range.row2, range.col2);
  for (int r = std::max(range.row1, 0); r <= std::min(range.row2, RowCount() - 1); ++r)
    for (int c = std::max(range.col1, 0); c <= std::min(range.col2, ColumnCount() - 1); ++c) {
      Cell& cell = rows_[static_cast<size_t>(r)][static_cast<size_t>(c)];
      switch (style) {
        case GridStyle::SetOff:
          // Values out of range are pulled to the nearest level, so 5 is stored as 2. The
          // alignment below is treated likewise, within 0 to 3.
          cell.setOff = static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 2));
          break;
        // Only the low 24 bits of a colour are kept, so a value of -1 is stored as 0x00FFFFFF.
        case GridStyle::TextColor: cell.fore = static_cast<uint32_t>(value) & 0x00FFFFFFu; break;
        case GridStyle::BackColor: cell.back = static_cast<uint32_t>(value) & 0x00FFFFFFu; break;
        case GridStyle::Align:
          cell.align = static_cast<int8_t>(std::clamp<int64_t>(value, 0, 3));
          break;
        case GridStyle::Bold:
          cell.flags = value ? (cell.flags | kBold) : (cell.flags & ~kBold);
          break;
      }
    }
  Notify(GridChange::Cells);
}

uint32_t GridModel::CellBackColor(int row, int col) const {
  const Cell* cell = At(row, col);
  if (!cell) return kGridWhite;
  // A colour set on the cell wins; without one, set-off cells get the heading colour, which
  // through CellSetOff includes the fixed rows and columns.
  if (cell->back != kUnsetColor) return cell->back;
  return CellSetOff(row, col) > 0 ? kGridHeadingBack : kGridWhite;
}

void GridModel::SetCellBackColor(int row, int col, uint32_t color) {
  StyleRange(GridRange(row, col, row, col), GridStyle::BackColor, color);
}

uint32_t GridModel::CellTextColor(int row, int col) const {
  const Cell* cell = At(row, col);
  return (cell && cell->fore != kUnsetColor) ? cell->fore : kGridBlack;
}

void GridModel::SetCellTextColor(int row, int col, uint32_t color) {
  StyleRange(GridRange(row, col, row, col), GridStyle::TextColor, color);
}

GridAlign GridModel::CellAlign(int row, int col) const {
  const Cell* cell = At(row, col);
  return cell ? static_cast<GridAlign>(cell->align) : GridAlign::General;
}

void GridModel::SetCellAlign(int row, int col, GridAlign align) {
  StyleRange(GridRange(row, col, row, col), GridStyle::Align, static_cast<int>(align));
}

int GridModel::CellSetOff(int row, int col) const {
  const Cell* cell = At(row, col);
  if (!cell) return 0;
  int level = cell->setOff;
  // Cells in fixed rows or columns count as level 1 unless given a level of their own. This is
  // worked out at each read, so it follows later changes of the fixed counts.
  if (level == 0 && (row < fixedRows_ || col < fixedColumns_)) level = 1;
  return level;
}

bool GridModel::CellBold(int row, int col) const {
  const Cell* cell = At(row, col);
  // Level 2 implies bold, whatever the flag says; clearing the flag alone does not make such a
  // cell plain.
  return cell && ((cell->flags & kBold) || cell->setOff == 2);
}

// --- rows ------------------------------------------------------------------------------------

void GridModel::InsertRow(int row) {
  // A row past the end is appended, and a negative one goes in at the top.
  row = std::clamp(row, 0, RowCount());
  rows_.insert(rows_.begin() + row, std::vector<Cell>(columns_.size()));
  rowHeights_.insert(rowHeights_.begin() + row, -1);
  for (GridRange& g : merges_) {
    // A merge over rows 2-4 moves to 3-5 when a row goes in at 2, grows to 2-5 for one at 3, and
    // stays put for one at 5.
    if (g.row1 >= row) {
      ++g.row1;
      ++g.row2;
    } else if (g.row2 >= row) {
      ++g.row2;  // the new row lies inside the merge
    }
  }
  for (Column& c : columns_) {
    if (!c.hasSum) continue;
    // Each bound moves by itself. With rows 1-5 summed into row 6, a row put in at 3 gives 1-6
    // into 7, but one put in at 6 gives 1-5 into 7, so the new row stays outside the sum.
    if (c.sum.firstRow >= row) ++c.sum.firstRow;
    if (c.sum.lastRow >= row) ++c.sum.lastRow;
    if (c.sum.targetRow >= row) ++c.sum.targetRow;
  }
  // Keeps the same cell current as it moves down; -1, for no current cell, is never reached since
  // `row` is at least 0.
  if (currentRow_ >= row) ++currentRow_;
  RebuildMergeIndex();
  Notify(GridChange::Structure);
}

void GridModel::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  rows_.erase(rows_.begin() + row);
  rowHeights_.erase(rowHeights_.begin() + row);
  for (auto it = merges_.begin(); it != merges_.end();) {
    GridRange& g = *it;
    if (g.row1 > row) {
      --g.row1;
      --g.row2;
    } else if (g.row2 >= row) {
      // Only the end moves, also when the first row of the merge goes: rows 2-4 become 2-3 whether
      // row 2, 3 or 4 is deleted.
      --g.row2;  // the merge loses one of its rows; a merge of one row left keeps its columns
    }
    // Drops a merge whose only row was deleted, which now ends before it starts, and one shrunk to
    // a single cell.
    if (g.row2 < g.row1 || (g.row1 == g.row2 && g.col1 == g.col2)) {
      it = merges_.erase(it);
    } else {
      ++it;
    }
  }
  for (Column& c : columns_) {
    if (!c.hasSum) continue;
    // With its target row gone the total has nowhere to stand. A mark still set on this column is
    // cleared by RecomputeSums below.
    if (c.sum.targetRow == row) {
      c.hasSum = false;
      continue;
    }
    // Rows 1-5 become 1-4 when row 1 or row 5 is deleted. If the only summed row goes, the range
    // ends before it starts and the total is that of no rows.
    if (c.sum.firstRow > row) --c.sum.firstRow;
    if (c.sum.lastRow >= row) --c.sum.lastRow;
    if (c.sum.targetRow > row) --c.sum.targetRow;
  }
  // The index stays and so names the row that moved up. After the last row was deleted it steps
  // back by one, and if that leads into the fixed rows there is no current cell.
  if (currentRow_ == row) {
    if (row >= RowCount()) currentRow_ = RowCount() - 1;
    if (currentRow_ < fixedRows_) currentRow_ = currentCol_ = -1;
  } else if (currentRow_ > row) {
    --currentRow_;
  }
  RebuildMergeIndex();
  // The deleted row may have carried an amount, so the totals are worked out anew, after the sum
  // bounds above have been moved.
  RecomputeSums();
  Notify(GridChange::Structure);
}

void GridModel::Empty() {
  // Resets text, styles, flags and merge marks, but keeps the grid's size and the columns' kinds,
  // sums and products.
  for (auto& row : rows_)
    for (auto& cell : row) cell = Cell();
  merges_.clear();
  // A total still due would otherwise be written into the emptied grid at the next read. The sums
  // stay defined and fall due again with the next write to a summed row.
  for (Column& c : columns_) c.sumDirty = false;
  dirtySums_ = 0;
  Notify(GridChange::Structure);
}

// --- current cell ----------------------------------------------------------------------------

bool GridModel::SetCurrentCell(int row, int col) {
  // (-1, -1) is the one position outside the grid that is accepted: it means no current cell.
  if (row == -1 && col == -1) {
    bool changed = currentRow_ != -1 || currentCol_ != -1;
    currentRow_ = currentCol_ = -1;
    if (changed) {
      Notify(GridChange::Current);
      if (onCurrentCellSet_) onCurrentCellSet_();
    }
    return true;
  }
  if (!IsCell(row, col)) return false;
  // Done before the comparison below, so choosing another cell of the current merge counts as no
  // change and tells nobody.
  MergeAnchor(&row, &col);
  if (row == currentRow_ && col == currentCol_) return true;
  currentRow_ = row;
  currentCol_ = col;
  Notify(GridChange::Current);
  if (onCurrentCellSet_) onCurrentCellSet_();
  return true;
}

// --- sums and products -----------------------------------------------------------------------

void GridModel::SetColumnSum(int col, int firstRow, int lastRow, int targetRow) {
  if (col < 0 || col >= ColumnCount()) return;
  Column& c = columns_[static_cast<size_t>(col)];
  // The total is computed right here, so an update still due is dropped, and the counter with it.
  if (c.sumDirty) {
    c.sumDirty = false;
    --dirtySums_;
  }
  c.hasSum = true;
  c.sum = GridColumnSum{firstRow, lastRow, targetRow};
  ComputeSum(col, 0);
}

void GridModel::RemoveColumnSum(int col) {
  if (col < 0 || col >= ColumnCount()) return;
  Column& c = columns_[static_cast<size_t>(col)];
  c.hasSum = false;
  if (c.sumDirty) {
    c.sumDirty = false;
    --dirtySums_;
  }
}

bool GridModel::HasColumnSum(int col) const {
  return col >= 0 && col < ColumnCount() && columns_[static_cast<size_t>(col)].hasSum;
}

GridColumnSum GridModel::ColumnSum(int col) const {
  return HasColumnSum(col) ? columns_[static_cast<size_t>(col)].sum : GridColumnSum{};
}

void GridModel::ComputeSum(int col, int depth) {
  const Column& c = columns_[static_cast<size_t>(col)];
  if (!c.hasSum) return;
  GridColumnSum s = c.sum;
  // A target outside the grid is no error: the sum stays defined but writes nothing while no such
  // cell exists.
  if (!IsCell(s.targetRow, col)) return;
  int first = std::max(s.firstRow, 0), last = std::min(s.lastRow, RowCount() - 1);
  int64_t total = 0;  // whole cents: exact at any size a grid holds
  for (int r = first; r <= last; ++r) {
    // The target may lie within its own range; counting it would add the old total to the new one.
    if (r == s.targetRow) continue;
    total += rows_[static_cast<size_t>(r)][static_cast<size_t>(col)].cents;
  }
  // Stored as an ordinary write, so the total takes the column's number format and can feed
  // products in its row.
  StoreText(s.targetRow, col, FormatCents(total), depth);
}

void GridModel::RecomputeSums() {
  // Marks are cleared before computing and not after: a total may feed a product that makes
  // another sum due, and such a mark must stay for the next read.
  for (Column& c : columns_) c.sumDirty = false;
  dirtySums_ = 0;
  for (int c = 0; c < ColumnCount(); ++c)
    if (columns_[static_cast<size_t>(c)].hasSum) ComputeSum(c, 0);
}

void GridModel::SettleSums() const {
  // Called by every read, so the usual case is one comparison. While a flush is running, a nested
  // read returns at once and sees the cells as they stand, instead of starting a second flush.
  if (dirtySums_ == 0 || syncing_) return;
  const_cast<GridModel*>(this)->FlushSums();
}

void GridModel::FlushSums() {
  syncing_ = true;
  // A total can feed a product that feeds another total: a few passes settle any such chain.
  for (int pass = 0; pass < kMaxChainDepth && dirtySums_ > 0; ++pass) {
    // Goes from left to right: a total that makes a column further right due is followed up in the
    // same pass, one further left in the next.
    for (int c = 0; c < ColumnCount(); ++c) {
      Column& column = columns_[static_cast<size_t>(c)];
      if (!column.sumDirty) continue;
      // Unmarked before computing, so that a mark set again on the way counts as new work.
      column.sumDirty = false;
      --dirtySums_;
      ComputeSum(c, 0);
    }
  }
  // Whatever is still due after the last pass belongs to a chain longer than the limit or to a
  // circle; dropping it keeps the next read from starting all over.
  for (Column& column : columns_) column.sumDirty = false;
  dirtySums_ = 0;
  syncing_ = false;
}

void GridModel::CountDirtySums() {
  dirtySums_ = 0;
  for (const Column& c : columns_)
    if (c.sumDirty) ++dirtySums_;
}

void GridModel::SetProductColumn(int target, int a, int b) {
  int n = ColumnCount();
  // A column may not be its own factor, but `a` and `b` may be the same column, which gives a
  // square.
  if (target < 0 || target >= n || a < 0 || a >= n || b < 0 || b >= n || target == a || target == b)
    return;
  Column& c = columns_[static_cast<size_t>(target)];
  // Nothing is computed yet; a row gets its product when one of its two factors next changes.
  c.productA = a;
  c.productB = b;
}

void GridModel::RemoveProductColumn(int target) {
  if (target >= 0 && target < ColumnCount())
    columns_[static_cast<size_t>(target)].productA =
        columns_[static_cast<size_t>(target)].productB = -1;
}

bool GridModel::HasProductColumn(int target) const {
  return target >= 0 && target < ColumnCount() &&
         columns_[static_cast<size_t>(target)].productA >= 0;
}

void GridModel::ComputeProduct(int target, int row, int depth) {
  const Column& c = columns_[static_cast<size_t>(target)];
  const Cell* a = At(row, c.productA);
  const Cell* b = At(row, c.productB);
  // Uses the stored numbers, so a factor without a leading number counts as 0 and the product is
  // written as zero, not left blank: 3 times 1.25 gives "3.75", 3 times an empty cell "0.00" at 2
  // decimals.
  double value = (a ? a->number : 0.0) * (b ? b->number : 0.0);
  int decimals = c.kind == GridColumnKind::Number ? c.decimals : 2;
  StoreText(row, target, FormatFixedNumber(value, decimals), depth);
}

}  // namespace kelvra
