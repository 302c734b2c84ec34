#include "payroll/rules/wage_table.h"

#include <gtest/gtest.h>

#include "core/text/money.h"
#include "payroll/rules/tests/payroll_fixture.h"

namespace kelvra {
namespace {

using namespace payroll_testing;
using Names = std::vector<std::string>;

WageTableHeader Header(Names items, int split) { return {std::move(items), split}; }

std::vector<std::string> Row(const GridModel& g, int r) {
  std::vector<std::string> out;
  for (int c = 0; c < g.ColumnCount(); ++c) out.push_back(U8(g.CellText(r, c)));
  return out;
}

TEST(WageTable, LaidOutFromTheSet) {
  GridModel g;
  LayOutWageTable(g, {"张三", "李四", "王五"}, Header({"基本工资", "奖金", "社保"}, 2));
  EXPECT_EQ(g.RowCount(), 6);
  EXPECT_EQ(g.ColumnCount(), 5);
  EXPECT_EQ(Row(g, 0), U8s(Names{"姓名", "应发项目", "", "应扣项目", "合计"}));
  EXPECT_EQ(Row(g, 1), U8s(Names{"", "基本工资", "奖金", "社保", ""}));
  EXPECT_EQ(U8(g.CellText(5, 0)), U8("累计"));
  GridRange m;
  ASSERT_TRUE(g.MergeAt(0, 2, &m));
  EXPECT_EQ(m, GridRange(0, 1, 0, 2));
  ASSERT_TRUE(g.MergeAt(1, 4, &m));
  EXPECT_EQ(m, GridRange(0, 4, 1, 4));
  EXPECT_TRUE(g.IsReadOnly(5, 1));
  EXPECT_TRUE(g.IsReadOnly(3, 4));
  EXPECT_FALSE(g.IsReadOnly(3, 3));
  EXPECT_EQ(g.CellText(5, 1), "0.00");
  EXPECT_EQ(WageMemberCount(g), 3);
  EXPECT_EQ(WageTableMembers(g), (Names{"张三", "李四", "王五"}));
  // No deduction item: no "应扣项目" heading and no blank column.
  LayOutWageTable(g, {"张三"}, Header({"基本工资"}, 1));
  EXPECT_EQ(Row(g, 0), U8s(Names{"姓名", "应发项目", "合计"}));
}

TEST(WageTable, RowResultsAndTotalsAreExactToTheCent) {
  GridModel g;
  LayOutWageTable(g, {"A", "B", "C"}, Header({"基本工资", "奖金", "社保"}, 2));
  auto type = [&](int r, int c, const char* v) {
    g.SetCellText(r, c, v);
    ComputeRowResult(g, r, 2);
  };
  type(2, 1, "1000");
  type(2, 2, "200");
  type(2, 3, "50");
  EXPECT_EQ(g.CellText(2, 4), "1150.00");
  EXPECT_EQ(g.CellText(5, 4), "1150.00");
  // Amounts a float cannot hold to the cent, in a row and in the totals.
  type(3, 1, "1234567.89");
  type(3, 2, "0.01");
  type(3, 3, "0.03");
  EXPECT_EQ(g.CellText(3, 4), "1234567.87");
  type(4, 1, "98765432.11");
  EXPECT_EQ(g.CellText(5, 1), "100001000.00");
  WageTotals t = WageTableTotals(g, 2);
  EXPECT_EQ(t.gross, 10000120001LL);
  EXPECT_EQ(t.deductions, 5003);
  EXPECT_EQ(t.net, t.gross - t.deductions);
  EXPECT_EQ(FormatCents(t.net), g.CellText(5, 4));
  // Empty and non-numeric cells count 0; the result of a heading or totals row is never written.
  type(2, 2, "");
  type(2, 3, "abc");
  EXPECT_EQ(g.CellText(2, 4), "1000.00");
  EXPECT_EQ(ComputeRowResult(g, 5, 2), 0);
  EXPECT_EQ(ComputeRowResult(g, 1, 2), 0);
}

TEST(WageTable, StoredMonthRoundTripsAsTextTable) {
  GridModel g;
  WageTableHeader h = Header({"基本工资", "奖金", "社保"}, 2);
  LayOutWageTable(g, {"A", "B"}, h);
  g.SetCellText(2, 1, "1000");
  g.SetCellText(2, 3, "50.5");
  ComputeRowResult(g, 2, 2);
  g.SetCellText(3, 2, "300");  // B's result left empty
  std::string data = WageTableData(g);
  EXPECT_EQ(data, "1000.00!!50.50!949.50&!300.00!! &1000.00!300.00!50.50!949.50");
  EXPECT_EQ(U8(WageTableHeaderText(g, h)), U8("A!B&基本工资!奖金!社保"));

  GridModel back;
  FillWageTable(back, data, {"A", "B"}, h);
  EXPECT_EQ(WageTableData(back), "1000.00!!50.50!949.50&!300.00!! &1000.00!300.00!50.50!949.50");
  EXPECT_EQ(Row(back, 3), U8s(Names{"B", "", "300.00", "", " "}));

  Names members, items;
  SplitWageTableHeader(WageTableHeaderText(g, h), &members, &items);
  EXPECT_EQ(members, (Names{"A", "B"}));
  EXPECT_EQ(items, (Names{"基本工资", "奖金", "社保"}));
  // A stored body with too few or too many rows and cells is cut or padded.
  FillWageTable(back, "1!2!3!4!5!6&7", {"A", "B"}, h);
  EXPECT_EQ(Row(back, 2), U8s(Names{"A", "1.00", "2.00", "3.00", "4.00"}));
  EXPECT_EQ(Row(back, 3), U8s(Names{"B", "7.00", "", "", ""}));
  EXPECT_EQ(back.RowCount(), 5);
}

TEST(WageTable, AStoredMonthComputesWithItsOwnSplit) {
  // Saved with 2 earnings and 1 deduction; the set has since gained an earning item. The stored
  // header and split count still decide: the deduction stays a deduction.
  GridModel g;
  FillWageTable(g, "1000!200!50!1150&1000!200!50!1150", {"A"}, Header({"基本", "奖金", "社保"}, 2));
  g.SetCellText(2, 3, "100");
  ComputeRowResult(g, 2, 2);
  EXPECT_EQ(g.CellText(2, 4), "1100.00");
  WageTotals t = WageTableTotals(g, 2);
  EXPECT_EQ(t.gross, 120000);
  EXPECT_EQ(t.deductions, 10000);
  EXPECT_EQ(Row(g, 0), U8s(Names{"姓名", "应发项目", "", "应扣项目", "合计"}));
}

TEST(WageTable, AddDeleteAndClearRows) {
  GridModel g;
  LayOutWageTable(g, {"A", "B"}, Header({"基本工资", "社保"}, 1));
  g.SetCellText(2, 1, "100");
  g.SetCellText(3, 1, "50");
  AddWageRow(g, "C");
  EXPECT_EQ(g.RowCount(), 6);
  EXPECT_EQ(g.CellText(4, 0), "C");
  EXPECT_TRUE(WageTableHasMember(g, "C"));
  EXPECT_TRUE(g.IsReadOnly(4, 3));
  g.SetCellText(4, 1, "25");
  EXPECT_EQ(g.CellText(5, 1), "175.00");
  // Heading rows and the totals row are refused.
  for (int r : {0, 1, 5, -1, 9}) EXPECT_FALSE(DeleteWageRow(g, r)) << r;
  EXPECT_EQ(g.RowCount(), 6);
  ASSERT_TRUE(DeleteWageRow(g, 2));
  EXPECT_EQ(WageTableMembers(g), (Names{"B", "C"}));
  EXPECT_EQ(g.CellText(4, 1), "75.00");
  g.SetCellText(2, 1, "1");
  EXPECT_EQ(g.CellText(4, 1), "26.00");
  EXPECT_EQ(g.ColumnSum(1).targetRow, 4);
  ClearWageCells(g);
  EXPECT_EQ(Row(g, 2), U8s(Names{"B", "", "", ""}));
  EXPECT_EQ(U8(g.CellText(4, 0)), U8("累计"));
  EXPECT_EQ(U8(g.CellText(1, 1)), U8("基本工资"));
}

}  // namespace
}  // namespace kelvra
