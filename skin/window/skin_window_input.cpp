// SkinWindow, input: mouse presses and moves with the hit test, the caption drag and the border
// resize, the keyboard (keys, characters, Tab, Alt mnemonics), the wheel and the focus.
#include "skin/window/skin_window.h"

#include <string>
#include <vector>

#include "core/text/text_convert.h"

namespace kelvra {

namespace {

// GetKeyState sets the high bit while the key is down, which makes the SHORT negative. It reports
// the state that belongs to the message being handled, not the keyboard at this very instant.
bool CtrlHeld() { return static_cast<SHORT>(GetKeyState(VK_CONTROL)) < 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hit test and mouse tracking

int32_t StartMouseTracking(HWND hwnd, DWORD flags) {
  TRACKMOUSEEVENT t{};
  t.cbSize = sizeof(t);
  t.dwFlags = flags;
  t.hwndTrack = hwnd;
  t.dwHoverTime = 0;
  // A tracking request is used up by the one WM_MOUSELEAVE it yields. MouseSteps keeps this result
  // in leaveTracking, so a failed request, like a spent one, is made again on the next move.
  return TrackMouseEvent(&t) ? 1 : 0;
}

// Returns the position counted from 1, which leaves 0 to mean that nothing was hit; hence the p -
// 1 when the list is indexed. The id is written only on a hit, so callers that read it set it to 0
// first.
int32_t SkinWindow::HitTest(LPARAM point, int32_t* controlId) const {
  WindowRecord* rec = Record();
  if (!rec) return 0;
  int x = GetLowWord(point), y = GetHighWord(point);
  int p = TopmostHit(
      rec->controls, x, y, [](const ControlRecord& r) { return r.rect; },
      [](const ControlRecord& r) { return (r.visible & 1) != 0; });
  if (p > 0 && controlId) *controlId = rec->controls[static_cast<std::size_t>(p - 1)].controlId;
  return p;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void SkinWindow::TakePlatformFocus(HWND hwnd) {
  // GetFocus sees only windows of the calling thread's input queue, so null here means the focus
  // is elsewhere and there is nobody to notify.
  HWND focus = GetFocus();
  if (focus != hwnd) {
    if (focus) SendMessageW(focus, WM_KILLFOCUS, 0, 0);
    SetFocus(hwnd);
  }
}

void SkinWindow::OpenSystemMenu(HWND hwnd, LPARAM point) {
  WindowRecord* rec = Record();
  if (!rec) return;
  // The click is relative to the window, the menu wants screen coordinates. With the window at
  // (100, 50), a click at (12, 8) opens the menu at (117, 68).
  int x = rec->rect.left + GetLowWord(point) + 5;
  int y = rec->rect.top + GetHighWord(point) + 10;
  // Read before the loops start, so that no member is needed between them; the attachment is
  // tested again after each loop that is followed by another step.
  HMENU menu = systemMenu;
  SkinWindowLoops loops = SkinWindowModalLoops();
  loops.moveLoop(hwnd);
  if (!AttachedTo(hwnd)) return;
  loops.systemMenu(hwnd, menu, x, y);
  if (!AttachedTo(hwnd)) return;
  loops.moveLoop(hwnd);
}

// Returns 1 when the border consumed the message, and HandleWindowMouse then stops. A move only
// changes the cursor, a left press also runs the size loop, and a right press on the border goes
// no further.
int32_t SkinWindow::HandleBorderResize(HWND hwnd, UINT message, LPARAM lParam) {
  // While a control holds the press, its moves must keep reaching it even when the pointer crosses
  // the border.
  if (resizeLocked || mouseCaptured) return 0;
  if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN) return 0;
  if (IsZoomed(hwnd)) return 0;
  BorderZone zone = BorderZoneAt(GetLowWord(lParam), GetHighWord(lParam), width, height);
  if (zone == BorderZone::kNone) return 0;
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(BorderZoneCursorId(zone))));
  // Returning 1 skips the leave branch of HandleWindowMouse, so the control still recorded as
  // hovered is repainted here.
  if (hoveredControl != 0) Send(hoveredControl, hwnd, WM_PAINT, 0, 0);
  if (message == WM_LBUTTONDOWN && AttachedTo(hwnd)) {
    SkinWindowLoops loops = SkinWindowModalLoops();
    loops.sizeLoop(hwnd, static_cast<int>(zone));
  }
  return 1;
}

// Positions in the control list are valid only until the next message or hook, which may reorder
// it. The id is therefore kept in outId and turned back into a position after such calls. *hit
// stays 0 on the early exits, which keeps MouseSteps from firing its per-control hooks.
void SkinWindow::HandleWindowMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   int32_t* hit) {
  if (redrawLock) return;
  if (HandleBorderResize(hwnd, message, lParam)) return;
  if (!AttachedTo(hwnd)) return;

  if (mouseCaptured) {
    int32_t pressed = pressedControl;
    // The id is taken before the message is sent, because the position may mean another control
    // afterwards.
    int32_t pressedId = 0;
    if (ControlRecord* r = kit_->Control(windowIndex, pressed)) pressedId = r->controlId;
    Send(pressed, hwnd, message, wParam, lParam);
    // During a press everything goes to the pressed control alone, and only the left release ends
    // it.
    if (message != WM_LBUTTONUP) return;
    if (!AttachedTo(hwnd)) return;
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns; the flag lets code that runs
    // inside the call tell this release from one forced from outside.
    releasingCapture_ = true;
    ReleaseCapture();
    releasingCapture_ = false;
    int32_t outId = 0;
    int32_t out = HitTest(lParam, &outId);
    *hit = out;
    hitId_ = outId;
    pressed = PositionOf(pressedId);
    // A click needs the release over the control that was pressed. Pressed on position 3 and
    // released over 5, out is 5 and no click is sent, yet *hit is 5 and the mouse-up hook fires
    // for that control.
    if (out != 0 && out == pressed) {
      Send(pressed, hwnd, MsgControlClick, 0, 0);
      if (!AttachedTo(hwnd)) return;
      if (pressedId == iconPicture->GetControlId()) {
        OpenSystemMenu(hwnd, lParam);
        if (!AttachedTo(hwnd)) return;
      }
      pressed = PositionOf(pressedId);
      if (pressed != 0 && !Fire(clickHandler, hwnd, pressed)) return;
    }
    // Cleared last, so the click message and the click hook still run with the press recorded.
    pressedControl = 0;
    mouseCaptured = 0;
    return;
  }

  int32_t outId = 0;
  int32_t out = HitTest(lParam, &outId);

  // Leave: the control under the cursor changed.
  int32_t hovered = hoveredControl;
  // A hovered control that has since been hidden gets neither the repaint nor the leave hook.
  if (hovered != out && hovered != 0) {
    ControlRecord* hr = kit_->Control(windowIndex, hovered);
    if (hr && (hr->visible & 1)) {
      Repaint(hovered, hwnd, 1);
      if (!AttachedTo(hwnd)) return;
      if (!Fire(mouseLeaveHandler, hwnd, hovered)) return;
      out = PositionOf(outId);
    }
  }

  if (out == 0) {
    // A press on an empty part of the window takes the keyboard focus and then drags the window,
    // unless the low bit of dragLocked forbids it.
    if (message == WM_LBUTTONDOWN) {
      TakePlatformFocus(hwnd);
      if (!(dragLocked & 1) && AttachedTo(hwnd)) {
        SkinWindowLoops loops = SkinWindowModalLoops();
        loops.moveLoop(hwnd);
      }
      if (!AttachedTo(hwnd)) return;
    }
    hoveredControl = 0;
    return;
  }

  ControlRecord* rec = kit_->Control(windowIndex, out);
  if (!rec) return;
  if (message == WM_LBUTTONDOWN) {
    // Only an enabled tab stop takes the focus and the capture. A press on another control drags
    // the window, as a press on the empty area does.
    bool focusable =
        rec->tabStop != 0 && kit_->GetControlField(windowIndex, out, WordDisabled) == 0;
    if (focusable) {
      // Focus gained with the mouse turns the cues off; the Tab key in HandleWindowKeyUp turns
      // them on.
      focusCues = 0;
      mouseCaptured = 1;
      pressedControl = out;
      // With the capture set, the release arrives here even when the button goes up outside the
      // window.
      SetCapture(hwnd);
      int32_t old = focusedControl;
      // Moved before the old control repaints and its focus-lost hook runs, so both already see
      // the new focus.
      focusedControl = out;
      if (old != out && old != 0) {
        ControlRecord* orec = kit_->Control(windowIndex, old);
        if (orec && (orec->visible & 1)) {
          Repaint(old, hwnd, 2);
          if (!AttachedTo(hwnd)) return;
          if (!Fire(focusLostHandler, hwnd, old)) return;
        }
      }
      out = PositionOf(outId);
      if (out == 0) return;
      if (!Fire(focusGainedHandler, hwnd, out)) return;
      TakePlatformFocus(hwnd);
      if (!AttachedTo(hwnd)) return;
    } else if (!(dragLocked & 1)) {
      SkinWindowLoops loops = SkinWindowModalLoops();
      loops.moveLoop(hwnd);
      if (!AttachedTo(hwnd)) return;
    }
    out = PositionOf(outId);
    if (out == 0) return;
  }

  Send(out, hwnd, message, wParam, lParam);
  if (!AttachedTo(hwnd)) return;
  out = PositionOf(outId);
  if (out == 0) return;

  // Zero and the plain arrow leave the cursor as it is.
  int32_t cursorId = kit_->GetControlField(windowIndex, out, WordCursor);
  if (cursorId != 0 && cursorId != CursorArrow) {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(cursorId)));
  }

  // The enter hook and the tooltip belong to the first move over a control; hoveredControl is set
  // below, so later moves over it skip this.
  if (message == WM_MOUSEMOVE && out != hoveredControl) {
    if (mouseEnterHandler) {
      if (!Fire(mouseEnterHandler, hwnd, out)) return;
      out = PositionOf(outId);
      if (out == 0) return;
    }
    ControlRecord* r = kit_->Control(windowIndex, out);
    if (r && r->control && r->control->tooltip.has_value()) {
      // Passed as a copy, so the argument holds even if the call changes the control's own
      // tooltip.
      std::optional<std::string> text = r->control->tooltip;
      r->control->ApplyControlTooltip(text);
      if (!AttachedTo(hwnd)) return;
      out = PositionOf(outId);
    }
  }
  hoveredControl = out;
  *hit = out;
  // Hands the id to MouseSteps, which needs it to find the control again.
  hitId_ = outId;
}

