#include "core/text/money.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(Money, ReadsAmountsToTheCent) {
  struct Case {
    const char* text;
    int64_t cents;
    bool whole;
  } cases[] = {
      {"12", 1200, true},
      {"-3.5", -350, true},
      {" 7 ", 700, true},
      {"2.005", 201, true},
      {"-2.005", -201, true},
      {"0.004", 0, true},
      {".5", 50, true},
      {"5.", 500, true},
      {"1e3", 100000, true},
      {"1.5E-1", 15, true},
      {"167772.17", 16777217, true},
      {"99999999999.99", 9999999999999, true},
      {"12abc", 1200, false},
      {"", 0, false},
      {"abc", 0, false},
      {"-", 0, false},
      {"+4", 400, true},
      {"1e30", 0, true},  // far beyond any payroll: reads 0 rather than overflowing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingCents(c.text), c.cents) << c.text;
    int64_t parsed = -1;
    EXPECT_EQ(ParseCents(c.text, &parsed), c.whole) << c.text;
    if (c.whole) {
      EXPECT_EQ(parsed, c.cents) << c.text;
    }
  }
}

TEST(Money, FormatsTwoDecimals) {
  EXPECT_EQ(FormatCents(0), "0.00");
  EXPECT_EQ(FormatCents(5), "0.05");
  EXPECT_EQ(FormatCents(-5), "-0.05");
  EXPECT_EQ(FormatCents(123450), "1234.50");
  EXPECT_EQ(FormatCents(-100), "-1.00");
  EXPECT_EQ(FormatCents(16777217), "167772.17");
  EXPECT_EQ(FormatCents(INT64_MIN + 1), "-92233720368547758.07");
}

}  // namespace
}  // namespace kelvra
