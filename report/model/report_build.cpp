/*
 * Fills a Report for two kinds of printed list: one whose columns come from a table of names and
 * widths, and one copied from an on-screen grid. Header bands go through AddHeaderBox, and the
 * footer and columns are added beside them. For a grid, ReadGridHeadings turns the heading rows
 * into comma-joined texts, BuildGridColumns splits them again into fields, columns and title
 * groups, and FetchGridRecords adds the records. Fields must be in the recordset before the
 * records, because values are set by column index.
 */
#include "report/model/report_build.h"

#include <algorithm>
#include <cmath>

#include "core/text/text.h"
#include "report/model/report_format.h"
#include "report/model/report_page_settings.h"

namespace kelvra {

namespace {

// Reads a short row or settings list as if it were filled up with empty texts. The result refers
// into v or to a static string, so it must not outlive v.
const std::string& At(const std::vector<std::string>& v, size_t i) {
  static const std::string empty;
  return i < v.size() ? v[i] : empty;
}

// A band box without names, as the grid print adds them.
void AddBandBox(Report& report, bool newBand, double bandHeight, double width, double boxHeight,
                double fontSize, int align, int center, ReportDock dock, bool bold,
                std::string_view text) {
  AddHeaderBox(report, newBand, bandHeight, width, boxHeight, fontSize, align, center, dock, bold,
               text, "", "");
}

void AddPageNumberFooter(Report& report, double footerHeight, double boxHeight) {
  ReportBand& pf = report.PageFooter();
  pf.height = footerHeight;
  ReportBox& b = pf.AddBox(ReportBoxKind::kMemo);
  b.height = boxHeight;
  b.width = 5;
  b.font = report.font;
  b.font.size = 10;
  b.fontSet = true;
  b.center = kCenterBoth;
  b.align = kAlignMiddleCenter;
  b.text = kPageNumberText;
}

}  // namespace

void PrepareReport(Report& report, ReportEventSink* sink) {
  report.Reset();
  report.SetEventSink(sink);
  report.title = kReportTitleText;
}

void AddHeaderBox(Report& report, bool newBand, double bandHeight, double width, double boxHeight,
                  double fontSize, int align, int center, ReportDock dock, bool bold,
                  std::string_view text, std::string_view boxName, std::string_view bandName) {
  // A call that asks for no new band still gets one when the report has none, so back() below has
  // a band to return.
  if (newBand || report.ReportHeaders().empty()) {
    report.DetailGrid().columnTitle.repeatStyle = kTitleEveryPage;
    report.InsertReportHeader(bandName);
  }
  ReportBand& band = *report.ReportHeaders().back();
  band.height = bandHeight;
  ReportBox& b = band.AddBox(ReportBoxKind::kStatic);
  b.name = boxName;
  b.align = align;
  b.height = boxHeight;
  b.width = width;
  b.center = center;
  b.dock = dock;
  b.font = report.font;
  b.font.size = fontSize;
  b.font.bold = bold;
  b.fontSet = true;
  b.text = RemoveAllBlanks(text);
}

void BuildReportHeaders(Report& report, std::string_view title, std::string_view subtitle,
                        std::string_view headerLeft, std::string_view headerRight,
                        const std::vector<std::string>& settings) {
  double pw, pl;
  report.printer.PaperSize(&pw, &pl);
  // Widths are cut to whole units: a paper 29.7 wide gives w = 29 and h = 14, the half width for
  // each of the two page-header boxes.
  double w = std::trunc(pw);
  double h = std::trunc(w / 2);
  AddHeaderBox(report, true, 1, w, 1, 18, kAlignMiddleCenter, kCenterBoth, ReportDock::kBottom,
               true, title, "主标题", "主标题头");
  AddHeaderBox(report, true, 1, w, 1, 14, kAlignTopCenter, kCenterBoth, ReportDock::kBottom, true,
               subtitle, "副标题", "副标题头");
  AddHeaderBox(report, true, 1, h, 0, 12, kAlignBottomLeft, kCenterBoth, ReportDock::kLeft, false,
               headerLeft, "页眉左", "页眉头");
  // newBand is false, so this box joins the band just made for the left one; the call must follow
  // that one directly.
  AddHeaderBox(report, false, 1, h, 0, 12, kAlignBottomRight, kCenterBoth, ReportDock::kRight,
               false, headerRight, "页眉右", "页眉头");
  // Value 6 is at index 5: a setting of 5 millimetres gives 0.5 for both the footer band and its
  // box.
  double f = PageSettingNumber(At(settings, 5)) / 10.0;
  AddPageNumberFooter(report, f, f);
}

void BuildReportColumns(Report& report, const std::vector<std::vector<std::string>>& table,
                        int highlight) {
  ReportDetailGrid& g = report.DetailGrid();
  g.font.size = 9;
  g.columnTitle.repeatStyle = kTitleEveryPage;
  for (size_t r = 0; r < table.size(); ++r) {
    const std::string& name = At(table[r], 0);
    g.recordset.AddField(name, ReportFieldType::kText);
    // Characters become whole pixels, then report units: 12 gives 66 pixels, while 7 gives 38.5
    // and is cut to 38.
    double pixels = std::trunc(PageSettingNumber(At(table[r], 1)) * 5.5);
    ReportColumn& c = g.AddColumn(name, name, name, Report::PixelsToUnits(pixels));
    c.title.align = kAlignTopCenter;
    c.title.font = g.font;
    c.title.font.bold = true;
    c.title.fontSet = true;
    c.content.align = kAlignMiddleCenter;
    // The cells' own flag: a text wider than its column is drawn smaller, never cut.
    c.title.shrinkToFit = c.content.shrinkToFit = true;
    if (highlight == 1 && r < 2) {
      c.content.font = g.font;
      c.content.font.bold = true;
      c.content.fontSet = true;
      c.title.backColor = c.content.backColor = ReportRgb(238, 242, 255);
    }
  }
}

int TableGridSource::ColumnCount() const {
  size_t n = 0;
  for (const auto& r : cells) n = std::max(n, r.size());
  return static_cast<int>(n);
}

std::string TableGridSource::CellText(int row, int column) const {
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= cells.size()) return {};
  const auto& r = cells[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)] : std::string();
}

