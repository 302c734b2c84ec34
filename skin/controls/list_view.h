// SkinListView: the windowless multi-column list (kind 8): a header of column captions over rows
// of cell texts, grid lines or tinted rows, hover, pressed and selected looks, one current row or
// a multiple selection made with Shift and Ctrl, click and right-click handlers, and two embedded
// scroll bars. Texts are rendered once per layout into a cached bitmap; row looks are painted
// under it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skin/controls/control_common.h"
#include "skin/controls/scroll_bar.h"

namespace kelvra {

struct ListColumn {
  std::string caption;
  int32_t width = 50;
  int32_t alignment = 3;
  int32_t image = 0;
  int32_t imageRight = 0;
};

struct ListRow {
  std::vector<std::string> cellTexts;
  std::vector<int32_t> cellImages;
  uint32_t rowColour = 0;
  int32_t data = 0;
  int32_t selected = 0;
};

enum ListRowState : int32_t { RowNormal = 0, RowHover = 1, RowPressed = 2, RowSelected = 3 };

class SkinListView : public SkinControl {
 public:
  explicit SkinListView(SkinKit& kit);
  ~SkinListView() override;                            // DestroyListView
  std::unique_ptr<SkinControl> Copy() const override;  // CopyListView

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandleListViewMessage
  // Own operations 2 ScrollListHorizontally and 3 ScrollListVertically (argument 2: the scroll
  // position); the two embedded scroll bars call them as their change handlers.
  SkinSubroutine OwnMethod(int n) override;

  // ---- painting ----
  void ScrollListHorizontally(int32_t position);
  void ScrollListVertically(int32_t position);
  void PaintListView(int32_t w, int32_t c, int32_t standalone, std::optional<int32_t> present = {});
  int32_t LayoutAndRenderList();
  void PlaceListScrollBars(int32_t w, int32_t c, const RectF& r);
  void DrawListRow(int32_t w, int32_t c, int32_t row, int32_t state,
                   std::optional<int32_t> copy = {}, std::optional<int32_t> inPaint = {});
  int32_t ListRowAtCursor(int32_t w);
  int32_t GetListRowRect(int32_t row, RectF* out = nullptr) const;

  // ---- creation, columns, rows ----
  int32_t CreateListView(
      HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
      std::optional<uint32_t> textColour = {}, std::optional<uint32_t> backgroundColour = {},
      std::optional<uint32_t> alternateColour = {}, std::optional<uint32_t> headerColour = {},
      std::optional<uint32_t> hoverColour = {}, std::optional<uint32_t> selectedColour = {},
      std::optional<std::string> fontFamily = {}, std::optional<int32_t> fontSize = {},
      std::optional<int32_t> fontStyle = {}, std::optional<int32_t> textEffect = {},
      std::optional<uint32_t> frameStyle = {}, std::optional<int32_t> visible = {});
  void SetListStyle(std::optional<int32_t> contentHidden = {},
                    std::optional<int32_t> headerHidden = {},
                    std::optional<int32_t> headerImageList = {},
                    std::optional<int32_t> cellImageList = {},
                    std::optional<int32_t> gridLines = {}, std::optional<uint32_t> gridColour = {},
                    std::optional<int32_t> unused = {});
  int32_t InsertListColumn(std::optional<int32_t> position, const std::string& caption,
                           std::optional<int32_t> width = {}, std::optional<int32_t> alignment = {},
                           std::optional<int32_t> image = {},
                           std::optional<int32_t> imageRight = {});
  void DeleteListColumn(int32_t column);
  int32_t GetListColumnCount() const { return static_cast<int32_t>(columns.size()); }
  int32_t ListColumnWidth(int32_t column, std::optional<int32_t> width = std::nullopt);
  std::string ListColumnCaption(int32_t column, std::optional<std::string> caption = std::nullopt);
  int32_t ListColumnImage(int32_t column, std::optional<int32_t> image = std::nullopt);
  int32_t ListColumnImageRight(int32_t column, std::optional<int32_t> flag = std::nullopt);
  int32_t InsertListRow(std::optional<int32_t> position, const std::string& text,
                        std::optional<uint32_t> rowColour = {}, std::optional<int32_t> image = {},
                        std::optional<int32_t> data = {});
  int32_t DeleteListRow(int32_t row);
  void ClearListRows();
  int32_t GetListRowCount() const { return static_cast<int32_t>(rows.size()); }
  std::string ListCellText(int32_t row, int32_t column,
                           std::optional<std::string> text = std::nullopt);
  int32_t ListCellImage(int32_t row, int32_t column, std::optional<int32_t> image = std::nullopt);
  int32_t ListRowData(int32_t row, std::optional<int32_t> value = std::nullopt);
  int32_t FindListRowByData(std::optional<int32_t> start, int32_t value) const;
  int32_t FindListRowByText(const std::string& text, std::optional<int32_t> start = {},
                            std::optional<int32_t> whole = {},
                            std::optional<int32_t> column = {}) const;
  int32_t EnsureListRowVisible(int32_t row);
  // ---- selection ----
  int32_t ListCurrentRow(std::optional<int32_t> row = std::nullopt);
  int32_t ListSingleSelect(std::optional<int32_t> flag = std::nullopt);
  int32_t SelectListRow(int32_t row);
  int32_t DeselectListRow(int32_t row);
  std::vector<int32_t> GetListSelection() const { return selection; }
  int32_t GetListSelectedCount() const { return static_cast<int32_t>(selection.size()); }
  int32_t IsListRowSelected(int32_t row) const;
  SkinSubroutine SetListClickHandler(SkinSubroutine handler);
  SkinSubroutine SetListRightClickHandler(SkinSubroutine handler);
  int32_t IsListPositionValid(std::optional<int32_t> row = {},
                              std::optional<int32_t> column = {}) const;
  int32_t FindListSelectionIndex(int32_t row, int32_t* position = nullptr) const;
  int32_t SetListRowState(int32_t row, std::optional<int32_t> state = std::nullopt);

