/*
 * Keeps a card table as one row-major vector of cells, with separate vectors for row heights,
 * column widths and merged areas, and converts it to and from a checksummed byte form. Each
 * structural change has to keep four things in step: the cells, the sizes, the counts rows_ and
 * cols_, and the merged areas. Merged areas lie inside the sheet, hold at least two cells and do
 * not overlap; Merge, the delete methods and Load all uphold this. Save and Load mirror each other
 * field by field, so a change to one needs the same change in the other.
 */
#include "core/card/card_sheet.h"

#include <algorithm>
#include <cstring>

#include "core/files/byte_order.h"
#include "core/files/crc32.h"

namespace kelvra {
namespace {

// Cell() returns a reference, so out-of-range reads need an object that outlives the call.
const SheetCell kEmptyCell{};
constexpr char kMagic[4] = {'K', 'C', 'S', 'H'};
constexpr uint32_t kVersion = 1;

// The length goes first, so the bytes may hold anything, zero bytes included. Reader::Bytes is the
// counterpart.
void PutBytes(std::string* out, std::string_view bytes) {
  AppendU32(out, static_cast<uint32_t>(bytes.size()));
  out->append(bytes);
}

// A bounds-checked cursor over bytes it does not own; they must outlive it. pos_ never passes the
// end, so the subtractions of pos_ from the size cannot wrap below zero. A failed read returns
// false, and Load then gives up instead of reading on.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool U32(uint32_t* v) {
    if (data_.size() - pos_ < 4) return false;
    *v = LoadU32(data_.data() + pos_);
    pos_ += 4;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    // Copies the bit pattern, so a mark of -1, saved as 0xFFFFFFFF, comes back as -1.
    std::memcpy(v, &u, 4);
    return true;
  }
  bool U8(uint8_t* v) {
    if (pos_ >= data_.size()) return false;
    *v = static_cast<uint8_t>(data_[pos_++]);
    return true;
  }
  bool Bytes(std::string* out) {
    uint32_t n;
    // The length is checked against what is left before anything is copied, so a huge false length
    // costs no memory. Comparing with the remainder also avoids an overflow in pos_ + n.
    if (!U32(&n) || data_.size() - pos_ < n) return false;
    out->assign(data_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  size_t Left() const { return data_.size() - pos_; }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// New position of an inclusive span [a, b] after deleting [at, end]; false when nothing is left.
bool ShrinkSpan(int* a, int* b, int at, int count) {
  int end = at + count - 1;
  // A start inside the deleted part moves to the first position after it, an end inside moves to
  // the last one before it. Deleting 5 to 6 turns the span 3..7 into 3..5; deleting 5 to 8 turns
  // 3..6 into 3..4; deleting 4 to 8 turns 5..6 into 4..3, which means nothing is left.
  int na = *a < at ? *a : (*a > end ? *a - count : at);
  int nb = *b < at ? *b : (*b > end ? *b - count : at - 1);
  if (nb < na) return false;
  *a = na;
  *b = nb;
  return true;
}

bool IsSingleCell(const CellRange& m) { return m.row1 == m.row2 && m.col1 == m.col2; }

}  // namespace

void CardSheet::Resize(int rows, int cols) {
  rows = std::max(0, rows);
  cols = std::max(0, cols);
  // A request above the limit is dropped without a report and the sheet keeps its size; the
  // constructor then leaves an empty sheet. The product is taken in 64 bits because two large ints
  // could overflow.
  if (static_cast<int64_t>(rows) * cols > kMaxCells) return;
  std::vector<SheetCell> cells(static_cast<size_t>(rows) * cols);
  // Index() still uses the old cols_ here, while the target position uses the new width. rows_ and
  // cols_ may therefore change only after this move.
  for (int r = 1; r <= std::min(rows, rows_); ++r)
    for (int c = 1; c <= std::min(cols, cols_); ++c)
      cells[static_cast<size_t>(r - 1) * cols + (c - 1)] = std::move(cells_[Index(r, c)]);
  cells_ = std::move(cells);
  rowHeights_.resize(rows, kDefaultRowHeight);
  colWidths_.resize(cols, kDefaultColumnWidth);
  rows_ = rows;
  cols_ = cols;
  // Tests against the new counts, so it must follow their assignment. An area that is cut off in
  // part is removed whole, not trimmed.
  std::erase_if(merges_, [&](const CellRange& m) { return m.row2 > rows_ || m.col2 > cols_; });
}

const SheetCell& CardSheet::Cell(int r, int c) const {
  return Valid(r, c) ? cells_[Index(r, c)] : kEmptyCell;
}

void CardSheet::SetCellText(int r, int c, std::string_view text) {
  if (Valid(r, c)) cells_[Index(r, c)].text = text;
}
void CardSheet::SetReadOnly(int r, int c, bool readOnly) {
  if (Valid(r, c)) cells_[Index(r, c)].readOnly = readOnly;
}
void CardSheet::SetMark(int r, int c, int32_t mark) {
  if (Valid(r, c)) cells_[Index(r, c)].mark = mark;
}
void CardSheet::SetPictureMode(int r, int c, int32_t mode) {
  if (Valid(r, c)) cells_[Index(r, c)].pictureMode = mode;
}
void CardSheet::SetPicture(int r, int c, std::string_view bytes) {
  if (Valid(r, c)) cells_[Index(r, c)].picture = bytes;
}

// The corners may come in any order. A range wholly outside ends up reversed after clamping, so
// the loops do nothing: rows 5 to 9 on a sheet of four rows become 5 to 4.
void CardSheet::SetStyle(int row1, int col1, int row2, int col2, int32_t value) {
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  row1 = std::max(row1, 1);
  col1 = std::max(col1, 1);
  row2 = std::min(row2, rows_);
  col2 = std::min(col2, cols_);
  for (int r = row1; r <= row2; ++r)
    for (int c = col1; c <= col2; ++c) cells_[Index(r, c)].style = value;
}

int CardSheet::RowHeight(int r) const { return r >= 1 && r <= rows_ ? rowHeights_[r - 1] : 0; }
int CardSheet::ColumnWidth(int c) const { return c >= 1 && c <= cols_ ? colWidths_[c - 1] : 0; }
void CardSheet::SetRowHeight(int r, int height) {
  // Negative sizes become 0, which matters for the file form too: Load refuses a negative height
  // or width.
  if (r >= 1 && r <= rows_) rowHeights_[r - 1] = std::max(0, height);
}
void CardSheet::SetColumnWidth(int c, int width) {
  if (c >= 1 && c <= cols_) colWidths_[c - 1] = std::max(0, width);
}

bool CardSheet::InsertRows(int at, int count) {
  if (count <= 0 || at < 1 || at > rows_ + 1) return false;
  if (static_cast<int64_t>(rows_ + count) * cols_ > kMaxCells) return false;
  // Whole rows are one contiguous block in the row-major vector, so they can be inserted in place.
  // Columns cannot; InsertColumns rebuilds the vector.
  cells_.insert(cells_.begin() + static_cast<ptrdiff_t>(at - 1) * cols_,
                static_cast<size_t>(count) * cols_, SheetCell{});
  rowHeights_.insert(rowHeights_.begin() + (at - 1), count, kDefaultRowHeight);
  rows_ += count;
  // With two rows inserted at 4, an area over rows 3..5 grows to 3..7, one over 4..5 moves to 6..7
  // and one over 1..3 stays.
  for (auto& m : merges_) {
    if (m.row1 >= at) {
      m.row1 += count;
      m.row2 += count;
    } else if (m.row2 >= at) {
      m.row2 += count;
    }
  }
  return true;
}

bool CardSheet::DeleteRows(int at, int count) {
  if (count <= 0 || at < 1 || at > rows_) return false;
  // Trims the count to the rows that exist: with 10 rows, deleting 5 from row 9 removes 2. The
  // areas below are shrunk by this trimmed count.
  count = std::min(count, rows_ - at + 1);
  auto first = cells_.begin() + static_cast<ptrdiff_t>(at - 1) * cols_;
  cells_.erase(first, first + static_cast<ptrdiff_t>(count) * cols_);
  rowHeights_.erase(rowHeights_.begin() + (at - 1), rowHeights_.begin() + (at - 1 + count));
  rows_ -= count;
  std::vector<CellRange> kept;
  // Works on copies, since ShrinkSpan changes its arguments. An area shrunk to one cell is
  // dropped, because a single cell is no merge and Load would refuse the saved sheet.
  for (auto m : merges_)
    if (ShrinkSpan(&m.row1, &m.row2, at, count) && !IsSingleCell(m)) kept.push_back(m);
  merges_ = std::move(kept);
  return true;
}

bool CardSheet::InsertColumns(int at, int count) {
  if (count <= 0 || at < 1 || at > cols_ + 1) return false;
  if (static_cast<int64_t>(rows_) * (cols_ + count) > kMaxCells) return false;
  int newCols = cols_ + count;
  // A new width changes the position of nearly every cell, so the cells are moved into a fresh
  // vector. cols_ must keep the old value until then, as Index() depends on it.
  std::vector<SheetCell> cells(static_cast<size_t>(rows_) * newCols);
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= cols_; ++c) {
      // Inserting 2 columns at 3 leaves column 2 in place and sends column 3 to 5; new columns 3
      // and 4 keep default cells.
      int nc = c < at ? c : c + count;
      cells[static_cast<size_t>(r - 1) * newCols + (nc - 1)] = std::move(cells_[Index(r, c)]);
    }
  cells_ = std::move(cells);
  colWidths_.insert(colWidths_.begin() + (at - 1), count, kDefaultColumnWidth);
  cols_ = newCols;
  for (auto& m : merges_) {
    if (m.col1 >= at) {
      m.col1 += count;
      m.col2 += count;
    } else if (m.col2 >= at) {
      m.col2 += count;
    }
  }
  return true;
}

bool CardSheet::DeleteColumns(int at, int count) {
  if (count <= 0 || at < 1 || at > cols_) return false;
  count = std::min(count, cols_ - at + 1);
  int newCols = cols_ - count;
  std::vector<SheetCell> cells(static_cast<size_t>(rows_) * newCols);
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= cols_; ++c) {
      if (c >= at && c < at + count) continue;
      // Deleting 2 columns at 2 skips columns 2 and 3 and sends column 4 to 2.
      int nc = c < at ? c : c - count;
      cells[static_cast<size_t>(r - 1) * newCols + (nc - 1)] = std::move(cells_[Index(r, c)]);
    }
  cells_ = std::move(cells);
  colWidths_.erase(colWidths_.begin() + (at - 1), colWidths_.begin() + (at - 1 + count));
  cols_ = newCols;
  std::vector<CellRange> kept;
  for (auto m : merges_)
    if (ShrinkSpan(&m.col1, &m.col2, at, count) && !IsSingleCell(m)) kept.push_back(m);
  merges_ = std::move(kept);
  return true;
}

