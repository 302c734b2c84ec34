#include "skin/window/stretched_background.h"

#include <algorithm>

#include "skin/base/drawing.h"
#include "skin/window/skin_window.h"
#include "skin/window/window_rules.h"

namespace kelvra {

GpGraphics* KeptSurface::Make(int32_t width, int32_t height) {
  Reset();
  if (width <= 0 || height <= 0) return nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) return nullptr;
  // Made as the window's own surface is, from the same pool.
  GpGraphics* g = nullptr;
  BuildSurface(width, height, dc_, bitmap_, previous_, g);
  if (!bitmap_ || !g) {
    if (g) gp::GdipDeleteGraphics(g);
    Reset();
    return nullptr;
  }
  return g;
}

bool KeptSurface::CopyTo(GpGraphics* target, HDC targetDc, int32_t x, int32_t y, int32_t width,
                         int32_t height) const {
  gp::GdipFlush(target, Gdiplus::FlushIntentionSync);
  return BitBlt(targetDc, x, y, width, height, dc_, 0, 0, SRCCOPY) != 0;
}

void KeptSurface::Reset() {
  GpGraphics* none = nullptr;
  ReleaseSurface(dc_, bitmap_, previous_, none);
}

void StretchedBackground::Reset() {
  surface_.Reset();
  image_ = nullptr;
  generation_ = 0;
  width_ = height_ = 0;
  argb_ = 0;
}

bool StretchedBackground::Holds(Gdiplus::GpImage* image, uint64_t generation, int32_t width,
                                int32_t height, uint32_t argb) const {
  // A key of the picture's bytes holds for any image decoded from them; a generation only for
  // the same image object.
  return surface_.Made() && (image_ == image || (generation >> 63) != 0) &&
         generation_ == generation && width_ == width && height_ == height && argb_ == argb;
}

bool StretchedBackground::Prepare(Gdiplus::GpImage* image, uint64_t generation, int32_t width,
                                  int32_t height, uint32_t argb) {
  if (Holds(image, generation, width, height, argb)) return true;
  Reset();
  if (!image) return false;
  // The same drawing as straight onto the window's surface: the colour, then the picture.
  GpGraphics* g = surface_.Make(width, height);
  if (!g) return false;
  gp::GdipGraphicsClear(g, argb);
  gp::GdipDrawImageRect(g, image, 0, 0, static_cast<float>(width), static_cast<float>(height));
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  gp::GdipDeleteGraphics(g);
  image_ = image;
  generation_ = generation;
  width_ = width;
  height_ = height;
  argb_ = argb;
  return true;
}

bool StretchedBackground::Draw(GpGraphics* target, HDC targetDc, Gdiplus::GpImage* image,
                               uint64_t generation, int32_t x, int32_t y, int32_t width,
                               int32_t height, uint32_t argb) {
  if (!image) return true;
  if (!target || !targetDc || !Prepare(image, generation, width, height, argb)) return false;
  return surface_.CopyTo(target, targetDc, x, y, width, height);
}

void DrawOwnSizeBackground(GpGraphics* g, Gdiplus::GpImage* image, int32_t m, int32_t bands,
                           uint32_t colour) {
  UINT w = 0, h = 0;
  gp::GdipGetImageWidth(image, &w);
  gp::GdipGetImageHeight(image, &h);
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  gp::GdipDrawImageRect(g, image, static_cast<float>(m), static_cast<float>(m),
                        static_cast<float>(iw), static_cast<float>(ih));
  if (bands != 0) {
    FillGradientRect(g, BottomEdgeBand(m, iw, ih), ColorToArgb(colour, 0),
                     ColorToArgb(colour, 255), 1);
    FillGradientRect(g, RightEdgeBand(m, iw, ih), ColorToArgb(colour, 0),
                     ColorToArgb(colour, 255), 0);
  }
}

void OwnSizeBackground::Reset() {
  surface_.Reset();
  image_ = nullptr;
  key_ = 0;
  inset_ = -1;
  bands_ = width_ = height_ = 0;
  colour_ = 0;
}

bool OwnSizeBackground::Prepare(Gdiplus::GpImage* image, uint64_t key, int32_t inset,
                                int32_t bands, uint32_t colour, int32_t width, int32_t height) {
  // A key of the picture's bytes holds for any image decoded from them; a generation only for
  // the same image object.
  if (surface_.Made() && (image_ == image || (key >> 63) != 0) && key_ == key &&
      inset_ == inset && bands_ == bands && colour_ == colour && width_ == width &&
      height_ == height)
    return true;
  Reset();
  GpGraphics* g = surface_.Make(width, height);
  if (!g) return false;
  // Cleared as the window's surface is.
  ClearSurface(g, surface_.Bitmap(), ColorToArgb(colour, 255));
  DrawOwnSizeBackground(g, image, inset, bands, colour);
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  gp::GdipDeleteGraphics(g);
  image_ = image;
  key_ = key;
  inset_ = inset;
  bands_ = bands;
  colour_ = colour;
  width_ = width;
  height_ = height;
  return true;
}

bool OwnSizeBackground::Draw(GpGraphics* target, HDC targetDc, Gdiplus::GpImage* image,
                             uint64_t key, int32_t inset, int32_t bands, uint32_t colour,
                             int32_t surfaceWidth, int32_t surfaceHeight) {
  if (!image) return true;
  if (!target || !targetDc) return false;
  UINT w = 0, h = 0;
  gp::GdipGetImageWidth(image, &w);
  gp::GdipGetImageHeight(image, &h);
  // The picture and its bands end within two insets and a pixel of its own size; two pixels
  // more hold whatever the smoothing touches beside them.
  const int32_t width = std::min<int32_t>(surfaceWidth, static_cast<int32_t>(w) + 2 * inset + 3);
  const int32_t height = std::min<int32_t>(surfaceHeight, static_cast<int32_t>(h) + 2 * inset + 3);
  if (!Prepare(image, key, inset, bands, colour, width, height)) return false;
  return surface_.CopyTo(target, targetDc, 0, 0, width, height);
}

}  // namespace kelvra
