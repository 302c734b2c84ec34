/*
 * Rewrites the period fields of six copied demonstration tables so that their records fall in the
 * current accounting and wage periods; each table is opened, changed and closed on its own, and
 * one that fails does not stop the others.
 */
#include "core/setup/demo_dates.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/table/table_db.h"

namespace kelvra {

int ShiftDemoDates(const std::string& programFolder, const ModuleKeys& keys, DateValue now) {
  return ShiftDemoDatesIn(JoinPath(programFolder, "hsk"), JoinPath(programFolder, "gzk"), keys,
                          now);
}

int ShiftDemoDatesIn(const std::string& accountingFolder, const std::string& payrollFolder,
                     const ModuleKeys& keys, DateValue now) {
  std::string password;
  if (!TablePasswordText(keys, &password)) return 0;
  const CivilDate d = SplitDate(now);
  // A clock reading of 30 March 2025 gives bb and mxbb 2024, 12, 30 and the other three 2025, 3,
  // 30. December has 31 days, so any day of the month fits there.
  struct Shift {
    const char* path;
    int year;
    int month;
  } const shifts[] = {
      {"bb.edb", d.year - 1, 12},
      {"mxbb.edb", d.year - 1, 12},
      {"pz.edb", d.year, d.month},
      {"zzk.edb", d.year, d.month},
      {"管理费用fzpz.edb", d.year, d.month},
  };
  int changed = 0;
  TableDatabase db;
  for (const Shift& s : shifts) {
    if (accountingFolder.empty() || !db.Open(JoinPath(accountingFolder, s.path), password))
      continue;
    if (db.SetFieldsAll(
            {{"年", TableValue(s.year)}, {"月", TableValue(s.month)}, {"日", TableValue(d.day)}}))
      ++changed;
    db.Close();
  }
  if (!payrollFolder.empty() && db.Open(JoinPath(payrollFolder, "gzjl.edb"), password)) {
    // gzjl.edb keeps 年 and 月 as text fields, hence the strings. An empty table has no first record
    // to set and is not counted.
    if (db.RecordCount() > 0 && db.First() &&
        db.SetFields({{"年", TableValue(std::to_string(d.year))},
                      {"月", TableValue(std::to_string(d.month))}}))
      ++changed;
    db.Close();
  }
  WipeText(&password);
  return changed;
}

}  // namespace kelvra
