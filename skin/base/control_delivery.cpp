// Message delivery to controls, control removal, window-area recomposition, the control paint
// pipeline and control timers.
#include "skin/base/gdiplus_api.h"
#include <commctrl.h>

#include <atomic>

#include "skin/base/drawing.h"
#include "skin/base/skin_control.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

namespace {
// Delivers messages to windowless controls and puts their pictures on screen. A control is
// addressed by window index and 1-based position; painting runs through the positions in ascending
// order, so a higher position lies on top. Pictures are composed in an off-screen DC and then
// copied or blended to the window DC, or to the layered DC when the window's alpha is not -1.
// Timer ids also depend on the position, so removing a control must renumber the timers and the
// stored positions along with the list.
std::atomic<uint64_t> g_layeredPresents{0};

// GDI+ may hold drawing back, so this must run before plain GDI copies read the same DC; otherwise
// the copy can miss the latest strokes.
void FlushGraphics(GpGraphics* g) {
  if (g) gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
}

// Source and target use the same coordinates, so both surfaces must share the window's origin.
void CopyPixels(HDC target, HDC source, const RectF& r) {
  if (!target || !source) return;
  PixelRect p = ToPixelRect(r);
  BitBlt(target, p.x, p.y, p.width, p.height, source, p.x, p.y, SRCCOPY);
}
}  // namespace

uint64_t LayeredPresentCount() { return g_layeredPresents.load(); }

// Hands over the whole surface whatever part changed. The null position leaves the window where it
// is, and the blend uses the alpha of the pixels themselves. The counter rises even when the call
// fails.
BOOL UpdateLayeredSurface(HWND hwnd, HDC source, int32_t width, int32_t height) {
  ++g_layeredPresents;
  SIZE size{width, height};
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, source, &origin, 0, &blend, ULW_ALPHA);
}

// ---- delivery ----

int32_t SkinKit::SendToControl(int32_t w, int32_t c, HWND hwnd, uint32_t message, WPARAM wParam,
                               LPARAM lParam, int32_t standalone, bool forced) {
  ControlRecord* rec = Control(w, c);
  if (!rec || !rec->control) return 0;
  // Hidden or update-disabled controls get nothing unless the call is forced, as removal does for
  // WM_DESTROY.
  if (!forced && ((rec->visible & 1) == 0 || rec->control->updatesEnabled == 0)) return 0;
  SkinControl* control = rec->control;
  int32_t result = control->HandleMessage(hwnd, message, wParam, lParam, w, c, standalone);
  // The procedure may have changed the list: look the position up again.
  rec = Control(w, c);
  if (!rec || !rec->control || rec->control->eventTable.empty()) return result;
  for (const auto& pair : rec->control->eventTable) {
    if (pair.first == message) {
      // The handler is copied and the loop left after the call, because the handler may change
      // this table. The first matching entry alone runs, and its result does not replace the
      // control's own.
      SkinSubroutine handler = pair.second;
      CallSubroutine(handler, {w, c, static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam),
                               standalone});
      break;
    }
  }
  return result;
}

bool RegisterMnemonic(HWND hwnd, int32_t controlId, std::string_view caption) {
  if (controlId == 0 || !hwnd) return false;
  std::optional<int> code = MnemonicCode(caption);
  if (!code) return false;
  // The window must answer 1 for the registration to count; a caption without a mnemonic is not
  // sent at all.
  return SendMessageW(hwnd, MsgRegisterMnemonic, static_cast<WPARAM>(controlId),
                      static_cast<LPARAM>(*code)) == 1;
}

void AssignText(const std::optional<std::string>& source, std::optional<std::string>& target) {
  if (&source == &target) return;
  // Empty and absent text both end up absent, so a reader of the target has one case to test.
  if (!source || source->empty()) {
    target.reset();
  } else {
    target = *source;
  }
}

// ---- timers ----

void SkinKit::StartControlTimer(HWND hwnd, uint32_t id, std::optional<int32_t> interval) {
  int32_t ms = interval ? *interval : DefaultTimerInterval;
  SetTimer(hwnd, id, static_cast<UINT>(ms), nullptr);
  // Windows offers no call to read a timer's interval back, so it is kept here for when the timer
  // moves to another id.
  timerIntervals_[{hwnd, id}] = ms;
}

void SkinKit::StopControlTimer(int32_t w, int32_t c) {
  WindowRecord* win = Window(w);
  if (!win) return;
  uint32_t id = ControlTimerId(w, c);
  KillTimer(win->hwnd, id);
  timerIntervals_.erase({win->hwnd, id});
}

void SkinKit::StopTimer(HWND hwnd, uint32_t id) {
  KillTimer(hwnd, id);
  timerIntervals_.erase({hwnd, id});
}

void SkinKit::StopTimersOf(HWND hwnd) {
  for (auto it = timerIntervals_.begin(); it != timerIntervals_.end();) {
    if (it->first.first == hwnd) {
      KillTimer(hwnd, it->first.second);
      // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
      it = timerIntervals_.erase(it);
    } else {
      ++it;
    }
  }
}

