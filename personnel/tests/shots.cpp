// Screenshots of windows for looking at them: what the screen shows of the window, as a PNG in
// the build folder.
#include <windows.h>

#include <string>

#include "personnel/tests/personnel_fixture.h"
#include "runtime/picture.h"

namespace kelvra::personneltest {

bool SaveWindowShot(HWND hwnd, const std::string& fileName) {
  // Tests drive windows from inside handlers: paint what is pending before the copy.
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  MSG msg;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
  std::string path = "Z:" + std::string(KELVRA_BINARY_DIR) + "/" + fileName;
  for (char& c : path)
    if (c == '/') c = '\\';
  return rt::SaveWindowPng(hwnd, path);
}

}  // namespace kelvra::personneltest
