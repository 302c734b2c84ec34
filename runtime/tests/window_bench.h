// What the timed runs under Wine share: a clock in milliseconds, the message pump, a POSIX path
// as the Windows side sees it, a median, and the floor's plain window: made maximised, shown and
// painted once.
#pragma once
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace kelvra::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// "/work/x" as "Z:\work\x".
inline std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The milliseconds from `t0` until a plain window of class `className` (registered with `proc`
// on first use), made maximised with `data` as its user data, is shown and painted once; the
// window goes again afterwards.
inline double TimePlainWindow(Clock::time_point t0, const wchar_t* className, WNDPROC proc,
                              const wchar_t* title, void* data, int width, int height) {
  WNDCLASSW wc{};
  if (!GetClassInfoW(GetModuleHandleW(nullptr), className, &wc)) {
    wc = WNDCLASSW{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
  }
  HWND hwnd = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, CW_USEDEFAULT,
                              CW_USEDEFAULT, width, height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  UpdateWindow(hwnd);
  GdiFlush();
  const double ms = Ms(t0, Clock::now());
  DestroyWindow(hwnd);
  Pump();
  return ms;
}

}  // namespace kelvra::bench
