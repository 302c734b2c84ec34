/*
 * Turns a report into pages of positioned items in one walk over its bands and records. Paginator
 * keeps the running height, and the LayOut functions append items to the current page and return
 * the height they took, which moves it down. Fonts and the per-column cache live in the shared
 * ReportLayout, so an item's font index holds only for the layout it was built with. Texts with
 * page fields stay raw until FillPageFields runs over the finished pages. SheetContentBox and
 * FitSheetOnPaper work on a finished layout, first measuring what a sheet covers, then placing it
 * on paper.
 */
#include "report/model/report_layout.h"

#include <algorithm>

#include "report/model/report_format.h"

namespace kelvra {

namespace {

bool SameFont(const ReportFont& a, const ReportFont& b) {
  return a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.name == b.name;
}

// A band's height as laid out: a visible band's own height (never negative).
double BandHeight(const ReportBand& band) {
  return band.visible ? std::max(0.0, band.height) : 0.0;
}

// The column number is the index in grid.columns, not the position among visible columns, because
// title groups refer to columns by that index.
struct ColumnPlace {
  int column;
  double x, w;
  int field;  // recordset field of the data field, -1 when none
};

// Hidden columns are left out and take no width: from x0 = 1, widths 3, 2 (hidden) and 4 give
// places at x = 1 and x = 4.
std::vector<ColumnPlace> PlaceColumns(const ReportDetailGrid& grid, double x0) {
  std::vector<ColumnPlace> out;
  double x = x0;
  for (size_t i = 0; i < grid.columns.size(); ++i) {
    const ReportColumn& c = grid.columns[i];
    if (!c.visible) continue;
    double w = std::max(0.0, c.width);
    out.push_back({static_cast<int>(i), x, w, grid.recordset.FieldIndex(c.dataField)});
    x += w;
  }
  return out;
}

// A group counts only if it names a visible column; indexes outside the column list are skipped.
bool HasTitleGroups(const ReportDetailGrid& grid) {
  for (const auto& g : grid.columnTitle.groups) {
    for (int c : g.columns) {
      if (c >= 0 && static_cast<size_t>(c) < grid.columns.size() &&
          grid.columns[static_cast<size_t>(c)].visible)
        return true;
    }
  }
  return false;
}

}  // namespace

// New fonts are only appended, so indexes already stored in items stay valid.
int ReportLayout::FontIndex(const ReportFont& f) {
  // Reports use few fonts; the last one used is the likeliest.
  for (size_t i = fonts.size(); i-- > 0;) {
    if (SameFont(fonts[i], f)) return static_cast<int>(i);
  }
  fonts.push_back(f);
  return static_cast<int>(fonts.size() - 1);
}

// Clamps widths just as PlaceColumns and LayOutDetailRow do, so the sum equals the width a title
// or row takes up.
double VisibleColumnsWidth(const Report& report) {
  const ReportDetailGrid* grid = report.DetailGridIfAny();
  if (!grid) return 0;
  double w = 0;
  for (const auto& c : grid->columns) {
    if (c.visible) w += std::max(0.0, c.width);
  }
  return w;
}

// The background goes into `out` before the boxes, so drawing in order puts them on top of it. The
// result is the band's own height even when a box reaches below it.
double LayOutBand(const Report& report, const ReportBand& band, LaidRole role, double x, double y,
                  double width, std::optional<size_t> record, ReportLayout& layout,
                  std::vector<LaidItem>& out) {
  if (!band.visible) return 0;
  double h = BandHeight(band);
  if (band.backColor != kReportNoColor) {
    LaidItem fill;
    fill.kind = LaidKind::kRect;
    fill.role = role;
    fill.x = x;
    fill.y = y;
    fill.w = width;
    fill.h = h;
    fill.backColor = band.backColor;
    fill.lineWidth = 0;
    // Only the address is kept, so the report must outlive the items.
    fill.name = &band.name;
    out.push_back(std::move(fill));
  }
  // The room left for docked boxes shrinks as each one takes its side.
  double rx = x, ry = y, rw = width, rh = h;
  for (const auto& bp : band.boxes) {
    const ReportBox& b = *bp;
    if (!b.visible) continue;
    double bx = x + b.left, by = y + b.top, bw = std::max(0.0, b.width),
           bh = std::max(0.0, b.height);
    // Lines keep their designed place; docking and centring apply to the other kinds.
    if (b.kind != ReportBoxKind::kLine) {
      // Box order decides the result. In a band 10 wide and 2 high at (0, 0), a left box 3 wide
      // leaves x 3 to 10; a top box 0.5 high then spans only those 7 and leaves 1.5 below it for a
      // fill box.
      switch (b.dock) {
        case ReportDock::kLeft:
          bx = rx;
          by = ry;
          bh = rh;
          rx += bw;
          rw = std::max(0.0, rw - bw);
          break;
        case ReportDock::kRight:
          // Taken from the right end of the room before it shrinks; a box wider than the room
          // sticks out on the left.
          bx = rx + rw - bw;
          by = ry;
          bh = rh;
          rw = std::max(0.0, rw - bw);
          break;
        case ReportDock::kTop:
          bx = rx;
          by = ry;
          bw = rw;
          ry += bh;
          rh = std::max(0.0, rh - bh);
          break;
        case ReportDock::kBottom:
          bx = rx;
          bw = rw;
          by = ry + rh - bh;
          rh = std::max(0.0, rh - bh);
          break;
        // A fill box does not use up the room, so boxes docked after it overlap it.
        case ReportDock::kFill:
          bx = rx;
          by = ry;
          bw = rw;
          bh = rh;
          break;
        case ReportDock::kNone:
          // Centring uses the whole band, not the room left by docked boxes, and replaces the
          // designed offset: a box 5 wide in a band 19 wide at x = 1 lands at 8.
          if (b.center & kCenterHorizontal) bx = x + (width - bw) / 2;
          if (b.center & kCenterVertical) by = y + (h - bh) / 2;
          break;
      }
    }
    LaidItem it;
    it.role = role;
    it.name = &b.name;
    it.x = bx;
    it.y = by;
    it.w = bw;
    it.h = bh;
    it.foreColor = b.foreColor;
    it.backColor = b.backColor;
    it.border = b.border;
    it.lineWidth = b.lineWidth;
    if (b.kind == ReportBoxKind::kLine) {
      it.kind = LaidKind::kLine;
      // A line's size is the signed way to its end point; the clamped bw and bh would flatten a
      // line that runs left or up.
      it.w = b.width;
      it.h = b.height;
    } else if (b.kind == ReportBoxKind::kRect) {
      it.kind = LaidKind::kRect;
      // A rectangle gets its outline whatever the box's own border flag says.
      it.border = true;
    } else {
      it.kind = LaidKind::kText;
      it.align = b.align;
      it.wordWrap = b.wordWrap;
      it.vertical = b.vertical;
      it.font = layout.FontIndex(b.fontSet ? b.font : report.font);
      if (b.kind == ReportBoxKind::kMemo) {
        std::string text = b.text;
        // The text price with format 0.00 becomes [#price:0.00#]. A text that already holds a
        // field is left alone, and the box's format then plays no part.
        if (!b.format.empty() && text.find("[#") == std::string::npos) {
          // A memo box holding a plain field name with its own format.
          text = "[#" + text + ":" + b.format + "#]";
        }
        // The whole text waits, its other fields included, so the record is stored with it for the
        // second pass; -1 stands for no record.
        if (HasPageFields(text)) {
          it.text = std::move(text);
          it.pendingFields = true;
          it.fieldRecord = record ? static_cast<int>(*record) : -1;
        } else {
          ReportFieldContext ctx{&report, 1, 1, record};
          it.text = ExpandMemoText(text, ctx);
        }
      } else {
        it.text = b.text;
      }
    }
    out.push_back(std::move(it));
  }
  return h;
}

// Works in two passes: group cells take the upper half, then each column gets its own cell, in the
// lower half if a group names it and at full height otherwise. With a height of 1.2, a grouped
// column starts at y + 0.6.
double LayOutColumnTitle(const Report& report, double x, double y, ReportLayout& layout,
                         std::vector<LaidItem>& out) {
  const ReportDetailGrid* grid = report.DetailGridIfAny();
  if (!grid || !grid->columnTitle.visible) return 0;
  const ReportColumnTitle& ct = grid->columnTitle;
  double h = std::max(0.0, ct.height);
  auto places = PlaceColumns(*grid, x);
  bool grouped = HasTitleGroups(*grid);
  std::vector<int> inGroup(grid->columns.size(), 0);
  if (grouped) {
    for (const auto& g : ct.groups) {
      // An inverted range means nothing found yet. A group reaches from its leftmost to its
      // rightmost visible column, whatever lies between them.
      double gx0 = 1e300, gx1 = -1e300;
      for (int c : g.columns) {
        if (c < 0 || static_cast<size_t>(c) >= grid->columns.size()) continue;
        for (const auto& p : places) {
          if (p.column == c) {
            gx0 = std::min(gx0, p.x);
            gx1 = std::max(gx1, p.x + p.w);
            inGroup[static_cast<size_t>(c)] = 1;
          }
        }
      }
      if (gx1 < gx0) continue;  // a group over no visible column is not printed
      LaidItem it;
      it.role = LaidRole::kColumnTitle;
      it.name = &g.name;
      it.x = gx0;
      it.y = y;
      it.w = gx1 - gx0;
      it.h = h / 2;
      it.text = g.cell.text;
      it.align = g.cell.align;
      it.font = layout.FontIndex(g.cell.fontSet ? g.cell.font : grid->font);
      it.foreColor = g.cell.foreColor;
      it.backColor = g.cell.backColor;
      it.border = grid->showLines;
      it.borderColor = grid->lineColor;
      out.push_back(std::move(it));
    }
  }
  for (const auto& p : places) {
    const ReportColumn& c = grid->columns[static_cast<size_t>(p.column)];
    LaidItem it;
    it.role = LaidRole::kColumnTitle;
    it.name = &c.name;
    bool half = inGroup[static_cast<size_t>(p.column)] != 0;
    it.x = p.x;
    it.y = half ? y + h / 2 : y;
    it.w = p.w;
    it.h = half ? h / 2 : h;
    it.text = c.title.text;
    it.align = c.title.align;
    it.font = layout.FontIndex(c.title.fontSet ? c.title.font : grid->font);
    it.foreColor = c.title.foreColor;
    it.backColor = c.title.backColor;
    it.border = grid->showLines;
    it.borderColor = grid->lineColor;
    it.shrinkToFit = c.title.shrinkToFit;
    out.push_back(std::move(it));
  }
  return h;
}

double LayOutDetailRow(const Report& report, int record, double x, double y, ReportLayout& layout,
                       std::vector<LaidItem>& out) {
  const ReportDetailGrid* grid = report.DetailGridIfAny();
  if (!grid) return 0;
  double h = std::max(0.0, grid->rowHeight);
  const auto& fields = grid->recordset.Fields();
  size_t nc = grid->columns.size();
  // The cache is recognised by the grid's address and column count alone, so fields and fonts of
  // the columns must not change while one layout is being filled. Hidden columns have entries too,
  // which keeps the index equal to the column's.
  if (layout.rowCacheGrid != grid || layout.rowCacheField.size() != nc) {
    layout.rowCacheGrid = grid;
    layout.rowCacheField.resize(nc);
    layout.rowCacheFont.resize(nc);
    for (size_t i = 0; i < nc; ++i) {
      const ReportColumn& c = grid->columns[i];
      layout.rowCacheField[i] = grid->recordset.FieldIndex(c.dataField);
      layout.rowCacheFont[i] = layout.FontIndex(c.content.fontSet ? c.content.font : grid->font);
    }
  }
  double cx = x;
  for (size_t i = 0; i < nc; ++i) {
    const ReportColumn& c = grid->columns[i];
    if (!c.visible) continue;
    double w = std::max(0.0, c.width);
    out.emplace_back();
    // This reference holds only until the next emplace_back, so it must not be used beyond this
    // pass of the loop.
    LaidItem& it = out.back();
    it.role = record < 0 ? LaidRole::kBlankRow : LaidRole::kDetail;
    it.name = &c.name;
    it.record = record;
    it.x = cx;
    it.y = y;
    it.w = w;
    it.h = h;
    it.align = c.content.align;
    it.font = layout.rowCacheFont[i];
    it.foreColor = c.content.foreColor;
    it.backColor = c.content.backColor;
    it.border = grid->showLines;
    it.borderColor = grid->lineColor;
    it.shrinkToFit = c.content.shrinkToFit;
    int f = layout.rowCacheField[i];
    // A blank row, or a column bound to no recordset field, still gets its cell with lines and
    // colours, just without text.
    if (record >= 0 && f >= 0) {
      const ReportField& field = fields[static_cast<size_t>(f)];
      const std::string& v = grid->recordset.Value(static_cast<size_t>(record), f);
      // Text values skip the formatter. For other types the column's format wins, and the field's
      // own is used when the column has none.
      if (field.type == ReportFieldType::kText)
        it.text = v;
      else
        it.text = FormatReportValue(v, field.type,
                                    c.content.format.empty() ? field.format : c.content.format);
    }
    cx += w;
  }
  return h;
}

void FillPageFields(const Report& report, std::vector<LaidItem>& items, int pageNumber,
                    int pageCount) {
  for (auto& it : items) {
    if (!it.pendingFields) continue;
    std::optional<size_t> rec;
    if (it.fieldRecord >= 0) rec = static_cast<size_t>(it.fieldRecord);
    ReportFieldContext ctx{&report, pageNumber, pageCount, rec};
    it.text = ExpandMemoText(it.text, ctx);
    // Clearing the flag means a text is expanded once; a second call leaves it as it is.
    it.pendingFields = false;
  }
}

namespace {

// Holds the state of one run. The last page in out_ is the one being filled, and pages before it
// already have their footers.
class Paginator {
 public:
  explicit Paginator(const Report& r) : r_(r) {
    out_.pageWidth = r.printer.PageWidth();
    out_.pageHeight = r.printer.PageHeight();
    out_.formsPerSheet = r.printer.Forms();
    left_ = std::clamp(r.printer.leftMargin, 0.0, out_.pageWidth);
    // A page 21 wide with margins of 2 and 1.5 leaves 17.5 for bands.
    width_ = std::max(0.0, out_.pageWidth - left_ - std::max(0.0, r.printer.rightMargin));
    top_ = std::clamp(r.printer.topMargin, 0.0, out_.pageHeight);
    const ReportBand* pf = r.PageFooterIfAny();
    footerH_ = pf ? BandHeight(*pf) : 0;
    // The footer's room is set aside on every page: 29.7 high, less a margin of 1.5 and a footer
    // of 1.2, lets the flow run down to 27.
    bottom_ = out_.pageHeight - std::max(0.0, r.printer.bottomMargin) - footerH_;
    grid_ = r.DetailGridIfAny();
  }