bool CardSheet::Merge(int row1, int col1, int row2, int col2) {
  CellRange m{std::min(row1, row2), std::min(col1, col2), std::max(row1, row2),
              std::max(col1, col2)};
  if (!Valid(m.row1, m.col1) || !Valid(m.row2, m.col2) || IsSingleCell(m)) return false;
  // Absorb every merged area that overlaps, growing the range until it is stable.
  bool grown = true;
  // Growing can reach an area that was tested earlier and did not overlap then. Take areas
  // (3,1)-(4,1) and (1,2)-(3,2) and a request for (1,1)-(1,2): the first pass skips the former and
  // grows to (1,1)-(3,2), the second then meets it and grows to (1,1)-(4,2). The range stays
  // within the sheet, so the loop ends.
  while (grown) {
    grown = false;
    for (const auto& o : merges_) {
      bool overlaps = o.row1 <= m.row2 && o.row2 >= m.row1 && o.col1 <= m.col2 && o.col2 >= m.col1;
      if (!overlaps) continue;
      CellRange u{std::min(m.row1, o.row1), std::min(m.col1, o.col1), std::max(m.row2, o.row2),
                  std::max(m.col2, o.col2)};
      if (!(u == m)) {
        m = u;
        grown = true;
      }
    }
  }
  // Once the range is stable, whatever overlapped it lies wholly inside, so testing for
  // containment removes all of it. Merging the same range twice leaves one entry. Cell texts are
  // not touched.
  std::erase_if(merges_, [&](const CellRange& o) {
    return o.row1 >= m.row1 && o.row2 <= m.row2 && o.col1 >= m.col1 && o.col2 <= m.col2;
  });
  merges_.push_back(m);
  return true;
}

