#include "app/program.h"

#include <thread>

#include "app/globals.h"
#include "app/main_window.h"
#include "core/crypto/cipher.h"
#include "core/table/table_open.h"
#include "runtime/window.h"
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
// waited for, so no worker outlives the objects it uses.
void ExitRoutine() {
  EnumThreadWindows(GetCurrentThreadId(), DestroyThreadWindow, 0);
  WaitForPreparedTableKeys();
  DestroyGlobals();
}

}  // namespace

int RunProgram(HINSTANCE, int) {
  // The wrapping of the run-time passwords wants strong random bytes before the login: the pool
  // fills meanwhile.
  StartRandomPool();
  // The picture decoders start on a thread of their own while the first window (the tray's) is
  // made; the toolkits start once they are ready.
  std::thread decoders(PrepareSharedCaptionSprite);
  ConstructGlobals();
  SetExitRoutine(ExitRoutine);
  {
    MainWindow main(*Globals().main);
    decoders.join();
    InitModuleSkinKits();
    // A window is drawn once, as it is first shown, not while it is being built.
    SkinWindow::DeferHiddenRedraws(true);
    main.Load();
    rt::RunMessageLoop();
  }
  RunExitRoutineOnce();
  return 0;
}

}  // namespace kelvra
