// Moves the demonstration accounting and wage records to the current period, right after the
// demonstration data set has been copied over the program folder.
#pragma once
#include <string>

#include "core/crypto/keys.h"
#include "core/text/datetime.h"

namespace kelvra {

// Sets 年, 月 and 日 of every record of hsk\bb.edb and hsk\mxbb.edb to December of last year,
// and of hsk\pz.edb, hsk\zzk.edb and hsk\管理费用fzpz.edb to this year and month (日 the day of
// the month in all five), and 年 and 月 of the first record of gzk\gzjl.edb to this year and
// month as texts ("2025", "2"). A table that is missing or does not open is passed over.
// `now` is the clock reading to use. Returns how many of the six tables were changed.
int ShiftDemoDates(const std::string& programFolder, const ModuleKeys& keys, DateValue now);
// The same with the accounting and the payroll folder named (staged copies of hsk and gzk); an
// empty folder is passed over.
int ShiftDemoDatesIn(const std::string& accountingFolder, const std::string& payrollFolder,
                     const ModuleKeys& keys, DateValue now);
inline int ShiftDemoDates(const std::string& programFolder, const ModuleKeys& keys) {
  return ShiftDemoDates(programFolder, keys, Now());
}

}  // namespace kelvra