  ReportLayout Run() {
    NewPage(true);
    if (grid_) Details();
    for (const auto& b : r_.ReportFooters()) Place(*b, LaidRole::kReportFooter, std::nullopt);
    Finish();
    // The layout is moved out, so a Paginator can run only once.
    return std::move(out_);
  }

 private:
  // Starts a page with the bands that open every page.
  void NewPage(bool first) {
    // The footer must be added before the new page exists, because Items() is the last page; the
    // sizes below are read first for the same reason.
    if (!first) CloseFooter();
    size_t expect = out_.pages.empty() ? 0 : out_.pages.back().items.size();
    size_t expectRows = out_.pages.empty() ? 0 : out_.pages.back().rows.size();
    out_.pages.emplace_back();
    // Pages of a list are much alike: room for as much as the page before held.
    out_.pages.back().items.reserve(expect);
    out_.pages.back().rows.reserve(expectRows);
    y_ = top_;
    rowsOnPage_ = 0;
    if (const ReportBand* ph = r_.PageHeaderIfAny())
      y_ += LayOutBand(r_, *ph, LaidRole::kPageHeader, left_, y_, width_, std::nullopt, out_,
                       Items());
    for (const auto& b : r_.ReportHeaders()) {
      if (first || b->repeatOnPage)
        y_ += LayOutBand(r_, *b, LaidRole::kReportHeader, left_, y_, width_, std::nullopt, out_,
                         Items());
    }
    if (grid_) {
      int style = grid_->columnTitle.repeatStyle;
      // With titles after every group, the first page leaves them to Details, unless there are no
      // groups. Later pages repeat them only while inGroup_ is set, since otherwise a group header
      // with its own titles may still follow.
      bool titles = first ? (style != kTitleEveryGroup || grid_->groups.empty())
                          : (style == kTitleEveryPage || (style == kTitleEveryGroup && inGroup_));
      if (titles) y_ += LayOutColumnTitle(r_, left_, y_, out_, Items());
    }
    freshTop_ = y_;
  }

