/*
 * Shows a scrolling multi-column list in two stages. LayoutAndRenderList measures header and rows
 * and renders their text and images into a transparent bitmap; PaintListView draws frame, bands,
 * grid and selection on the window's back buffer and lays that bitmap on top. Mouse messages are
 * turned into row numbers through rowsArea, rowHeight and firstVisibleRow, so a layout and a paint
 * must have set these first. Hover, press and selection redraw a single row from the same bitmap.
 * Two child scroll bars report back through OwnMethod, which moves the offsets and repaints.
 */
#include "skin/controls/list_view.h"

#include <algorithm>

#include "skin/base/drawing.h"
#include "skin/controls/image_list.h"
#include "skin/window/window_rules.h"

namespace kelvra {

namespace {
// Tolerance for comparing float sizes, so that a rounding error does not count as an overflow and
// bring up a scroll bar.
constexpr double kEps = 1e-7;
uint32_t RgbOf(uint32_t argb) { return ConvertArgbToColorRef(argb, nullptr); }
// The high bit of GetKeyState says the key is down; the low bit is the toggle state and is masked
// out.
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }
}  // namespace

// The bar objects exist from the start, but a bar is part of the window just while its control id
// is not 0. The other methods test the id, not the pointer, to learn whether a bar is in place.
SkinListView::SkinListView(SkinKit& kit)
    : SkinControl(kit),
      horizontalBar(std::make_unique<SkinScrollBar>(kit)),
      verticalBar(std::make_unique<SkinScrollBar>(kit)) {}

SkinListView::~SkinListView() {
  // The bars go first while the list's window still knows them.
  horizontalBar.reset();
  verticalBar.reset();
}

std::unique_ptr<SkinControl> SkinListView::Copy() const {
  // The constructor gives the copy two bars of its own. Bitmap, offsets and row measurements are
  // not carried over; the copy's own layout works them out. The font pointer is shared with this
  // list.
  auto p = std::make_unique<SkinListView>(Kit());
  p->disabled = disabled;
  p->tooltip = tooltip;
  p->cursor = cursor;
  p->tag = tag;
  p->rect = rect;
  p->frameStyle = frameStyle;
  p->backgroundColour = backgroundColour;
  p->font = font;
  p->textEffect = textEffect;
  p->contentHidden = contentHidden;
  p->headerHidden = headerHidden;
  p->gridLines = gridLines;
  p->singleSelect = singleSelect;
  p->hoverColour = hoverColour;
  p->selectedColour = selectedColour;
  p->textColour = textColour;
  p->headerColour = headerColour;
  p->alternateColour = alternateColour;
  p->gridColour = gridColour;
  p->columns = columns;
  p->rows = rows;
  p->selection = selection;
  p->currentRow = currentRow;
  p->clickHandler = clickHandler;
  p->rightClickHandler = rightClickHandler;
  return p;
}

// PlaceListScrollBars hands routines 2 and 3 to the bars as their change handlers, with the new
// position as the second argument. They capture this, so they must not be called after the list is
// gone.
SkinSubroutine SkinListView::OwnMethod(int n) {
  if (n == 2) {
    return [this](const SubroutineArgs& a) {
      ScrollListHorizontally(static_cast<int32_t>(a[1]));
      return 0;
    };
  }
  if (n == 3) {
    return [this](const SubroutineArgs& a) {
      ScrollListVertically(static_cast<int32_t>(a[1]));
      return 0;
    };
  }
  return {};
}

// ---- creation and style ----

int32_t SkinListView::CreateListView(HWND window, int32_t x, int32_t y, int32_t width,
                                     int32_t height, std::optional<uint32_t> text,
                                     std::optional<uint32_t> background,
                                     std::optional<uint32_t> alternate,
                                     std::optional<uint32_t> header,
                                     std::optional<uint32_t> hover,
                                     std::optional<uint32_t> selectedC,
                                     std::optional<std::string> family,
                                     std::optional<int32_t> size, std::optional<int32_t> style,
                                     std::optional<int32_t> effect,
                                     std::optional<uint32_t> frame,
                                     std::optional<int32_t> visible) {
  SkinKit& kit = Kit();
  frameStyle = frame.value_or(1);
  backgroundColour = background.value_or(0);
  textEffect = effect.value_or(0);
  textColour = text.value_or(ColorToArgb(0, 210));
  // Marks the colour as a placeholder that layout replaces with black or white to suit the
  // background.
  autoTextColour = !text.has_value();
  alternateColour = alternate.value_or(0);
  hoverColour = hover.value_or(ColorToArgb(0xFFFFFF, 80));
  selectedColour = selectedC.value_or(hoverColour);
  autoHoverColour = !hover.has_value();
  // A hover colour from the caller also serves as the selection colour, so the selection is
  // automatic just when neither was given.
  autoSelectedColour = !selectedC.has_value() && !hover.has_value();
  autoHeaderColour = !header.has_value();
  // Bit 1 draws the lines between rows and bit 2 the lines between columns, so 3 draws both.
  gridLines = 3;
  gridColour = ColorToArgb(0, 70);
  singleSelect = 1;
  font = MakeControlFont(kit, FontChoice{family, size, style});
  const int32_t show = visible.value_or(1);
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindListView, show, 1);
  headerColour = header ? *header
                        : ColorToArgb(static_cast<uint32_t>(kit.GetWindowField(windowIndex,
                                                                               WordThemeColour)),
                                      70);
  float fh = 0;
  if (font) gp::GdipGetFontHeight(font, BackBuffer(kit, windowIndex), &fh);
  // Agrees with the layout's row height for a list without cell images: a font height of 15.96
  // gives 15 + 5 = 20.
  rowHeight = Trunc(fh) + 5;
  if (show) RedrawControl();
  return GetControlId();
}

void SkinListView::SetListStyle(std::optional<int32_t> content, std::optional<int32_t> header,
                                std::optional<int32_t> headerImages,
                                std::optional<int32_t> cellImages, std::optional<int32_t> grid,
                                std::optional<uint32_t> gridC, std::optional<int32_t>) {
  if (content) contentHidden = *content;
  if (header) headerHidden = *header;
  if (headerImages) headerImageList = *headerImages;
  if (cellImages) cellImageList = *cellImages;
  if (grid) gridLines = *grid;
  if (gridC) gridColour = *gridC;
  RedrawControl();
}

// ---- columns ----

