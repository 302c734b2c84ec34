/*
 * Three recoveries run in a fixed order: the journal, the older swap and save notes, then the
 * older cleanup and restore. Each adds its texts and may raise the failure flag, but none stops
 * the next. The result goes into one static slot, which a take empties again.
 */
#include "app/startup_recovery.h"

#include "core/files/files.h"
#include "core/files/journal.h"
#include "maintenance/rules/leftover_rules.h"
#include "payroll/rules/month_wages.h"
#include "personnel/rules/table_swap.h"

namespace kelvra {
namespace {

StartupRecovery& Kept() {
  static StartupRecovery kept;
  return kept;
}

}  // namespace

StartupRecovery RecoverInterruptedChanges(const std::string& programFolder) {
  StartupRecovery r;
  const JournalRecovery journal = RecoverJournal(programFolder);
  if (journal.outcome == JournalRecovery::Outcome::kFailed) {
    r.messages.push_back({journal.message, 16});
    r.failed = true;
  } else if (journal.outcome != JournalRecovery::Outcome::kNothing) {
    r.messages.push_back({journal.message, 64});
  }
  // The notes of the older forms of the roster swap and of the month's save.
  if (!personnel::FinishTableSwap(JoinPath(programFolder, "rsk"))) {
    r.messages.push_back(
        {"上次中断的人事表替换无法完成，请勿删除人事目录中的文件，并与管理员联系。", 16});
    r.failed = true;
  }
  const MonthWageSaveRecovery wages = RecoverMonthWageSave(programFolder);
  if (!wages.message.empty()) r.messages.push_back({wages.message, wages.ok ? 64 : 16});
  if (!wages.ok) r.failed = true;
  // The leftovers of the older cleanup and restore.
  bool stuck = false;
  // The call runs once, before the first pass, so stuck is already final and all its messages get
  // the same icon.
  for (std::string& m : RecoverOlderCleanupAndRestore(programFolder, &stuck))
    r.messages.push_back({std::move(m), stuck ? 16 : 64});
  if (stuck) r.failed = true;
  return r;
}

void KeepStartupRecovery(StartupRecovery recovery) { Kept() = std::move(recovery); }

StartupRecovery TakeStartupRecovery() {
  StartupRecovery r = std::move(Kept());
  // Moving leaves failed as it was, so the slot is reset; a second take finds nothing.
  Kept() = {};
  return r;
}

}  // namespace kelvra
