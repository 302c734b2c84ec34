// Shared helpers of the grid and tree box tests: a host window, message pumping, real input
// messages and saving a window's picture as PNG.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <string>

namespace kelvra::gridtest {

inline LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// A visible top-level window that owns the controls under test; destroyed with the object.
class Host {
 public:
  explicit Host(int width = 900, int height = 600, const wchar_t* caption = L"grid test") {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"KelvraGridTestHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            width, height, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(hwnd_);
    Pump();
  }
  ~Host() {
    if (hwnd_) DestroyWindow(hwnd_);
    Pump();
  }
  HWND hwnd() const { return hwnd_; }

  static void Pump() {
    MSG msg;
    for (int round = 0; round < 3; ++round) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }

 private:
  HWND hwnd_ = nullptr;
};

inline void Click(HWND hwnd, int x, int y, bool twice = false) {
  LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  if (twice) {
    PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  }
  Host::Pump();
}

// A key press as the keyboard delivers it: WM_KEYDOWN, the character it makes, WM_KEYUP.
inline void Key(HWND hwnd, WPARAM vk, wchar_t ch = 0) {
  PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
  if (ch) PostMessageW(hwnd, WM_CHAR, ch, 1);
  PostMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
  Host::Pump();
}

// Types a text into the focused window, one WM_CHAR per character.
inline void Type(const std::wstring& text) {
  for (wchar_t ch : text) {
    HWND focus = GetFocus();
    PostMessageW(focus, WM_CHAR, ch, 1);
    Host::Pump();
  }
}

inline void KeyToFocus(WPARAM vk, wchar_t ch = 0) { Key(GetFocus(), vk, ch); }

inline bool PngEncoder(CLSID* clsid) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  if (size == 0) return false;
  std::string buffer(size, '\0');
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(codecs[i].MimeType) == L"image/png") {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// Saves what the screen shows of a window (its whole outer rectangle) as a PNG file.
inline bool SaveWindowPng(HWND hwnd, const std::wstring& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  bool ok = false;
  {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Host::Pump();
    RECT rc;
    GetWindowRect(hwnd, &rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    SelectObject(mem, old);
    CLSID png;
    if (PngEncoder(&png)) {
      Gdiplus::Bitmap picture(bmp, nullptr);
      ok = picture.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  Gdiplus::GdiplusShutdown(token);
  return ok;
}

}  // namespace kelvra::gridtest