int32_t SkinListView::InsertListColumn(std::optional<int32_t> position, const std::string& caption,
                                       std::optional<int32_t> width,
                                       std::optional<int32_t> alignment,
                                       std::optional<int32_t> image,
                                       std::optional<int32_t> imageRight) {
  ListColumn col;
  col.caption = caption;
  col.width = width.value_or(50);
  int32_t a = alignment.value_or(0);
  // Alignments 0, 1 and 2 are stored as 3, 4 and 5, the values later passed to DrawSkinText as its
  // format; values from 3 up stay as they are.
  col.alignment = a < 3 ? a + 3 : a;
  col.image = image.value_or(0);
  col.imageRight = imageRight.value_or(0);
  int32_t result;
  if (position) {
    // Positions are 1-based and may be one past the end: with three columns, 4 appends. Any other
    // position inserts nothing.
    if (*position >= 1 && *position <= GetListColumnCount() + 1) {
      columns.insert(columns.begin() + (*position - 1), col);
    }
    result = *position;
  } else {
    columns.push_back(col);
    result = GetListColumnCount();
  }
  RedrawControl();
  return result;
}

void SkinListView::DeleteListColumn(int32_t column) {
  if (!IsListPositionValid(std::nullopt, column)) return;
  columns.erase(columns.begin() + (column - 1));
  for (ListRow& r : rows) {
    // The cells go with their column so that later ones stay under their own headings. A short row
    // may lack the cell. Texts and images are kept equally long, so one size check covers both.
    if (static_cast<int32_t>(r.cellTexts.size()) >= column) {
      r.cellTexts.erase(r.cellTexts.begin() + (column - 1));
      r.cellImages.erase(r.cellImages.begin() + (column - 1));
    }
  }
  RedrawControl();
}

int32_t SkinListView::ListColumnWidth(int32_t column, std::optional<int32_t> width) {
  if (!IsListPositionValid(std::nullopt, column)) return 0;
  if (width) {
    columns[static_cast<size_t>(column) - 1].width = *width;
    RedrawControl();
  }
  return columns[static_cast<size_t>(column) - 1].width;
}

std::string SkinListView::ListColumnCaption(int32_t column, std::optional<std::string> caption) {
  if (!IsListPositionValid(std::nullopt, column)) return std::string();
  if (caption) {
    columns[static_cast<size_t>(column) - 1].caption = *caption;
    RedrawControl();
  }
  return columns[static_cast<size_t>(column) - 1].caption;
}

int32_t SkinListView::ListColumnImage(int32_t column, std::optional<int32_t> image) {
  if (!IsListPositionValid(std::nullopt, column)) return 0;
  if (image) {
    columns[static_cast<size_t>(column) - 1].image = *image;
    RedrawControl();
  }
  return columns[static_cast<size_t>(column) - 1].image;
}

int32_t SkinListView::ListColumnImageRight(int32_t column, std::optional<int32_t> flag) {
  if (!IsListPositionValid(std::nullopt, column)) return 0;
  if (flag) columns[static_cast<size_t>(column) - 1].imageRight = *flag;
  return columns[static_cast<size_t>(column) - 1].imageRight;
}

// ---- rows ----

int32_t SkinListView::InsertListRow(std::optional<int32_t> position, const std::string& text,
                                    std::optional<uint32_t> colour, std::optional<int32_t> image,
                                    std::optional<int32_t> data) {
  // The text goes into the first cell, so a list without columns cannot take a row.
  if (columns.empty()) return 0;
  // The current row and the selection are row numbers, which an insertion above them would shift,
  // so they are dropped before the row goes in.
  ListCurrentRow(0);
  ListRow row;
  row.cellTexts.assign(columns.size(), std::string());
  row.cellImages.assign(columns.size(), 0);
  row.cellTexts[0] = text;
  row.cellImages[0] = image.value_or(0);
  row.rowColour = colour.value_or(0);
  row.data = data.value_or(0);
  int32_t result;
  if (position) {
    if (*position >= 1 && *position <= GetListRowCount() + 1) {
      rows.insert(rows.begin() + (*position - 1), row);
    }
    result = *position;
  } else {
    rows.push_back(row);
    result = GetListRowCount();
  }
  // Without a vertical bar the new row may be the one that makes it necessary, which calls for a
  // full redraw. With a bar in place, SetListRowState without a state redraws just when the row
  // lies between firstVisibleRow and lastRenderedRow.
  if (verticalBar->GetControlId() == 0) {
    RedrawControl();
  } else {
    SetListRowState(result);
  }
  return result;
}

int32_t SkinListView::DeleteListRow(int32_t row) {
  if (!RowValid(row)) return 0;
  rows.erase(rows.begin() + (row - 1));
  // Row numbers below the deleted row move up with their rows, so that the current, hover and
  // selected numbers keep naming the same rows and never name a row past the end.
  auto follow = [row](int32_t& n) {
    if (n == row) {
      n = 0;
    } else if (n > row) {
      --n;
    }
  };
  // The deleted row leaves the selection before the renumbering; otherwise it would remain there
  // as an entry 0. With 2, 4 and 6 selected, deleting row 4 leaves 2 and 5.
  auto it = std::find(selection.begin(), selection.end(), row);
  if (it != selection.end()) selection.erase(it);
  for (int32_t& s : selection) follow(s);
  follow(hoverRow);
  follow(currentRow);
  // A scrolled list moves back by the height of the lost row: an offset of 100 with rows of 20
  // becomes 80.
  if (verticalOffset > 0) verticalOffset -= rowHeight;
  RedrawControl();
  return 1;
}

void SkinListView::ClearListRows() {
  selection.clear();
  rows.clear();
  hoverRow = currentRow = verticalOffset = rowsHeight = horizontalOffset = 0;
  firstVisibleRow = lastRenderedRow = horizontalBarNeeded = verticalBarNeeded = 0;
  // Both bars leave the window now. The columns stay, so the next layout brings the horizontal bar
  // back if they are still too wide.
  if (horizontalBar->GetControlId() != 0) horizontalBar->UnregisterControl();
  if (verticalBar->GetControlId() != 0) verticalBar->UnregisterControl();
  RedrawControl();
}

