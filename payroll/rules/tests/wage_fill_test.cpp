/*
 * Tests filling one column of a wage table for all members at once, by an amount or by a function
 * of the member's name. A fill is judged by its outcome, the cells it wrote, and the row results
 * and totals that follow from them. The outcome also tells whether the dialog is done or goes on
 * to another item. A refused fill must leave the grid as it was.
 */
#include "payroll/rules/wage_fill.h"

#include <gtest/gtest.h>

#include "payroll/rules/tests/payroll_fixture.h"
#include "payroll/rules/wage_table.h"

namespace kelvra {
namespace {

using namespace payroll_testing;

// 姓名 | 基本工资 奖金 | 社保 | 合计; members A, B; totals in row 4.
class WageFill : public ::testing::Test {
 protected:
  // Rows 0 and 1 are headings, A is row 2 and B row 3. The split of 2 makes columns 1 and 2
  // earnings and column 3 a deduction. B's "abc" is there to count as 0.
  void SetUp() override {
    LayOutWageTable(grid_, {"A", "B"}, {{"基本工资", "奖金", "社保"}, 2});
    Type(2, 1, "1000");
    Type(3, 1, "abc");
  }
  void Type(int r, int c, const char* v) {
    grid_.SetCellText(r, c, v);
    ComputeRowResult(grid_, r, 2);
  }
  std::string Cell(int r, int c) const { return grid_.CellText(r, c); }
  GridModel grid_;
};

TEST_F(WageFill, FullAddAndSubtractWriteEveryMemberAndTheResults) {
  EXPECT_EQ(FillWageAmount(grid_, 2, "奖金", WageFillKind::kFull, "200", 2),
            WageFillOutcome::kFilled);
  EXPECT_EQ(Cell(2, 2), "200.00");
  EXPECT_EQ(Cell(3, 2), "200.00");
  EXPECT_EQ(Cell(2, 4), "1200.00");
  EXPECT_EQ(Cell(4, 2), "400.00");  // the totals row is summed, never written
  EXPECT_EQ(U8(Cell(4, 0)), U8("累计"));
  // A cell that is not a number counts as 0.
  EXPECT_EQ(FillWageAmount(grid_, 1, "基本工资", WageFillKind::kAdd, "0.10", 2),
            WageFillOutcome::kFilled);
  EXPECT_EQ(Cell(2, 1), "1000.10");
  EXPECT_EQ(Cell(3, 1), "0.10");
  EXPECT_EQ(FillWageAmount(grid_, 1, "基本工资", WageFillKind::kSubtract, "0.30", 2),
            WageFillOutcome::kFilled);
  EXPECT_EQ(Cell(2, 1), "999.80");
  EXPECT_EQ(Cell(3, 1), "-0.20");
  EXPECT_EQ(Cell(4, 1), "999.60");
  // A has 999.80 + 200.00 and B has -0.20 + 200.00, so the net total is 1199.80 + 199.80.
  EXPECT_EQ(Cell(4, 4), "1399.60");
  // An empty full amount empties the column.
  EXPECT_EQ(FillWageAmount(grid_, 2, "奖金", WageFillKind::kFull, "", 2), WageFillOutcome::kFilled);
  EXPECT_EQ(Cell(2, 2), "");
  EXPECT_EQ(Cell(2, 4), "999.80");
}

TEST_F(WageFill, TheLastItemAndTheResultColumnCloseTheDialog) {
  EXPECT_EQ(FillWageAmount(grid_, 3, "社保", WageFillKind::kFull, "50", 2),
            WageFillOutcome::kFilledAndDone);
  EXPECT_EQ(Cell(2, 4), "950.00");
  // The result column is overwritten by the row results at once.
  EXPECT_EQ(FillWageAmount(grid_, 4, "合计", WageFillKind::kFull, "7", 2),
            WageFillOutcome::kFilledAndDone);
  EXPECT_EQ(Cell(2, 4), "950.00");
  // B's earnings count as 0, so the deduction of 50 alone makes the result negative.
  EXPECT_EQ(Cell(3, 4), "-50.00");
}

TEST_F(WageFill, RefusedColumnsAndAmountsWriteNothing) {
  // Column and caption must agree with the grid, and an empty amount is refused for kSubtract
  // although kFull takes it. In the last case A's 1000 + 999999999000 makes 1000000000000, the
  // figure already refused as an amount.
  struct Case {
    int column;
    const char* caption;
    WageFillKind kind;
    const char* amount;
    WageFillOutcome outcome;
  } cases[] = {
      {0, "", WageFillKind::kFull, "5", WageFillOutcome::kBadColumn},  // the names
      {5, "", WageFillKind::kFull, "5", WageFillOutcome::kBadColumn},  // beyond the table
      {-1, "", WageFillKind::kFull, "5", WageFillOutcome::kBadColumn},
      {2, "社保", WageFillKind::kFull, "5", WageFillOutcome::kBadColumn},  // another item now
      {2, "奖金", WageFillKind::kFull, "5元", WageFillOutcome::kNotANumber},
      {2, "奖金", WageFillKind::kAdd, "abc", WageFillOutcome::kNotANumber},
      {2, "奖金", WageFillKind::kSubtract, "", WageFillOutcome::kNotANumber},
      {2, "奖金", WageFillKind::kFull, "1,000", WageFillOutcome::kNotANumber},
      {2, "奖金", WageFillKind::kFull, "\xa3\xb5\xa3\xb0\xa3\xb0", WageFillOutcome::kNotANumber},
      {2, "奖金", WageFillKind::kFull, "2.005", WageFillOutcome::kNotANumber},
      {2, "奖金", WageFillKind::kFull, "1000000000000", WageFillOutcome::kNotANumber},
      {1, "基本工资", WageFillKind::kAdd, "999999999000", WageFillOutcome::kOutOfRange},  // A's sum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillWageAmount(grid_, c.column, c.caption, c.kind, c.amount, 2), c.outcome)
        << c.column << " " << c.amount;
  }
  // The cases share one grid, so these checks after the loop cover what earlier cases might have
  // written too.
  EXPECT_EQ(U8(Cell(2, 0)), "A");
  EXPECT_EQ(U8(Cell(3, 0)), "B");
  EXPECT_EQ(Cell(2, 2), "");
  EXPECT_EQ(Cell(2, 4), "1000.00");
  EXPECT_EQ(FillWageTexts(grid_, 0, "", 2, [](const std::string&) { return "1"; }),
            WageFillOutcome::kBadColumn);
  EXPECT_EQ(U8(Cell(2, 0)), "A");
}

TEST_F(WageFill, TextsPerMemberFillTheChosenColumn) {
  // Column 2 is not the last item, yet a fill by texts reports done at once. B gets an empty text
  // and its "abc" counts as 0, so the total is A's 1000 + 57.
  EXPECT_EQ(FillWageTexts(grid_, 2, "奖金", 2,
                          [](const std::string& name) { return name == "A" ? "57.00" : ""; }),
            WageFillOutcome::kFilledAndDone);
  EXPECT_EQ(Cell(2, 2), "57.00");
  EXPECT_EQ(Cell(3, 2), "");
  EXPECT_EQ(Cell(2, 4), "1057.00");
  EXPECT_EQ(Cell(4, 4), "1057.00");
}

}  // namespace
}  // namespace kelvra
