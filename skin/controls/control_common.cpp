/*
 * Gives the controls their common services: choosing and freeing caption fonts, finding window and
 * control records through the kit, stepping a fade and deciding whether a mouse message needs
 * painting. The second half lets a control reuse its last drawing. For that a DrawingKey collects
 * the inputs of the drawing and Replay is tried with it; when that returns false, the drawing goes
 * between Begin and End, which record the pixels before and after. Begin and End must see the same
 * window back buffer state, so nothing else should draw there in between.
 */
#include "skin/controls/control_common.h"

#include <cstring>
#include <functional>

namespace kelvra {

// With no choice given the shared DefaultFont itself is returned, not a copy; ReleaseControlFont
// recognises it by its pointer. A size of 16 alone gives the default family at 16 with style 0.
GpFont* MakeControlFont(SkinKit& kit, const FontChoice& choice) {
  if (!choice.family && !choice.size && !choice.style) return kit.DefaultFont;
  std::string family = choice.family ? *choice.family : GetFontFamilyName(kit.DefaultFont);
  return kit.CreateFontByName(family, static_cast<float>(choice.size.value_or(12)),
                              choice.style.value_or(0));
}

// The caller's pointer is cleared through the reference, so a second call does nothing.
void ReleaseControlFont(SkinKit& kit, GpFont*& font) {
  if (font && font != kit.DefaultFont) gp::GdipDeleteFont(font);
  font = nullptr;
}

GpGraphics* BackBuffer(SkinKit& kit, int32_t w) {
  WindowRecord* rec = kit.Window(w);
  return rec ? rec->composeGraphics : nullptr;
}

// With the window at left 500, top 400, a cursor at (530, 410) gives (30, 10). For an unknown
// window the screen position comes back unchanged.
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

// The id stays with the control while its index is a place in the z-order, so the index is looked
// up on each call.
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

// Starting at 0 the ticks give 51, 102, 153, 204 and 255; the next one resets the value to 0 and
// ends the fade.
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
  // Moves are left out during a press so that they do not paint over the pressed look.
  return message == WM_MOUSEMOVE && kit.GetWindowField(w, WordPressedControl) == c;
}

// Numbers take a fixed eight bytes, so neighbouring values cannot run into each other.
DrawingKey& DrawingKey::Add(int64_t value) {
  bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  return *this;
}

// The bit pattern is kept, not the value: 0.0 and -0.0 make different keys, which costs at most
// one extra drawing.
DrawingKey& DrawingKey::Add(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Add(static_cast<int64_t>(bits));
}

DrawingKey& DrawingKey::Add(const RectF& rect) {
  return Add(rect.x).Add(rect.y).Add(rect.width).Add(rect.height);
}

// The length goes in first; otherwise "ab" then "c" would give the same bytes as "a" then "bc".
DrawingKey& DrawingKey::Add(std::string_view text) {
  Add(static_cast<int64_t>(text.size()));
  bytes_.append(text.data(), text.size());
  return *this;
}

DrawingKey& DrawingKey::AddFont(GpFont* font) {
  // A real font starts with the length of its family name, which cannot be negative, so -1 is
  // unmistakable.
  if (!font) return Add(int64_t{-1});
  GpFontFamily* family = nullptr;
  WCHAR name[LF_FACESIZE] = {};
  float size = 0;
  INT style = 0;
  Gdiplus::Unit unit = Gdiplus::UnitPixel;
  bool read = gp::GdipGetFamily(font, &family) == GpOk && family &&
              gp::GdipGetFamilyName(family, name, LANG_NEUTRAL) == GpOk;
  // The family handle is owned here and is freed whether or not the name could be read.
  if (family) gp::GdipDeleteFontFamily(family);
  read = read && gp::GdipGetFontSize(font, &size) == GpOk &&
         gp::GdipGetFontStyle(font, &style) == GpOk && gp::GdipGetFontUnit(font, &unit) == GpOk;
  if (!read) {
    usable_ = false;
    return *this;
  }
  const std::wstring_view family16(name);
  Add(static_cast<int64_t>(family16.size()));
  bytes_.append(reinterpret_cast<const char*>(family16.data()), family16.size() * sizeof(WCHAR));
  return Add(size).Add(static_cast<int64_t>(style)).Add(static_cast<int64_t>(unit));
}

