#include "skin/controls/control_common.h"

namespace kelvra {

GpFont* MakeControlFont(SkinKit& kit, const FontChoice& choice) {
  if (!choice.family && !choice.size && !choice.style) return kit.DefaultFont;
  std::string family = choice.family ? *choice.family : GetFontFamilyName(kit.DefaultFont);
  return kit.CreateFontByName(family, static_cast<float>(choice.size.value_or(12)),
                              choice.style.value_or(0));
}

void ReleaseControlFont(SkinKit& kit, GpFont*& font) {
  if (font && font != kit.DefaultFont) gp::GdipDeleteFont(font);
  font = nullptr;
}

GpGraphics* BackBuffer(SkinKit& kit, int32_t w) {
  WindowRecord* rec = kit.Window(w);
  return rec ? rec->composeGraphics : nullptr;
}

POINT CursorInWindow(SkinKit& kit, int32_t w) {
  POINT p{};
  GetCursorPos(&p);
  if (WindowRecord* rec = kit.Window(w)) {
    p.x -= rec->rect.left;
    p.y -= rec->rect.top;
  }
  return p;
}

HWND ControlHwnd(const SkinControl& control) {
  WindowRecord* rec = control.Kit().Window(control.windowIndex);
  return rec ? rec->hwnd : nullptr;
}

int32_t ControlIndexOf(const SkinControl& control) {
  if (control.controlId == 0) return 0;
  return control.Kit().FindControlIndex(control.windowIndex, control.controlId);
}

void SetRecordVisible(SkinControl& control, int32_t visible) {
  if (ControlRecord* r = control.Kit().Control(control.windowIndex, ControlIndexOf(control))) {
    r->visible = visible;
  }
}

RectF RecordRect(SkinKit& kit, int32_t w, int32_t c, const SkinControl& fallback) {
  if (ControlRecord* r = kit.Control(w, c)) return r->rect;
  return fallback.rect;
}

std::optional<int32_t> FadeStep(int32_t& fadeAlpha) {
  if (fadeAlpha >= 255) {
    fadeAlpha = 0;
    return std::nullopt;
  }
  fadeAlpha += 51;
  return fadeAlpha;
}

void FadeTimerTick(SkinKit& kit, HWND hwnd, WPARAM timer, int32_t w, int32_t c,
                   const SkinControl& control, int32_t& fadeAlpha) {
  std::optional<int32_t> next = FadeStep(fadeAlpha);
  if (!next) {
    kit.StopTimer(hwnd, static_cast<uint32_t>(timer));
  } else {
    kit.PresentAreaBlended(w, RecordRect(kit, w, c, control), *next);
  }
}

bool SkipsMousePaint(SkinKit& kit, uint32_t message, bool disabled, int32_t lastMessage,
                     int32_t w, int32_t c, int32_t standalone) {
  if (message == WM_PAINT) return false;
  if ((disabled && standalone == 1) || static_cast<int32_t>(message) == lastMessage) return true;
  return message == WM_MOUSEMOVE && kit.GetWindowField(w, WordPressedControl) == c;
}

}  // namespace kelvra
