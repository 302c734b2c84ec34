/*
 * Runs a push button that shows an optional image beside or above a caption. Creation fills the
 * fields and registers the control; from then on HandleMessage does the painting, and most setters
 * just store a value and ask for a redraw. A paint turns the message and state into a look, takes
 * colours and layout from it, and then either replays the kept drawing or draws afresh. The look
 * also sets fadeAlpha, which the timer and the next background paint use.
 */
#include "skin/controls/image_button.h"

#include "skin/controls/push_button.h"

namespace kelvra {

// Black and white at partial alpha tint whatever background is already painted instead of covering
// it. The disabled grey has 236 in all three channels, so red and blue order does not matter for
// it.
TileLookColours ImageButtonLookColours(int32_t look) {
  auto white = [](int a) { return ColorToArgb(0xFFFFFF, a); };
  auto black = [](int a) { return ColorToArgb(0, a); };
  switch (look) {
    case TileSelected: return {black(80), white(120), white(80), white(20), 51};
    case TileHover: return {black(80), white(120), white(100), white(10), 153};
    case TilePressed: return {black(80), white(80), white(10), white(120), 153};
    case TileDisabled: {
      const uint32_t grey = 236 | (236 << 8) | (236 << 16);
      return {black(20), white(50), ColorToArgb(grey, 100), ColorToArgb(grey, 100), 204};
    }
    default: return {black(0), white(0), white(0), white(0), 51};
  }
}

// Disabled wins over everything, including selection. Selection shows only on WM_PAINT; a mouse
// move gives the hover look even on a selected button, and both button messages end in the pressed
// look.
int32_t ChooseImageButtonLook(uint32_t message, bool disabled, bool isSelected) {
  if (disabled) return TileDisabled;
  if (message == WM_PAINT) return isSelected ? TileSelected : TileResting;
  if (message == WM_MOUSEMOVE) return TileHover;
  return TilePressed;
}

// Keeps a margin of 4 at the edges and a gap of 2 between image and text. With r = (0, 0, 100, 40)
// and iw = 32 side by side, the icon is (4, 4, 32, 32) and the text (38, 4, 58, 32), ending at 96.
// Without an image the icon stays equal to r, and the caller does not draw it.
TileLayout ImageButtonLayout(const RectF& r, bool hasIcon, bool isVertical, int32_t iw,
                             int32_t ih) {
  TileLayout t{r, r};
  const float L = r.x, T = r.y, W = r.width, H = r.height;
  if (!hasIcon) {
    t.text = RectF{L + 4, T + 4, W - 8, H - 8};
  } else if (isVertical) {
    t.icon = RectF{L + 4, T + 4, W - 8, static_cast<float>(ih)};
    t.text = RectF{L + 4, T + ih + 6, W - 8, H - ih - 10};
  } else {
    t.icon = RectF{L + 4, T + 4, static_cast<float>(iw), H - 8};
    t.text = RectF{L + iw + 6, T + 4, W - iw - 10, H - 8};
  }
  return t;
}

// Control id, window index, last look and kept drawing are not carried over here. A new property
// that affects painting has to be added to this list, or copies will lose it.
std::unique_ptr<SkinControl> SkinImageButton::Copy() const {
  auto p = std::make_unique<SkinImageButton>(Kit());
  p->disabled = disabled;
  p->tooltip = tooltip;
  p->cursor = cursor;
  p->tag = tag;
  p->rect = rect;
  p->lastMessage = lastMessage;
  p->image = image->CopyImageObject();  // shares the image; released by whichever goes last
  p->vertical = vertical;
  p->imageWidth = imageWidth;
  p->imageHeight = imageHeight;
  p->fadeAlpha = fadeAlpha;
  p->caption = caption;
  p->font = font;
  p->formatFlags = formatFlags;
  p->trimming = trimming;
  p->textFormat = textFormat;
  p->hotkeyPrefix = hotkeyPrefix;
  p->textEffect = textEffect;
  p->textColour = textColour;
  p->selected = selected;
  p->autoContrast = autoContrast;
  p->roundedCorners = roundedCorners;
  return p;
}

int32_t SkinImageButton::CreateImageButton(
    HWND window, const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height,
    std::optional<int32_t> sel, std::optional<std::string> imageBytes,
    std::optional<int32_t> vert, std::optional<uint32_t> colour,
    std::optional<std::string> family, std::optional<int32_t> size,
    std::optional<int32_t> style, std::optional<int32_t> format, std::optional<int32_t> flags,
    std::optional<int32_t> trim, std::optional<int32_t> prefix, std::optional<int32_t> effect,
    std::optional<int32_t> rounded, std::optional<int32_t> visible) {
  SkinKit& kit = Kit();
  image->LoadSharedImageFromBytes(imageBytes.value_or(std::string()));
  imageWidth = image->GetImageWidth();
  imageHeight = image->GetImageHeight();
  caption = text;
  vertical = vert.value_or(0);
  selected = sel.value_or(0);
  font = MakeControlFont(kit, FontChoice{family, size, style});
  formatFlags = flags.value_or(4096);
  trimming = trim.value_or(0);
  // Depends on vertical, so it has to follow that assignment.
  textFormat = format.value_or(vertical ? 4 : 3);
  hotkeyPrefix = prefix.value_or(1);
  textEffect = effect.value_or(0);
  textColour = colour.value_or(ColorToArgb(0, 210));
  const int32_t show = visible.value_or(1);
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindImageButton, show, 1);
  // Needs the window and the id, so it comes after RegisterControl.
  RegisterMnemonic(ControlHwnd(*this), GetControlId(), caption);
  // An explicit value wins, even 0; otherwise the window's corner radius decides. Only zero or not
  // matters: a radius of 12 is stored as 7, and painting uses fixed radii.
  int32_t corner = rounded ? *rounded : kit.GetWindowField(windowIndex, WordCornerRadius);
  roundedCorners = corner != 0 ? 7 : 0;
  if (show) RedrawControl();
  return GetControlId();
}

