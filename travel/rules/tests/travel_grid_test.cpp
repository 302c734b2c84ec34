/*
 * Exercises the expense grid from an empty sheet through row entry, subtotals, deletion and
 * clearing to its stored text and back. The fixture gives each test a fresh sheet with two heading
 * rows and no data rows, so the first expense row is row 2. Amounts such as days times rate come
 * from the grid model itself, while the subtotal changes when UpdateRowSubtotal is called.
 */
#include "travel/rules/travel_grid.h"

#include <gtest/gtest.h>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

class TravelGridTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpTravelGrid(grid); }
  // Locking comes after the appends because LockComputedCells covers just the rows that exist when
  // it runs.
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) grid.AppendRow();
    LockComputedCells(grid);
  }
  GridModel grid;
};

TEST_F(TravelGridTest, NewSheetHasTwoHeadingRowsWithGroupTitles) {
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.ColumnCount(), 14);
  EXPECT_EQ(grid.FixedRows(), 2);
  EXPECT_EQ(grid.FixedColumns(), 0);
  GridRange m;
  // MergeAt answers for a cell inside the merge, not just its top-left corner: column 8 lies in
  // the group over columns 7 to 9.
  ASSERT_TRUE(grid.MergeAt(0, 8, &m));
  EXPECT_EQ(m, GridRange(0, 7, 0, 9));
  ASSERT_TRUE(grid.MergeAt(1, 13, &m));
  EXPECT_EQ(m, GridRange(0, 13, 1, 13));
  EXPECT_FALSE(grid.MergeAt(1, 8, &m));
  EXPECT_EQ(GbkToUtf8(grid.CellText(0, 10)), GbkToUtf8("住勤补助"));
  EXPECT_EQ(GbkToUtf8(grid.CellText(0, 4)), GbkToUtf8("飞机车船费"));
  EXPECT_EQ(GbkToUtf8(grid.CellText(1, 12)), GbkToUtf8("金额"));
  EXPECT_EQ(grid.ColumnKind(2), GridColumnKind::DropDown);
  EXPECT_EQ(grid.ColumnDecimals(7), 0);
  EXPECT_EQ(grid.ColumnDecimals(8), 2);
  EXPECT_EQ(grid.ColumnItems(0).size(), 12u);
  EXPECT_EQ(grid.ColumnItems(1).back(), "31");
  double shares = 0;
  for (int c = 0; c < 14; ++c) shares += TravelColumnShare(c);
  // The shares add up to 0.98, not 1, so a change to one column's share must be balanced elsewhere
  // or this figure updated.
  EXPECT_NEAR(shares, 0.98, 1e-9);
}

TEST_F(TravelGridTest, AmountsAndSubtotalFollowTheirOperands) {
  AddRows(1);
  grid.SetCellText(2, kTravelRoadDays, "2");
  grid.SetCellText(2, kTravelRoadRate, "50");
  grid.SetCellText(2, kTravelFare, "120.5");
  // The road amount is already 2 x 50 = 100 here through the product column, so the call adds
  // 120.5 + 100.
  UpdateRowSubtotal(grid, 2);
  EXPECT_EQ(grid.CellText(2, kTravelRoadAmount), "100.00");
  EXPECT_EQ(grid.CellText(2, kTravelSubtotal), "220.50");
  grid.SetCellText(2, kTravelRoadRate, "");
  UpdateRowSubtotal(grid, 2);
  // An emptied rate makes the product count as 0, and the subtotal falls back to the fare alone.
  EXPECT_EQ(grid.CellNumber(2, kTravelRoadAmount), 0);
  EXPECT_EQ(grid.CellText(2, kTravelSubtotal), "120.50");
  grid.SetCellText(2, kTravelStayDays, "3");
  grid.SetCellText(2, kTravelStayRate, "0.1");
  grid.SetCellText(2, kTravelLodging, "0.2");
  UpdateRowSubtotal(grid, 2);
  EXPECT_EQ(grid.CellText(2, kTravelSubtotal), "121.00");  // 120.5 + 3 x 0.1 + 0.2
  // The computed cells are read-only for the user in every data row.
  EXPECT_FALSE(grid.IsUserEditable(2, kTravelRoadAmount));
  EXPECT_FALSE(grid.IsUserEditable(2, kTravelSubtotal));
  EXPECT_TRUE(grid.IsUserEditable(2, kTravelRoadRate));
  // The headings are no data rows.
  UpdateRowSubtotal(grid, 1);
  // The subtotal title spans both heading rows and its text sits in row 0, so this cell stays
  // empty unless the row guard fails.
  EXPECT_EQ(GbkToUtf8(grid.CellText(1, kTravelSubtotal)), "");
}

