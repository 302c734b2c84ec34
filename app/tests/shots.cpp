// Screenshots of windows for looking at them: what the screen shows of the window, as a PNG in
// the build folder.
#include <windows.h>

#include <string>

#include "app/tests/program_fixture.h"
#include "runtime/picture.h"

namespace kelvra::apptest {

bool SaveWindowShot(HWND hwnd, const std::string& fileName) {
  std::string path = "Z:" + std::string(KELVRA_BINARY_DIR) + "/" + fileName;
  for (char& c : path)
    if (c == '/') c = '\\';
  return rt::SaveWindowPng(hwnd, path);
}

}  // namespace kelvra::apptest
