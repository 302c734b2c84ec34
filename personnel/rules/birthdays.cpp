/*
 * Walks the roster table once and keeps the undeleted records whose birth date falls on today's
 * month and day, pairing each name with an age in whole years. A failed read gives an error and no
 * rows. A field the table lacks gives no error but leaves fieldFound false, so a caller can tell
 * the two apart.
 */
#include "personnel/rules/birthdays.h"

#include "core/text/text.h"

namespace kelvra::personnel {

bool IsBirthdayOn(DateValue birth, DateValue today) {
  if (IsEmptyRosterDate(birth)) return false;
  CivilDate b = SplitDate(birth), t = SplitDate(today);
  return b.month == t.month && b.day == t.day;
}

// Born 10 May 2000: on 9 May 2024 the 24 years lose one and give 23, on 10 May they stay 24.
int AgeOn(DateValue birth, DateValue day) {
  CivilDate b = SplitDate(birth), d = SplitDate(day);
  int years = d.year - b.year;
  if (d.month < b.month || (d.month == b.month && d.day < b.day)) --years;
  return years < 0 ? 0 : years;
}

BirthdayScan FindBirthdays(TableDatabase& db, const RosterFiles& files, std::string_view field,
                           DateValue today) {
  BirthdayScan scan;
  if (!files.Open(db, files.RosterPath())) {
    scan.error = db.LastError().empty() ? "无法打开" : db.LastError();
    db.CloseAll();
    return scan;
  }
  int position = db.FieldPosition(field);
  if (position == 0 || field.empty()) {
    db.CloseAll();
    return scan;
  }
  scan.fieldFound = true;
  const bool isDate = db.FieldTypeOf(position) == FieldType::DateTime;
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    if (!db.ReadDeleted(&deleted)) {
      scan.error = db.LastError();
      // Rows found so far are dropped, so a partial list never passes for a whole one.
      scan.rows.clear();
      db.CloseAll();
      return scan;
    }
    if (deleted) continue;
    DateValue birth = kEmptyDate;
    if (isDate) {
      birth = db.GetDate(position);
    } else if (!TextToDate(TrimText(db.GetText(position)), &birth)) {
      continue;
    }
    if (!IsBirthdayOn(birth, today)) continue;
    scan.rows.push_back({db.GetText("姓名"), std::to_string(AgeOn(birth, today))});
  }
  db.CloseAll();
  return scan;
}

std::string BirthdayLabelText(DateValue today, size_t count) {
  return "今天  " + DateToText(today) + "  共" + std::to_string(count) + "人";
}

}  // namespace kelvra::personnel
