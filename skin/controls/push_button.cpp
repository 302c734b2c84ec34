/*
 * Turns paint and mouse messages into one of five looks and draws the button for it. HandleMessage
 * picks the look, paints the background under the button, then either replays the kept drawing or
 * calls PaintPushButton, and finally hands the area to the kit with the fade alpha. The caption
 * colour decides between a dark and a light palette, and the same decision sets the disabled
 * caption colour, so face and text always match.
 */
#include "skin/controls/push_button.h"

namespace kelvra {

namespace {
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;
// Red sits in the lowest byte here, while the ARGB values have blue there: Rgb(0, 100, 210) is
// 0xD26400. Values go through ColorToArgb before they are used for drawing.
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | (g << 8) | (b << 16)); }
}  // namespace

// Weighs the channels by perceived brightness: opaque yellow comes to about 226 and counts as
// light, opaque red to about 76 and counts as dark. A colour with alpha below 128 is never light,
// whatever its channels.
bool IsLightCaption(uint32_t argb) {
  const double r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  return (argb >> 24) >= 128 && (0.299 * r + 0.587 * g + 0.114 * b) >= 128;
}

// PaintPushButton uses the entries by position, so their order must not change. An entry with
// alpha 0 adds nothing: the disabled looks have no gradient over the wash, and the pressed
// gradient fades out towards the bottom. An unknown look gets the normal colours.
std::array<uint32_t, 5> PushButtonPalette(int32_t look, bool lightCaption) {
  if (lightCaption) {
    // A dark translucent face under a light caption: readable over every background picture.
    switch (look) {
      case LookDisabled:
        return {ColorToArgb(kBlack, 150), ColorToArgb(kBlack, 0), ColorToArgb(kBlack, 0),
                ColorToArgb(kBlack, 50), ColorToArgb(kWhite, 40)};
      case LookHover:
        return {ColorToArgb(kBlack, 140), ColorToArgb(Rgb(0, 100, 210), 110),
                ColorToArgb(Rgb(0, 60, 150), 140), ColorToArgb(kBlack, 120),
                ColorToArgb(kWhite, 50)};
      case LookPressed:
        return {ColorToArgb(kBlack, 170), ColorToArgb(kBlack, 40), ColorToArgb(kWhite, 0),
                ColorToArgb(kBlack, 140), ColorToArgb(kWhite, 40)};
      case LookFocused:
        return {ColorToArgb(kBlack, 150), ColorToArgb(Rgb(0, 100, 210), 70),
                ColorToArgb(Rgb(0, 60, 150), 100), ColorToArgb(kBlack, 120),
                ColorToArgb(kWhite, 60)};
      default:
        return {ColorToArgb(kBlack, 150), ColorToArgb(kWhite, 30), ColorToArgb(kBlack, 60),
                ColorToArgb(kBlack, 120), ColorToArgb(kWhite, 50)};
    }
  }
  switch (look) {
    case LookDisabled:
      // A nearly opaque light face, so that the disabled caption reads on dark pictures too.
      return {ColorToArgb(Rgb(200, 200, 200), 200), ColorToArgb(kBlack, 0), ColorToArgb(kBlack, 0),
              ColorToArgb(kBlack, 50), ColorToArgb(kWhite, 40)};
    case LookHover:
      return {ColorToArgb(kWhite, 170), ColorToArgb(kWhite, 180),
              ColorToArgb(Rgb(0, 136, 255), 110), ColorToArgb(Rgb(0, 96, 192), 110),
              ColorToArgb(kWhite, 30)};
    case LookPressed:
      return {ColorToArgb(kWhite, 170), ColorToArgb(kBlack, 60), ColorToArgb(kWhite, 0),
              ColorToArgb(kBlack, 80), ColorToArgb(kWhite, 60)};
    case LookFocused:
      return {ColorToArgb(kWhite, 170), ColorToArgb(kWhite, 180), ColorToArgb(Rgb(0, 136, 255), 90),
              ColorToArgb(Rgb(0, 96, 192), 110), ColorToArgb(kWhite, 60)};
    default:
      return {ColorToArgb(kWhite, 170), ColorToArgb(kWhite, 180), ColorToArgb(kBlack, 60),
              ColorToArgb(kBlack, 80), ColorToArgb(kWhite, 60)};
  }
}

// Must be given the same light flag as the palette, or the caption would have the brightness of
// its face.
uint32_t DisabledCaptionColour(bool lightCaption) {
  return lightCaption ? ColorToArgb(kWhite, 190) : ColorToArgb(kBlack, 190);
}

// The order matters: disabled wins over any message, and a mouse message wins over the focus.
// Button up still gives the pressed look; the focused or normal look returns with the next
// WM_PAINT.
LookChoice ChoosePushButtonLook(uint32_t message, bool disabled, bool focused) {
  if (disabled) return {LookDisabled, 204};
  if (message == WM_MOUSEMOVE) return {LookHover, 153};
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) return {LookPressed, 204};
  return {focused ? LookFocused : LookNormal, 204};
}

std::unique_ptr<SkinControl> SkinPushButton::Copy() const {
  // Uses new because the copy constructor is private and std::make_unique could not reach it.
  return std::unique_ptr<SkinControl>(new SkinPushButton(*this));
}

