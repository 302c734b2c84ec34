// Program entry.
#include <windows.h>

#include "app/program.h"

// Hands the instance and show state to RunProgram and returns its result.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  return kelvra::RunProgram(instance, show);
}