  // Starts where the flow ends, at the height bottom_ was worked out from, and leaves y_ alone.
  void CloseFooter() {
    if (const ReportBand* pf = r_.PageFooterIfAny()) {
      LayOutBand(r_, *pf, LaidRole::kPageFooter, left_,
                 out_.pageHeight - std::max(0.0, r_.printer.bottomMargin) - footerH_, width_,
                 std::nullopt, out_, Items());
    }
  }

  // Fetch this anew for each call: adding a page can move the stored pages, so a reference kept
  // across Room or NewPage may dangle.
  std::vector<LaidItem>& Items() { return out_.pages.back().items; }

  // Breaks the page when `h` does not fit, unless the page holds nothing of its own yet.
  void Room(double h) {
    // The 1e-9 absorbs rounding from adding up heights, so a row ending exactly at bottom_ stays.
    // A band higher than the page runs past the bottom of a fresh page rather than leaving an
    // empty one behind.
    if (y_ + h > bottom_ + 1e-9 && y_ > freshTop_ + 1e-9) NewPage(false);
  }

  void Place(const ReportBand& band, LaidRole role, std::optional<size_t> record) {
    if (!band.visible) return;
    // Must come before y_ and Items() are read, as a page break changes both.
    Room(BandHeight(band));
    y_ += LayOutBand(r_, band, role, left_, y_, width_, record, out_, Items());
  }

