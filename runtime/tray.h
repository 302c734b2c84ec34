// The notification-area icon with its event.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace kelvra::rt {

class TrayIcon {
 public:
  TrayIcon();
  ~TrayIcon();  // removes the icon
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Puts the icon (nullptr: the program's first icon, else the system's application icon) with
  // its tooltip. False when the shell refused it.
  bool Show(HICON icon, const std::string& tooltip);
  bool SetTooltip(const std::string& tooltip);
  void Remove();
  bool Shown() const { return shown_; }
  // The hidden window that receives the icon's messages.
  HWND Hwnd() const { return hwnd_; }
  // The callback message the shell sends to Hwnd() (lParam = the mouse message).
  static constexpr UINT kCallbackMessage = WM_APP + 0x3A1;

  // The icon's event: the mouse message (WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP ...).
  std::function<void(TrayIcon&, UINT mouse_message)> onEvent;

  LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp);

 private:
  bool Notify(DWORD action);
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;
  std::wstring tip_;
  bool shown_ = false;
  UINT taskbar_created_ = 0;
  static UINT next_id_;
  UINT id_;
};

}  // namespace kelvra::rt
