// The program's run: start-up, the main window and its message loop, shut-down.
#pragma once
#include <windows.h>

namespace kelvra {

// Runs the program and returns its exit code.
int RunProgram(HINSTANCE instance, int show);

}  // namespace kelvra
