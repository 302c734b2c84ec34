/*
 * Checks dates held as a floating-point count of days, with the time of day as the fraction.
 * Values are built from calendar parts, split back, shifted by days, months or years, and compared
 * by day alone. The text tests then write such values in the Chinese form and read several
 * notations back, so they rely on the same building function for their expected values.
 */
#include "core/text/datetime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

TEST(DateTime, DayCountsMatchTheStoredValues) {
  // Day 0 is 30 December 1899 and earlier days are negative. 1 March 1900 is 61 because 1 January
  // is 2 and is followed by 31 + 28 days: 1900 was no leap year.
  struct Case {
    int y, m, d;
    double value;
  } cases[] = {{1899, 12, 30, 0},  {1899, 12, 31, 1},       {1900, 1, 1, 2},
               {1900, 3, 1, 61},   {2000, 1, 1, 36526},     {2024, 3, 5, 45356},
               {1899, 12, 29, -1}, {9999, 12, 31, 2958465}, {100, 1, 1, -657434}};
  for (const auto& c : cases) {
    EXPECT_EQ(MakeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
    const CivilDate back = SplitDate(c.value);
    EXPECT_EQ(back.year, c.y);
    EXPECT_EQ(back.month, c.m);
    EXPECT_EQ(back.day, c.d);
  }
  const DateValue noon = MakeDate(2024, 3, 5, 12, 5, 9);
  // 12:05:09 is 43509 seconds, about 0.50358 of a day. The tolerance of 1e-9 day is under a tenth
  // of a millisecond, so an error of one second would fail.
  EXPECT_NEAR(noon, 45356 + (12 * 3600 + 5 * 60 + 9) / 86400.0, 1e-9);
  const CivilDate t = SplitDate(noon);
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 9);
  // A fraction a hair below midnight rounds to the next day, not to 24:00:00.
  const CivilDate late = SplitDate(45356.9999999);
  // The value lies about 0.009 seconds before midnight, so rounding to whole seconds must carry
  // into 6 March.
  EXPECT_EQ(late.day, 6);
  EXPECT_EQ(late.hour, 0);
  // Months outside 1 to 12 carry into the year: 13 is the next January, 0 the previous December.
  EXPECT_EQ(MakeDate(2024, 13, 1), MakeDate(2025, 1, 1));
  EXPECT_EQ(MakeDate(2024, 0, 1), MakeDate(2023, 12, 1));
}

TEST(DateTime, AddMonthsClampsTheDay) {
  struct Case {
    int y, m, d, months, wy, wm, wd;
  } cases[] = {{2024, 1, 31, 1, 2024, 2, 29},   {2023, 1, 31, 1, 2023, 2, 28},
               {2024, 3, 31, -1, 2024, 2, 29},  {2024, 12, 15, 1, 2025, 1, 15},
               {2024, 1, 15, -1, 2023, 12, 15}, {2024, 2, 29, 12, 2025, 2, 28},
               {2024, 5, 5, -25, 2022, 4, 5},   {2024, 5, 5, 0, 2024, 5, 5}};
  for (const auto& c : cases) {
    // The time 8:30 goes in with every case to show that shifting the month leaves it alone.
    const CivilDate r = SplitDate(AddMonths(MakeDate(c.y, c.m, c.d, 8, 30), c.months));
    EXPECT_EQ(r.year, c.wy) << c.months;
    EXPECT_EQ(r.month, c.wm) << c.months;
    EXPECT_EQ(r.day, c.wd) << c.months;
    EXPECT_EQ(r.hour, 8);
    EXPECT_EQ(r.minute, 30);
  }
  EXPECT_EQ(AddYears(MakeDate(2024, 2, 29), 1), MakeDate(2025, 2, 28));
  EXPECT_EQ(AddYears(MakeDate(2024, 2, 29), 4), MakeDate(2028, 2, 29));
  EXPECT_EQ(AddDays(MakeDate(2024, 2, 28), 2), MakeDate(2024, 3, 1));
  // Results past the supported range stop at its last month, December 9999, and keep the day of
  // the month.
  EXPECT_EQ(AddYears(MakeDate(2024, 5, 5), 2000000000), MakeDate(9999, 12, 5));  // no overflow
  // The smallest int is written as a subtraction because 2147483648 itself does not fit an int.
  // The result stops at January of year 1.
  EXPECT_EQ(AddMonths(MakeDate(2024, 5, 5), -2147483647 - 1), MakeDate(1, 1, 5));
}

