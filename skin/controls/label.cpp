/*
 * Draws one static text over an optional frame and gradient, and reuses the finished picture while
 * nothing in it changes. The setters store a value and, except for the contrast flag, ask for a
 * redraw. WM_PAINT reaches Paint, which lays the window background, settles the text colour and
 * builds a key from the values Draw uses; a matching key replays the kept picture, another one
 * runs Draw between Begin and End. CreateLabel comes first because it makes the font and registers
 * the control.
 */
#include "skin/controls/label.h"

namespace kelvra {

std::unique_ptr<SkinControl> SkinLabel::Copy() const {
  // The copy constructor is private, which rules out make_unique here. It copies the font pointer,
  // not the font, so both labels refer to one GpFont.
  return std::unique_ptr<SkinControl>(new SkinLabel(*this));
}

int32_t SkinLabel::CreateLabel(HWND window, const std::string& newText, int32_t x, int32_t y,
                               int32_t width, int32_t height, std::optional<uint32_t> colour,
                               std::optional<int32_t> mode, std::optional<int64_t> start,
                               std::optional<int64_t> end, std::optional<std::string> family,
                               std::optional<int32_t> size, std::optional<int32_t> style,
                               std::optional<int32_t> format, std::optional<int32_t> flags,
                               std::optional<int32_t> trim, std::optional<int32_t> prefix,
                               std::optional<int32_t> effect, std::optional<uint32_t> frame,
                               std::optional<int32_t> visible) {
  font = MakeControlFont(Kit(), FontChoice{family, size, style});
  formatFlags = flags.value_or(4096);
  trimming = trim.value_or(0);
  textFormat = format.value_or(3);
  hotkeyPrefix = prefix.value_or(0);
  textEffect = effect.value_or(0);
  frameStyle = frame.value_or(0);
  textColour = colour.value_or(ColorToArgb(0, 230));
  // Mode -1 means no gradient at all, and the two end colours are then ignored.
  gradientMode = mode.value_or(-1);
  gradientStart = start.value_or(-1);
  gradientEnd = end.value_or(-1);
  text = newText;
  const int32_t show = visible.value_or(1);
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindLabel, show, 0);
  if (show) RedrawControl();
  return GetControlId();
}

std::string SkinLabel::LabelText(std::optional<std::string> value) {
  if (value) {
    text = *value;
    RedrawControl();
  }
  return text;
}

void SkinLabel::SetLabelTextColour(uint32_t argb) {
  textColour = argb;
  RedrawControl();
}

int32_t SkinLabel::LabelAutoContrast(std::optional<int32_t> flag) {
  // No redraw follows, so a new flag shows at the next paint.
  if (flag) autoContrast = *flag;
  return autoContrast;
}

int64_t SkinLabel::LabelGradientStart(std::optional<int64_t> argb) {
  if (argb) {
    gradientStart = *argb;
    RedrawControl();
  }
  return gradientStart;
}

int64_t SkinLabel::LabelGradientEnd(std::optional<int64_t> argb) {
  if (argb) {
    gradientEnd = *argb;
    RedrawControl();
  }
  return gradientEnd;
}

int32_t SkinLabel::LabelGradientMode(std::optional<int32_t> value) {
  if (value) {
    gradientMode = *value;
    RedrawControl();
  }
  return gradientMode;
}

int32_t SkinLabel::HandleMessage(HWND, uint32_t message, WPARAM, LPARAM, int32_t w, int32_t c,
                                 int32_t standalone) {
  if (message == WM_DESTROY) {
    ReleaseControlFont(Kit(), font);
  } else if (message == WM_PAINT) {
    Paint(w, c, standalone);
  }
  return 0;
}

void SkinLabel::Paint(int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  GpGraphics* g = BackBuffer(kit, w);
  if (!g) return;
  RectF r = GetControlRect();
  kit.PaintBackgroundUnder(w, c, r, 0, standalone);
  RectF textRect = r;
  AdjustRectF(2, 2, -4, -4, textRect);
  if (!text.empty() && font && autoContrast) {
    // Taken from the window's background, which the drawing does not change.
    int alpha = static_cast<int>(textColour >> 24);
    // Must come before the key is built, because it changes textColour. The alpha survives:
    // 0xE6000000 over a dark area becomes 0xE6FFFFFF.
    textColour = ColorToArgb(kit.IsAreaDark(w, textRect) ? 0xFFFFFF : 0, alpha);
  }
  DrawingKey key;
  key.AddGraphics(g).Add(r).Add(int64_t{frameStyle}).Add(int64_t{gradientMode});
  // The ends enter the key just when Draw reads them. A new property that Draw uses has to be
  // added to this key too, or a change to it would replay the old picture.
  if (gradientMode != -1) key.Add(gradientStart).Add(gradientEnd);
  key.Add(text).AddFont(font).Add(int64_t{textColour}).Add(int64_t{textFormat});
  key.Add(int64_t{trimming}).Add(int64_t{hotkeyPrefix}).Add(int64_t{formatFlags});
  key.Add(int64_t{textEffect});
  if (!kept_.Replay(kit, w, r, key)) {
    kept_.Begin(kit, w, r, key);
    Draw(w, g, r);
    kept_.End(kit, w);
  }
  kit.FinishControlPaint(w, c, GetControlRect(), 0, standalone, 1, 0);
}

void SkinLabel::Draw(int32_t, GpGraphics* g, RectF r) {
  if (frameStyle != 0) DrawRectFrame(g, r, frameStyle);
  if (gradientMode != -1) {
    // The 64-bit type keeps the marker -1 apart from opaque white, which is 4294967295 here.
    uint32_t s = gradientStart == -1 ? ColorToArgb(0, 0) : static_cast<uint32_t>(gradientStart);
    uint32_t e = gradientEnd == -1 ? ColorToArgb(0, 0) : static_cast<uint32_t>(gradientEnd);
    FillGradientRect(g, r, s, e, gradientMode);
  }
  if (!text.empty() && font) {
    AdjustRectF(2, 2, -4, -4, r);
    DrawSkinText(r, g, text, font, textColour, textFormat, trimming, hotkeyPrefix, formatFlags,
                 textEffect);
  }
}

}  // namespace kelvra
