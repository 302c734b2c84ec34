// Helpers of the runtime's Windows tests: a host window, pumping messages, running steps later
// inside whatever message loop is running (modal ones too), finding the dialog a step should
// drive, real input messages, and pictures of what a test drew.
#pragma once
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "core/text/text_convert.h"
#include "runtime/picture.h"
#include "runtime/window.h"

namespace kelvra::rt::test {

// Runs every waiting message for about `ms` milliseconds.
inline void Pump(int ms = 50) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(5);
  } while (std::chrono::steady_clock::now() < end);
}

// Runs the messages already waiting (a few rounds, for the ones they post in turn); no waiting.
inline void PumpPending() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// Pumps until the condition holds or the time is up; returns the condition.
inline bool PumpUntil(const std::function<bool()>& cond, int timeout_ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump(10);
  }
  return true;
}

inline std::map<UINT_PTR, std::function<void()>>& LaterSteps() {
  static std::map<UINT_PTR, std::function<void()>> steps;
  return steps;
}

inline void CALLBACK LaterProc(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto it = LaterSteps().find(id);
  if (it == LaterSteps().end()) return;
  auto step = std::move(it->second);
  LaterSteps().erase(it);
  step();
}

// Runs the step on this thread after the delay, from inside any message loop.
inline void Later(int ms, std::function<void()> step) {
  UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(ms), LaterProc);
  LaterSteps()[id] = std::move(step);
}

// The visible top-level window of this thread with the class (and the title when not empty).
inline HWND FindThreadWindow(const wchar_t* cls, const std::string& title_gbk = "") {
  struct Search {
    const wchar_t* cls;
    std::wstring title;
    HWND found;
  } s{cls, Wide(title_gbk), nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t c[64] = {};
        GetClassNameW(h, c, 63);
        if (!IsWindowVisible(h) || (s->cls && wcscmp(c, s->cls) != 0)) return TRUE;
        if (!s->title.empty()) {
          wchar_t t[256] = {};
          GetWindowTextW(h, t, 255);
          if (s->title != t) return TRUE;
        }
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Waits (inside the running loop) for the window, then runs the step with it; gives up after
// about a minute (a loaded machine can be slow to show a common dialog) and runs the step with
// nullptr.
inline void WhenWindow(const wchar_t* cls, const std::string& title, std::function<void(HWND)> step,
                       int tries = 1200) {
  Later(50, [=]() {
    HWND h = FindThreadWindow(cls, title);
    if (h || tries <= 0) {
      step(h);
    } else {
      WhenWindow(cls, title, step, tries - 1);
    }
  });
}

inline void PostKey(HWND h, UINT vk) {
  PostMessageW(h, WM_KEYDOWN, vk, 1);
  PostMessageW(h, WM_KEYUP, vk, 0xC0000001);
}

inline void PostChars(HWND h, const std::string& gbk) {
  for (char16_t c : GbkToUtf16(gbk)) PostMessageW(h, WM_CHAR, c, 1);
}

// A click sent at once (the control has handled it when this returns).
inline void Click(HWND h, int x, int y, bool twice = false) {
  LPARAM at = MAKELPARAM(x, y);
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(h, WM_LBUTTONUP, 0, at);
  if (twice) {
    SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(h, WM_LBUTTONUP, 0, at);
  }
}

// A click through the input queue: posted, then the waiting messages run.
inline void PostClick(HWND hwnd, int x, int y, bool twice = false) {
  LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  if (twice) {
    PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  }
  PumpPending();
}

// A key press as the keyboard delivers it: WM_KEYDOWN, the character it makes, WM_KEYUP.
inline void Key(HWND hwnd, WPARAM vk, wchar_t ch = 0) {
  PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
  if (ch) PostMessageW(hwnd, WM_CHAR, ch, 1);
  PostMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
  PumpPending();
}

inline void KeyToFocus(WPARAM vk, wchar_t ch = 0) { Key(GetFocus(), vk, ch); }

// Types a text into the focused window, one WM_CHAR per character.
inline void Type(const std::wstring& text) {
  for (wchar_t ch : text) {
    PostMessageW(GetFocus(), WM_CHAR, ch, 1);
    PumpPending();
  }
}

inline LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A plain top-level window that owns the controls under test (grid, tree box, card table);
// destroyed with the object.
class Host {
 public:
  explicit Host(int width = 900, int height = 600, const wchar_t* caption = L"test host",
                bool visible = true) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"KelvraTestHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, caption,
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), 0,
                            0, width, height, nullptr, nullptr, wc.hInstance, nullptr);
    if (visible) SetForegroundWindow(hwnd_);
    PumpPending();
  }
  ~Host() {
    if (hwnd_) DestroyWindow(hwnd_);
    PumpPending();
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  HWND hwnd() const { return hwnd_; }
  static void Pump() { PumpPending(); }

 private:
  HWND hwnd_ = nullptr;
};

// Saves what the screen shows of a window as a PNG file (GBK path), after a full repaint.
inline bool SaveShot(HWND hwnd, const std::string& path) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpPending();
  return SaveWindowPng(hwnd, path);
}

// A GDI+ bitmap as PNG bytes, as the program meets pictures (files, table fields).
inline std::string EncodePng(Gdiplus::Bitmap& bitmap) {
  CLSID png = {};
  UINT n = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&n, &size);
  std::string buf(size, '\0');
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  Gdiplus::GetImageEncoders(n, size, codecs);
  for (UINT i = 0; i < n; ++i)
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) png = codecs[i].Clsid;
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) return {};
  bitmap.Save(stream, &png, nullptr);
  STATSTG st = {};
  stream->Stat(&st, STATFLAG_NONAME);
  std::string bytes(static_cast<size_t>(st.cbSize.QuadPart), '\0');
  LARGE_INTEGER zero = {};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ULONG got = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
  stream->Release();
  return bytes;
}

// A small picture of one colour, PNG-encoded.
inline std::string SolidPng(int w, int h, Gdiplus::Color color) {
  StartGdiplus();
  Gdiplus::Bitmap bmp(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&bmp);
    Gdiplus::SolidBrush brush(color);
    g.FillRectangle(&brush, 0, 0, w, h);
  }
  return EncodePng(bmp);
}

// Saves a bitmap the test drew into (a DIB section, say) as a PNG file (GBK path).
inline bool SaveBitmapPng(HBITMAP bitmap, const std::string& path) {
  if (!StartGdiplus()) return false;
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  if (size == 0) return false;
  std::string buffer(size, '\0');
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    Gdiplus::Bitmap picture(bitmap, nullptr);
    return picture.Save(Wide(path).c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
  }
  return false;
}

// The folder the tests write into (screenshots, scratch files), as a Windows path.
inline std::string OutputFolder() {
  std::string dir = KELVRA_BINARY_DIR;
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

inline std::string SourceFolder() {
  std::string dir = KELVRA_SOURCE_DIR;
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
  for (char& c : dir)
    if (c == '/') c = '\\';
  return dir;
}

}  // namespace kelvra::rt::test