TEST(DateTime, CompareDayIgnoresTheTime) {
  EXPECT_EQ(CompareDay(MakeDate(2024, 3, 5, 23, 59), MakeDate(2024, 3, 5, 0, 1)), 0);
  EXPECT_EQ(CompareDay(MakeDate(2024, 3, 5), MakeDate(2024, 3, 6)), -1);
  EXPECT_EQ(CompareDay(MakeDate(2024, 3, 6), MakeDate(2024, 3, 5, 23)), 1);
  // Days before day 0 must work too: noon and midnight of day -1 are the same day.
  EXPECT_EQ(CompareDay(MakeDate(1899, 12, 29, 12), MakeDate(1899, 12, 29)), 0);
}

TEST(DateTime, TodayAndNow) {
  const DateValue now = Now();
  const DateValue today = Today();
  EXPECT_EQ(today, std::floor(today));
  EXPECT_GE(now, today);
  EXPECT_LT(now - today, 1.0 + 1e-6);
  EXPECT_GT(today, MakeDate(2020, 1, 1));
}

TEST(DateTime, Texts) {
  EXPECT_EQ(GbkToUtf8(DateToText(MakeDate(2024, 3, 5))), GbkToUtf8("2024年3月5日"));
  EXPECT_EQ(GbkToUtf8(DateToText(MakeDate(2024, 3, 5, 12, 5, 9), true)),
            GbkToUtf8("2024年3月5日12时5分9秒"));
  EXPECT_EQ(GbkToUtf8(DateToText(kEmptyDate)), GbkToUtf8("1899年12月30日"));

  // Year 100 is accepted but gives the empty date, although MakeDate can count that far back.
  // Refused are impossible days, mixed separators, trailing characters and missing parts.
  struct Case {
    const char* text;
    bool ok;
    double want;
  } cases[] = {
      {"2024年3月5日", true, MakeDate(2024, 3, 5)},
      {"2024年03月05日", true, MakeDate(2024, 3, 5)},
      {"2024-3-5", true, MakeDate(2024, 3, 5)},
      {"2024/03/05", true, MakeDate(2024, 3, 5)},
      {"2024.3.5", true, MakeDate(2024, 3, 5)},
      {"20240305", true, MakeDate(2024, 3, 5)},
      {" 2024-3-5 ", true, MakeDate(2024, 3, 5)},
      {"2024-3-5 12:05:09", true, MakeDate(2024, 3, 5, 12, 5, 9)},
      {"2024-3-5 12:05", true, MakeDate(2024, 3, 5, 12, 5)},
      {"2024年3月5日12时5分9秒", true, MakeDate(2024, 3, 5, 12, 5, 9)},
      {"100年1月1日", true, kEmptyDate},
      {"2024年2月30日", false, 0},
      {"2023-2-29", false, 0},
      {"2024-13-1", false, 0},
      {"2024-3/5", false, 0},
      {"2024-3-5 25:00", false, 0},
      {"2024-3-5x", false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"2024", false, 0},
      {"2024年3月", false, 0},
      {"202403051", false, 0},
  };
  for (const auto& c : cases) {
    // The marker -99 shows whether a refused text left the caller's value alone.
    DateValue v = -99;
    EXPECT_EQ(TextToDate(c.text, &v), c.ok) << GbkToUtf8(c.text);
    if (c.ok) {
      EXPECT_NEAR(v, c.want, 1e-9) << GbkToUtf8(c.text);
    } else {
      EXPECT_EQ(v, -99) << GbkToUtf8(c.text);
    }
  }
  // Round trip through the text.
  DateValue back = 0;
  ASSERT_TRUE(TextToDate(DateToText(MakeDate(1987, 11, 23, 7, 8, 9), true), &back));
  EXPECT_NEAR(back, MakeDate(1987, 11, 23, 7, 8, 9), 1e-9);
}

}  // namespace
}  // namespace kelvra