int32_t SkinPushButton::CreatePushButton(
    HWND window, const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height,
    std::optional<uint32_t> colour, std::optional<std::string> name, std::optional<int32_t> size,
    std::optional<int32_t> style, std::optional<int32_t> effect, std::optional<int32_t> rounded,
    std::optional<int32_t> visible) {
  SkinKit& kit = Kit();
  const int32_t show = visible.value_or(1);
  font = MakeControlFont(kit, FontChoice{name, size, style});
  textColour = colour.value_or(ColorToArgb(0, 210));
  textEffect = effect.value_or(0);
  caption = text;
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindPushButton, show, 1);
  RegisterMnemonic(ControlHwnd(*this), GetControlId(), caption);
  // Comes after RegisterControl because it needs windowIndex. Without an explicit value the button
  // follows its window's corners, so the window's corner radius should be set before its buttons
  // are created. Any nonzero value becomes 1.
  int32_t corner = rounded ? *rounded : kit.GetWindowField(windowIndex, WordCornerRadius);
  roundedCorners = corner != 0 ? 1 : 0;
  if (show) RedrawControl();
  return GetControlId();
}

std::string SkinPushButton::PushButtonCaption(std::optional<std::string> text) {
  if (text) {
    caption = *text;
    // The mnemonic letter is part of the caption, so a new caption has to be registered again.
    RegisterMnemonic(ControlHwnd(*this), GetControlId(), caption);
    RedrawControl();
  }
  return caption;
}

int32_t SkinPushButton::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM, int32_t w,
                                      int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  switch (message) {
    case WM_DESTROY: ReleaseControlFont(kit, font); return 0;
    case WM_TIMER: FadeTimerTick(kit, hwnd, wParam, w, c, *this, fadeAlpha); return 0;
    case WM_PAINT:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: break;
    default: return 0;
  }
  // lastMessage is still that of the last real paint here; it is updated only at the end, so a
  // skipped message does not count as painted.
  if (SkipsMousePaint(kit, message, disabled != 0, lastMessage, w, c, standalone)) return 0;
  LookChoice choice = ChoosePushButtonLook(message, disabled != 0, IsControlFocused() != 0);
  fadeAlpha = choice.fadeAlpha;
  lastLook = choice.look;
  RectF r = RecordRect(kit, w, c, *this);
  kit.PaintBackgroundUnder(w, c, r, fadeAlpha, standalone);
  if (GpGraphics* g = BackBuffer(kit, w)) {
    DrawingKey key;
    // The key must hold everything PaintPushButton reads: rectangle, look, corners, colour,
    // effect, caption and font. A new property that changes the drawing has to be added, or an
    // outdated picture is replayed. The fade alpha is left out because it is applied outside the
    // drawing.
    key.AddGraphics(g).Add(r).Add(int64_t{choice.look}).Add(int64_t{roundedCorners});
    key.Add(int64_t{textColour}).Add(int64_t{textEffect}).Add(caption).AddFont(font);
    if (kept_.Replay(kit, w, r, key)) {
      // The drawing leaves the clip reset when it rounds the face.
      if (roundedCorners == 1) ResetGraphicsClip(g);
    } else {
      kept_.Begin(kit, w, r, key);
      PaintPushButton(g, r, choice.look);
      kept_.End(kit, w);
    }
  }
  kit.FinishControlPaint(w, c, r, fadeAlpha, standalone);
  lastMessage = static_cast<int32_t>(message);
  return 0;
}

void SkinPushButton::PaintPushButton(GpGraphics* g, const RectF& r, int32_t look) {
  const bool light = IsLightCaption(textColour);
  std::array<uint32_t, 5> p = PushButtonPalette(look, light);
  // The inner frame and the caption area lie one pixel inside the button: 0, 0, 70 x 24 gives 1,
  // 1, 68 x 22.
  RectF a{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
  RectF t = a;
  GpPath* clip = nullptr;
  if (roundedCorners == 1) {
    clip = MakeRoundClipPath(a, 3);
    // Keeps the square fills below inside a rounded face. The path is needed only until the fills
    // are done and is deleted after them.
    SetGraphicsClipPath(g, clip, 0);
  }
  uint32_t captionColour = look == LookDisabled ? DisabledCaptionColour(light) : textColour;
  if (look == LookPressed) {
    // Moves the caption one pixel right and down while the face stays in place, so the button
    // seems to sink in.
    t.x += 1;
    t.y += 1;
  }
  FillRectSolid(g, r, p[0]);
  FillGradientRect(g, r, p[1], p[2]);
  if (roundedCorners == 1) {
    if (clip) gp::GdipDeletePath(clip);
    // The clip must go before the frames are drawn, since the outer frame runs along r, outside
    // the clipped inner area.
    ResetGraphicsClip(g);
    PaintRoundRect(g, r, 7, std::nullopt, p[3]);
    PaintRoundRect(g, a, 6, std::nullopt, p[4]);
  } else {
    DrawRectFrame(g, r, p[3]);
    DrawRectFrame(g, a, p[4]);
  }
  // Without a font the button still gets its face and frames, only no caption.
  if (font) DrawSkinText(t, g, caption, font, captionColour, 4, 3, 1, 0x1000, textEffect, -1);
}

}  // namespace kelvra