bool CardSheet::Split(int r, int c) {
  // Areas do not overlap, so the first match is the one sought.
  auto it = std::find_if(merges_.begin(), merges_.end(),
                         [&](const CellRange& m) { return m.Contains(r, c); });
  if (it == merges_.end()) return false;
  merges_.erase(it);
  return true;
}

// The pointer leads into merges_ and must not be kept across a call that changes the merged areas.
const CellRange* CardSheet::MergeAt(int r, int c) const {
  for (const auto& m : merges_)
    if (m.Contains(r, c)) return &m;
  return nullptr;
}

bool CardSheet::IsMergedWithRight(int r, int c) const {
  const CellRange* m = MergeAt(r, c);
  return m != nullptr && m->Contains(r, c + 1);
}

void CardSheet::CopyMetricsFrom(const CardSheet& other) {
  for (int r = 1; r <= std::min(rows_, other.rows_); ++r) rowHeights_[r - 1] = other.RowHeight(r);
  for (int c = 1; c <= std::min(cols_, other.cols_); ++c) colWidths_[c - 1] = other.ColumnWidth(c);
}

std::string CardSheet::Save() const {
  std::string out(kMagic, 4);
  AppendU32(&out, kVersion);
  AppendU32(&out, static_cast<uint32_t>(rows_));
  AppendU32(&out, static_cast<uint32_t>(cols_));
  for (int h : rowHeights_) AppendU32(&out, static_cast<uint32_t>(h));
  for (int w : colWidths_) AppendU32(&out, static_cast<uint32_t>(w));
  AppendU32(&out, static_cast<uint32_t>(merges_.size()));
  for (const auto& m : merges_) {
    AppendU32(&out, static_cast<uint32_t>(m.row1));
    AppendU32(&out, static_cast<uint32_t>(m.col1));
    AppendU32(&out, static_cast<uint32_t>(m.row2));
    AppendU32(&out, static_cast<uint32_t>(m.col2));
  }
  // An empty cell takes 21 bytes: 4 each for text length, style, mark, picture mode and picture
  // length, and 1 for the flag. Load's size check relies on this figure, so a new field must
  // change both.
  for (const auto& cell : cells_) {
    PutBytes(&out, cell.text);
    AppendU32(&out, static_cast<uint32_t>(cell.style));
    out.push_back(cell.readOnly ? 1 : 0);
    AppendU32(&out, static_cast<uint32_t>(cell.mark));
    AppendU32(&out, static_cast<uint32_t>(cell.pictureMode));
    PutBytes(&out, cell.picture);
  }
  // The checksum is computed before it is appended, so it covers everything ahead of it, the magic
  // included.
  AppendU32(&out, Crc32(out.data(), out.size()));
  return out;
}

