/*
 * Covers the sheet header's stored text, claim numbers, day counts and the checks made before
 * storing. SampleHeader supplies a header that passes the checks, and the tests alter single
 * values of it to see what changes. Messages are compared in full, so rewording one in the rules
 * means changing the tables here too.
 */
#include "travel/rules/travel_sheet.h"

#include <gtest/gtest.h>

#include "core/text/text_convert.h"
#include "travel/rules/travel_grid.h"

namespace kelvra {
namespace {

// The three dates differ in their day so that a mix-up between them shows in the stored text.
TravelSheetHeader SampleHeader() {
  TravelSheetHeader h;
  h.filled = MakeDate(2024, 3, 15);
  h.departure = MakeDate(2024, 3, 1);
  h.back = MakeDate(2024, 3, 5);
  h.name = "王五";
  h.post = "会计";
  h.department = "财务部";
  h.documents = "3";
  h.purpose = "参加培训";
  h.advance = "1000";
  h.days = "4";
  return h;
}

TEST(TravelHeader, SixteenValuesInStoredOrderAndBack) {
  std::string text = BuildTravelHeaderText(SampleHeader());
  EXPECT_EQ(GbkToUtf8(text),
            GbkToUtf8("2024,3,15,王五,会计,2024,财务部,3,1,2024,3,5,3,参加培训,1000,4"));
  std::vector<std::string> parts = SplitTravelHeaderText(text);
  ASSERT_EQ(parts.size(), 16u);
  EXPECT_EQ(DateFromParts(parts[0], parts[1], parts[2]), MakeDate(2024, 3, 15));
  // The department sits at part 6, between the year and the month of the departure, so the date's
  // parts are 5, 7 and 8.
  EXPECT_EQ(DateFromParts(parts[5], parts[7], parts[8]), MakeDate(2024, 3, 1));
  EXPECT_EQ(DateFromParts(parts[9], parts[10], parts[11]), MakeDate(2024, 3, 5));
  EXPECT_EQ(GbkToUtf8(parts[3]), GbkToUtf8("王五"));
  EXPECT_EQ(GbkToUtf8(parts[13]), GbkToUtf8("参加培训"));
  EXPECT_EQ(parts[14], "1000");
  EXPECT_EQ(parts[15], "4");
}

TEST(TravelHeader, EmptyValuesComeBackEmptyAndCommasShiftTheRest) {
  TravelSheetHeader h = SampleHeader();
  h.advance.clear();
  h.days.clear();
  h.purpose.clear();
  // Seventeen or fewer pieces make no difference to the size: the split is brought to 16 parts, so
  // empty values at the end still come back as empty texts.
  std::vector<std::string> parts = SplitTravelHeaderText(BuildTravelHeaderText(h));
  ASSERT_EQ(parts.size(), 16u);
  EXPECT_EQ(parts[13], "");
  EXPECT_EQ(parts[14], "");
  EXPECT_EQ(parts[15], "");
  // A stored header whose name held a comma: the later values move one part on, and only
  // the first 16 parts are kept.
  h = SampleHeader();
  // One extra comma makes 17 pieces. The post moves from part 4 to 5 and the advance from 14 to
  // 15, while the day count "4" becomes the 17th piece and is cut off.
  h.name = "王,五";
  parts = SplitTravelHeaderText(BuildTravelHeaderText(h));
  ASSERT_EQ(parts.size(), 16u);
  EXPECT_EQ(GbkToUtf8(parts[4]), GbkToUtf8("五"));
  EXPECT_EQ(GbkToUtf8(parts[5]), GbkToUtf8("会计"));
  EXPECT_EQ(parts[15], "1000");
  // A short header: missing parts are empty texts, and no date comes from empty parts.
  parts = SplitTravelHeaderText("2024,3");
  ASSERT_EQ(parts.size(), 16u);
  EXPECT_EQ(parts[2], "");
  EXPECT_FALSE(DateFromParts(parts[0], parts[1], parts[2]).has_value());
  // Three filled parts are not enough; 30 February is no calendar day and gives no date.
  EXPECT_FALSE(DateFromParts("2024", "2", "30").has_value());
}

TEST(ClaimNumbers, WholeNumbersInTheFieldRangeOnly) {
  // The number is compared for accepted texts and the message for refused ones, so the other
  // column is just a filler in each row. The value 2147483647 and the one after it pin the upper
  // edge of the range.
  struct Case {
    const char* text;
    bool ok;
    int32_t number;
    const char* message;
  } cases[] = {
      {"12", true, 12, ""},
      {" 7 ", true, 7, ""},
      {"12.0", true, 12, ""},
      {"-3", true, -3, ""},
      {"2147483647", true, 2147483647, ""},
      {"", false, 0, "请填写编号"},
      {"   ", false, 0, "请填写编号"},
      {"12.5", false, 0, "编号必须是整数"},
      {"abc", false, 0, "编号必须是整数"},
      {"12abc", false, 0, "编号必须是整数"},
      {"1e3", true, 1000, ""},
      {"2147483648", false, 0, "编号超出范围（-2147483648至2147483647）"},
      {"99999999999", false, 0, "编号超出范围（-2147483648至2147483647）"},
  };
  for (const auto& c : cases) {
    int32_t n = 0;
    std::string message;
    EXPECT_EQ(ParseClaimNumber(c.text, &n, &message), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(n, c.number) << c.text;
    } else {
      EXPECT_EQ(GbkToUtf8(message), GbkToUtf8(c.message)) << c.text;
    }
  }
  // The tolerance is 1e-7 in both directions, so 2e-7 already makes a different claim.
  EXPECT_TRUE(SameClaimNumber(12, 12 + 1e-8));
  EXPECT_TRUE(SameClaimNumber(12, 12 - 1e-7));
  EXPECT_FALSE(SameClaimNumber(12, 12 + 2e-7));
  EXPECT_FALSE(SameClaimNumber(12, 13));
}

TEST(TravelDays, ReturnMinusDepartureInWholeDays) {
  EXPECT_EQ(TravelDaysBetween(MakeDate(2024, 3, 1), MakeDate(2024, 3, 1)), 0);
  EXPECT_EQ(TravelDaysBetween(MakeDate(2024, 2, 27), MakeDate(2024, 3, 1)), 3);  // leap year
  // Only 12 hours pass, but the calendar day changes, so the result is 1.
  EXPECT_EQ(TravelDaysBetween(MakeDate(2024, 3, 1, 18), MakeDate(2024, 3, 2, 6)), 1);
  EXPECT_EQ(TravelDaysBetween(MakeDate(2024, 3, 5), MakeDate(2024, 3, 1)), -4);
}

TEST(TravelSheetChecks, RefusesWhatWouldBeStoredWrong) {
  GridModel grid;
  SetUpTravelGrid(grid);
  grid.AppendRow();
  // The unchanged sample must pass first; otherwise the cases below could fail for a reason other
  // than their own change.
  EXPECT_FALSE(CheckTravelSheet(SampleHeader(), grid).has_value());

  struct Case {
    // A plain function pointer is enough because the lambdas capture nothing; a case that needs a
    // capture would not convert to it.
    void (*change)(TravelSheetHeader&, GridModel&);
    const char* message;
  } cases[] = {
      {[](TravelSheetHeader& h, GridModel&) { h.back = MakeDate(2024, 2, 28); },
       "回来日期不能早于出差日期"},
      {[](TravelSheetHeader& h, GridModel&) { h.advance = "一千"; }, "预支必须是金额"},
      {[](TravelSheetHeader& h, GridModel&) { h.advance = "100元"; }, "预支必须是金额"},
      {[](TravelSheetHeader& h, GridModel&) { h.documents = "2.5"; }, "单据张数必须是整数"},
      {[](TravelSheetHeader& h, GridModel&) { h.days = "x"; }, "出差天数必须是整数"},
      {[](TravelSheetHeader& h, GridModel&) { h.name = "王,五"; }, "姓名不能输入逗号“,”"},
      {[](TravelSheetHeader& h, GridModel&) { h.purpose = "开会,培训"; },
       "出差事由不能输入逗号“,”"},
      {[](TravelSheetHeader&, GridModel& g) { g.SetCellText(2, kTravelFare, "12元"); },
       "第1行“飞机车船费”必须是数字"},
      {[](TravelSheetHeader&, GridModel& g) { g.SetCellText(2, kTravelRoadRate, "abc"); },
       "第1行“标准”必须是数字"},
      {[](TravelSheetHeader&, GridModel& g) { g.SetCellText(2, kTravelFrom, "北京&上海"); },
       "第1行“起”表格中不能输入“&”或“!”"},
      {[](TravelSheetHeader&, GridModel& g) { g.SetCellText(2, kTravelTo, "上海!"); },
       "第1行“止”表格中不能输入“&”或“!”"},
      {[](TravelSheetHeader&, GridModel& g) { g.SetCellText(2, kTravelMonth, "13"); },
       "第1行“月”必须是1到12的数"},
      {[](TravelSheetHeader&, GridModel& g) { g.SetCellText(2, kTravelDay, "0"); },
       "第1行“日”必须是1到31的数"},
  };
  for (const auto& c : cases) {
    // Header and grid are built anew for each case, since the check returns the first fault and a
    // leftover one would hide the fault under test.
    TravelSheetHeader h = SampleHeader();
    GridModel g;
    SetUpTravelGrid(g);
    g.AppendRow();
    c.change(h, g);
    auto fault = CheckTravelSheet(h, g);
    // This has to be an ASSERT: the next line dereferences the result.
    ASSERT_TRUE(fault.has_value()) << c.message;
    EXPECT_EQ(GbkToUtf8(*fault), GbkToUtf8(c.message));
  }
  // Empty amounts, a Chinese comma and numbers with decimals pass.
  TravelSheetHeader h = SampleHeader();
  h.advance = "";
  h.documents = "";
  h.purpose = "开会，培训";
  grid.SetCellText(2, kTravelFare, "12.5");
  grid.SetCellText(2, kTravelMonth, "3");
  EXPECT_FALSE(CheckTravelSheet(h, grid).has_value());
}

TEST(TravelSheetChecks, SeparatorsOfTheStoredTexts) {
  EXPECT_TRUE(HeaderTextFault("a,b").has_value());
  // The full-width comma is a different character from the ASCII one that splits the stored
  // header, so it may stay.
  EXPECT_FALSE(HeaderTextFault("甲，乙").has_value());
  EXPECT_TRUE(CellTextFault("a&b").has_value());
  EXPECT_TRUE(CellTextFault("a!").has_value());
  EXPECT_FALSE(CellTextFault("").has_value());
}

}  // namespace
}  // namespace kelvra
