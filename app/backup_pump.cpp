/*
 * Empties the thread's message queue from inside a folder copy and between archive entries. The
 * constructor disables the window and registers the folder-copy callback, and the destructor
 * undoes both.
 */
#include "app/backup_pump.h"

#include "core/files/files.h"

namespace kelvra {
namespace {

// Counts the living pumps, so with nested ones only the last destructor removes the callback.
int& PumpDepth() {
  static int depth = 0;
  return depth;
}

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

void RunPendingMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // PeekMessageW has already removed WM_QUIT, so it is posted again with its exit code.
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    if (IsInputMessage(m.message)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

BackupPump::BackupPump(HWND window) : window_(window), wasEnabled_(false) {
  // EnableWindow returns zero when the window was enabled before, so a window already disabled
  // stays disabled afterwards.
  if (window_) wasEnabled_ = EnableWindow(window_, FALSE) == 0;
  ++PumpDepth();
  SetFolderCopyPump([] { RunPendingMessages(); });
}

BackupPump::~BackupPump() {
  if (--PumpDepth() == 0) SetFolderCopyPump(nullptr);
  if (window_ && wasEnabled_) EnableWindow(window_, TRUE);
}

BackupHooks BackupPump::Hooks() const {
  BackupHooks hooks;
  hooks.onEntry = [](const std::string&) {
    RunPendingMessages();
    return true;
  };
  return hooks;
}

bool BackupPump::Running() { return PumpDepth() > 0; }

}  // namespace kelvra
