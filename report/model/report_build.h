// Printed lists built in code: the preparation every print starts with, the title bands,
// page-header line and page footer, the columns from a column table, and a list printed from
// an on-screen grid (its headings, columns and records). Portable: the grid is read through
// GridSource, which the grid print window implements over the real grid and tests over a table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/model/report_model.h"

namespace kelvra {

inline constexpr char kReportTitleText[] = "Kelvra软件表格打印";
inline constexpr char kPageNumberText[] =
    "第[#SystemVar(PageNumber)#]页/共[#SystemVar(PageCount)#]页";

// Every print starts here: the report is emptied, the event sink attached, the title set.
void PrepareReport(Report& report, ReportEventSink* sink);

// One box of a header band. With `newBand` a report header named `bandName` is added at the
// end (and the column titles set to repeat on every page); otherwise the box goes into the last
// report header. The band takes `bandHeight`; the box's text loses every blank.
void AddHeaderBox(Report& report, bool newBand, double bandHeight, double width, double boxHeight,
                  double fontSize, int align, int center, ReportDock dock, bool bold,
                  std::string_view text, std::string_view boxName, std::string_view bandName);

// Title "主标题头"/"主标题", subtitle "副标题头"/"副标题", page-header line "页眉头" with
// "页眉左" and "页眉右", and the page footer with the page number. `settings` are the ten page
// values (value 6 is the footer height in millimetres).
void BuildReportHeaders(Report& report, std::string_view title, std::string_view subtitle,
                        std::string_view headerLeft, std::string_view headerRight,
                        const std::vector<std::string>& settings);

// One text field and one column per table row: cell 0 the name, cell 1 the width in characters
// (5.5 pixels each). `highlight` 1 tints the first two columns and makes their contents bold.
void BuildReportColumns(Report& report, const std::vector<std::vector<std::string>>& table,
                        int highlight);

enum class GridCellAlign { kLeft, kCenter, kRight, kOther };

// Read-only access to an on-screen grid. Rows and columns are 0-based; the heading rows are the
// fixed rows at the top. Lengths are pixels.
class GridSource {
 public:
  virtual ~GridSource() = default;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual int FixedRowCount() const = 0;
  virtual std::string CellText(int row, int column) const = 0;
  virtual int ColumnWidth(int column) const = 0;
  virtual int RowHeight() const = 0;
  virtual int ControlWidth() const = 0;
  virtual GridCellAlign CellAlign(int row, int column) const = 0;
  virtual uint32_t CellTextColor(int row, int column) const = 0;  // 0xRRGGBB
};

// A grid held as a table of texts, for tests and for callers that have their rows at hand.
class TableGridSource : public GridSource {
 public:
  std::vector<std::vector<std::string>> cells;
  std::vector<int> widths;
  std::vector<GridCellAlign> aligns;  // per column, of every data row
  std::vector<uint32_t> headingColors;
  int fixedRows = 1;
  int rowHeight = 20;
  int controlWidth = 800;

  int RowCount() const override { return static_cast<int>(cells.size()); }
  int ColumnCount() const override;
  int FixedRowCount() const override { return fixedRows; }
  std::string CellText(int row, int column) const override;
  int ColumnWidth(int column) const override;
  int RowHeight() const override { return rowHeight; }
  int ControlWidth() const override { return controlWidth; }
  GridCellAlign CellAlign(int row, int column) const override;
  uint32_t CellTextColor(int row, int column) const override;
};

struct GridHeadings {
  std::string groups;  // per column: "", " " or "title/n/n..." joined by ","
  std::string fields;  // per column the field name, joined by ","
};
GridHeadings ReadGridHeadings(const GridSource& grid);

// Columns from the grid: widths, alignments, heading texts and colours, grouped titles for two
// heading rows.
void BuildGridColumns(Report& report, const GridSource& grid);

// The fetch-records work: one record per grid row below the headings.
void FetchGridRecords(Report& report, const GridSource& grid);

struct GridPrintContext {
  std::string title, subtitle, leftCaption, middleCaption, rightCaption;
  int orientation = 1;  // 1 portrait, 2 landscape
  std::string iniFile, section;
  std::vector<std::string> settings;  // ten values
};

// The grid print's printer settings. `stored` is the text read again from the ini file with an
// empty default, or nullopt when the context names no ini file.
void ApplyGridPrintSettings(Report& report, const GridPrintContext& context,
                            const std::optional<std::string>& stored);
// Title, optional subtitle, caption line and page footer of the grid print.
void BuildGridPrintHeaders(Report& report, const GridPrintContext& context, const GridSource& grid);

}  // namespace kelvra
