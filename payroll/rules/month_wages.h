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
  std::string programFolder;  // lsk below it holds the copies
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

// Copies pz.edb, gzjl.edb (each with its memo file) and the month file into lsk and checks every
// copy, notes in lsk that a save is under way, writes the month record and the voucher, and
// removes the note. On any failure, and at the next start after a save was cut off, the copies
// go back, so gzjl.edb and pz.edb are both as before. *detail says what failed.
MonthWageSaveOutcome SaveMonthWages(TableDatabase& db, const MonthWageSaveRequest& request,
                                    std::string* detail = nullptr);
// Puts this save's copies back when a save was cut off (the note is still in lsk); true when
// there was nothing to do or the copies are back.
bool RecoverMonthWageSave(const std::string& programFolder);

}  // namespace kelvra