bool CardSheet::Load(std::string_view bytes, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // 20 bytes are the magic, the version, the two counts and the checksum; with fewer, the cuts
  // below would not be possible.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), kMagic, 4) != 0)
    return fail("not a card layout file");
  std::string_view body = bytes.substr(0, bytes.size() - 4);
  Reader trailer(bytes.substr(bytes.size() - 4));
  uint32_t storedCrc = 0;
  trailer.U32(&storedCrc);
  // Checked before any field is read, so ordinary damage is reported as such and not as some odd
  // field value.
  if (Crc32(body.data(), body.size()) != storedCrc)
    return fail("card layout file is damaged (checksum)");

  Reader in(body.substr(4));
  uint32_t version, rows, cols;
  if (!in.U32(&version) || !in.U32(&rows) || !in.U32(&cols))
    return fail("card layout file is truncated");
  if (version != kVersion) return fail("card layout file has an unknown version");
  // Each count is limited by itself as well as the product: 0 rows by 4 billion columns gives a
  // product of 0. The limits also make the later casts to int fit and keep rows + cols from
  // wrapping.
  if (rows > static_cast<uint32_t>(kMaxCells) || cols > static_cast<uint32_t>(kMaxCells) ||
      static_cast<uint64_t>(rows) * cols > static_cast<uint64_t>(kMaxCells))
    return fail("card layout file is too large");
  // Every cell takes at least 21 bytes: refuse counts the file cannot hold before allocating.
  if (static_cast<uint64_t>(rows) * cols * 21 + (rows + cols) * 4ull > in.Left())
    return fail("card layout file is truncated");

  // Everything is read into a local sheet and moved over at the very end, so each early return
  // leaves this sheet as it was.
  CardSheet sheet;
  sheet.rows_ = static_cast<int>(rows);
  sheet.cols_ = static_cast<int>(cols);
  sheet.rowHeights_.resize(rows);
  sheet.colWidths_.resize(cols);
  sheet.cells_.resize(static_cast<size_t>(rows) * cols);
  for (auto& h : sheet.rowHeights_) {
    int32_t v;
    if (!in.I32(&v) || v < 0) return fail("card layout file has a bad row height");
    h = v;
  }
  for (auto& w : sheet.colWidths_) {
    int32_t v;
    if (!in.I32(&v) || v < 0) return fail("card layout file has a bad column width");
    w = v;
  }
  uint32_t mergeCount;
  // An area is four 4-byte numbers. Dividing the bytes left by 16 avoids the overflow that
  // multiplying the count could cause.
  if (!in.U32(&mergeCount) || mergeCount > in.Left() / 16)
    return fail("card layout file is truncated");
  std::vector<bool> covered(sheet.cells_.size(), false);
  for (uint32_t i = 0; i < mergeCount; ++i) {
    int32_t r1, c1, r2, c2;
    if (!in.I32(&r1) || !in.I32(&c1) || !in.I32(&r2) || !in.I32(&c2))
      return fail("card layout file is truncated");
    CellRange m{r1, c1, r2, c2};
    // Both corners must be proven inside the sheet before Index() is used on them to address
    // covered.
    if (!sheet.Valid(r1, c1) || !sheet.Valid(r2, c2) || r1 > r2 || c1 > c2 || IsSingleCell(m))
      return fail("card layout file has a bad merged area");
    // Areas that do not overlap cover every cell at most once, so this stays linear.
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) {
        size_t k = sheet.Index(r, c);
        if (covered[k]) return fail("card layout file has overlapping merged areas");
        covered[k] = true;
      }
    sheet.merges_.push_back(m);
  }
  for (auto& cell : sheet.cells_) {
    uint8_t flags;
    if (!in.Bytes(&cell.text) || !in.I32(&cell.style) || !in.U8(&flags) || !in.I32(&cell.mark) ||
        !in.I32(&cell.pictureMode) || !in.Bytes(&cell.picture))
      return fail("card layout file is truncated");
    // Bit 0 alone carries the flag; other bits are ignored and are not written back by Save.
    cell.readOnly = (flags & 1) != 0;
  }
  // Leftover bytes mean that the counts and the content disagree, even though the checksum
  // matched.
  if (in.Left() != 0) return fail("card layout file has trailing bytes");
  *this = std::move(sheet);
  return true;
}

}  // namespace kelvra