int TableGridSource::ColumnWidth(int column) const {
  return column >= 0 && static_cast<size_t>(column) < widths.size()
             ? widths[static_cast<size_t>(column)]
             : 80;
}

// The row is ignored, as one alignment holds for the whole column. A column without one gets
// kOther, which BuildGridColumns centres.
GridCellAlign TableGridSource::CellAlign(int row, int column) const {
  return column >= 0 && static_cast<size_t>(column) < aligns.size()
             ? aligns[static_cast<size_t>(column)]
             : GridCellAlign::kOther;
}

uint32_t TableGridSource::CellTextColor(int row, int column) const {
  return column >= 0 && static_cast<size_t>(column) < headingColors.size()
             ? headingColors[static_cast<size_t>(column)]
             : kReportBlack;
}

// Works in two passes. The first picks a field name and a top heading per column; the second turns
// each run of columns under one top heading into a group text at the run's last column. With a top
// row of No, Pay, empty, Note and a second row of empty, Base, Bonus, empty, fields becomes
// "No,Base,Bonus,Note" and groups becomes ",,Pay/2/3, ".
GridHeadings ReadGridHeadings(const GridSource& grid) {
  int n = grid.ColumnCount();
  bool two = grid.FixedRowCount() >= 2;
  std::vector<std::string> names, row0;
  std::string carried;
  for (int c = 0; c < n; ++c) {
    std::string name, top;
    std::string raw0 = grid.CellText(0, c);
    if (!two) {
      name = top = raw0;
    } else {
      if (!raw0.empty()) carried = raw0;
      std::string r1 = grid.CellText(1, c);
      if (r1.empty()) {
        // An empty second row means one heading over both rows. The carried text becomes the top
        // too, so the column is not taken into a run on its left.
        name = top = carried;
      } else {
        name = r1;
        top = raw0;
      }
    }
    if (c == n - 1) {
      if (name.empty()) name = " ";
      if (top.empty()) top = " ";
    }
    names.push_back(name);
    row0.push_back(top);
  }
  GridHeadings out;
  out.fields = JoinText(names, ",");
  if (!two) return out;
  auto empty = [&](int k) {  // 1-based; a missing element counts as empty
    return k < 1 || k > n || RemoveAllBlanks(row0[static_cast<size_t>(k - 1)]).empty();
  };
  std::string g;
  // Each step tests its own element and the next one but rewrites only its own, so the test ahead
  // still sees the heading as read. g gathers the open run as "title/n/n" until the run's last
  // column takes it.
  for (int k = 1; k <= n; ++k) {
    std::string& e = row0[static_cast<size_t>(k - 1)];
    if (k == 1) {
      if (empty(2)) {
        g = e + "/1";
      }
      e.clear();
      if (n > 1) continue;
    } else if (k < n) {
      if (empty(k)) {
        if (!empty(k + 1)) {
          e = g + "/" + std::to_string(k);
          g.clear();
        } else {
          g += "/" + std::to_string(k);
        }
      } else {
        if (!empty(k + 1)) {
          e.clear();
        } else {
          g = e + "/" + std::to_string(k);
          e.clear();
        }
      }
      continue;
    }
    // k == n
    if (empty(n))
      e = g + "/" + std::to_string(n);
    else
      e = " ";
  }
  out.groups = JoinText(row0, ",");
  return out;
}

