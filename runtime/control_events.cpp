// The messages of the standard controls: their notifications to the runtime window, the
// subclass procedure every control's window runs through (keys, mouse, focus, background) and
// the picture box's window class.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <string>

#include "runtime/control.h"
#include "runtime/control_kinds.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

// Messages a control that holds other controls hands on to the runtime window.
bool IsForwarded(UINT msg) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL: return true;
  }
  return false;
}

// The Control behind the window is read from its user data; while none is stored there, the box is
// painted as a plain button-face rectangle.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Claims the background as erased, so that nothing is drawn before WM_PAINT and the picture
    // does not flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (c)
        c->PaintPicture(dc, rc);
      else
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
      EndPaint(hwnd, &ps);
      return 0;
    }
    // The whole window, border included, counts as client area, so clicks arrive as the client
    // mouse messages that SubclassProc looks for.
    case WM_NCHITTEST: return HTCLIENT;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK and onDoubleClick could not fire;
// the two redraw styles repaint the whole box when its size changes.
void RegisterPictureClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PictureProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kPictureClass;
  RegisterClassExW(&wc);
}

// `ref` carries the Control, which must therefore live as long as its window is subclassed. A
// message that SubclassProc does not mark as handled goes on to the control's own procedure.
LRESULT CALLBACK ControlSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR ref) {
  auto* c = reinterpret_cast<Control*>(ref);
  bool handled = false;
  LRESULT r = c->SubclassProc(hwnd, msg, wp, lp, &handled);
  if (handled) return r;
  // WM_NCDESTROY is the last message a window gets, so the subclass is taken off here, and the
  // message still travels on.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlSubclass, kControlSubclassId);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------- notifications

void Control::HandleCommand(int code) {
  if (custom_) {
    custom_->OnCommand(code);
    return;
  }
  // Set while SetSelected changes the selection, so that a change made by the program is not
  // reported as one made by the user. Custom controls have returned above and are not held back.
  if (suppressEvents_) return;
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  if (kind.command) kind.command(*this, code);
}

// Only a custom control can supply a message result; the standard kinds run their handler and
// leave the result to the caller.
std::optional<LRESULT> Control::HandleNotify(NMHDR* header) {
  if (custom_) return custom_->OnNotify(header);
  if (suppressEvents_) return std::nullopt;
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  if (kind.notify) kind.notify(*this, header);
  return std::nullopt;
}

LRESULT Control::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  // Containers (picture box, group box, tab box) hand their children's notifications on.
  if (hwnd == hwnd_ && IsForwarded(msg) && window_->Hwnd() &&
      (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lp)->hwndFrom != hwnd_)) {
    // For commands and colour requests lParam is the child's handle, and zero means a menu or
    // accelerator. For draw and measure requests wParam is the control id, zero for a menu. For
    // scrolling, lParam is zero when the window's own scroll bar moved.
    bool fromChild = false;
    if (msg == WM_COMMAND || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC))
      fromChild = lp != 0 && reinterpret_cast<HWND>(lp) != hwnd_;
    else if (msg == WM_NOTIFY)
      fromChild = true;
    else if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM)
      fromChild = wp != 0;
    else if (msg == WM_HSCROLL || msg == WM_VSCROLL)
      fromChild = lp != 0;
    // A combo box is itself the parent of its edit and list and needs their messages to work, so
    // these stay with it.
    if (fromChild && !kind.DropsDown()) {
      *handled = true;
      // Sent rather than posted because the answer matters: a colour request, for instance,
      // returns the brush to paint with.
      return SendMessageW(window_->Hwnd(), msg, wp, lp);
    }
  }
  switch (msg) {
    case WM_KEYDOWN:
      // Runs before the Enter handling below, so a handler that returns true for VK_RETURN also
      // keeps onEnter from firing.
      if (onKeyDown && onKeyDown(*this, static_cast<int>(wp))) {
        *handled = true;
        return 0;
      }
      if (wp == VK_RETURN && onEnter) {
        bool single = !(kind.editBox && (spec_.options & kMultiLine));
        if (single) {
          // With the list dropped down, Enter belongs to the combo box, which takes the choice and
          // closes the list; onEnter waits for an Enter with the list closed.
          if (kind.DropsDown() && SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0)) break;
          onEnter(*this);
          *handled = true;
          return 0;
        }
      }
      break;
    case WM_CHAR:
      // Codes below 32, such as Backspace and the Ctrl shortcuts, skip the check and reach the
      // edit box.
      if (kind.editBox && (spec_.options & kDecimal) && wp >= 32) {
        // a decimal number: digits, one point, a minus sign in front
        std::wstring now(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
        now.resize(
            static_cast<size_t>(GetWindowTextW(hwnd_, now.data(), static_cast<int>(now.size()))));
        DWORD from = 0, to = 0;
        SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                     reinterpret_cast<LPARAM>(&to));
        // When the typed character replaces the whole text, the old point and minus no longer
        // count: with "-3.5" fully selected (0 to 4), "." is accepted. An empty box also gives
        // true.
        bool replacingAll = from == 0 && to >= now.size();
        bool ok =
            (wp >= L'0' && wp <= L'9') ||
            (wp == L'.' && (replacingAll || now.find(L'.') == std::wstring::npos)) ||
            (wp == L'-' && from == 0 && (replacingAll || now.find(L'-') == std::wstring::npos));
        // With "1.5" and the caret at the end, a second "." is refused, and so is "-", because the
        // caret is not at position 0.
        if (!ok) {
          MessageBeep(MB_OK);
          *handled = true;
          return 0;
        }
      }
      // the Enter and Escape that a single-line edit box would beep at
      if ((wp == L'\r' && onEnter) || (wp == 27 && onKeyDown)) {
        bool single = !(kind.editBox && (spec_.options & kMultiLine));
        if (single) {
          *handled = true;
          return 0;
        }
      }
      break;
    case WM_MOUSEWHEEL:
      if (onWheel) {
        int delta = GET_WHEEL_DELTA_WPARAM(wp);
        int step = delta / WHEEL_DELTA;
        // A wheel with fine resolution sends less than WHEEL_DELTA (120) at a time: 30 divides to
        // 0 and is raised to 1, while 240 gives 2.
        if (step == 0 && delta != 0) step = delta > 0 ? 1 : -1;
        if (step != 0) onWheel(*this, step);
        *handled = true;
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (kind.textEntry && onDoubleClick) {
        // The edit box or list handles the double click first, so the handler sees the resulting
        // selection.
        LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        onDoubleClick(*this);
        *handled = true;
        return r;
      }
      if (kind.mouseClicks && onDoubleClick) {
        onDoubleClick(*this);
        *handled = true;
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      // A double click ends with a second button-up, so a control with both handlers gets onClick,
      // onDoubleClick and onClick again.
      if (kind.mouseClicks && onClick) {
        onClick(*this);
        *handled = true;
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // Not marked as handled: the control must still process the focus change itself, for
      // instance to draw its focus mark.
      if (!kind.textEntry && onFocus) onFocus(*this);
      break;
    case WM_KILLFOCUS:
      if (!kind.textEntry && onBlur) onBlur(*this);
      break;
    case WM_ERASEBKGND:
      if (kind.fillsBackground) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH b = backBrush_ ? backBrush_ : GetSysColorBrush(COLOR_BTNFACE);
        FillRect(reinterpret_cast<HDC>(wp), &rc, b);
        *handled = true;
        return 1;
      }
      if (DrawsParentBackground()) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Has the parent paint the part of itself that lies under this control, which makes the
        // control look transparent.
        DrawThemeParentBackground(hwnd, reinterpret_cast<HDC>(wp), &rc);
        *handled = true;
        return 1;
      }
      break;
    case WM_SETCURSOR:
      if (WaitCursorShown()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        *handled = true;
        // TRUE ends the cursor handling; otherwise the control's own cursor would replace the wait
        // cursor at the next mouse move.
        return TRUE;
      }
      break;
  }
  return 0;
}

}  // namespace kelvra::rt
