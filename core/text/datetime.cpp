// Date-time values as day counts from 1899-12-30, the time of day as the fraction.
#include "core/text/datetime.h"

#include <cmath>
#include <ctime>
#include <string>

#include "core/text/text.h"

namespace kelvra {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counting years from March puts the leap day last, so 2000-02-29 belongs to year 1999 here and
  // no later month shifts.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years; plain truncation would
  // put year -1 in era 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Zero is 1 March; the 153 stands for the days in each five-month run from March.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil; the two must keep the same March-based year and the same 719468 shift.
void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Removes the leap days so that 365 divides evenly. The last day of an era, 146096, becomes
  // 145999 and gives year 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  *year = static_cast<int>(y + (m <= 2));
  *month = static_cast<int>(m);
  *day = static_cast<int>(d);
}

const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // 1899-12-30 in Unix days

// Reads 1..maxDigits decimal digits at `*i`.
bool ReadInt(std::string_view s, size_t* i, int maxDigits, int* out) {
  int v = 0, n = 0;
  while (*i < s.size() && s[*i] >= '0' && s[*i] <= '9' && n < maxDigits) {
    v = v * 10 + (s[*i] - '0');
    ++*i;
    ++n;
  }
  // Without a digit, neither the position nor `*out` has changed, so a caller can treat the number
  // as optional.
  if (n == 0) return false;
  *out = v;
  return true;
}

// Moves past `what` only on a match, so alternatives can be tried in turn. `*i` may equal the size
// but not exceed it, or substr throws.
bool Eat(std::string_view s, size_t* i, std::string_view what) {
  if (s.substr(*i, what.size()) != what) return false;
  *i += what.size();
  return true;
}

void SkipBlanks(std::string_view s, size_t* i) {
  while (*i < s.size()) {
    if (s[*i] == ' ' || s[*i] == '\t') {
      ++*i;
    } else if (s.substr(*i, 2) == "\xA1\xA1") {
      *i += 2;
    } else {
      break;
    }
  }
}

