// The runtime's date-time value: days since 1899-12-30 with the time of day as the fraction,
// exactly as the table files store it (an f64).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

struct CivilDate {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

using DateValue = double;  // days since 1899-12-30

// The store's empty date: 1899-12-30 00:00 (value 0). "100年1月1日" is also read as empty.
constexpr DateValue kEmptyDate = 0.0;

DateValue MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DateValue MakeDate(const CivilDate& d);
CivilDate SplitDate(DateValue value);

DateValue Now();    // local time
DateValue Today();  // local date at 00:00

// Calendar-date comparison, time of day ignored: -1, 0, 1.
int CompareDay(DateValue a, DateValue b);

// Adds months or years; the day is clamped to the target month's length (Jan 31 + 1 month = Feb
// 28/29).
DateValue AddMonths(DateValue value, int months);
DateValue AddYears(DateValue value, int years);
DateValue AddDays(DateValue value, double days);

int DaysInMonth(int year, int month);
bool IsLeapYear(int year);

// "2024年3月5日" (no leading zeros); with time, "2024年3月5日12时5分9秒".
std::string DateToText(DateValue value, bool withTime = false);
// Reads "2024年3月5日", "2024-3-5", "2024/03/05", "2024.3.5", "20240305", optionally followed by a
// time "12:05:09" or "12时5分9秒". Returns false (value untouched) when the text is no date.
bool TextToDate(std::string_view text, DateValue* value);

}  // namespace kelvra
