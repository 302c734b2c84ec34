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
  if (journal.outcome != JournalRecovery::Outcome::kNothing) r.messages.push_back(journal.message);
  if (journal.outcome == JournalRecovery::Outcome::kFailed) r.failed = true;
  // The notes of the older forms of the roster swap and of the month's save.
  if (!personnel::FinishTableSwap(JoinPath(programFolder, "rsk"))) {
    r.messages.push_back("上次中断的人事表替换无法完成，请勿删除人事目录中的文件，并与管理员联系。");
    r.failed = true;
  }
  if (!RecoverMonthWageSave(programFolder)) {
    r.messages.push_back("上次中断的工资保存无法撤销，请勿删除临时目录中的文件，并与管理员联系。");
    r.failed = true;
  }
  // The leftovers of the older cleanup and restore.
  bool stuck = false;
  for (std::string& m : RecoverOlderCleanupAndRestore(programFolder, &stuck))
    r.messages.push_back(std::move(m));
  if (stuck) r.failed = true;
  return r;
}

void KeepStartupRecovery(StartupRecovery recovery) { Kept() = std::move(recovery); }

StartupRecovery TakeStartupRecovery() {
  StartupRecovery r = std::move(Kept());
  Kept() = {};
  return r;
}

}  // namespace kelvra
