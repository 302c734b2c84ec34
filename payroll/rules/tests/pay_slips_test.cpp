/*
 * Builds wage tables in memory, turns them into a pay slip report and checks both the design and
 * the records. The table goes into a GridModel, is wrapped as a GridModelSource, and reaches the
 * report in two steps: BuildPaySlips sets up the design and attaches the sink, then OnFetchRecords
 * fills the recordset. The tests raise that event themselves, so record checks must come after it.
 */
#include "payroll/rules/pay_slips.h"

#include <gtest/gtest.h>

#include "payroll/rules/tests/payroll_fixture.h"
#include "payroll/rules/wage_table.h"
#include "report/model/report_grid_source.h"
#include "report/model/report_layout.h"
#include "report/model/report_page_settings.h"

namespace kelvra {
namespace {

using namespace payroll_testing;

// Holds the grid by reference, so the grid must outlive the sink and any fetch raised through it.
class FetchFromGrid : public ReportEventSink {
 public:
  explicit FetchFromGrid(const GridSource& grid) : grid_(grid) {}
  void OnFetchRecords(Report& report) override { FetchPaySlipRecords(report, grid_); }

 private:
  const GridSource& grid_;
};

// The column titles printed, one set per slip.
int TitleRows(const ReportLayout& layout) {
  // One title text stands for the whole set, so the count is of sets and not of single title
  // cells.
  int n = 0;
  for (const LaidPage& page : layout.pages)
    for (const LaidItem& item : page.items)
      if (item.role == LaidRole::kColumnTitle && item.text == "姓名") ++n;
  return n;
}

TEST(PaySlips, OneSlipPerGridRowEvenForOneName) {
  GridModel wages;
  // Two adjacent members of one name, and a third.
  LayOutWageTable(wages, {"张三", "张三", "李四"}, {{"基本工资", "奖金", "社保"}, 2});
  // The members start at row 2, so rows 2 and 3 are the two namesakes. The row at 4 gets no
  // amount.
  wages.SetCellText(2, 1, "1000");
  ComputeRowResult(wages, 2, 2);
  wages.SetCellText(3, 1, "2000");
  ComputeRowResult(wages, 3, 2);
  GridModelSource grid(wages, 600);
  FetchFromGrid sink(grid);
  Report report;
  std::vector<std::string> settings = NormalizePageSettings(kDefaultPageSettingsText);
  BuildPaySlips(report, &sink, "2024年3月份工资表", grid, settings);
  EXPECT_DOUBLE_EQ(report.printer.leftMargin, 1.5);
  EXPECT_DOUBLE_EQ(report.printer.rightMargin, 1.5);
  EXPECT_DOUBLE_EQ(report.printer.topMargin, 2);
  EXPECT_DOUBLE_EQ(report.printer.bottomMargin, 2);
  EXPECT_EQ(report.printer.orientation, 1);
  ASSERT_EQ(report.DetailGrid().groups.size(), 1u);
  EXPECT_EQ(report.DetailGrid().groups[0].footer.backColor, 0xF5F5F5u);
  EXPECT_EQ(report.DetailGrid().columnTitle.repeatStyle, kTitleEveryGroup);
  EXPECT_EQ(report.ReportHeaders().back()->boxes.back()->dock, ReportDock::kFill);

  report.EventSink()->OnFetchRecords(report);
  const ReportRecordset& rs = report.DetailGrid().recordset;
  ASSERT_EQ(rs.RecordCount(), 4u);  // three members and 累计
  // Record 1 is grid row 3, the second namesake. The totals record shows 1000 + 2000 = 3000.00.
  EXPECT_EQ(U8(rs.Value(1, 0)), U8("张三"));
  EXPECT_EQ(rs.Value(1, 1), "2000.00");
  EXPECT_EQ(U8(rs.Value(3, 0)), U8("累计"));
  EXPECT_EQ(rs.Value(3, 1), "3000.00");
  // The slip field must differ between neighbours; grouping by name would merge the two namesakes
  // into one slip.
  EXPECT_NE(rs.Value(0, rs.FieldIndex(kPaySlipField)), rs.Value(1, rs.FieldIndex(kPaySlipField)));
  EXPECT_EQ(TitleRows(LayOutReport(report)), 4);

  // A snapshot keeps the table of its moment.
  GridSnapshot snapshot(grid);
  // The change is made after the copy, so only the live table may show the new name. Row 99 does
  // not exist and reads as empty text.
  wages.SetCellText(2, 0, "王五");
  EXPECT_EQ(U8(snapshot.CellText(2, 0)), U8("张三"));
  EXPECT_EQ(snapshot.ColumnWidth(1), grid.ColumnWidth(1));
  EXPECT_EQ(snapshot.CellText(99, 0), "");
}

TEST(PaySlips, AGridWithoutMembersGivesTheTotalsSlipOnly) {
  GridModel wages;
  LayOutWageTable(wages, {}, {{"基本工资"}, 1});
  GridModelSource grid(wages, 600);
  FetchFromGrid sink(grid);
  Report report;
  BuildPaySlips(report, &sink, "t", grid, NormalizePageSettings(kDefaultPageSettingsText));
  report.EventSink()->OnFetchRecords(report);
  // With no members the totals record is still written, hence 1 and not 0.
  EXPECT_EQ(report.DetailGrid().recordset.RecordCount(), 1u);
}

}  // namespace
}  // namespace kelvra
