// Pagination: a report with its records becomes pages of positioned items (texts, lines,
// rectangles), in centimetres from the page's top-left corner. Portable; the Windows side
// draws the items (report/report_render.h).
//
// Page order: the page header; the report headers (all of them on the first page, those that
// repeat on every page after it); the column titles (once, on every page, or after every group
// header); the detail rows with the group headers and footers; after the last row the report
// footers; the page footer at the foot of every page. Hidden bands and columns take no room.
// With a fixed number of rows per page a page takes at most that many rows, and blank rows fill
// the last page when asked. Memo fields are filled in a second pass, once the pages are
// counted, so "[#SystemVar(PageCount)#]" is right on every page.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/model/report_model.h"

namespace kelvra {

enum class LaidKind { kText, kLine, kRect };

// What an item belongs to, for viewers and tests.
enum class LaidRole {
  kPageHeader,
  kReportHeader,
  kColumnTitle,
  kGroupHeader,
  kDetail,
  kBlankRow,
  kGroupFooter,
  kReportFooter,
  kPageFooter
};

struct LaidItem {
  LaidKind kind = LaidKind::kText;
  LaidRole role = LaidRole::kDetail;
  double x = 0, y = 0, w = 0, h = 0;  // for lines: from (x, y) to (x + w, y + h)
  std::string text;
  int font = 0;  // index into ReportLayout::fonts
  int align = kAlignMiddleLeft;
  uint32_t foreColor = kReportBlack;
  uint32_t backColor = kReportNoColor;
  bool border = false;
  uint32_t borderColor = kReportBlack;  // the border of a text item (grid cells: the grid's lines)
  bool wordWrap = false;
  bool vertical = false;
  bool shrinkToFit = false;
  double lineWidth = 1;
  int record = -1;                    // detail cells: the record; -1 elsewhere
  bool pendingFields = false;         // a memo text whose page fields are filled by FillPageFields
  int fieldRecord = -1;               // the record its other fields were read from
  const std::string* name = nullptr;  // the box's or band's name (points into the report)
};

// One detail row of a page: its record (-1 for a blank fill row) and its place.
struct LaidRow {
  int record = -1;
  double y = 0, h = 0;
};

struct LaidPage {
  std::vector<LaidItem> items;
  std::vector<LaidRow> rows;
};

struct ReportLayout {
  double pageWidth = 21.0, pageHeight = 29.7;  // one page (form)
  int formsPerSheet = 1;                       // pages printed one above the other per sheet
  std::vector<ReportFont> fonts;
  std::vector<LaidPage> pages;
  int FontIndex(const ReportFont& f);

  // Per-column field and font of the detail rows, worked out once per layout.
  const void* rowCacheGrid = nullptr;
  std::vector<int> rowCacheField, rowCacheFont;
};

// Lays out every page. The report's records must already be fetched (Report::Generate).
ReportLayout LayOutReport(const Report& report);

// Pieces the viewer uses to show a report as one continuous sheet. Items are appended to `out`;
// each returns the height it took.
double LayOutBand(const Report& report, const ReportBand& band, LaidRole role, double x, double y,
                  double width, std::optional<size_t> record, ReportLayout& layout,
                  std::vector<LaidItem>& out);
double LayOutColumnTitle(const Report& report, double x, double y, ReportLayout& layout,
                         std::vector<LaidItem>& out);
// One detail row; record -1 gives a blank row.
double LayOutDetailRow(const Report& report, int record, double x, double y, ReportLayout& layout,
                       std::vector<LaidItem>& out);
// Fills the page fields of items laid out with LayOutBand (the pagination does it itself).
void FillPageFields(const Report& report, std::vector<LaidItem>& items, int pageNumber,
                    int pageCount);
// The total width of the visible columns.
double VisibleColumnsWidth(const Report& report);

// The box the items of one sheet cover, in cm from the sheet's top-left corner: every page's
// items, each form in its slot (slot k sits k page heights down). Empty (w = h = 0) without
// items.
struct SheetBox {
  double x = 0, y = 0, w = 0, h = 0;
};
SheetBox SheetContentBox(const ReportLayout& layout);

// Where a sheet of the layout lands on the paper a printer has: the paper point (x, y) cm that
// the content box's top-left corner takes, and the scale of everything drawn. A sheet whose
// content lies inside the printable area as designed keeps its place and size (the designed
// paper, or a larger one); otherwise it is shrunk to fit the printable area, keeping its
// proportions, and moved inside it as little as needed. Nothing is ever drawn beyond the
// printable area.
struct SheetFit {
  double scale = 1;
  double x = 0, y = 0;  // paper cm where the content box's top-left corner lands
  SheetBox content;     // the content box, in layout cm
  bool Scaled() const { return scale < 0.9999; }
};
SheetFit FitSheetOnPaper(const SheetBox& content, double printLeft, double printTop,
                         double printWidth, double printHeight);

}  // namespace kelvra