void SkinKit::MoveControlTimers(int32_t w, const std::vector<std::pair<int32_t, int32_t>>& moves) {
  WindowRecord* win = Window(w);
  if (!win || moves.empty()) return;
  // All old timers stop before new ones start. With the moves 4 to 3 and 3 to 2, a single pass
  // would start timer 3 and then kill it as the source of the second move.
  std::vector<std::pair<int32_t, int32_t>> running;  // new position, interval
  for (const auto& [from, to] : moves) {
    uint32_t id = ControlTimerId(w, from);
    // A successful kill shows that the timer was running; idle controls get no timer at their new
    // position.
    if (KillTimer(win->hwnd, id)) {
      auto it = timerIntervals_.find({win->hwnd, id});
      running.emplace_back(to, it != timerIntervals_.end() ? it->second : DefaultTimerInterval);
    }
    timerIntervals_.erase({win->hwnd, id});
  }
  for (const auto& [to, ms] : running) {
    if (to > 0) StartControlTimer(win->hwnd, ControlTimerId(w, to), ms);
  }
}

bool SkinKit::MoveTimer(HWND hwnd, uint32_t fromId, uint32_t toId) {
  auto it = timerIntervals_.find({hwnd, fromId});
  int32_t ms = it != timerIntervals_.end() ? it->second : DefaultTimerInterval;
  if (it != timerIntervals_.end()) timerIntervals_.erase(it);
  // The interval was read and its record dropped before this, so a timer that was not running
  // leaves no stale entry.
  if (!KillTimer(hwnd, fromId)) return false;
  StartControlTimer(hwnd, toId, ms);
  return true;
}

std::optional<int32_t> SkinKit::ControlTimerInterval(HWND hwnd, uint32_t id) const {
  auto it = timerIntervals_.find({hwnd, id});
  if (it == timerIntervals_.end()) return std::nullopt;
  return it->second;
}

// ---- removal and recomposition ----

void SkinKit::RecomposeWindowArea(int32_t w, const RectF& r, int32_t present,
                                  int32_t copyBackground) {
  WindowRecord* win = Window(w);
  if (!win) return;
  if (GetWindowField(w, WordRedrawLock) == 1) return;
  // A hidden window whose full redraw waits is composed whole as it is shown.
  if (win->redrawPending) return;
  const RectF area = r;  // r may live in a record that a paint changes
  if (copyBackground == 1) {
    FlushGraphics(win->composeGraphics);
    CopyPixels(win->composeDc, win->backgroundDc, area);
  }
  // The record is looked up again on each pass, because a control's paint may change the list.
  // Standalone 0 makes the controls paint into the composition alone, without repainting their
  // neighbours or presenting.
  for (size_t k = 0; k < Window(w)->controls.size(); ++k) {
    ControlRecord& rec = Window(w)->controls[k];
    if (rec.visible != 0 && RectsOverlap(rec.rect, area)) {
      SendToControl(w, static_cast<int32_t>(k + 1), rec.hwnd, WM_PAINT, 0, -1, 0);
    }
  }
  DrawWindowBorder(w, area, 0);
  if (present == 0) return;
  win = Window(w);
  FlushGraphics(win->composeGraphics);
  // Alpha -1 marks a window painted directly; otherwise the layered surface is updated and handed
  // over whole.
  if (win->alpha == -1) {
    CopyPixels(win->windowDc, win->composeDc, area);
  } else {
    CopyPixels(win->layeredDc, win->composeDc, area);
    UpdateLayeredSurface(win->hwnd, win->layeredDc, win->Width(), win->Height());
  }
}

void SkinKit::AdjustWindowPosField(int32_t w, int n, int32_t removed) {
  int32_t v = GetWindowField(w, n);
  // After position 3 is removed, a stored 5 becomes 4, a stored 3 becomes 0 (none) and a stored 2
  // stays.
  if (v == 0 || v < removed) return;
  SetWindowField(w, n, v == removed ? 0 : v - 1);
}

