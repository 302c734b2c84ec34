/*
 * Checks that a GridModel can feed the report builder through GridModelSource. FillWageModel sets
 * up the model, the source presents its headings, colours, alignments and shown texts, and
 * BuildGridColumns and FetchGridRecords turn these into report columns and records.
 */
#include "report/model/report_grid_source.h"

#include <gtest/gtest.h>

#include "core/text/text_convert.h"
#include "report/model/report_model.h"

namespace kelvra {
namespace {

// A wage grid as the payroll window holds it: two heading rows, a merged "应发项目" over three
// number columns, totals row last.
void FillWageModel(GridModel& m) {
  m.SetColumnCount(5);
  m.SetRowCount(5);
  m.SetFixedRows(2);
  const char* top[] = {"姓名", "应发项目", "", "", "合计"};
  const char* items[] = {"", "基本工资", "奖金", "补贴", ""};
  for (int c = 0; c < 5; ++c) {
    m.SetCellText(0, c, top[c]);
    m.SetCellText(1, c, items[c]);
  }
  // The corners are row 0, column 1 and row 0, column 3. The covered cells hold empty texts, which
  // lets the heading reader extend the group over them.
  m.MergeRange(GridRange(0, 1, 0, 3));
  // These columns are numbers with two decimals, so a stored "3000" is shown as "3000.00".
  for (int c = 1; c < 5; ++c) m.SetColumnKind(c, GridColumnKind::Number, 2);
  const char* rows[3][5] = {{"张三", "3000", "500", "200", "3700"},
                            {"李四", "2800", "400", "200", "3400"},
                            {"累计", "5800", "900", "400", "7100"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) m.SetCellText(r + 2, c, rows[r][c]);
  for (int r = 2; r < 5; ++r) {
    m.SetCellAlign(r, 0, GridAlign::Left);
    for (int c = 1; c < 5; ++c) m.SetCellAlign(r, c, GridAlign::Right);
  }
  m.SetCellTextColor(0, 0, 0x000000FF);  // red as 0x00BBGGRR
  m.SetColumnWidth(1, 90);
}

TEST(GridModelSource, PrintsTheModelAsTheGridShowsIt) {
  GridModel m;
  FillWageModel(m);
  GridModelSource src(m, 640);
  GridHeadings h = ReadGridHeadings(src);
  EXPECT_EQ(GbkToUtf8(h.fields), GbkToUtf8("姓名,基本工资,奖金,补贴,合计"));
  EXPECT_EQ(GbkToUtf8(h.groups), GbkToUtf8(",,,应发项目/2/3/4, "));
  // The model keeps red in the lowest byte, the report in the highest of the three, so the source
  // swaps them: 0x0000FF becomes 0xFF0000.
  EXPECT_EQ(src.CellTextColor(0, 0), 0xFF0000u);
  EXPECT_EQ(src.CellAlign(2, 0), GridCellAlign::kLeft);
  // A row outside the grid gives kOther instead of reading a cell.
  EXPECT_EQ(src.CellAlign(-1, 0), GridCellAlign::kOther);

  Report r;
  BuildGridColumns(r, src);
  FetchGridRecords(r, src);
  ReportDetailGrid& g = r.DetailGrid();
  ASSERT_EQ(g.recordset.RecordCount(), 3u);
  EXPECT_EQ(g.recordset.Value(0, 1), "3000.00");  // number cells in their decimals
  EXPECT_EQ(GbkToUtf8(g.recordset.Value(2, 0)), GbkToUtf8("累计"));
  EXPECT_EQ(g.columns[1].content.align, 36);
  EXPECT_EQ(g.columns[0].title.foreColor, 0xFF0000u);
  EXPECT_NEAR(g.columns[1].width, Report::PixelsToUnits(90), 1e-12);
  // The second group is the blank one from the end of the heading list.
  ASSERT_EQ(g.columnTitle.groups.size(), 2u);
  EXPECT_EQ(g.columnTitle.groups[0].columns, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m.RowCount(), 5);  // read, never changed
}

}  // namespace
}  // namespace kelvra
