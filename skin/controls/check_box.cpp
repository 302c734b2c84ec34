/*
 * Draws and runs a check box that has no window of its own. CreateCheckBox loads the glyph picture
 * shared by the boxes of one kit, fills the fields and registers the control; from then on
 * messages reach HandleMessage with the window index w and control index c. Mouse and paint
 * messages go on to PaintPath, which draws into the window's back buffer and leaves fadeAlpha for
 * the timer to finish. Setters change a field first and redraw afterwards, because painting reads
 * the fields.
 */
#include "skin/controls/check_box.h"

#include <map>

#include "skin/controls/control_assets.h"
#include "skin/controls/push_button.h"

namespace kelvra {

// The map owns one image per kit address and keeps it until the program ends, so the returned
// reference stays valid.
SkinImage& CheckGlyphSprite(SkinKit& kit) {
  static std::map<SkinKit*, std::unique_ptr<SkinImage>> sprites;
  auto& slot = sprites[&kit];
  if (!slot) slot = std::make_unique<SkinImage>();
  return *slot;
}

// A message other than WM_PAINT picks the hot cell: a checked box gives 34 on WM_PAINT and 51 on
// WM_MOUSEMOVE.
int32_t CheckGlyphCell(bool isChecked, uint32_t message) {
  const bool hot = message != WM_PAINT;
  if (isChecked) return hot ? 51 : 34;
  return hot ? 17 : 0;
}

// Formats from 3 up centre the glyph: a box 30 high puts it (30 - 18) / 2 = 6 below the top.
RectF CheckGlyphRect(const RectF& r, int32_t format) {
  if (format >= 3) return RectF{r.x + 2, r.y + (r.height - 18) / 2, 17, 17};
  return RectF{r.x + 2, r.y + 2, 17, 17};
}

// The copy constructor is private, so std::make_unique could not call it.
std::unique_ptr<SkinControl> SkinCheckBox::Copy() const {
  return std::unique_ptr<SkinControl>(new SkinCheckBox(*this));
}

int32_t SkinCheckBox::CreateCheckBox(HWND window, const std::string& text, int32_t x, int32_t y,
                                     int32_t width, int32_t height, std::optional<int32_t> chk,
                                     std::optional<uint32_t> colour,
                                     std::optional<uint32_t> background,
                                     std::optional<std::string> family,
                                     std::optional<int32_t> size, std::optional<int32_t> style,
                                     std::optional<int32_t> format, std::optional<int32_t> effect,
                                     std::optional<uint32_t> frame,
                                     std::optional<int32_t> visible) {
  SkinKit& kit = Kit();
  SkinImage& sprite = CheckGlyphSprite(kit);
  if (!sprite.GetImageHandle()) sprite.LoadImageFromBytes(CheckGlyphSpritePng());
  font = MakeControlFont(kit, FontChoice{family, size, style});
  textFormat = format.value_or(3);
  textEffect = effect.value_or(0);
  frameStyle = frame.value_or(0);
  checked = chk.value_or(0);
  textColour = colour.value_or(ColorToArgb(0, 210));
  backgroundColour = background.value_or(0);
  caption = text;
  const int32_t show = visible.value_or(1);
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindCheckBox, show, 1);
  // Must follow RegisterControl: the window handle is looked up through the window index of the
  // registered control.
  RegisterMnemonic(ControlHwnd(*this), GetControlId(), caption);
  if (show) RedrawControl();
  return GetControlId();
}

std::string SkinCheckBox::CheckBoxCaption(std::optional<std::string> text) {
  if (text) {
    caption = *text;
    RegisterMnemonic(ControlHwnd(*this), GetControlId(), caption);
    RedrawControl();
  }
  return caption;
}

// Setting the value already held redraws nothing.
int32_t SkinCheckBox::CheckBoxChecked(std::optional<int32_t> value) {
  if (value && *value != checked) {
    checked = *value;
    RedrawControl();
  }
  return checked;
}

void SkinCheckBox::SetCheckBoxTextColour(uint32_t argb) {
  textColour = argb;
  RedrawControl();
}

int32_t SkinCheckBox::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM,
                                    int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  switch (message) {
    case WM_DESTROY:
      ReleaseControlFont(kit, font);
      return 0;
    case MsgControlClick:
      if (disabled) return 0;
      // 0 becomes 1 and 1 becomes 0; any other value (a 2 set by the program shows as checked)
      // becomes 1.
      checked = checked == 1 ? 0 : 1;
      // The new state shows at once, also while the window still holds the box as its pressed
      // control after a mouse click.
      if (kit.CheckWindowIndex(w, c)) PaintPath(WM_MOUSEMOVE, w, c, 1);
      return 0;
    case WM_TIMER:
      FadeTimerTick(kit, hwnd, wParam, w, c, *this, fadeAlpha);
      return 0;
    case WM_PAINT:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (SkipsMousePaint(kit, message, disabled != 0, lastMessage, w, c, standalone)) return 0;
      PaintPath(message, w, c, standalone);
      return 0;
    default:
      return 0;
  }
}

// Layers are drawn bottom up: background, fill, glyph, caption, frame.
void SkinCheckBox::PaintPath(uint32_t message, int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  const RectF r = GetControlRect();
  // For x = 10 and width 100 the caption runs from 30 to 108, clear of the glyph, which ends at
  // 29.
  const RectF text{r.x + 20, r.y + 2, r.width - 22, r.height - 5.5f};
  const RectF glyph = CheckGlyphRect(r, textFormat);
  kit.PaintBackgroundUnder(w, c, r, fadeAlpha, standalone);
  if (GpGraphics* g = BackBuffer(kit, w)) {
    if (backgroundColour != 0) FillRectSolid(g, r, backgroundColour);
    lastCell = CheckGlyphCell(checked != 0, message);
    SkinImage& sprite = CheckGlyphSprite(kit);
    if (GpImage* img = sprite.GetImageHandle()) {
      // This value stands if the query below fails.
      Gdiplus::PixelFormat format = PixelFormat32bppARGB;
      gp::GdipGetImagePixelFormat(img, &format);
      GpBitmap* cell = nullptr;
      if (gp::GdipCloneBitmapArea(static_cast<float>(lastCell), 0, 17, 17, format,
                                  static_cast<GpBitmap*>(img), &cell) == GpOk &&
          cell) {
        gp::GdipDrawImageRect(g, cell, glyph.x, glyph.y, 17, 17);
        gp::GdipDisposeImage(cell);
      }
    }
    if (font) DrawSkinText(text, g, caption, font, textColour, textFormat, 0, 1, 0, textEffect);
    if (frameStyle != 0) DrawRectFrame(g, r, frameStyle);
  }
  // FadeStep turns 204 into 255 on the next tick, and the tick after that resets it and stops the
  // timer.
  fadeAlpha = 204;
  kit.FinishControlPaint(w, c, r, 204, standalone);
  // SkipsMousePaint compares against this, so a repeated mouse move is not painted again.
  lastMessage = static_cast<int32_t>(message);
}

}  // namespace kelvra