std::string SkinListView::ListCellText(int32_t row, int32_t column, std::optional<std::string> text) {
  if (!IsListPositionValid(row, column)) return std::string();
  ListRow& r = Row(row);
  const size_t k = static_cast<size_t>(column) - 1;
  if (text) {
    // A row inserted before the column existed gets the cell when it is first written.
    if (r.cellTexts.size() <= k) {
      r.cellTexts.resize(k + 1);
      r.cellImages.resize(k + 1, 0);
    }
    r.cellTexts[k] = *text;
    RedrawControl();
  }
  // Reading a cell the row does not have yet gives an empty text and does not create it.
  return k < r.cellTexts.size() ? r.cellTexts[k] : std::string();
}

int32_t SkinListView::ListCellImage(int32_t row, int32_t column, std::optional<int32_t> image) {
  if (!IsListPositionValid(row, column)) return 0;
  ListRow& r = Row(row);
  const size_t k = static_cast<size_t>(column) - 1;
  if (image) {
    if (r.cellTexts.size() <= k) {
      r.cellTexts.resize(k + 1);
      r.cellImages.resize(k + 1, 0);
    }
    r.cellImages[k] = *image;
    RedrawControl();
  }
  return k < r.cellImages.size() ? r.cellImages[k] : 0;
}

int32_t SkinListView::ListRowData(int32_t row, std::optional<int32_t> value) {
  if (!RowValid(row)) return 0;
  if (value) Row(row).data = *value;
  return Row(row).data;
}

int32_t SkinListView::FindListRowByData(std::optional<int32_t> start, int32_t value) const {
  // The start row is itself searched, so a caller looking for the next match passes the last
  // result plus 1. Starts below 1 count as 1.
  for (int32_t r = std::max(start.value_or(1), 1); r <= GetListRowCount(); ++r)
    if (Row(r).data == value) return r;
  return 0;
}

int32_t SkinListView::FindListRowByText(const std::string& text, std::optional<int32_t> start,
                                        std::optional<int32_t> whole,
                                        std::optional<int32_t> column) const {
  const bool exact = whole.value_or(1) != 0;
  const int32_t col = column.value_or(1);
  auto match = [&](const std::string& cell) {
    if (exact) return cell == text;
    // A prefix match: "Rep" finds "Report" but not "My Report", and an empty text matches any
    // cell.
    return cell.compare(0, text.size(), text) == 0 && cell.size() >= text.size();
  };
  for (int32_t r = std::max(start.value_or(1), 1); r <= GetListRowCount(); ++r) {
    const ListRow& row = Row(r);
    // Column -1 searches all cells of each row. With the content hidden it falls back to the first
    // column.
    if (col == -1 && contentHidden == 0) {
      for (const std::string& cell : row.cellTexts)
        if (match(cell)) return r;
    } else {
      const size_t k = static_cast<size_t>(col == -1 ? 1 : col) - 1;
      if (k < row.cellTexts.size() && match(row.cellTexts[k])) return r;
    }
  }
  return 0;
}

int32_t SkinListView::EnsureListRowVisible(int32_t row) {
  if (row == 0 || !RowValid(row)) return 0;
  if ((row < firstVisibleRow || row > lastRenderedRow) && verticalBar->GetControlId() != 0) {
    // The row is given as a distance in pixels from the top of all rows, the unit of the bar's
    // range. The list scrolls first, then the bar is set to the same position.
    ScrollListVertically(row * rowHeight);
    verticalBar->ScrollPosition(row * rowHeight);
  }
  return 1;
}

// ---- selection ----

void SkinListView::SetRowSelected(int32_t row, int32_t value) {
  // Changes the flag without drawing. Callers either draw the row themselves or go through
  // SetListRowState.
  if (RowValid(row)) Row(row).selected = value;
}

int32_t SkinListView::ListCurrentRow(std::optional<int32_t> row) {
  if (row) {
    // The selection shrinks to at most the new row. The old current row is drawn back to normal
    // first, and an invalid number leaves the list with no current row.
    selection.clear();
    int32_t r = RowValid(*row) ? *row : 0;
    if (currentRow != 0) {
      SetRowSelected(currentRow, 0);
      SetListRowState(currentRow, RowNormal);
    }
    currentRow = r;
    SetListRowState(r, RowSelected);
    if (r != 0) selection.push_back(r);
  }
  return currentRow;
}

int32_t SkinListView::ListSingleSelect(std::optional<int32_t> flag) {
  if (flag) singleSelect = *flag;
  return singleSelect;
}

int32_t SkinListView::SelectListRow(int32_t row) {
  // Adding to a selection is refused in single-select mode, where ListCurrentRow makes the choice.
  // The lookup below keeps a row from entering the list twice.
  if (!RowValid(row) || singleSelect) return 0;
  if (!FindListSelectionIndex(row)) selection.push_back(row);
  SetListRowState(row, RowSelected);
  return 1;
}

int32_t SkinListView::DeselectListRow(int32_t row) {
  if (!RowValid(row)) return 0;
  int32_t pos = 0;
  if (FindListSelectionIndex(row, &pos)) selection.erase(selection.begin() + (pos - 1));
  SetListRowState(row, RowNormal);
  return 1;
}

int32_t SkinListView::IsListRowSelected(int32_t row) const {
  return RowValid(row) ? Row(row).selected : 0;
}

SkinSubroutine SkinListView::SetListClickHandler(SkinSubroutine handler) {
  clickHandler = std::move(handler);
  // This is the handler just stored, not the one it replaced.
  return clickHandler;
}

SkinSubroutine SkinListView::SetListRightClickHandler(SkinSubroutine handler) {
  rightClickHandler = std::move(handler);
  return rightClickHandler;
}

int32_t SkinListView::IsListPositionValid(std::optional<int32_t> row,
                                          std::optional<int32_t> column) const {
  if (row && !RowValid(*row)) return 0;
  if (column && (*column < 1 || *column > GetListColumnCount())) return 0;
  return 1;
}

int32_t SkinListView::FindListSelectionIndex(int32_t row, int32_t* position) const {
  for (size_t i = 0; i < selection.size(); ++i) {
    if (selection[i] == row) {
      if (position) *position = static_cast<int32_t>(i) + 1;
      return 1;
    }
  }
  // For a missing row the position is the one an append would give it: 4 when three rows are
  // selected.
  if (position) *position = static_cast<int32_t>(selection.size()) + 1;
  return 0;
}

