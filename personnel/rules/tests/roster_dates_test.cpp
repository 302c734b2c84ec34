// The texts of roster dates: the empty dates of the store show nothing, every other date shows
// exactly what DateToText writes for it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/text/datetime.h"
#include "core/text/text_convert.h"
#include "personnel/rules/roster_files.h"

namespace {

using namespace kelvra;
using namespace kelvra::personnel;

TEST(RosterDates, EmptyDatesShowNothingAndOthersTheirDay) {
  struct Case {
    DateValue value;
    const char* text;
  };
  const Case cases[] = {
      {kEmptyDate, ""},
      {0.4, ""},  // a time on the empty day
      {MakeDate(1899, 12, 30), ""},
      {MakeDate(100, 1, 1), ""},
      {MakeDate(50, 6, 1), ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {std::numeric_limits<double>::infinity(), ""},
      {MakeDate(101, 1, 1), "101年1月1日"},
      {MakeDate(1899, 12, 29), "1899年12月29日"},
      {MakeDate(1899, 12, 31), "1899年12月31日"},
      {MakeDate(2024, 3, 5), "2024年3月5日"},
      {MakeDate(2024, 12, 31) + 0.99999999, "2025年1月1日"},  // rounds to the next midnight
      {MakeDate(9999, 12, 31), "9999年12月31日"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GbkToUtf8(RosterDateText(c.value)), GbkToUtf8(c.text)) << c.value;
}

TEST(RosterDates, AgreeWithTheStoreEmptyRuleAndDateToText) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> any(-700000.0, 3000000.0);
  for (int i = 0; i < 20000; ++i) {
    const DateValue v = i % 2 ? any(random) : std::floor(any(random) / 50);
    const std::string want = IsEmptyRosterDate(v) ? std::string() : DateToText(v);
    ASSERT_EQ(RosterDateText(v), want) << v;
  }
}

}  // namespace