  void Row(int record) {
    int fixed = grid_->fixedRowsPerPage;
    double h = std::max(0.0, grid_->rowHeight);
    // With 20 rows per page the 21st opens a new page even if there is height left; a page whose
    // height runs out earlier still breaks through Room.
    if (fixed > 0 && rowsOnPage_ >= fixed)
      NewPage(false);
    else
      Room(h);
    // Noted after any page break and before y_ moves on, so it matches the cells laid out next.
    out_.pages.back().rows.push_back({record, y_, h});
    y_ += LayOutDetailRow(r_, record, left_, y_, out_, Items());
    ++rowsOnPage_;
  }

  void Details() {
    const ReportRecordset& rs = grid_->recordset;
    size_t n = rs.RecordCount();
    size_t ng = grid_->groups.size();
    std::vector<int> byField(ng);
    for (size_t g = 0; g < ng; ++g) byField[g] = rs.FieldIndex(grid_->groups[g].byField);
    bool titlesPerGroup = grid_->columnTitle.repeatStyle == kTitleEveryGroup && ng > 0;
    for (size_t i = 0; i < n; ++i) {
      // The outermost group whose value changes here, and every group inside it, break.
      size_t level = ng;
      for (size_t g = 0; g < ng; ++g) {
        // The order of the tests matters: i == 0 keeps i - 1 from wrapping around, and the check
        // for a negative index comes before Value is called with it. The first record therefore
        // opens every group, and a group whose field is not found breaks at each record.
        if (i == 0 || byField[g] < 0 || rs.Value(i, byField[g]) != rs.Value(i - 1, byField[g])) {
          level = g;
          break;
        }
      }
      if (i > 0) {
        // Footers close from the inside out and read record i - 1, the last of the group that
        // ended. With groups region and city, a new city closes only city; a new region closes
        // city, then region.
        for (size_t g = ng; g-- > level;)
          Place(grid_->groups[g].footer, LaidRole::kGroupFooter, i - 1);
      }
      for (size_t g = level; g < ng; ++g) {
        // If the header itself breaks the page, the new page must not open with titles, because
        // they follow the header.
        inGroup_ = false;
        Place(grid_->groups[g].header, LaidRole::kGroupHeader, i);
        // Every break reaches the innermost group, so printing titles after its header gives them
        // once per break.
        if (titlesPerGroup && g + 1 == ng) {
          // Asks for the titles and one row together, so titles do not end up alone at the foot of
          // a page: heights 1.0 and 0.6 need 1.6.
          Room(std::max(0.0, grid_->columnTitle.height) + std::max(0.0, grid_->rowHeight));
          y_ += LayOutColumnTitle(r_, left_, y_, out_, Items());
        }
      }
      inGroup_ = true;
      Row(static_cast<int>(i));
    }
    if (n > 0) {
      // The loop above closes a group only when a later record differs, so the groups of the last
      // record are closed here. Without records n - 1 would wrap around.
      for (size_t g = ng; g-- > 0;) Place(grid_->groups[g].footer, LaidRole::kGroupFooter, n - 1);
    }
    inGroup_ = false;
    if (grid_->fixedRowsPerPage > 0 && grid_->fillBlankRows) {
      int fixed = grid_->fixedRowsPerPage;
      // Blank rows fill the page the last row is on (a report without rows gets one page of them).
      if (n == 0 || rowsOnPage_ < fixed) {
        // With 10 rows per page and 23 records the third page holds 3 rows and gets 7 blank ones,
        // or fewer if the height runs out first.
        while (rowsOnPage_ < fixed) {
          double h = std::max(0.0, grid_->rowHeight);
          if (y_ + h > bottom_ + 1e-9 && y_ > freshTop_ + 1e-9) break;  // the page is full
          out_.pages.back().rows.push_back({-1, y_, h});
          y_ += LayOutDetailRow(r_, -1, left_, y_, out_, Items());
          ++rowsOnPage_;
        }
      }
    }
  }