// "12:05:09", "12:05", "12时5分9秒", "12时5分", "12时".
bool ReadTime(std::string_view s, size_t* i, int* h, int* m, int* sec) {
  *m = *sec = 0;
  if (!ReadInt(s, i, 2, h)) return false;
  if (Eat(s, i, ":")) {
    if (!ReadInt(s, i, 2, m)) return false;
    if (Eat(s, i, ":") && !ReadInt(s, i, 2, sec)) return false;
  } else if (Eat(s, i, "时")) {
    // Minutes may be missing after 时, but digits that do appear need their unit: "12时" passes,
    // "12时5" fails.
    if (ReadInt(s, i, 2, m)) {
      if (!Eat(s, i, "分")) return false;
      if (ReadInt(s, i, 2, sec) && !Eat(s, i, "秒")) return false;
    }
  } else {
    return false;
  }
  return *h < 24 && *m < 60 && *sec < 60;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateValue MakeDate(int year, int month, int day, int hour, int minute, int second) {
  // Months outside 1..12 carry into the year, so callers may pass month + n.
  int64_t y = year, m = month - 1;
  // Rounds down for negative months: month 0 gives m = -1, hence the previous year and month 12;
  // month 14 gives the next year and month 2.
  y += m >= 0 ? m / 12 : -((11 - m) / 12);
  m = ((m % 12) + 12) % 12 + 1;
  // The day is added to the first of the month, so day 0 or 32 rolls into the neighbouring month
  // instead of failing.
  const double days =
      static_cast<double>(DaysFromCivil(y, m, 1) - kEpochOffset + (static_cast<int64_t>(day) - 1));
  // The time is added forwards even before the epoch: 1899-12-29 06:00 is -0.75, which SplitDate
  // relies on when it uses floor.
  return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateValue MakeDate(const CivilDate& d) {
  return MakeDate(d.year, d.month, d.day, d.hour, d.minute, d.second);
}

CivilDate SplitDate(DateValue value) {
  CivilDate d;
  // NaN, infinities and huge values become 1899-12-30 00:00:00, which also keeps the integer casts
  // below in range.
  if (!std::isfinite(value) || std::fabs(value) > 3e6) value = 0;  // beyond year 9999: empty
  double whole = std::floor(value);
  // Rounds because most times have no exact binary fraction; truncation could lose a second.
  int64_t seconds = std::llround((value - whole) * 86400.0);
  // A fraction such as 23:59:59.7 rounds to 86400 seconds and must carry into the next day, or the
  // hour would be 24.
  if (seconds >= 86400) {
    whole += 1;
    seconds -= 86400;
  }
  CivilFromDays(static_cast<int64_t>(whole) + kEpochOffset, &d.year, &d.month, &d.day);
  d.hour = static_cast<int>(seconds / 3600);
  d.minute = static_cast<int>(seconds / 60 % 60);
  d.second = static_cast<int>(seconds % 60);
  return d;
}

DateValue Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  // The two platform variants take their arguments in opposite order.
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

DateValue Today() { return std::floor(Now()); }

// Both sides go through SplitDate, so a value less than half a second before midnight counts as
// the following day, matching what DateToText prints.
int CompareDay(DateValue a, DateValue b) {
  const CivilDate x = SplitDate(a), y = SplitDate(b);
  const double da = MakeDate(x.year, x.month, x.day), db = MakeDate(y.year, y.month, y.day);
  return da < db ? -1 : (da > db ? 1 : 0);
}

namespace {

// Works on a month count from January of year 0. For 2024-01-31 plus 1, total is 24289, giving
// 2024-02, and the day drops to 29. Going back a month then yields 29 January, so the operation is
// not reversible.
DateValue AddMonthsWide(DateValue value, int64_t months) {
  CivilDate d = SplitDate(value);
  int64_t total = static_cast<int64_t>(d.year) * 12 + (d.month - 1) + months;
  // Dates stay within the years 1..9999 the store can show.
  if (total < 12) total = 12;
  // Only year and month are clamped; 9999-05-20 plus a year becomes 9999-12-20.
  if (total > 9999 * 12 + 11) total = 9999 * 12 + 11;
  const int year = static_cast<int>(total >= 0 ? total / 12 : -((11 - total) / 12));
  const int month = static_cast<int>(total - static_cast<int64_t>(year) * 12) + 1;
  const int last = DaysInMonth(year, month);
  d.year = year;
  d.month = month;
  if (d.day > last) d.day = last;
  return MakeDate(d);
}

}  // namespace

DateValue AddMonths(DateValue value, int months) { return AddMonthsWide(value, months); }

DateValue AddYears(DateValue value, int years) {
  // Widened before multiplying, since years * 12 can overflow an int.
  return AddMonthsWide(value, static_cast<int64_t>(years) * 12);
}

// Fractions shift the time of day, and unlike AddMonths the result is not clamped.
DateValue AddDays(DateValue value, double days) { return value + days; }

std::string DateToText(DateValue value, bool withTime) {
  const CivilDate d = SplitDate(value);
  std::string out =
      std::to_string(d.year) + "年" + std::to_string(d.month) + "月" + std::to_string(d.day) + "日";
  if (withTime) {
    out += std::to_string(d.hour) + "时" + std::to_string(d.minute) + "分" +
           std::to_string(d.second) + "秒";
  }
  return out;
}

// Accepts the text only if all of it is consumed; on failure `*value` is left untouched.
bool TextToDate(std::string_view input, DateValue* value) {
  const std::string trimmed = TrimText(input);
  std::string_view s = trimmed;
  size_t i = 0;
  int y = 0, m = 0, d = 0;
  bool digitsOnly = !s.empty();
  size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  // Exactly eight leading digits select the compact form, as in "20240305 12:05"; other lengths
  // need separators.
  digitsOnly = n == 8;
  if (digitsOnly) {
    y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
    m = (s[4] - '0') * 10 + (s[5] - '0');
    d = (s[6] - '0') * 10 + (s[7] - '0');
    i = 8;
  } else {
    // Short years are taken literally, so "24-3-5" is year 24.
    if (!ReadInt(s, &i, 4, &y)) return false;
    if (Eat(s, &i, "年")) {
      if (!ReadInt(s, &i, 2, &m) || !Eat(s, &i, "月")) return false;
      if (!ReadInt(s, &i, 2, &d) || !(Eat(s, &i, "日") || Eat(s, &i, "号"))) return false;
    } else {
      char sep = i < s.size() ? s[i] : 0;
      if (sep != '-' && sep != '/' && sep != '.') return false;
      ++i;
      // The second separator must equal the first, which rejects "2024-3/5".
      if (!ReadInt(s, &i, 2, &m) || i >= s.size() || s[i] != sep) return false;
      ++i;
      if (!ReadInt(s, &i, 2, &d)) return false;
    }
  }
  // MakeDate would silently roll 2023-02-29 into March, so impossible days have to be refused
  // here.
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  int hh = 0, mm = 0, ss = 0;
  SkipBlanks(s, &i);
  if (i < s.size()) {
    if (!ReadTime(s, &i, &hh, &mm, &ss)) return false;
    SkipBlanks(s, &i);
    if (i != s.size()) return false;
  }
  // Tested after the time is parsed, so a malformed time still fails, while a valid one is
  // dropped.
  if (y == 100 && m == 1 && d == 1) {
    *value = kEmptyDate;  // the empty date as older data writes it
    return true;
  }
  *value = MakeDate(y, m, d, hh, mm, ss);
  return true;
}

}  // namespace kelvra
