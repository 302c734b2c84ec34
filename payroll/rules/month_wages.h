// A month's stored wages: one MonthWageRecord of gzjl.edb per year, month and set, and the save
// that writes it together with the month's voucher, all or nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/table_db.h"

namespace kelvra {

struct MonthWageRecord {
  std::string setName;  // 帐套
  std::string year;     // 年, four digits
  std::string month;    // 月, "1" … "12"
  std::string data;     // 数据: the table body as a text table
  std::string header;   // 表头: members "!", "&", items "!"
  int splitCount = 0;   // 分割号: the number of earning items of the header
  int64_t grossCents = 0;
  int64_t deductionCents = 0;
};

// The first record of that set, year and month; nullopt when there is none. *readable is false
// when the table could not be opened or read (a damaged record or memo); *error then holds the
// store's reason.
std::optional<MonthWageRecord> FindMonthWageRecord(TableDatabase& db, const std::string& path,
                                                   std::string_view password,
                                                   std::string_view setName, std::string_view year,
                                                   std::string_view month,
                                                   bool* readable = nullptr,
                                                   std::string* error = nullptr);
// Every live record of gzjl.edb in table order; false when the table cannot be opened or read.
bool ReadMonthWageRecords(TableDatabase& db, const std::string& path, std::string_view password,
                          std::vector<MonthWageRecord>* records);
// Rewrites the record of its set, year and month (表头, 数据, 分割号, 应发, 应扣) or appends it.
bool WriteMonthWageRecord(TableDatabase& db, const std::string& path, std::string_view password,
                          const MonthWageRecord& record);

// The year as the payroll keeps it: four digits, 2000-3000; 0 for anything else.
int WageYear(std::string_view text);
// The month 1-12 of a text; 0 for anything else.
int WageMonth(std::string_view text);

// The file of a month beside gzjl.edb: set name, year, "年", month, "月".
std::string MonthWageFileName(std::string_view setName, std::string_view year,
                              std::string_view month);

// Everything a save needs, gathered by the window.
struct MonthWageSaveRequest {
  std::string programFolder;  // holds the journal's note; gzk and hsk lie below it
  std::string payrollFolder;
  std::string accountingFolder;
  std::string password;
  std::string setName;
  std::string yearText;
  std::string monthText;
  std::string data;    // WageTableData of the grid
  std::string header;  // WageTableHeaderText of the grid with the header it was built with
  int splitCount = 0;
  int64_t grossCents = 0, deductionCents = 0, netCents = 0;
  std::string operatorName;
  int todaysDay = 1;
};

enum class MonthWageSaveOutcome {
  Saved,        // "保持成功": the month record and its voucher are both written
  MissingTime,  // "请填写时间"
  BadYear,      // the year is not 2000-3000
  MissingSet,   // "请选择帐套": no set, or the set is no longer stored
  Failed,       // "保存失败": nothing of this save stays
};

// The message of an outcome.
const char* MonthWageSaveMessage(MonthWageSaveOutcome outcome);

// The operation's name in the journal and in what the next start tells about a cut-off save.
inline constexpr char kMonthWageSaveOperation[] = "保存工资";

// Writes the month record and the voucher as one change through the journal: gzjl.edb and pz.edb
// (each with its memo file) are copied beside themselves under their staged names, the record
// and the voucher are written into the copies, the copies are closed, reopened and checked, and
// the journal swaps them in. Saved only when that commit succeeded; on any failure nothing of
// this save stays and *detail says what failed (and, when putting back failed too, where the
// data lies). The save writes no month file: one that stands is left as it is. While a note of
// the older form stands (the start could not undo it), nothing is saved.
MonthWageSaveOutcome SaveMonthWages(TableDatabase& db, const MonthWageSaveRequest& request,
                                    std::string* detail = nullptr);

// What the start-up recovery did with a save of the older form (a note lsk\gzbc.swp listing
// each file and its copy in lsk by absolute paths).
struct MonthWageSaveRecovery {
  bool ok = true;       // false: the note could not be undone and stays
  std::string message;  // what the user is told; empty when there was nothing to do
};

// Run once at start, after the journal's recovery: puts back the copies an older-form save that
// was cut off left in lsk (the note's paths are read below the current program folder, so a
// moved program folder is undone too; a path that is none of the save's files refuses the whole
// note), removes the note and the copies (copies without a note go too); and removes what the
// table store left beside the staged copies of a cut-off save.
MonthWageSaveRecovery RecoverMonthWageSave(const std::string& programFolder);

}  // namespace kelvra