TEST_F(TravelGridTest, DeleteRowActsOnlyOnExpenseRows) {
  AddRows(3);
  grid.SetCellText(2, kTravelFrom, "A");
  grid.SetCellText(3, kTravelFrom, "B");
  grid.SetCellText(4, kTravelFrom, "C");
  EXPECT_EQ(DeletableExpenseRow(grid), -1);  // no current cell
  grid.SetCurrentCell(1, 3);
  EXPECT_EQ(DeletableExpenseRow(grid), -1);  // a heading row
  grid.SetCurrentCell(0, 8);
  EXPECT_EQ(DeletableExpenseRow(grid), -1);
  grid.SetCurrentCell(3, 5);
  EXPECT_EQ(DeletableExpenseRow(grid), 3);
  // Row 4 moves up into row 3 after the deletion, which is why "C" is expected there.
  grid.DeleteRow(DeletableExpenseRow(grid));
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.CellText(3, kTravelFrom), "C");
}

TEST_F(TravelGridTest, ClearingKeepsTheRowCountAndTheHeadings) {
  AddRows(3);
  grid.SetCellText(3, kTravelFare, "10");
  ClearTravelRows(grid);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.CellText(3, kTravelFare), "");
  EXPECT_EQ(GbkToUtf8(grid.CellText(0, 7)), GbkToUtf8("途中补助"));
  // The products still work in the emptied rows.
  grid.SetCellText(4, kTravelStayDays, "2");
  grid.SetCellText(4, kTravelStayRate, "30");
  EXPECT_EQ(grid.CellText(4, kTravelStayAmount), "60.00");
}

TEST_F(TravelGridTest, StoredTextRoundTrip) {
  // A new sheet stores one row text: the column titles.
  std::string empty = TravelGridToText(grid, "&", "!");
  // The four separators in a row after the fourth title come from columns 4 to 6, whose titles are
  // held in row 0. Column 13 is empty in row 1 for the same reason, so the text ends in a
  // separator and gets the closing blank.
  EXPECT_EQ(GbkToUtf8(empty), GbkToUtf8("月!日!起!止!!!!天数!标准!金额!天数!标准!金额! "));
  AddRows(2);
  grid.SetCellText(2, kTravelMonth, "3");
  grid.SetCellText(2, kTravelFrom, "北京");
  grid.SetCellText(2, kTravelRoadDays, "2");
  grid.SetCellText(2, kTravelRoadRate, "50");
  UpdateRowSubtotal(grid, 2);
  std::string text = TravelGridToText(grid, "&", "!");
  // Row 3 is empty: its text ends in "!" and gets a blank, and so does the whole text.
  EXPECT_TRUE(text.size() > 2 && text.substr(text.size() - 2) == "! ") << GbkToUtf8(text);

  GridModel back;
  SetUpTravelGrid(back);
  TravelTextToGrid(back, text, "&", "!");
  ASSERT_EQ(back.RowCount(), 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 14; ++c)
      EXPECT_EQ(back.CellText(r, c), (r == 1 || r == 3) && c == 13 ? " " : grid.CellText(r, c))
          << r << "," << c;
  // Writing the sheet again gives the same text: the last cell now holds the blank itself, so no
  // second one is added.
  EXPECT_EQ(TravelGridToText(back, "&", "!"), text);
  // The products keep working in a sheet read back.
  back.SetCellText(2, kTravelRoadRate, "60");
  EXPECT_EQ(back.CellText(2, kTravelRoadAmount), "120.00");
}

TEST_F(TravelGridTest, DamagedTextsKeepTheSheetsShape) {
  // The first row text is the heading, so "h&1!2" makes 2 + 1 = 3 grid rows. The 4 rows expected
  // for "h&&&" mean three row texts: the empty piece after the last separator does not count,
  // which is what the closing blank protects against when a sheet is stored.
  struct Case {
    const char* text;
    int rows;
    const char* cell22;  // row 2, column 2
  } cases[] = {
      {"", 2, ""},
      {"a!b", 2, ""},
      {"h&1!2", 3, ""},  // a short row: missing cells empty
      {"h&1!2!北京!4!5!6!7!8!9!10!11!12!13!14!15!16", 3, "北京"},  // cells past 14 dropped
      {"h&&&", 4, ""},
  };
  for (const auto& c : cases) {
    GridModel g;
    SetUpTravelGrid(g);
    TravelTextToGrid(g, c.text, "&", "!");
    EXPECT_EQ(g.ColumnCount(), 14) << c.text;
    EXPECT_EQ(g.RowCount(), c.rows) << c.text;
    // In the cases with 2 rows there is no row 2, and the expected text is then empty.
    EXPECT_EQ(GbkToUtf8(g.CellText(2, 2)), GbkToUtf8(c.cell22)) << c.text;
    EXPECT_EQ(g.FixedRows(), 2);
  }
}

}  // namespace
}  // namespace kelvra