DrawingKey& DrawingKey::AddGraphics(GpGraphics* g) {
  float dpiX = 0, dpiY = 0;
  Gdiplus::SmoothingMode smoothing{};
  Gdiplus::TextRenderingHint hint{};
  Gdiplus::CompositingMode compositing{};
  Gdiplus::CompositingQuality quality{};
  Gdiplus::InterpolationMode interpolation{};
  Gdiplus::PixelOffsetMode offset{};
  UINT contrast = 0;
  Gdiplus::GpMatrix* transform = nullptr;
  float m[6] = {};
  // The chain stops at the first query that fails; the matrix is freed below in either case.
  bool read = g && gp::GdipGetDpiX(g, &dpiX) == GpOk && gp::GdipGetDpiY(g, &dpiY) == GpOk &&
              gp::GdipGetSmoothingMode(g, &smoothing) == GpOk &&
              gp::GdipGetTextRenderingHint(g, &hint) == GpOk &&
              gp::GdipGetTextContrast(g, &contrast) == GpOk &&
              gp::GdipGetCompositingMode(g, &compositing) == GpOk &&
              gp::GdipGetCompositingQuality(g, &quality) == GpOk &&
              gp::GdipGetInterpolationMode(g, &interpolation) == GpOk &&
              gp::GdipGetPixelOffsetMode(g, &offset) == GpOk &&
              gp::GdipCreateMatrix(&transform) == GpOk && transform &&
              gp::GdipGetWorldTransform(g, transform) == GpOk &&
              gp::GdipGetMatrixElements(transform, m) == GpOk;
  if (transform) gp::GdipDeleteMatrix(transform);
  // The clip: none, or one rectangle (the clip equals the rectangle of its bounds).
  Gdiplus::GpRegion* clip = nullptr;
  Gdiplus::GpRegion* box = nullptr;
  BOOL infinite = FALSE, equal = FALSE;
  Gdiplus::RectF bounds{};
  read = read && gp::GdipCreateRegion(&clip) == GpOk && gp::GdipGetClip(g, clip) == GpOk &&
         gp::GdipIsInfiniteRegion(clip, g, &infinite) == GpOk;
  if (read && !infinite) {
    // Two separate clip rectangles have bounds that also cover the gap between them, so the
    // comparison fails and the key becomes unusable.
    read = gp::GdipGetRegionBounds(clip, g, &bounds) == GpOk &&
           gp::GdipCreateRegionRect(&bounds, &box) == GpOk &&
           gp::GdipIsEqualRegion(clip, box, g, &equal) == GpOk && equal;
  }
  if (clip) gp::GdipDeleteRegion(clip);
  if (box) gp::GdipDeleteRegion(box);
  if (!read) {
    usable_ = false;
    return *this;
  }
  Add(dpiX).Add(dpiY).Add(static_cast<int64_t>(smoothing)).Add(static_cast<int64_t>(hint));
  Add(static_cast<int64_t>(contrast)).Add(static_cast<int64_t>(compositing));
  Add(static_cast<int64_t>(quality)).Add(static_cast<int64_t>(interpolation));
  Add(static_cast<int64_t>(offset));
  for (float v : m) Add(v);
  Add(static_cast<int64_t>(infinite ? 1 : 0));
  if (!infinite) Add(bounds.X).Add(bounds.Y).Add(bounds.Width).Add(bounds.Height);
  return *this;
}

bool KeptControlDrawing::Surface(SkinKit& kit, int32_t w, const RectF& rect, HBITMAP& section,
                                 PixelRect& area) {
  WindowRecord* win = kit.Window(w);
  if (!win || !win->composeDc || !win->composeGraphics) return false;
  section = static_cast<HBITMAP>(GetCurrentObject(win->composeDc, OBJ_BITMAP));
  if (!section) return false;
  const PixelRect p = ToPixelRect(rect);
  // A control of 100 x 20 gives an area of 108 x 28 that starts 4 pixels further left and up.
  area = PixelRect{p.x - kMargin, p.y - kMargin, p.width + 2 * kMargin, p.height + 2 * kMargin};
  // GDI+ may still hold drawing back; the bitmap's pixels are complete only after this flush.
  gp::GdipFlush(win->composeGraphics, Gdiplus::FlushIntentionSync);
  return true;
}

bool KeptControlDrawing::Replay(SkinKit& kit, int32_t w, const RectF& rect,
                                const DrawingKey& key) {
  taking_ = false;
  HBITMAP section = nullptr;
  PixelRect area{};
  // The key is compared before Surface is called, so a changed drawing does not cost a flush. The
  // full bytes decide the match; the hash below only labels the kept pixels.
  if (!key.Usable() || key.Bytes() != key_ || !Surface(kit, w, rect, section, area)) return false;
  return memo_.Replay(section, area, std::hash<std::string>{}(key_));
}

void KeptControlDrawing::Begin(SkinKit& kit, int32_t w, const RectF& rect, const DrawingKey& key) {
  // The old drawing is dropped first, so an early return leaves nothing behind that could be
  // replayed.
  memo_.Forget();
  key_.clear();
  taking_ = false;
  HBITMAP section = nullptr;
  PixelRect area{};
  if (!key.Usable() || !Surface(kit, w, rect, section, area)) return;
  key_ = key.Bytes();
  memo_.Begin(section, area, std::hash<std::string>{}(key_));
  taking_ = true;
}

void KeptControlDrawing::End(SkinKit& kit, int32_t w) {
  if (!taking_) return;
  taking_ = false;
  WindowRecord* win = kit.Window(w);
  // If the back buffer went away during the drawing, there are no pixels to take and the half-made
  // record is dropped.
  if (!win || !win->composeDc || !win->composeGraphics) {
    memo_.Forget();
    key_.clear();
    return;
  }
  gp::GdipFlush(win->composeGraphics, Gdiplus::FlushIntentionSync);
  memo_.End(static_cast<HBITMAP>(GetCurrentObject(win->composeDc, OBJ_BITMAP)));
}

}  // namespace kelvra