void BuildGridColumns(Report& report, const GridSource& grid) {
  ReportDetailGrid& g = report.DetailGrid();
  g.font.size = 9;
  g.columnTitle.repeatStyle = kTitleEveryPage;
  GridHeadings headings = ReadGridHeadings(grid);
  std::vector<std::string> names = SplitAtByteCopy(headings.fields, ',');
  bool two = grid.FixedRowCount() >= 2;
  std::vector<std::string> groups =
      two ? SplitAtByteCopy(headings.groups, ',') : std::vector<std::string>();
  int n = grid.ColumnCount();
  for (int c = 0; c < n; ++c) {
    const std::string& name = At(names, static_cast<size_t>(c));
    g.recordset.AddField(name, ReportFieldType::kText);
    ReportColumn& col = g.AddColumn(name, name, name, Report::PixelsToUnits(grid.ColumnWidth(c)));
    col.title.align = two ? kAlignMiddleCenter : kAlignTopCenter;
    col.title.font = g.font;
    col.title.font.bold = true;
    col.title.fontSet = true;
    col.title.foreColor = grid.CellTextColor(0, c);
    // Row 2 lies below the headings whether there are one or two heading rows, and its alignment
    // stands for the whole column.
    switch (grid.CellAlign(2, c)) {
      case GridCellAlign::kLeft: col.content.align = kAlignMiddleLeft; break;
      case GridCellAlign::kCenter: col.content.align = kAlignMiddleCenter; break;
      case GridCellAlign::kRight: col.content.align = kAlignMiddleRight; break;
      default: col.content.align = kAlignMiddleCenter; break;
    }
    if (two) {
      // The first part is the group title, the rest are 1-based column numbers: "Pay/2/3" gives a
      // group titled Pay over the 0-based columns 1 and 2.
      std::vector<std::string> parts = SplitAtByteCopy(At(groups, static_cast<size_t>(c)), '/');
      if (!parts.empty()) {
        ReportTitleGroup& tg = g.AddTitleGroup("项目", parts[0]);
        tg.cell.font = g.font;
        tg.cell.font.bold = true;
        tg.cell.fontSet = true;
        tg.cell.align = kAlignTopCenter;
        g.columnTitle.height = Report::PixelsToUnits(grid.RowHeight()) * 2.2;
        for (size_t i = 1; i < parts.size(); ++i) {
          double k = PageSettingNumber(parts[i]);
          if (k >= 1 && k <= n) tg.columns.push_back(static_cast<int>(k) - 1);
        }
      }
    }
  }
}

void FetchGridRecords(Report& report, const GridSource& grid) {
  ReportRecordset& rs = report.DetailGrid().recordset;
  int rows = grid.RowCount(), cols = grid.ColumnCount(), fixed = grid.FixedRowCount();
  int first = fixed <= 1 ? 1 : 2;
  // A grid of 10 rows gives 9 records from row 1 with one heading row, and 8 from row 2 with two.
  // No fixed row counts as one, and a grid without data rows gives 0 or less and adds no record.
  int count = rows - (fixed <= 1 ? 1 : fixed);
  for (int i = 0; i < count; ++i) {
    int r = first + i;
    rs.Append();
    for (int k = 0; k < cols; ++k) rs.SetValue(k, grid.CellText(r, k));
    rs.Post();
  }
}

