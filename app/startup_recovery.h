// The program's first act on its data: every change over several files that an earlier run left
// cut off is finished or undone, before the first-run set-up, the start-up backup, the login or
// any table is opened.
#pragma once
#include <string>
#include <vector>

namespace kelvra {

struct StartupRecovery {
  struct Told {
    std::string text;
    int icon = 64;  // the message box icon: 64 a change finished or undone, 16 a failure
  };
  std::vector<Told> messages;  // told once each, in order, as the main window starts
  bool failed = false;                // something could not be put right (its message says what)
};

// Runs once per start, from the instance that holds the single-instance event.
StartupRecovery RecoverInterruptedChanges(const std::string& programFolder);

// The recovery of this start, worked out before the main window was made.
void KeepStartupRecovery(StartupRecovery recovery);
StartupRecovery TakeStartupRecovery();

}  // namespace kelvra
