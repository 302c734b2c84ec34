// The pay slips: the month's wage grid printed as one slip per grid row (each member and the
// totals row "累计"), every slip with its own column titles and a grey band below it, portrait
// with fixed margins whatever the other prints store.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "report/model/report_build.h"

namespace kelvra {

// The hidden field that numbers the slips: one value per grid row, so two members of one name
// still get a slip each.
inline constexpr char kPaySlipField[] = "工资条序号";

// A grid's texts, widths, alignments and colours as they stood when it was taken: the slips keep
// showing the wage table of that moment while the payroll window goes on.
class GridSnapshot : public GridSource {
 public:
  explicit GridSnapshot(const GridSource& grid);
  int RowCount() const override { return rows_; }
  int ColumnCount() const override { return cols_; }
  int FixedRowCount() const override { return fixedRows_; }
  std::string CellText(int row, int column) const override;
  int ColumnWidth(int column) const override;
  int RowHeight() const override { return rowHeight_; }
  int ControlWidth() const override { return controlWidth_; }
  GridCellAlign CellAlign(int row, int column) const override;
  uint32_t CellTextColor(int row, int column) const override;

 private:
  bool In(int row, int column) const {
    return row >= 0 && column >= 0 && row < rows_ && column < cols_;
  }
  size_t At(int row, int column) const { return static_cast<size_t>(row * cols_ + column); }
  int rows_ = 0, cols_ = 0, fixedRows_ = 0, rowHeight_ = 0, controlWidth_ = 0;
  std::vector<std::string> texts_;
  std::vector<GridCellAlign> aligns_;
  std::vector<uint32_t> colors_;
  std::vector<int> widths_;
};

// Prepares `report` for the grid's slips: printer, title band and page footer (`settings` are
// the ten page values; only the footer height is used), columns and the slip group.
void BuildPaySlips(Report& report, ReportEventSink* sink, std::string_view title,
                   const GridSource& grid, const std::vector<std::string>& settings);
// The fetch-records work: one record per grid row below the headings, numbered by slip.
void FetchPaySlipRecords(Report& report, const GridSource& grid);

}  // namespace kelvra