  // The click and right-press rules for the row under the cursor (0 = none), with the state of
  // Shift and Ctrl.
  void HandleListClick(int32_t w, int32_t c, int32_t row, bool rightPress, bool shift, bool ctrl);

  SkinScrollBar& HorizontalBar() { return *horizontalBar; }
  SkinScrollBar& VerticalBar() { return *verticalBar; }

  uint32_t frameStyle = 0;
  uint32_t backgroundColour = 0;
  GpFont* font = nullptr;
  int32_t textEffect = 0;
  int32_t contentHidden = 0;
  int32_t headerHidden = 0;
  int32_t headerImageList = 0;
  int32_t cellImageList = 0;
  int32_t gridLines = 0;
  int32_t singleSelect = 0;
  uint32_t hoverColour = 0;
  uint32_t selectedColour = 0;
  uint32_t textColour = 0;
  // No text colour given: black or white after what lies under the list (its own background
  // colour when it has an opaque one, else the window's background), chosen at each layout.
  bool autoTextColour = false;
  // No colour given for the header band, a hovered row or the selected row: with an automatic
  // text colour they lighten under black text and darken under white text, so that the text
  // keeps its contrast over them.
  bool autoHeaderColour = false, autoHoverColour = false, autoSelectedColour = false;
  // The text colour the list's ground asks for, and the colours that go with it.
  uint32_t AutoTextRgb() const;
  void UseAutoColours(uint32_t rgb);
  uint32_t headerColour = 0;
  uint32_t alternateColour = 0;
  uint32_t gridColour = 0;
  RectF rowsArea;
  RectF cacheRect;
  int32_t headerHeight = 0;
  int32_t rowsHeight = 0;
  int32_t rowHeight = 0;
  int32_t firstVisibleRow = 0;
  int32_t lastRenderedRow = 0;
  std::vector<ListColumn> columns;
  std::vector<ListRow> rows;
  std::vector<int32_t> selection;
  int32_t currentRow = 0;
  GpBitmap* cacheBitmap = nullptr;
  std::unique_ptr<SkinScrollBar> horizontalBar;
  std::unique_ptr<SkinScrollBar> verticalBar;
  int32_t horizontalBarNeeded = 0;
  int32_t verticalBarNeeded = 0;
  int32_t horizontalOffset = 0;
  int32_t verticalOffset = 0;
  int32_t hoverRow = 0;
  SkinSubroutine clickHandler;
  SkinSubroutine rightClickHandler;

 private:
  void Empty();
  void ReleaseBitmap();
  bool RowValid(int32_t row) const { return row >= 1 && row <= GetListRowCount(); }
  ListRow& Row(int32_t row) { return rows[static_cast<size_t>(row) - 1]; }
  const ListRow& Row(int32_t row) const { return rows[static_cast<size_t>(row) - 1]; }
  void DrawRowStandalone(int32_t row, int32_t state);
  void SetRowSelected(int32_t row, int32_t value);
  // The frame, bands, grid lines, chosen rows and the rendered rows into the back buffer; lays
  // the list out first when `layOut` is set.
  void DrawListContent(int32_t w, int32_t c, GpGraphics* G, const RectF& R, bool layOut);
  // What DrawListContent draws from besides the pixels under the list, the rendered rows'
  // pixels included; unusable when those cannot be read.
  DrawingKey ListDrawingKey(GpGraphics* G, const RectF& R) const;
  KeptControlDrawing kept_;
};

}  // namespace kelvra
