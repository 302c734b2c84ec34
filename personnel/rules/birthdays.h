// Today's birthdays in the roster.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/text/datetime.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

inline constexpr char kBirthdaySection[] = "生日提示窗";
inline constexpr char kBirthdayKey[] = "出生年月";

// True when `birth` (a real date, not the store's empty date) has today's month and day. Someone
// born on 29 February has a birthday only on 29 February, that is only in leap years.
bool IsBirthdayOn(DateValue birth, DateValue today);
// Whole years from the birth date to the day (0 for a day before the birth).
int AgeOn(DateValue birth, DateValue day);

struct BirthdayRow {
  std::string name;
  std::string age;  // whole years, as text
};

struct BirthdayScan {
  std::string error;  // why the roster could not be read ("" when it was)
  bool fieldFound = false;
  std::vector<BirthdayRow> rows;  // in table order
};

// Scans the roster for the birth-date field named `field`: a date field is read as it stands,
// any other field from its text; empty and unreadable dates are no birthday.
BirthdayScan FindBirthdays(TableDatabase& db, const RosterFiles& files, std::string_view field,
                           DateValue today);

// "今天  2024年3月5日  共2人".
std::string BirthdayLabelText(DateValue today, size_t count);

}  // namespace kelvra::personnel
