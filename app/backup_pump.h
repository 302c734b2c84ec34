// Keeps the program's windows alive while an automatic backup copies and packs on the UI thread:
// between files the pending messages run (painting, timers, other windows' work), while the
// window that started the backup takes no input until it is done.
#pragma once
#include <windows.h>

#include <string>

#include "core/backup/auto_backup.h"

namespace kelvra {

class BackupPump {
 public:
  // Disables `window` (it still paints) and lets messages run during folder copies.
  explicit BackupPump(HWND window);
  ~BackupPump();  // enables the window again and stops letting messages run
  BackupPump(const BackupPump&) = delete;
  BackupPump& operator=(const BackupPump&) = delete;

  // Hooks for RunBackup that let messages run before every archive entry.
  BackupHooks Hooks() const;
  // True while a BackupPump exists (a second backup must not start from a pumped message).
  static bool Running();

 private:
  HWND window_;
  bool wasEnabled_;
};

// Runs the pending messages of this thread once; input messages (keys, mouse) are dropped so
// that nothing is started from them, and a quit request is kept for the message loop.
void RunPendingMessages();

}  // namespace kelvra