// stored is only tested for being present and not empty; the values come from context.settings.
// That test decides whether the orientation is read from the settings or from context.orientation.
void ApplyGridPrintSettings(Report& report, const GridPrintContext& context,
                            const std::optional<std::string>& stored) {
  std::vector<std::string> s = context.settings;
  // Missing values become empty texts, so the fixed indexes below can be read from a short list.
  s.resize(kPageSettingsCount);
  ReportPrinter& p = report.printer;
  ApplyPageMargins(p, s);
  auto sizes = [&] {
    double w = 0, h = 0;
    if (ParseReportNumber(s[8], &w) && w > 0 && w <= 1000) p.paperWidth = w;
    if (ParseReportNumber(s[9], &h) && h > 0 && h <= 1000) p.paperLength = h;
  };
  auto name = [&] {
    if (s[7] == kCustomPaperName)
      p.SetCustomPaper();
    else
      p.SetPaperName(s[7].empty() ? std::string("A4") : s[7]);
  };
  int o = context.orientation == 2 ? 2 : 1;
  if (stored && !stored->empty()) {
    // The setting counts from 0 and the printer from 1: 0 gives 1, portrait, and 1 gives 2,
    // landscape.
    double v = std::trunc(PageSettingNumber(s[6]) + 1);
    p.orientation = v == 2 ? 2 : 1;
    if (s[7] == kCustomPaperName) {
      p.SetCustomPaper();
      sizes();
    } else {
      p.SetPaperName(s[7].empty() ? std::string("A4") : s[7]);
    }
  } else {
    p.orientation = o;
    name();
    sizes();  // a named paper keeps its own size (see ApplyPrinterSettings)
  }
}

void BuildGridPrintHeaders(Report& report, const GridPrintContext& context,
                           const GridSource& grid) {
  double w = std::trunc(Report::PixelsToUnits(grid.ControlWidth()));
  AddBandBox(report, true, 1, w, 1, 18, kAlignMiddleCenter, kCenterBoth, ReportDock::kBottom, true,
             context.title);
  // back() is the title box just added, so it must be changed before the subtitle opens its own
  // band. The title moves down and the subtitle sits at its band's top, which brings the two lines
  // together.
  if (!context.subtitle.empty()) {
    ReportBox& title = *report.ReportHeaders().back()->boxes.back();
    title.align = kAlignBottomCenter;
    AddBandBox(report, true, 1, w, 1, 14, kAlignTopCenter, kCenterBoth, ReportDock::kBottom, true,
               context.subtitle);
  }
  bool l = !context.leftCaption.empty(), m = !context.middleCaption.empty(),
       r = !context.rightCaption.empty();
  int count = l + m + r;
  // A negative width means no caption line. For w = 20, one caption gives boxes of 20, a left
  // caption with one other gives 10, and three give 8.
  double bw = -1;
  if (count == 1)
    bw = w;
  else if (l && count == 2)
    bw = std::trunc(w / 2);
  else if (count == 3)
    bw = std::trunc(w / 2.5);
  // All three boxes are added even when a caption is empty; the first opens the band and the other
  // two join it.
  if (bw >= 0) {
    AddBandBox(report, true, 1, bw, 1, 14, kAlignMiddleLeft, kCenterBoth, ReportDock::kLeft, false,
               context.leftCaption);
    AddBandBox(report, false, 1, bw, 1, 14, kAlignMiddleCenter, kCenterBoth, ReportDock::kNone,
               false, context.middleCaption);
    AddBandBox(report, false, 1, bw, 1, 14, kAlignMiddleRight, kCenterBoth, ReportDock::kRight,
               false, context.rightCaption);
  }
  std::vector<std::string> s = context.settings;
  s.resize(kPageSettingsCount);
  AddPageNumberFooter(report, 0.5, PageSettingNumber(s[5]) / 10.0);
}

}  // namespace kelvra