bool SkinKit::RemoveControlRecord(int32_t w, int32_t id) {
  int32_t p = FindControlIndex(w, id);
  if (p < 1) return false;
  WindowRecord* win = Window(w);
  if (GetWindowField(w, WordMouseCaptured) == 1) {
    SetWindowField(w, WordMouseCaptured, 0);
    ReleaseCapture();
  }
  AdjustWindowPosField(w, WordFocusedControl, p);
  AdjustWindowPosField(w, WordHoveredControl, p);
  AdjustWindowPosField(w, WordPressedControl, p);
  if (SkinWindowObject* obj = WindowObject(w); obj && obj->tooltipWindow) {
    TTTOOLINFOW ti{};
    // The shorter structure size is also accepted by common controls older than version 6, which
    // reject the full one.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = win->hwnd;
    ti.uId = static_cast<UINT_PTR>(id);
    SendMessageW(obj->tooltipWindow, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  SendToControl(w, p, win->hwnd, WM_DESTROY, 0, 0, 1, true);
  // The control's WM_DESTROY handling may have changed the list.
  win = Window(w);
  p = FindControlIndex(w, id);
  // When the handler has already removed the control, the work is done and the call still reports
  // success.
  if (!win || p < 1) return true;
  SetControlField(w, p, WordControlWindow, 0);
  SetControlField(w, p, WordControlId, 0);
  // Copied before the erase, because the freed area is recomposed after the record is gone.
  const RectF kept = win->controls[static_cast<size_t>(p) - 1].rect;
  // The removed control's timer stops; the timers of the controls above it move down with them.
  StopControlTimer(w, p);
  const int32_t count = static_cast<int32_t>(win->controls.size());
  win->controls.erase(win->controls.begin() + (p - 1));
  std::vector<std::pair<int32_t, int32_t>> moves;
  // Removing position 2 of 4 gives the moves 3 to 2 and 4 to 3.
  for (int32_t q = p + 1; q <= count; ++q) moves.emplace_back(q, q - 1);
  MoveControlTimers(w, moves);
  RecomposeWindowArea(w, kept, 1, 1);
  return true;
}

// ---- paint pipeline ----

void SkinKit::PresentAreaBlended(int32_t w, const RectF& r, int32_t opacity) {
  WindowRecord* win = Window(w);
  if (!win) return;
  FlushGraphics(win->composeGraphics);
  PixelRect p = ToPixelRect(r);
  // Each call blends over what earlier calls left: opacities 153, 204 and 255 cut the old
  // picture's share to 0.4, then 0.08, then 0. Values outside 0 to 255 are clamped.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity),
                      0};
  if (win->alpha == -1) {
    if (win->windowDc && win->composeDc) {
      AlphaBlend(win->windowDc, p.x, p.y, p.width, p.height, win->composeDc, p.x, p.y, p.width,
                 p.height, blend);
    }
  } else {
    if (win->layeredDc && win->composeDc) {
      AlphaBlend(win->layeredDc, p.x, p.y, p.width, p.height, win->composeDc, p.x, p.y, p.width,
                 p.height, blend);
    }
    UpdateLayeredSurface(win->hwnd, win->layeredDc, win->Width(), win->Height());
  }
}

void SkinKit::PaintBackgroundUnder(int32_t w, int32_t c, const RectF& r, int32_t presentFirst,
                                   int32_t standalone) {
  // During a recomposition (standalone 0) the background and lower controls are already in place,
  // so repeating them here would be wasted work.
  if (!CheckWindowIndex(w, c) || GetWindowField(w, WordRedrawLock) != 0 || standalone != 1) return;
  const RectF area = r;
  if (presentFirst != 0) PresentAreaBlended(w, area, 255);
  WindowRecord* win = Window(w);
  FlushGraphics(win->composeGraphics);
  CopyPixels(win->composeDc, win->backgroundDc, area);
  // Mode 0 replaces the clip, which confines the lower controls and the caller's own drawing to
  // the area. FinishControlPaint lifts it again, so the two calls belong together.
  SetGraphicsClipRect(win->composeGraphics, area, 0);
  for (int32_t k = 1; k < c; ++k) {
    ControlRecord* rec = Control(w, k);
    if (!rec) break;
    if (rec->visible != 0 && RectsOverlap(rec->rect, area)) {
      SendToControl(w, k, rec->hwnd, WM_PAINT, 0, -1, 0);
    }
  }
}

void SkinKit::FinishControlPaint(int32_t w, int32_t c, const RectF& r, int32_t noFade,
                                 int32_t standalone, int32_t presentNow, int32_t noPresent) {
  WindowRecord* win = Window(w);
  if (!win) return;
  const RectF area = r;
  if (standalone == 0) {
    DrawWindowBorder(w, area, 0);
    return;
  }
  if (c == GetWindowField(w, WordFocusedControl) && GetWindowField(w, WordFocusCues) == 1) {
    if (ControlRecord* self = Control(w, c)) DrawRectFrame(win->composeGraphics, self->rect, 4);
  }
  // Overlapping controls at higher positions are painted again, or this control would cover them.
  for (int32_t k = c + 1; Control(w, k); ++k) {
    ControlRecord* rec = Control(w, k);
    if (rec->visible != 0 && RectsOverlap(rec->rect, area)) {
      SendToControl(w, k, rec->hwnd, WM_PAINT, 0, -1, 0);
    }
  }
  win = Window(w);
  ResetGraphicsClip(win->composeGraphics);
  DrawWindowBorder(w, area, 1);
  if (noPresent != 0) return;
  if ((presentNow & 1) == 1) {
    PresentAreaBlended(w, area, 255);
    return;
  }
  // With fading on, nothing is presented here: the control's WM_TIMER handling brings the composed
  // picture to the window step by step.
  if (win->drawOption != 0 && noFade != 1) {
    uint32_t id = ControlTimerId(w, c);
    KillTimer(win->hwnd, id);
    StartControlTimer(win->hwnd, id);
    return;
  }
  PresentAreaBlended(w, area, 255);
}

}  // namespace kelvra
