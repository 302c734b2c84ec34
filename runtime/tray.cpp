/*
 * Keeps one notification-area icon per object, each with a hidden window to which the shell sends
 * the icon's messages. TrayProc finds the object through the window's user data and passes
 * messages to Proc, which calls onEvent. Show picks add or modify from shown_, and Notify fills
 * the request from icon_ and tip_, so the same icon can be put back when the taskbar is created
 * anew.
 */
#include "runtime/tray.h"

#include <shellapi.h>

#include "runtime/window.h"

namespace kelvra::rt {
namespace {

LRESULT CALLBACK TrayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* t = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // hwnd_ is set only once CreateWindowExW has returned, so messages sent during creation go to
  // DefWindowProcW instead of a Proc that would pass on a null hwnd_.
  if (t && t->Hwnd() == hwnd) return t->Proc(msg, wp, lp);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

UINT TrayIcon::next_id_ = 1;

TrayIcon::TrayIcon() : id_(next_id_++) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TrayProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KelvraRuntimeTray";
    RegisterClassExW(&wc);
    registered = true;
  }
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // A hidden top-level window (not message-only: the shell broadcasts TaskbarCreated to those).
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"KelvraRuntimeTray", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                          nullptr, GetModuleHandleW(nullptr), this);
}

TrayIcon::~TrayIcon() {
  Remove();
  if (hwnd_) {
    // DestroyWindow sends messages to TrayProc; with the user data cleared they no longer reach
    // this object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool TrayIcon::Notify(DWORD action) {
  NOTIFYICONDATAW nid = {};
  nid.cbSize = sizeof(nid);
  nid.hWnd = hwnd_;
  nid.uID = id_;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kCallbackMessage;
  nid.hIcon = icon_;
  // nid is zeroed and the copy stops one element short, so a tooltip that is too long is cut but
  // still terminated.
  wcsncpy(nid.szTip, tip_.c_str(), sizeof(nid.szTip) / sizeof(nid.szTip[0]) - 1);
  return Shell_NotifyIconW(action, &nid) != FALSE;
}

bool TrayIcon::Show(HICON icon, const std::string& tooltip) {
  if (!hwnd_) return false;
  icon_ = icon;
  if (!icon_) icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (!icon_) icon_ = LoadIconW(nullptr, IDI_APPLICATION);
  tip_ = Wide(tooltip);
  shown_ = Notify(shown_ ? NIM_MODIFY : NIM_ADD) || shown_;
  return shown_;
}

bool TrayIcon::SetTooltip(const std::string& tooltip) {
  tip_ = Wide(tooltip);
  return shown_ && Notify(NIM_MODIFY);
}

void TrayIcon::Remove() {
  if (shown_) Notify(NIM_DELETE);
  shown_ = false;
}

LRESULT TrayIcon::Proc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kCallbackMessage) {
    if (onEvent) onEvent(*this, static_cast<UINT>(LOWORD(lp)));
    return 0;
  }
  if (taskbar_created_ && msg == taskbar_created_ && shown_) {
    Notify(NIM_ADD);  // the shell restarted
    return 0;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace kelvra::rt