void SkinWindow::MouseSteps(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSELEAVE) {
    // The leave message has ended the tracking, so the next move must ask for it again.
    leaveTracking = 0;
    if (hoveredControl != 0) {
      int32_t h = hoveredControl;
      Repaint(h, hwnd, 1);
      if (!AttachedTo(hwnd)) return;
      hoveredControl = 0;
    }
    ReleaseCapture();
    return;
  }
  if (message == WM_MOUSEMOVE && leaveTracking == 0) {
    leaveTracking = StartMouseTracking(hwnd, TME_LEAVE);
  }
  int32_t hit = 0;
  hitId_ = 0;
  HandleWindowMouse(hwnd, message, wParam, lParam, &hit);
  if (!AttachedTo(hwnd)) return;
  // Copied because a hook below may bring in another mouse message, which would overwrite hitId_.
  int32_t hitId = hitId_;
  if (hit != 0) hit = PositionOf(hitId);  // a hook may have reordered the list

  switch (message) {
    case WM_LBUTTONDOWN:
      if (hit != 0) {
        // The marker in wParam turns this press into a double click: the control gets
        // WM_LBUTTONDBLCLK and the double-click hook fires in place of the mouse-down hook.
        if (wParam == static_cast<WPARAM>(SyntheticInputMarker)) {
          Send(hit, hwnd, WM_LBUTTONDBLCLK, wParam, lParam);
          if (!AttachedTo(hwnd)) return;
          hit = PositionOf(hitId);
          if (hit != 0) Fire(doubleClickHandler, hwnd, hit);
        } else {
          Fire(mouseDownHandler, hwnd, hit);
        }
      } else if (wParam == static_cast<WPARAM>(SyntheticInputMarker) && GetHighWord(lParam) < 25 &&
                 (captionButtonBits & kCaptionMaximizeBit)) {
        // A double click on the empty caption band toggles the maximised state. The band is the
        // top 25 rows, so y = 24 counts and y = 25 does not.
        SkinWindowLoops loops = SkinWindowModalLoops();
        loops.moveLoop(hwnd);
        if (!AttachedTo(hwnd)) return;
        // Posted, not sent, so the size changes from the message queue and not inside this call.
        PostMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
        loops.moveLoop(hwnd);
      }
      break;
    case WM_LBUTTONUP:
      if (hit != 0) Fire(mouseUpHandler, hwnd, hit);
      break;
    case WM_RBUTTONDOWN:
      if (hit != 0) {
        if (hitId == iconPicture->GetControlId()) {
          OpenSystemMenu(hwnd, lParam);
          if (!AttachedTo(hwnd)) return;
          hit = PositionOf(hitId);
          if (hit == 0) return;
        }
        Fire(rightMouseDownHandler, hwnd, hit);
      }
      break;
    case WM_RBUTTONUP:
      if (hit != 0) Fire(rightMouseUpHandler, hwnd, hit);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void SkinWindow::HandleWindowKeyDown(HWND hwnd, WPARAM key, LPARAM lParam) {
  // This check must come first, since the record is used below without a null test.
  if (!kit_->CheckWindowIndex(windowIndex, focusedControl)) return;
  int32_t f = focusedControl;
  ControlRecord* rec = kit_->Control(windowIndex, f);
  int32_t id = rec->controlId;
  if (keyDownHandler) {
    // Called through a copy, because the hook may replace keyDownHandler while it runs. A result
    // other than kHookPass swallows the key.
    KeyHook hook = keyDownHandler;
    if (hook(hwnd, id, key, lParam) != kHookPass) return;
    if (!AttachedTo(hwnd)) return;
    f = PositionOf(id);
    if (f == 0) return;
    rec = kit_->Control(windowIndex, f);
  }
  int32_t kind = rec->kind;
  if (kind == KindEditBox) {
    bool clip = CtrlHeld() && (key == 'A' || key == 'C' || key == 'V' || key == 'X');
    bool caret =
        key == VK_DELETE || key == VK_HOME || key == VK_END || key == VK_LEFT || key == VK_RIGHT;
    // Key codes overlap with characters: VK_LEFT is 0x25, which is also '%'. The marker in lParam
    // lets the edit box tell such a key from typed text.
    if (clip || caret) Send(f, hwnd, WM_CHAR, key, SyntheticInputMarker);
  } else if (key == VK_TAB) {
    // Only Ctrl+Tab acts here; plain Tab moves the focus when the key is released.
    if (CtrlHeld() && kind == KindScrollOrTab) Send(f, hwnd, MsgNextPage, 0, 0);
  } else if (key == VK_RETURN || key == VK_SPACE) {
    if ((rec->visible & 1) && kit_->GetControlField(windowIndex, f, WordDisabled) == 0) {
      Send(f, hwnd, MsgControlClick, 0, 0);
      if (!AttachedTo(hwnd)) return;
      f = PositionOf(id);
      if (f == 0) return;
      if (!Fire(clickHandler, hwnd, f)) return;
      f = PositionOf(id);
      if (f == 0) return;
      Send(f, hwnd, WM_PAINT, 0, -1);
    }
  }
  if (!AttachedTo(hwnd)) return;
  f = PositionOf(id);
  // The key itself follows whatever was done above, provided the control is still in the window.
  if (f != 0) Send(f, hwnd, WM_KEYDOWN, key, lParam);
}

void SkinWindow::HandleWindowKeyUp(HWND hwnd, WPARAM key, LPARAM lParam) {
  if (key != VK_TAB) {
    if (!kit_->CheckWindowIndex(windowIndex, focusedControl)) return;
    int32_t f = focusedControl;
    int32_t id = kit_->Control(windowIndex, f)->controlId;
    if (keyUpHandler) {
      KeyHook hook = keyUpHandler;
      if (hook(hwnd, id, key, lParam) != kHookPass) return;
      if (!AttachedTo(hwnd)) return;
      f = PositionOf(id);
      if (f == 0) return;
    }
    Send(f, hwnd, WM_KEYUP, key, lParam);
    return;
  }
  // Ctrl+Tab has already turned the page on key down and must not move the focus as well.
  if (CtrlHeld()) return;

  WindowRecord* wrec = Record();
  if (!wrec) return;
  int32_t count = static_cast<int32_t>(wrec->controls.size());
  int32_t iconId = iconPicture->GetControlId();
  // Takes a position counted from 1. Caption buttons and the window icon are left out even when
  // they are tab stops.
  auto qualifies = [&](int p) {
    const ControlRecord& r = wrec->controls[static_cast<std::size_t>(p - 1)];
    return (r.visible & 1) && kit_->GetControlField(windowIndex, p, WordDisabled) == 0 &&
           r.tabStop != 0 && r.kind != KindCaptionButton && r.controlId != iconId;
  };
  int32_t old = focusedControl;
  int32_t next = NextTabPosition(count, old, qualifies);
  if (next == 0) return;  // nothing takes the focus: it stays where it is
  int32_t nextId = wrec->controls[static_cast<std::size_t>(next - 1)].controlId;
  focusedControl = next;
  // The old position may be 0 or past the end of the list, and then there is no control to tell
  // about the loss.
  if (old >= 1 && old <= count && (wrec->controls[static_cast<std::size_t>(old - 1)].visible & 1)) {
    Repaint(old, hwnd, 2);
    if (!AttachedTo(hwnd)) return;
    if (!Fire(focusLostHandler, hwnd, old)) return;
  }
  // Set before the new control repaints, so that it can draw its focus cue.
  focusCues = 1;
  next = PositionOf(nextId);
  if (next == 0) return;
  Repaint(next, hwnd, -1);
  if (!AttachedTo(hwnd)) return;
  next = PositionOf(nextId);
  if (next == 0) return;
  if (!Fire(focusGainedHandler, hwnd, next)) return;
  TakePlatformFocus(hwnd);
}

int32_t SkinWindow::HandleWindowChar(HWND hwnd, WPARAM code, LPARAM lParam) {
  if (!kit_->CheckWindowIndex(windowIndex, focusedControl)) return 0;
  int32_t id = kit_->Control(windowIndex, focusedControl)->controlId;
  // The window takes UTF-16 characters; the controls take GBK bytes, a two-byte character as
  // two characters, lead byte first.
  std::string bytes;
  if (code < 0x80) {
    bytes.push_back(static_cast<char>(code));
  } else {
    std::u16string u(1, static_cast<char16_t>(code));
    bytes = Utf16ToGbk(u);
  }
  int32_t result = 0;
  // A character outside ASCII may give two bytes: U+4E2D becomes 0xD6 0xD0 and is sent as two
  // WM_CHAR messages. The unsigned type keeps such bytes from turning negative. If the conversion
  // gives nothing, the loop is skipped and the result is 0.
  for (unsigned char b : bytes) {
    WPARAM c = (code < 0x80) ? code : static_cast<WPARAM>(b);
    if (charHandler) {
      KeyHook hook = charHandler;
      int32_t r = hook(hwnd, id, c, lParam);
      if (r != kHookPass) {
        // A swallowed byte does not stop the next one; the result returned is that of the last
        // byte handled.
        result = r;
        continue;
      }
      if (!AttachedTo(hwnd)) return 0;
    }
    int32_t f = PositionOf(id);
    if (f == 0) return 0;
    result = Send(f, hwnd, WM_CHAR, c, lParam);
    if (!AttachedTo(hwnd)) return result;
  }
  return result;
}

void SkinWindow::HandleWindowSysKeyDown(HWND hwnd, WPARAM key, LPARAM lParam) {
  // Mnemonics answer Alt + key only; F10 and other system keys without Alt pass by.
  if (!AltHeld(lParam)) return;
  std::vector<MnemonicEntry> table = mnemonics;  // a click may change the table
  for (const MnemonicEntry& e : table) {
    if (!MnemonicMatches(e.keyCode, static_cast<int>(key))) continue;
    int32_t p = kit_->FindControlIndex(windowIndex, e.controlId);
    if (p <= 0) continue;  // its control has left the window
    ControlRecord* rec = kit_->Control(windowIndex, p);
    // A hidden or disabled control does not use up the key: a later entry with the same key may
    // still answer. The first usable entry ends the search.
    if (!rec || !(rec->visible & 1) || kit_->GetControlField(windowIndex, p, WordDisabled) != 0)
      continue;
    Send(p, hwnd, MsgControlClick, 0, 0);
    if (!AttachedTo(hwnd)) return;
    p = PositionOf(e.controlId);
    if (p == 0) return;
    if (clickHandler) {
      rec = kit_->Control(windowIndex, p);
      ControlEventHook hook = clickHandler;
      hook(hwnd, e.controlId, rec->control, rec->kind);
      if (!AttachedTo(hwnd)) return;
    }
    p = PositionOf(e.controlId);
    if (p != 0) Send(p, hwnd, WM_PAINT, 0, -1);
    return;
  }
}

int32_t SkinWindow::HandleMnemonicMessage(WPARAM controlId, LPARAM keyCode) {
  return UpdateMnemonicTable(mnemonics, static_cast<int>(controlId), static_cast<int>(keyCode));
}

void SkinWindow::HandleWindowWheel(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* rec = Record();
  if (!rec) return;
  // Wheel messages carry screen coordinates. With the window's left edge at 200, a pointer at 260
  // gives x = 60. The wheel goes to the control under the pointer, not to the focused one, and
  // lParam is passed on unchanged.
  int x = GetLowWord(lParam) - rec->rect.left;
  int y = GetHighWord(lParam) - rec->rect.top;
  int32_t p = HitTest(static_cast<LPARAM>(PackPoint(x, y)), nullptr);
  if (p > 0) kit_->SendToControl(windowIndex, p, hwnd, message, wParam, lParam, 0);
}

// Moves the focus from code: returns the new position, or 0 when the control is absent, disabled
// or no tab stop. Unlike the mouse and Tab paths, it fires no focus hooks and leaves the platform
// focus alone.
int32_t SkinWindow::FocusWindowControl(int32_t controlId) {
  int32_t p = kit_->FindControlIndex(windowIndex, controlId);
  if (p <= 0) return 0;
  if (kit_->GetControlField(windowIndex, p, WordDisabled) == 1) return 0;
  ControlRecord* rec = kit_->Control(windowIndex, p);
  if (!rec || rec->tabStop == 0) return 0;
  WindowRecord* wrec = Record();
  HWND hwnd = wrec ? wrec->hwnd : nullptr;
  int32_t old = focusedControl;
  focusedControl = p;
  if (p != old && old != 0) {
    ControlRecord* orec = kit_->Control(windowIndex, old);
    if (orec && (orec->visible & 1)) Send(old, hwnd, WM_PAINT, 0, 2);
  }
  p = PositionOf(controlId);
  if (p == 0) return 0;
  Send(p, hwnd, WM_PAINT, 0, -1);
  hoveredControl = p;
  return p;
}

}  // namespace kelvra
