// Screenshots of windows for looking at them: the window's screen area copied into a bitmap
// and saved as PNG through GDI+.
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <string>

#include "personnel/tests/personnel_fixture.h"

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
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  bool ok = false;
  {
    Gdiplus::Bitmap image(bmp, nullptr);
    CLSID png;
    CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
    std::string path = std::string(KELVRA_BINARY_DIR) + "/" + fileName;
    std::wstring wide = L"Z:";
    for (char c : path) wide += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    ok = image.Save(wide.c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace kelvra::personneltest
