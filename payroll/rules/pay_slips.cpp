/*
 * Lays out a wage grid as a report of pay slips and then fills its records. BuildPaySlips has to
 * run before FetchPaySlipRecords, because the fetch looks up the kPaySlipField field that the
 * column step adds to the detail grid's recordset. The slip group is keyed on that field, and each
 * fetched row gets its own value in it. GridSnapshot is itself a GridSource, so either step can
 * read from a copy instead of a live grid.
 */
#include "payroll/rules/pay_slips.h"

#include <cmath>

#include "report/model/report_page_settings.h"

namespace kelvra {
namespace {

void ApplyPaySlipPrinter(Report& report) {
  ReportPrinter& p = report.printer;
  p.leftMargin = 1.5;
  p.rightMargin = 1.5;
  p.topMargin = 2;
  p.bottomMargin = 2;
  p.orientation = 1;
}

void BuildPaySlipHeaders(Report& report, std::string_view title, const GridSource& grid,
                         const std::vector<std::string>& settings) {
  GridPrintContext context;
  context.title = std::string(title);
  context.settings = settings;
  // This has to come first: the code below takes the last report header, which must exist by then.
  BuildGridPrintHeaders(report, context, grid);
  // The title fills its band.
  ReportBand& band = *report.ReportHeaders().back();
  if (!band.boxes.empty()) band.boxes.back()->dock = ReportDock::kFill;
}

void BuildPaySlipColumns(Report& report, const GridSource& grid) {
  BuildGridColumns(report, grid);
  ReportDetailGrid& g = report.DetailGrid();
  // Added after the grid's own columns, because the fetch writes grid column k to field k and
  // finds this one by name.
  g.recordset.AddField(kPaySlipField, ReportFieldType::kText);
  ReportGroup& slip = g.AddGroup("工资条", kPaySlipField);
  slip.header.height = 0.3;
  slip.footer.height = 0.3;
  slip.footer.backColor = 0xF5F5F5;
  g.columnTitle.repeatStyle = kTitleEveryGroup;
}

}  // namespace

GridSnapshot::GridSnapshot(const GridSource& grid)
    : rows_(grid.RowCount()),
      cols_(grid.ColumnCount()),
      fixedRows_(grid.FixedRowCount()),
      rowHeight_(grid.RowHeight()),
      controlWidth_(grid.ControlWidth()) {
  for (int c = 0; c < cols_; ++c) widths_.push_back(grid.ColumnWidth(c));
  // Rows outside, columns inside, to match At(): with 3 columns, cell (2, 1) is entry 2 * 3 + 1 =
  // 7 of each vector.
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c) {
      texts_.push_back(grid.CellText(r, c));
      aligns_.push_back(grid.CellAlign(r, c));
      colors_.push_back(grid.CellTextColor(r, c));
    }
}

// A position outside the grid gives an empty text instead of an index past the vector.
std::string GridSnapshot::CellText(int row, int column) const {
  return In(row, column) ? texts_[At(row, column)] : std::string();
}
int GridSnapshot::ColumnWidth(int column) const {
  return column >= 0 && column < cols_ ? widths_[static_cast<size_t>(column)] : 0;
}
GridCellAlign GridSnapshot::CellAlign(int row, int column) const {
  return In(row, column) ? aligns_[At(row, column)] : GridCellAlign::kOther;
}
uint32_t GridSnapshot::CellTextColor(int row, int column) const {
  return In(row, column) ? colors_[At(row, column)] : 0;
}

void BuildPaySlips(Report& report, ReportEventSink* sink, std::string_view title,
                   const GridSource& grid, const std::vector<std::string>& settings) {
  PrepareReport(report, sink);
  ApplyPaySlipPrinter(report);
  BuildPaySlipHeaders(report, title, grid, settings);
  BuildPaySlipColumns(report, grid);
}

void FetchPaySlipRecords(Report& report, const GridSource& grid) {
  ReportRecordset& rs = report.DetailGrid().recordset;
  const int slipField = rs.FieldIndex(kPaySlipField);
  const int fixed = grid.FixedRowCount();
  // With no fixed row or one, records start at row 1; with two or more they start at row 2.
  const int first = fixed <= 1 ? 1 : 2;
  for (int r = first; r < grid.RowCount(); ++r) {
    rs.Append();
    for (int k = 0; k < grid.ColumnCount(); ++k) rs.SetValue(k, grid.CellText(r, k));
    // The grid row index is the slip number, so it is unique within one fetch but may start at 2.
    rs.SetValue(slipField, std::to_string(r));
    rs.Post();
  }
}

}  // namespace kelvra
