// Helpers shared by the control classes: caption fonts, float truncation, window lookups and
// the drawing surface of a control's window.
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "skin/base/drawing.h"
#include "skin/base/skin_control.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

// The font arguments of a create operation: with none of the three given the control keeps the
// kit's DefaultFont; with any given it makes its own font (family of DefaultFont, 12 px and
// regular for the ones left out).
struct FontChoice {
  std::optional<std::string> family;
  std::optional<int32_t> size;
  std::optional<int32_t> style;
};
GpFont* MakeControlFont(SkinKit& kit, const FontChoice& choice);
// Deletes a font the control made; DefaultFont and no font are left alone. Sets font to null.
void ReleaseControlFont(SkinKit& kit, GpFont*& font);

inline int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// The back-buffer graphics of window w; null for an invalid index.
GpGraphics* BackBuffer(SkinKit& kit, int32_t w);
// The cursor position in client coordinates of window w (screen position less the window's
// screen left and top kept in its record).
POINT CursorInWindow(SkinKit& kit, int32_t w);
// The window handle of a registered control, null when it is not registered.
HWND ControlHwnd(const SkinControl& control);
// Control index of a registered control, 0 when not registered.
int32_t ControlIndexOf(const SkinControl& control);
// The visible flag of the control's record (0 when not registered); no message is sent.
void SetRecordVisible(SkinControl& control, int32_t visible);
// The record's rectangle of control c in window w (the control's own copy when none).
RectF RecordRect(SkinKit& kit, int32_t w, int32_t c, const SkinControl& fallback);

// One fade tick: the alpha to present next, or nullopt when the timer is to stop (alpha reset).
std::optional<int32_t> FadeStep(int32_t& fadeAlpha);
// WM_TIMER of a fading control (control c of window w): presents the control's area blended at
// the next alpha, or kills the timer once the fade is done.
void FadeTimerTick(SkinKit& kit, HWND hwnd, WPARAM timer, int32_t w, int32_t c,
                   const SkinControl& control, int32_t& fadeAlpha);
// Whether a mouse message is to leave the control unpainted: a disabled stand-alone control, a
// repeat of the last message painted, or a mouse move while the window holds c as its pressed
// control. WM_PAINT always paints.
bool SkipsMousePaint(SkinKit& kit, uint32_t message, bool disabled, int32_t lastMessage,
                     int32_t w, int32_t c, int32_t standalone);

// Everything one control drawing depends on besides the pixels under it, written out in full
// (no digest): two keys are equal only when every input is. A key that could not read one of
// its inputs is not usable and is never matched.
class DrawingKey {
 public:
  DrawingKey& Add(int64_t value);
  DrawingKey& Add(float value);
  DrawingKey& Add(const RectF& rect);
  DrawingKey& Add(std::string_view text);
  // The font's family, size, style and unit (a font made again with the same values draws the
  // same); no font adds a mark of its own.
  DrawingKey& AddFont(GpFont* font);
  // What of the graphics a drawing depends on: resolution, smoothing, text rendering,
  // compositing, interpolation, pixel offset, transform and the clip (none or one rectangle;
  // any other clip leaves the key unusable).
  DrawingKey& AddGraphics(GpGraphics* g);
  bool Usable() const { return usable_; }
  DrawingKey& Unusable() {
    usable_ = false;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  bool usable_ = true;
};

// A control's last drawing into its window's back buffer, with the pixels of the area around it
// before and after: the same drawing (equal key) over the same pixels is copied in instead of
// drawn again. The area reaches a few pixels past the control's rectangle, as far as its
// smoothed edges and glow can.
class KeptControlDrawing {
 public:
  // Copies the kept drawing in and returns true when the key equals the kept one and the area
  // holds the pixels it held before that drawing.
  bool Replay(SkinKit& kit, int32_t w, const RectF& rect, const DrawingKey& key);
  // Around a drawing that was not replayed: the pixels before, then (drawing flushed) after.
  void Begin(SkinKit& kit, int32_t w, const RectF& rect, const DrawingKey& key);
  void End(SkinKit& kit, int32_t w);

 private:
  static constexpr int32_t kMargin = 4;
  static bool Surface(SkinKit& kit, int32_t w, const RectF& rect, HBITMAP& section,
                      PixelRect& area);
  AreaDrawingMemo memo_;
  std::string key_;
  bool taking_ = false;
};

}  // namespace kelvra