  void Finish() {
    // NewPage closes the pages before this one, so the last footer is added here, before the texts
    // are filled, or its page fields would stay raw.
    CloseFooter();
    int count = static_cast<int>(out_.pages.size());
    for (int p = 0; p < count; ++p)
      FillPageFields(r_, out_.pages[static_cast<size_t>(p)].items, p + 1, count);
  }

  const Report& r_;
  const ReportDetailGrid* grid_ = nullptr;
  ReportLayout out_;
  double left_ = 0, width_ = 0, top_ = 0, bottom_ = 0, footerH_ = 0;
  // y_ is where the next band or row goes; freshTop_ is its value just after the page's opening
  // bands, so equal values mean nothing else has taken height yet.
  double y_ = 0, freshTop_ = 0;
  // Counts blank fill rows too, and starts again at 0 on every page.
  int rowsOnPage_ = 0;
  bool inGroup_ = false;
};

}  // namespace

ReportLayout LayOutReport(const Report& report) { return Paginator(report).Run(); }

// All sheets are merged into one box, so one placement suits every sheet. With 3 forms per sheet,
// the page with index 4 sits in slot 1, one page height down.
SheetBox SheetContentBox(const ReportLayout& layout) {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  const int forms = std::max(1, layout.formsPerSheet);
  for (size_t p = 0; p < layout.pages.size(); ++p) {
    // Only the slots pages really take: one page alone sits in the top slot.
    const double dy = static_cast<double>(p % static_cast<size_t>(forms)) * layout.pageHeight;
    for (const LaidItem& it : layout.pages[p].items) {
      // Lines may have a negative width or height, so the ends are sorted before they are merged.
      const double x0 = std::min(it.x, it.x + it.w), x1 = std::max(it.x, it.x + it.w);
      const double y0 = std::min(it.y, it.y + it.h) + dy, y1 = std::max(it.y, it.y + it.h) + dy;
      // The first item sets the box outright; starting from the zeros would pull the sheet's
      // corner into it.
      if (!any) {
        left = x0, top = y0, right = x1, bottom = y1;
        any = true;
      } else {
        left = std::min(left, x0), top = std::min(top, y0);
        right = std::max(right, x1), bottom = std::max(bottom, y1);
      }
    }
  }
  SheetBox box;
  if (!any) return box;
  box.x = left, box.y = top, box.w = right - left, box.h = bottom - top;
  return box;
}

SheetFit FitSheetOnPaper(const SheetBox& content, double printLeft, double printTop,
                         double printWidth, double printHeight) {
  SheetFit fit;
  fit.content = content;
  fit.x = content.x;
  fit.y = content.y;
  // Without a printable area there is nothing to fit to, so the designed place and full size are
  // returned.
  if (printWidth <= 0 || printHeight <= 0) return fit;
  constexpr double kSlack = 0.005;  // half a tenth of a millimetre of rounding
  const double printRight = printLeft + printWidth, printBottom = printTop + printHeight;
  const bool fitsAsDesigned = content.x >= printLeft - kSlack && content.y >= printTop - kSlack &&
                              content.x + content.w <= printRight + kSlack &&
                              content.y + content.h <= printBottom + kSlack;
  if (fitsAsDesigned) return fit;
  // The scale starts at 1 and only goes down, so content is never enlarged. Content of 20 by 30 on
  // 19 by 28 gives 0.95 and then about 0.933, and the smaller one serves both directions.
  if (content.w > printWidth) fit.scale = std::min(fit.scale, printWidth / content.w);
  if (content.h > printHeight) fit.scale = std::min(fit.scale, printHeight / content.h);
  const double w = content.w * fit.scale, h = content.h * fit.scale;
  // The designed place, scaled, moved inside the printable area where it would leave it.
  fit.x = std::clamp(content.x * fit.scale, printLeft, std::max(printLeft, printRight - w));
  fit.y = std::clamp(content.y * fit.scale, printTop, std::max(printTop, printBottom - h));
  return fit;
}

}  // namespace kelvra