int32_t SkinListView::SetListRowState(int32_t row, std::optional<int32_t> state) {
  if (!RowValid(row)) return 0;
  // Rows outside the rendered range have no place on screen. Their flag still changes, and
  // painting picks it up when they scroll into view.
  const bool onScreen = row >= firstVisibleRow && row <= lastRenderedRow;
  if (state) {
    // Any state other than RowSelected clears the flag, so this call must not be used to give a
    // selected row a passing hover or press look. Those looks go straight to DrawListRow.
    Row(row).selected = *state == RowSelected ? 1 : 0;
    if (onScreen) DrawRowStandalone(row, *state);
  } else if (onScreen) {
    RedrawControl();
  }
  return 1;
}

void SkinListView::DrawRowStandalone(int32_t row, int32_t state) {
  const int32_t c = ControlIndexOf(*this);
  // Index 0 means the list is not among the window's controls, so there is nowhere to draw.
  if (c == 0) return;
  DrawListRow(windowIndex, c, row, state);
}

void SkinListView::HandleListClick(int32_t w, int32_t c, int32_t row, bool right, bool shift,
                                   bool ctrl) {
  if (contentHidden) {
    // With the content hidden no row can be hit, but the handler is still called, with row 0.
    row = 0;
  } else {
    if (!RowValid(row)) row = 0;
    if (row != hoverRow && hoverRow != 0 && !IsListRowSelected(hoverRow)) {
      DrawListRow(w, c, hoverRow, RowNormal);
      return;
    }
    if (singleSelect) {
      if (currentRow != 0 && currentRow != row) {
        SetRowSelected(currentRow, 0);
        DrawListRow(w, c, currentRow, RowNormal);
      }
    } else if (right && row != 0 && IsListRowSelected(row)) {
      // A right click inside a multiple selection leaves it whole, so the handler can act on all
      // the chosen rows.
      CallSubroutine(rightClickHandler, {row});
      return;
    } else if (shift) {
      if (selection.empty()) {
        if (row != 0) selection.push_back(row);
      } else if (row != 0 && selection.front() != row) {
        // The first entry is the anchor of the range and has to stay in front. With 3 and 5
        // selected, a shift click on 6 resets row 5 and then selects 4, 5 and 6, giving 3, 4, 5,
        // 6. A click on 1 instead counts down and gives 3, 2, 1. The loop ends because the step
        // points towards a row that differs from the anchor.
        const int32_t a = selection.front();
        for (size_t i = 1; i < selection.size(); ++i) SetListRowState(selection[i], RowNormal);
        selection.assign(1, a);
        const int32_t stepDir = row > a ? 1 : -1;
        for (int32_t r = a + stepDir;; r += stepDir) {
          SetListRowState(r, RowSelected);
          selection.push_back(r);
          if (r == row) break;
        }
      }
    } else if (ctrl) {
      // A control click on a selected row takes it out again and ends here, without calling the
      // click handler or moving the current row.
      if (row != 0 && IsListRowSelected(row)) {
        SetRowSelected(row, 0);
        DrawListRow(w, c, row, RowNormal);
        int32_t pos = 0;
        if (FindListSelectionIndex(row, &pos)) selection.erase(selection.begin() + (pos - 1));
        return;
      }
      if (row != 0) selection.push_back(row);
    } else {
      for (int32_t s : std::vector<int32_t>(selection)) SetListRowState(s, RowNormal);
      selection.clear();
      if (row != 0) selection.push_back(row);
    }
    if (row != 0) {
      DrawListRow(w, c, row, RowSelected);
      SetRowSelected(row, 1);
      currentRow = row;
    }
  }
  // Runs last, so a handler that asks for the current row or the selected flags sees the result of
  // this click. Row 0 tells it that no row was hit.
  CallSubroutine(right ? rightClickHandler : clickHandler, {row});
}

// ---- message procedure ----

void SkinListView::Empty() {
  // Runs on WM_DESTROY. A row height of 0 is a state the others allow for: ListRowAtCursor then
  // reports no row instead of dividing by it.
  hoverRow = verticalOffset = horizontalOffset = currentRow = firstVisibleRow = 0;
  lastRenderedRow = headerHeight = rowsHeight = rowHeight = 0;
  headerImageList = cellImageList = horizontalBarNeeded = verticalBarNeeded = 0;
  if (horizontalBar->GetControlId() != 0) horizontalBar->UnregisterControl();
  if (verticalBar->GetControlId() != 0) verticalBar->UnregisterControl();
  ReleaseBitmap();
  selection.clear();
  columns.clear();
  rows.clear();
}

void SkinListView::ReleaseBitmap() {
  // The list owns this bitmap. Clearing the pointer lets layout and teardown both call this, in
  // either order, without disposing of it twice.
  if (cacheBitmap) gp::GdipDisposeImage(cacheBitmap);
  cacheBitmap = nullptr;
}

int32_t SkinListView::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam,
                                    int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  switch (message) {
    case WM_DESTROY:
      ReleaseControlFont(kit, font);
      Empty();
      break;
    case WM_MOUSEWHEEL:
      if (verticalBar->GetControlId() != 0) {
        // The bar handles the wheel and reports the new position through its change handler. Its
        // index is looked up by id for each message.
        int32_t bc = kit.FindControlIndex(w, verticalBar->GetControlId());
        kit.SendToControl(w, bc, hwnd, message, wParam, lParam, 0);
      }
      break;
    case MsgControlClick:
    case WM_RBUTTONDOWN:
      HandleListClick(w, c, contentHidden ? 0 : ListRowAtCursor(w), message == WM_RBUTTONDOWN,
                      KeyDown(VK_SHIFT), KeyDown(VK_CONTROL));
      break;
    case WM_PAINT:
      // A full paint draws no hover band, so the remembered row is cleared and the next mouse move
      // can draw the band again.
      hoverRow = 0;
      PaintListView(w, c, standalone);
      break;
    case WM_MOUSEMOVE: {
      // While this list is the window's pressed control, moves are ignored and the pressed row
      // keeps its look.
      if (kit.GetWindowField(w, WordPressedControl) == c) break;
      const int32_t row = ListRowAtCursor(w);
      if (row != hoverRow) {
        // The row being left is restored before the new one is highlighted. Selected rows are
        // skipped on both sides, because a normal or hover look would wipe out their selection
        // colour.
        if (hoverRow != 0 && !IsListRowSelected(hoverRow)) DrawListRow(w, c, hoverRow, RowNormal);
        if (row != 0 && row != currentRow && !IsListRowSelected(row)) {
          DrawListRow(w, c, row, RowHover);
        }
        hoverRow = row;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      const int32_t row = ListRowAtCursor(w);
      // The current row already shows as selected. Row 0 draws nothing, since DrawListRow finds no
      // rectangle for it.
      if (row != currentRow) DrawListRow(w, c, row, RowPressed);
      break;
    }
    case MsgControlHidden:
    case MsgControlShown: {
      const int32_t show = message == MsgControlShown ? 1 : 0;
      // The bars are controls in their own right, so hiding or showing the list does not by itself
      // carry them along.
      if (horizontalBar->GetControlId() != 0) horizontalBar->ControlVisible(show);
      if (verticalBar->GetControlId() != 0) verticalBar->ControlVisible(show);
      break;
    }
    default:
      break;
  }
  return 0;
}

