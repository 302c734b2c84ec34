#include "app/program.h"

#include <thread>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/startup_recovery.h"
#include "core/setup/startup_keys.h"
#include "core/table/table_open.h"
#include "runtime/control.h"
#include "runtime/window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/skin_kit.h"
#include "skin/window/skin_window.h"

namespace kelvra {
namespace {

BOOL CALLBACK DestroyThreadWindow(HWND hwnd, LPARAM) {
  DestroyWindow(hwnd);
  return TRUE;
}

// The end-of-program routine: the windows still open go first (their skinned containers let
// go of the objects), then every global object. A table key still being derived ahead is
// waited for, and so is the start-up key work, so no worker outlives the objects it uses.
void ExitRoutine() {
  EnumThreadWindows(GetCurrentThreadId(), DestroyThreadWindow, 0);
  EndStartupKeys();
  WaitForPreparedTableKeys();
  DestroyGlobals();
}

}  // namespace

int RunProgram(HINSTANCE, int) {
  // Only the instance that runs puts the data right: every change an earlier run left cut off
  // is finished or undone before anything reads the data, the key work below included.
  if (MainWindow::ClaimSingleInstance(kProgramName))
    KeepStartupRecovery(RecoverInterruptedChanges(ProgramFolder()));
  // The key table and the keys the first reads want are worked out while the first windows are
  // made.
  StartStartupKeys(ProgramFolder(), kBaseName);
  ConstructGlobals();
  SetExitRoutine(ExitRoutine);
  // On a thread of its own while the first window (the tray's) is made: the pictures are
  // decoded, the toolkits of the windows before the login start and the controls' font is
  // loaded. Nothing else uses GDI+ or those toolkits until it is joined; the other modules'
  // toolkits start once the login is shown.
  std::thread pictures([] {
    PrepareSharedCaptionSprite();
    InitLoginSkinKits();
    rt::PrepareControlFont();
  });
  {
    MainWindow main(*Globals().main);
    pictures.join();
    // A window is drawn once, as it is first shown, not while it is being built.
    SkinWindow::DeferHiddenRedraws(true);
    main.Load();
    rt::RunMessageLoop();
  }
  RunExitRoutineOnce();
  return 0;
}

}  // namespace kelvra