// Redraws only on a real change, so setting the same value repeatedly costs nothing.
int32_t SkinImageButton::ImageButtonSelected(std::optional<int32_t> value) {
  if (value && *value != selected) {
    selected = *value;
    RedrawControl();
  }
  return selected;
}

std::string SkinImageButton::ImageButtonCaption(std::optional<std::string> text) {
  if (text) {
    caption = *text;
    // The new caption may carry a different mnemonic, so it is registered again.
    RegisterMnemonic(ControlHwnd(*this), GetControlId(), caption);
    RedrawControl();
  }
  return caption;
}

void SkinImageButton::SetImageButtonImage(const std::string& bytes) {
  image->LoadSharedImageFromBytes(bytes);
  RedrawControl();
}

// While autoContrast is on, the next paint keeps only the alpha of this colour.
void SkinImageButton::SetImageButtonTextColour(uint32_t argb) {
  textColour = argb;
  RedrawControl();
}

// Does not redraw; the change shows at the next paint. Switching it off leaves the last colour
// chosen by contrast in textColour.
int32_t SkinImageButton::ImageButtonAutoContrast(std::optional<int32_t> value) {
  if (value) autoContrast = *value;
  return autoContrast;
}

int32_t SkinImageButton::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM,
                                       int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  switch (message) {
    case WM_DESTROY:
      image->ReleaseImage();
      ReleaseControlFont(kit, font);
      return 0;
    case WM_TIMER:
      FadeTimerTick(kit, hwnd, wParam, w, c, *this, fadeAlpha);
      return 0;
    case WM_PAINT:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      break;
    default:
      return 0;
  }
  // Compares against lastMessage, which is therefore updated only at the end of a completed paint.
  if (SkipsMousePaint(kit, message, disabled != 0, lastMessage, w, c, standalone)) return 0;
  RectF frame = GetControlRect();
  // fadeAlpha still has its value from before this paint; the new look's value is stored further
  // down.
  kit.PaintBackgroundUnder(w, c, frame, fadeAlpha, standalone);
  GpImage* img = image->GetImageHandle();
  TileLayout layout = ImageButtonLayout(frame, img != nullptr, vertical != 0, imageWidth,
                                        imageHeight);
  const int32_t look = ChooseImageButtonLook(message, disabled != 0, selected != 0);
  lastLook = look;
  // Shifting image and text by one pixel while the frame stays put makes the button look pushed
  // in.
  if (look == TilePressed) {
    layout.icon.x += 1;
    layout.icon.y += 1;
    layout.text.x += 1;
    layout.text.y += 1;
  }
  TileLookColours colours = ImageButtonLookColours(look);
  fadeAlpha = colours.fadeAlpha;
  if (autoContrast) {
    // Taken from the window's background, which the drawing below does not change.
    int alpha = static_cast<int>(textColour >> 24);
    // Keeps the alpha: 0xD2000000 over a dark area becomes 0xD2FFFFFF. This must happen before the
    // key is built, because the key contains textColour.
    textColour = ColorToArgb(kit.IsAreaDark(w, layout.text) ? 0xFFFFFF : 0, alpha);
  }
  GpGraphics* g = BackBuffer(kit, w);
  // The key must hold every value the drawing below depends on. If one is left out, changing it
  // would replay the old picture.
  DrawingKey key;
  if (g) {
    key.AddGraphics(g).Add(frame).Add(int64_t{look}).Add(int64_t{roundedCorners});
    key.Add(int64_t{colours.outer}).Add(int64_t{colours.inner}).Add(int64_t{colours.fillTop});
    key.Add(int64_t{colours.fillBottom}).Add(layout.icon).Add(layout.text);
    key.Add(int64_t{img != nullptr});
    if (img) {
      UINT iw = 0, ih = 0;
      gp::GdipGetImageWidth(img, &iw);
      gp::GdipGetImageHeight(img, &ih);
      // The picture key tells apart two images of equal size.
      key.Add(static_cast<int64_t>(image->PictureKey())).Add(int64_t{iw}).Add(int64_t{ih});
    }
    key.Add(caption).AddFont(font).Add(int64_t{textColour}).Add(int64_t{textFormat});
    key.Add(int64_t{trimming}).Add(int64_t{hotkeyPrefix}).Add(int64_t{formatFlags});
    key.Add(int64_t{textEffect});
  }
  // A copy is needed because frame is shrunk in place while drawing.
  const RectF area = frame;
  if (g && !kept_.Replay(kit, w, area, key)) {
    kept_.Begin(kit, w, area, key);
    if (roundedCorners == 0) {
      DrawRectFrame(g, frame, colours.outer);
      // Moves in by one pixel per side, so 100 by 40 becomes 98 by 38; the inner line and the fill
      // both use this smaller rectangle.
      AdjustRectF(1, 1, -2, -2, frame);
      DrawRectFrame(g, frame, colours.inner);
    } else {
      PaintRoundRect(g, frame, 6, std::nullopt, colours.outer);
      AdjustRectF(1, 1, -2, -2, frame);
      PaintRoundRect(g, frame, 4, std::nullopt, colours.inner);
    }
    FillGradientRect(g, frame, colours.fillTop, colours.fillBottom);
    if (img) {
      DrawImageInRect(g, img, layout.icon.x, layout.icon.y, layout.icon.width, layout.icon.height,
                      1);
    }
    if (font) {
      DrawSkinText(layout.text, g, caption, font, textColour, textFormat, trimming, hotkeyPrefix,
                   formatFlags, textEffect);
    }
    kept_.End(kit, w);
  }
  // Asks for the rectangle again since frame may have shrunk. Runs after a replay as well as after
  // a fresh drawing.
  kit.FinishControlPaint(w, c, GetControlRect(), 0, standalone);
  lastMessage = static_cast<int32_t>(message);
  return 0;
}

}  // namespace kelvra