// ---- layout and painting ----

uint32_t SkinListView::AutoTextRgb() const {
  // White or black after the luminance most of the ground under the list has (its own
  // background colour when that is opaque), whichever contrasts more with it.
  const double l = ((backgroundColour >> 24) & 0xFF) >= 192
                       ? RelativeLuminanceOf(RgbOf(backgroundColour))
                       : Kit().BackgroundLuminance(windowIndex, GetControlRect());
  // These are the WCAG contrast ratios of white and of black. At luminance 0.1 white has 7 and
  // black 3, so white wins; at 0.5 white has about 1.9 and black 11. A negative luminance gives
  // black.
  const bool white = l >= 0 && 1.05 / (l + 0.05) > (l + 0.05) / 0.05;
  return white ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void SkinListView::UseAutoColours(uint32_t rgb) {
  textColour = ColorToArgb(rgb, 255);
  // The bands under the header and the chosen rows go the other way from the text.
  const uint32_t band = rgb == RGB(0, 0, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  if (autoHeaderColour) headerColour = ColorToArgb(band, 70);
  if (autoHoverColour) hoverColour = ColorToArgb(band, 80);
  // Follows the hover line above because it takes over the colour that line may just have set.
  if (autoSelectedColour) selectedColour = hoverColour;
}

int32_t SkinListView::LayoutAndRenderList() {
  // The result 0 keeps the callers from placing scroll bars after a layout that did not happen.
  if (updatesEnabled == 0) return 0;
  SkinKit& kit = Kit();
  ReleaseBitmap();
  const RectF R = GetControlRect();
  // The text colour is drawn into the bitmap's pixels, so it has to be settled before anything is
  // rendered.
  if (autoTextColour) UseAutoColours(AutoTextRgb());
  const RectF inner{R.x + 1, R.y + 1, R.width - 2, R.height - 2};
  float W = 0;
  // Each column takes one extra pixel for its grid line. Columns of 100 and 80 need 182: inside an
  // inner width of 198 they fit and the bitmap widens to 198, while at 150 the bitmap stays 182
  // wide and the horizontal bar is needed.
  for (const ListColumn& col : columns) W += static_cast<float>(col.width + 1);
  if (W - (inner.width - 2) < -kEps) {
    W = inner.width;
    horizontalBarNeeded = 0;
  } else {
    horizontalBarNeeded = 1;
  }
  // The bitmap spans the full width of the columns but just the visible height. Sideways scrolling
  // can therefore shift the copied part, while vertical scrolling needs other rows rendered.
  cacheRect = RectF{0, 0, W, inner.height};
  GpGraphics* g = nullptr;
  const int32_t bw = Trunc(W), bh = Trunc(inner.height);
  // If the bitmap cannot be made, g stays null and drawing into it is skipped, but the
  // measurements below are still taken, since painting and hit testing depend on them.
  if (bw > 0 && bh > 0 &&
      gp::GdipCreateBitmapFromScan0(bw, bh, 0, PixelFormat32bppARGB, nullptr, &cacheBitmap) == GpOk) {
    gp::GdipGetImageGraphicsContext(cacheBitmap, &g);
    gp::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
    // Greyscale smoothing suits a transparent bitmap; ClearType would need to know the opaque
    // ground behind the letters.
    gp::GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintAntiAliasGridFit);
    gp::GdipSetCompositingQuality(g, Gdiplus::CompositingQualityGammaCorrected);
  }
  float F = 0;
  if (font) gp::GdipGetFontHeight(font, g ? g : BackBuffer(kit, windowIndex), &F);
  const int32_t iw = ImageListCellWidth(kit, headerImageList);
  const int32_t ih = ImageListCellSize(kit, headerImageList);
  float H = 0;
  // The header fits the taller of text and image plus 6: a font height of 15.96 without images
  // gives 21.96, stored as 21. Hidden content or a hidden header makes it 0.
  if (!contentHidden && !headerHidden) H = std::max(F, static_cast<float>(ih)) + 6;
  headerHeight = Trunc(H);
  if (g && H > kEps && font) {
    float x = 0;
    for (const ListColumn& col : columns) {
      if (!col.caption.empty() && col.width >= 1) {
        const RectF cell{x + 2, 2, static_cast<float>(col.width) - 4, H - 4};
        RectF t = cell;
        // The image takes its width plus 2 from the text, on whichever side it sits. In a column
        // of 100 at x 0 with 16 pixel images, a left image starts at 3 and its text at 20; a right
        // image starts at 82 and its text at 2. The text is 78 wide either way.
        if (headerImageList != 0) {
          float left;
          if (col.imageRight) {
            left = cell.x + cell.width - static_cast<float>(iw);
            t.width -= static_cast<float>(iw + 2);
          } else {
            left = cell.x + 1;
            t.x += static_cast<float>(iw + 2);
            t.width -= static_cast<float>(iw + 2);
          }
          const float top = cell.y + (cell.height - static_cast<float>(ih)) / 2;
          DrawImageListImage(kit, headerImageList, g, col.image, Trunc(left), Trunc(top));
        }
        DrawSkinText(t, g, col.caption, font, textColour, col.alignment, 3, 0, 4096, textEffect);
        DrawSolidLine(g, gridColour, x + static_cast<float>(col.width), 1,
                      x + static_cast<float>(col.width), H - 3);
      }
      x += static_cast<float>(col.width + 1);
    }
  }
  const int32_t ci = ImageListCellSize(kit, cellImageList);
  // With cell images the image height alone sets the row; otherwise the font does. The pixel added
  // below is for the line between rows.
  const int32_t T = cellImageList != 0 ? ci + 4 : Trunc(F) + 4;
  rowHeight = T + 1;
  // Counts one row more than exist, leaving spare room after the last one: 10 rows of 20 give 220.
  rowsHeight = rowHeight * (GetListRowCount() + 1);
  // Scrolling shows whole rows from the top: an offset of 45 with rows of 20 starts at row 3, and
  // the remaining 5 pixels are dropped.
  firstVisibleRow = verticalOffset / (T + 1) + 1;
  verticalBarNeeded = static_cast<double>(rowsHeight) - (inner.height - H) > kEps ? 1 : 0;
  // Stays 0 when there are no rows or the content is hidden, and GetListRowRect then refuses every
  // row.
  lastRenderedRow = 0;
  if (!contentHidden) {
    const float rowsBottom = inner.height - H;
    // The column lines go into the bitmap so that they move sideways with the text. The row lines
    // do not depend on that and are drawn by DrawListContent.
    if (g && (gridLines & 2)) {
      std::vector<LineSegment> columnLines;
      float x = 0;
      for (const ListColumn& col : columns) {
        x += static_cast<float>(col.width);
        if (col.width > 0) columnLines.push_back({x, H, x, inner.height - 1});
        x += 1;
      }
      DrawSolidLines(g, gridColour, columnLines);
    }
    float y = H;
    for (int32_t r = std::max(firstVisibleRow, 1); r <= GetListRowCount(); ++r) {
      const ListRow& row = Row(r);
      float x = 0;
      for (size_t k = 0; k < columns.size(); ++k) {
        const float cw = static_cast<float>(columns[k].width);
        RectF t{x + 2, y + 2, cw - 4, static_cast<float>(T) - 4};
        const int32_t img = k < row.cellImages.size() ? row.cellImages[k] : 0;
        // A row without an image uses the whole cell for its text. With one, the image list's cell
        // height also stands for its width: for 16, the text starts 20 pixels in and a column of
        // 100 leaves it 78.
        if (cellImageList != 0 && img != 0) {
          if (g) {
            DrawImageListImage(kit, cellImageList, g, img, Trunc(x + 2),
                               Trunc(y + static_cast<float>(T - ci) / 2));
          }
          t = RectF{x + ci + 4, y + 2, cw - ci - 6, static_cast<float>(T) - 4};
        }
        if (g && font && k < row.cellTexts.size() && !row.cellTexts[k].empty()) {
          // Keeps a long text from running into the next column. The clip is reset after each
          // cell, or the following ones would be cut off.
          SetGraphicsClipRect(g, t, 0);
          DrawSkinText(t, g, row.cellTexts[k], font, row.rowColour ? row.rowColour : textColour,
                       columns[k].alignment, 3, 0, 4096, textEffect);
          ResetGraphicsClip(g);
        }
        x += cw + 1;
      }
      // Recorded before the test below, so the row at which the loop stops still counts as
      // rendered.
      lastRenderedRow = r;
      if (y > rowsBottom) break;
      y += static_cast<float>(T + 1);
    }
  }
  if (g) gp::GdipDeleteGraphics(g);
  return 1;
}

// Draws the whole list: background, layout if one is due, then content or its kept picture. A
// nonzero present makes the background and finishing steps treat the call as standalone.
void SkinListView::PaintListView(int32_t w, int32_t c, int32_t standalone,
                                 std::optional<int32_t> present) {
  if (updatesEnabled == 0) return;
  SkinKit& kit = Kit();
  GpGraphics* G = BackBuffer(kit, w);
  if (!G) return;
  const RectF R = GetControlRect();
  const int32_t s = present.value_or(0) ? 1 : standalone;
  kit.PaintBackgroundUnder(w, c, R, 0, s);
  // Rows and columns changed while the window was hidden are laid out at its first drawing,
  // before the grid is drawn to the laid-out rows.
  bool layOut = standalone == 1 || redrawMissed;
  const bool layOutFirst = standalone != 1 && redrawMissed;
  redrawMissed = false;
  // A list laid out while its window's background was still being made (a resize lays out the
  // controls before it draws the new background) takes its colours again over the real one,
  // before anything of it is drawn.
  if (autoTextColour) {
    const uint32_t rgb = AutoTextRgb();
    // Alpha is left out, as it says nothing about black or white. A changed colour needs a new
    // layout because the old one is already in the bitmap's text.
    if (rgb != RgbOf(textColour)) {
      UseAutoColours(rgb);
      layOut = true;
    }
  }
  if (layOutFirst && LayoutAndRenderList() == 1) PlaceListScrollBars(w, c, R);
  // A list laid out on the way (its scroll bars may be placed and drawn then) is drawn as it is;
  // otherwise the same drawing over the same pixels is copied in.
  const bool layOutBetween = layOut && !layOutFirst;
  if (layOutBetween) {
    DrawListContent(w, c, G, R, true);
  } else {
    // Set before the key, which includes it. A replay skips DrawListContent, yet hit testing and
    // single-row drawing still need this rectangle.
    rowsArea = RectF{R.x + 1, R.y + static_cast<float>(headerHeight), R.width - 2,
                     R.height - static_cast<float>(headerHeight) - 1};
    const DrawingKey key = ListDrawingKey(G, R);
    if (!kept_.Replay(kit, w, R, key)) {
      kept_.Begin(kit, w, R, key);
      DrawListContent(w, c, G, R, false);
      kept_.End(kit, w);
    }
  }
  kit.FinishControlPaint(w, c, R, 0, s, 1, 0);
}

DrawingKey SkinListView::ListDrawingKey(GpGraphics* G, const RectF& R) const {
  // Gathers what DrawListContent draws from. A setting added there must be added here as well, or
  // changing it would bring back the old picture.
  DrawingKey key;
  key.AddGraphics(G).Add(R).Add(rowsArea);
  for (int64_t v : {int64_t{frameStyle}, int64_t{backgroundColour}, int64_t{contentHidden},
                    int64_t{headerHidden}, int64_t{headerHeight}, int64_t{headerColour},
                    int64_t{gridColour}, int64_t{gridLines}, int64_t{rowHeight},
                    int64_t{alternateColour}, int64_t{selectedColour}, int64_t{hoverColour},
                    int64_t{firstVisibleRow}, int64_t{lastRenderedRow},
                    int64_t{GetListRowCount()}, int64_t{horizontalOffset}})
    key.Add(v);
  if (IsListPositionValid(firstVisibleRow)) {
    for (int32_t r = firstVisibleRow; r <= lastRenderedRow && r <= GetListRowCount(); ++r)
      key.Add(int64_t{Row(r).selected});
  }
  // The rendered rows by their pixels.
  key.Add(int64_t{cacheBitmap != nullptr});
  if (cacheBitmap) {
    UINT bw = 0, bh = 0;
    gp::GdipGetImageWidth(cacheBitmap, &bw);
    gp::GdipGetImageHeight(cacheBitmap, &bh);
    key.Add(int64_t{bw}).Add(int64_t{bh});
    const Gdiplus::Rect all{0, 0, static_cast<INT>(bw), static_cast<INT>(bh)};
    Gdiplus::BitmapData data{};
    if (bw == 0 || bh == 0 ||
        gp::GdipBitmapLockBits(cacheBitmap, &all, Gdiplus::ImageLockModeRead,
                               PixelFormat32bppARGB, &data) != GpOk) {
      // If the pixels cannot be read there is nothing to compare, so the key is marked unusable.
      return DrawingKey{}.Unusable();
    }
    std::string pixels;
    pixels.reserve(static_cast<size_t>(bw) * bh * 4);
    for (UINT y = 0; y < bh; ++y) {
      // Lines are found by the stride, which may differ from the line's own length, and just the
      // width times 4 bytes are taken, leaving any padding out of the key.
      const char* row = static_cast<const char*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
      pixels.append(row, static_cast<size_t>(bw) * 4);
    }
    gp::GdipBitmapUnlockBits(cacheBitmap, &data);
    key.Add(pixels);
  }
  return key;
}

void SkinListView::DrawListContent(int32_t w, int32_t c, GpGraphics* G, const RectF& R,
                                   bool layOut) {
  if (frameStyle != 0) DrawRectFrame(G, R, frameStyle);
  rowsArea = RectF{R.x + 1, R.y + static_cast<float>(headerHeight), R.width - 2,
                   R.height - static_cast<float>(headerHeight) - 1};
  if (backgroundColour != 0) FillRectSolid(G, rowsArea, backgroundColour);
  if (!contentHidden) {
    if (!headerHidden) {
      const RectF band{R.x + 1, R.y + 1, R.width - 2, static_cast<float>(headerHeight)};
      FillGradientRect(G, band, headerColour, ColorToArgb(RgbOf(headerColour), 10), 1);
      const float bottom = band.y + band.height;
      DrawSolidLine(G, gridColour, band.x, bottom - 1, band.x + band.width - 1, bottom - 1);
    }
    const float areaBottom = rowsArea.y + rowsArea.height;
    float y = static_cast<float>(Trunc(rowsArea.y));
    int32_t k = 0;
    // A row height of 0, before any layout, would keep the loop below from ever reaching the
    // bottom.
    const int32_t step = rowHeight > 0 ? rowHeight : 1;
    std::vector<LineSegment> rowLines;
    while (y - areaBottom < -kEps) {
      // y moves on first and so marks the bottom of row k. With the area at 30 and rows of 20,
      // lines fall at 50 and 70, and the first alternate band covers 50 to 70. Lines or bands
      // continue below the last row to fill the area.
      y += static_cast<float>(step);
      if (alternateColour == 0) {
        if ((gridLines & 1) && y - areaBottom < -kEps) {
          rowLines.push_back({rowsArea.x, y, rowsArea.x + rowsArea.width, y});
        }
      } else if (k % 2 == 1) {
        FillRectSolid(G,
                      RectF{rowsArea.x, y - static_cast<float>(step), rowsArea.width,
                            static_cast<float>(step)},
                      alternateColour);
      }
      ++k;
    }
    DrawSolidLines(G, gridColour, rowLines);
  }
  // Comes before the selection loop, which relies on the first and last row numbers that layout
  // works out.
  if (layOut && LayoutAndRenderList() == 1) PlaceListScrollBars(w, c, R);
  if (IsListPositionValid(firstVisibleRow)) {
    for (int32_t r = firstVisibleRow; r <= lastRenderedRow && r <= GetListRowCount(); ++r) {
      // The last argument limits the call to the selection band. The bitmap goes on afterwards in
      // one piece, so the text lies above the bands.
      if (Row(r).selected) DrawListRow(w, c, r, RowSelected, std::nullopt, 1);
    }
  }
  if (cacheBitmap) {
    // Header and rows share the bitmap, so one horizontal offset scrolls both together.
    gp::GdipDrawImageRectRect(G, cacheBitmap, R.x + 1, R.y + 1, R.width - 2, R.height - 2,
                              static_cast<float>(horizontalOffset), 0, R.width - 2, R.height - 2,
                              Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  }
}

void SkinListView::DrawListRow(int32_t w, int32_t c, int32_t row, int32_t state,
                               std::optional<int32_t> copy, std::optional<int32_t> inPaint) {
  // On its own, this call rebuilds the row from the background up and finishes the paint for that
  // strip. Within a full paint it adds just the state's band, and the bitmap copy is off unless
  // copy asks for it.
  SkinKit& kit = Kit();
  if (updatesEnabled == 0) return;
  RectF r;
  if (!GetListRowRect(row, &r)) return;
  GpGraphics* G = BackBuffer(kit, w);
  if (!G) return;
  const float areaBottom = rowsArea.y + rowsArea.height;
  // The last row is cut at the bottom of the area: at y 190 with height 20 and a bottom of 200, it
  // keeps 10.
  if (r.y + r.height - areaBottom > kEps) r.height = areaBottom - r.y;
  const RectF L{r.x, r.y + 1, r.width, r.height - 1};
  const bool standalone = !inPaint.value_or(0);
  if (standalone) {
    kit.PaintBackgroundUnder(w, c, L, 0, 1);
    if (backgroundColour != 0) FillRectSolid(G, rowsArea, backgroundColour);
    // Alternate bands count from the first visible row, as in the full paint: when row 5 is on
    // top, row 6 has the band.
    if (alternateColour != 0 && (row - firstVisibleRow + 1) % 2 == 0) {
      FillRectSolid(G, L, alternateColour);
    }
  }
  if (state != RowNormal) {
    DrawRectFrame(G, L, ColorToArgb(0xFFFFFF, 20));
    if (state == RowHover) {
      FillGradientRect(G, L, hoverColour, ColorToArgb(RgbOf(hoverColour), 30));
    } else if (state == RowPressed) {
      // The hover gradient turned upside down, which sets a press apart from a hover.
      FillGradientRect(G, L, ColorToArgb(RgbOf(hoverColour), 30), hoverColour);
    } else if (state == RowSelected) {
      FillRectSolid(G, L, selectedColour);
    }
  }
  const bool doCopy = copy ? *copy != 0 : standalone;
  if (doCopy && cacheBitmap) {
    // The bitmap sits one pixel below the list's top edge while rowsArea starts at the full header
    // height, hence the minus 1. With a header of 21 and rows of 20, the second visible row is
    // read from y 40, the same pixels the full paint puts there.
    gp::GdipDrawImageRectRect(G, cacheBitmap, r.x, r.y, r.width, r.height,
                              r.x - rowsArea.x + static_cast<float>(horizontalOffset),
                              r.y - rowsArea.y + static_cast<float>(headerHeight) - 1, r.width,
                              r.height, Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  }
  if (standalone) {
    if (alternateColour == 0 && (gridLines & 1)) {
      const float ly = r.y + static_cast<float>(rowHeight);
      DrawSolidLine(G, gridColour, r.x, ly, r.x + r.width, ly);
    }
    kit.FinishControlPaint(w, c, L, 0, 1, 1, 0);
  }
}

int32_t SkinListView::ListRowAtCursor(int32_t w) {
  const POINT p = CursorInWindow(Kit(), w);
  if (!PointInRectF(rowsArea, p.x, p.y) || rowHeight <= 0) return 0;
  // Counts from below the header. With the list at 10, a header of 21 and rows of 20, a cursor at
  // 75 gives 44, two rows down; with row 3 on top that is row 5. Empty space under the last row
  // gives 0.
  const int32_t d = Trunc(static_cast<float>(p.y) - static_cast<float>(headerHeight) - rect.y);
  if (d <= 0) return 0;
  const int32_t row = d / rowHeight + std::max(firstVisibleRow, 1);
  return row > GetListRowCount() ? 0 : row;
}

int32_t SkinListView::GetListRowRect(int32_t row, RectF* out) const {
  // Just rendered rows have a rectangle. Callers that only want to know whether a row is on screen
  // may pass null.
  if (row < firstVisibleRow || row > lastRenderedRow || row < 1) return 0;
  if (out) {
    *out = RectF{rowsArea.x, rowsArea.y + static_cast<float>((row - firstVisibleRow) * rowHeight),
                 rowsArea.width, static_cast<float>(rowHeight)};
  }
  return 1;
}

void SkinListView::PlaceListScrollBars(int32_t w, int32_t c, const RectF& R) {
  SkinKit& kit = Kit();
  WindowRecord* win = kit.Window(w);
  if (!win) return;
  HWND hwnd = win->hwnd;
  const int32_t listId = controlId;
  // The list is looked up by id at each use, since c was found before this method added or removed
  // any bar.
  auto here = [&] { return kit.FindControlIndex(w, listId); };
  if (horizontalBarNeeded) {
    if (horizontalBar->GetControlId() == 0) {
      horizontalBar->CreateScrollBar(hwnd, Trunc(R.x + 1), Trunc(R.y + R.height - 15),
                                     Trunc(verticalBarNeeded ? R.width - 18 : R.width - 2), 14,
                                     ScrollHorizontal, std::nullopt, std::nullopt, 0);
      SetRecordVisible(*horizontalBar, 1);
      horizontalBar->RedrawControl();
      horizontalBar->SetScrollChangeHandler(GetOwnMethodAddress(2));
    } else if (verticalBarNeeded && std::fabs(static_cast<float>(horizontalBar->ControlWidth()) -
                                              (R.width - 16)) > kEps) {
      horizontalBar->MoveControl(std::nullopt, std::nullopt, Trunc(R.width - 16));
    }
    // Step and range are renewed after each layout, because fonts, images, columns and rows may
    // have changed them. Both ranges are in pixels of the full content.
    horizontalBar->ScrollStep(rowHeight);
    horizontalBar->SetScrollRange(w, here(), Trunc(cacheRect.width));
  } else if (horizontalBar->GetControlId() != 0) {
    horizontalBar->UnregisterControl();
  }
  if (verticalBarNeeded) {
    if (verticalBar->GetControlId() == 0) {
      verticalBar->CreateScrollBar(hwnd, Trunc(R.x + R.width - 15),
                                   Trunc(R.y + static_cast<float>(headerHeight) + 1), 14,
                                   Trunc(cacheRect.height - static_cast<float>(headerHeight)),
                                   ScrollVertical, std::nullopt, std::nullopt, 0);
      SetRecordVisible(*verticalBar, 1);
      verticalBar->RedrawControl();
      verticalBar->SetScrollChangeHandler(GetOwnMethodAddress(3));
    }
    verticalBar->ScrollStep(rowHeight);
    verticalBar->SetScrollRange(w, here(), rowsHeight);
  } else if (verticalBar->GetControlId() != 0) {
    verticalBar->UnregisterControl();
  }
  (void)c;
}

void SkinListView::ScrollListHorizontally(int32_t position) {
  const double W = cacheRect.width;
  const double extra = verticalBar->GetControlId() != 0 ? 14 : 0;
  // Maps the bar's position onto the hidden width. The 14 added for a vertical bar lets the last
  // column scroll out from under it. With 400 of content, 198 of view and that bar, position 200
  // gives half of 216, which is 108.
  horizontalOffset = W > 0 ? Trunc(position / W * (W - rowsArea.width + extra)) : 0;
  if (horizontalOffset < 0) horizontalOffset = 0;
  const int32_t c = ControlIndexOf(*this);
  if (c != 0) PaintListView(windowIndex, c, 1, 1);
}

void SkinListView::ScrollListVertically(int32_t position) {
  const double H = rowsHeight;
  const double extra = horizontalBar->GetControlId() != 0 ? 14 : 0;
  // The same mapping for the height. With rowsHeight 420, an area of 200 and no horizontal bar,
  // position 210 gives 110, and rows of 20 then start at row 6. The redraw is needed to render
  // those rows.
  verticalOffset = H > 0 ? Trunc(position / H * (H - rowsArea.height + extra)) : 0;
  RedrawControl();
}

}  // namespace kelvra
