/*
 * Pins down how amounts pass between text and whole cents. A lenient reader takes the number a
 * text begins with, a strict reader for typed input refuses what it cannot keep exactly, and the
 * formatter writes cents back with two decimals.
 */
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
  // LeadingCents keeps the number at the start while ParseCents also tells whether the whole text
  // was one: "12abc" gives 1200 and false. Halves round away from zero on the decimal digits, so
  // 2.005 gives 201 although its nearest double lies just below 2.005.
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingCents(c.text), c.cents) << c.text;
    int64_t parsed = -1;
    EXPECT_EQ(ParseCents(c.text, &parsed), c.whole) << c.text;
    if (c.whole) {
      EXPECT_EQ(parsed, c.cents) << c.text;
    }
  }
}

TEST(Money, TypedAmountsArePlainNumbersWithinWhatIsStoredExactly) {
  using R = TypedAmount;
  struct Case {
    const char* text;
    R result;
    int64_t cents;
  } cases[] = {
      {"", R::kEmpty, 0},
      {"  ", R::kEmpty, 0},
      {"1000", R::kAmount, 100000},
      {" 1000 ", R::kAmount, 100000},
      {"-50", R::kAmount, -5000},
      {"12.5", R::kAmount, 1250},
      {".5", R::kAmount, 50},
      {"5.", R::kAmount, 500},
      {"007.10", R::kAmount, 710},
      {"1.500", R::kAmount, 150},  // zeros past the cents change nothing
      {"999999999999.99", R::kAmount, kMaxTypedCents},
      {"-999999999999.99", R::kAmount, -kMaxTypedCents},
      {"0000000000000001", R::kAmount, 100},
      // Not plain numbers: refused, never read as a part of themselves.
      {"1,000", R::kNotPlain, 0},
      {"\xa3\xb1\xa3\xb0\xa3\xb0\xa3\xb0", R::kNotPlain, 0},  // full-width 1000 in GBK
      {"+5", R::kNotPlain, 0},
      {"1e3", R::kNotPlain, 0},
      {"12abc", R::kNotPlain, 0},
      {"1.2.3", R::kNotPlain, 0},
      {"--5", R::kNotPlain, 0},
      {"-", R::kNotPlain, 0},
      {".", R::kNotPlain, 0},
      {"1 000", R::kNotPlain, 0},
      {"5-", R::kNotPlain, 0},
      // Beyond what whole cents keep.
      {"2.005", R::kTooPrecise, 0},
      {"0.001", R::kTooPrecise, 0},
      {"1000000000000", R::kTooLarge, 0},
      {"1000000000000000", R::kTooLarge, 0},  // read as 0 by the lenient reader
      {"-1000000000000.00", R::kTooLarge, 0},
  };
  for (const Case& c : cases) {
    // The -1 shows that the reader writes the cents on every outcome, with 0 for empty and refused
    // texts. The size limit goes by value and not by digit count: sixteen digits with leading
    // zeros still read as 1.00.
    int64_t cents = -1;
    EXPECT_EQ(ReadTypedAmount(c.text, &cents), c.result) << c.text;
    EXPECT_EQ(cents, c.cents) << c.text;
    EXPECT_EQ(TypedAmountMessage(c.result).empty(),
              c.result == R::kEmpty || c.result == R::kAmount)
        << c.text;
  }
}

TEST(Money, FormatsTwoDecimals) {
  EXPECT_EQ(FormatCents(0), "0.00");
  EXPECT_EQ(FormatCents(5), "0.05");
  // Dividing -5 by 100 gives 0, which has no sign, so the minus must be written separately.
  EXPECT_EQ(FormatCents(-5), "-0.05");
  EXPECT_EQ(FormatCents(123450), "1234.50");
  EXPECT_EQ(FormatCents(-100), "-1.00");
  EXPECT_EQ(FormatCents(16777217), "167772.17");
  // This is the lowest value whose negation still fits in int64_t.
  EXPECT_EQ(FormatCents(INT64_MIN + 1), "-92233720368547758.07");
}

}  // namespace
}  // namespace kelvra
