#include "skin/window/stretched_background.h"

#include "skin/base/drawing.h"

namespace kelvra {

StretchedBackground::~StretchedBackground() { Reset(); }

void StretchedBackground::Reset() {
  if (dc_ && previous_) SelectObject(dc_, previous_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  image_ = nullptr;
  generation_ = 0;
  width_ = height_ = 0;
  argb_ = 0;
}

bool StretchedBackground::Holds(Gdiplus::GpImage* image, uint64_t generation, int32_t width,
                                int32_t height, uint32_t argb) const {
  // A key of the picture's bytes holds for any image decoded from them; a generation only for
  // the same image object.
  return dc_ && (image_ == image || (generation >> 63) != 0) && generation_ == generation &&
         width_ == width && height_ == height && argb_ == argb;
}

bool StretchedBackground::Prepare(Gdiplus::GpImage* image, uint64_t generation, int32_t width,
                                  int32_t height, uint32_t argb) {
  if (Holds(image, generation, width, height, argb)) return true;
  Reset();
  if (!image || width <= 0 || height <= 0) return false;
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) return false;
  bitmap_ = CreateRgbSection(dc_, width, height);
  if (!bitmap_) {
    Reset();
    return false;
  }
  previous_ = SelectObject(dc_, bitmap_);
  // The same drawing as straight onto the window's surface: the colour, then the picture.
  GpGraphics* g = nullptr;
  if (gp::GdipCreateFromHDC(dc_, &g) != Gdiplus::Ok) {
    Reset();
    return false;
  }
  gp::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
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
  gp::GdipFlush(target, Gdiplus::FlushIntentionSync);
  return BitBlt(targetDc, x, y, width, height, dc_, 0, 0, SRCCOPY) != 0;
}

}  // namespace kelvra
