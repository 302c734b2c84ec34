// Helpers of the runtime's Windows tests: pumping messages, running steps later inside whatever
// message loop is running (modal ones too), finding the dialog a step should drive, posting keys.
#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "core/text_convert.h"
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

inline void Click(HWND h, int x, int y, bool twice = false) {
  LPARAM at = MAKELPARAM(x, y);
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(h, WM_LBUTTONUP, 0, at);
  if (twice) {
    SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(h, WM_LBUTTONUP, 0, at);
  }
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
