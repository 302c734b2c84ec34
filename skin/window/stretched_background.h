// The background picture of a window stretched to the window's inner size, kept for the next
// full redraw: a redraw at the same size copies it instead of resampling the picture again.
#pragma once
#include <windows.h>

#include <cstdint>

#include "skin/base/gdiplus_api.h"

namespace kelvra {

class StretchedBackground {
 public:
  StretchedBackground() = default;
  ~StretchedBackground();
  StretchedBackground(const StretchedBackground&) = delete;
  StretchedBackground& operator=(const StretchedBackground&) = delete;

  // Draws `image` stretched to width x height at (x, y) of `target` over the opaque colour
  // `argb`, from the kept copy when it was made for the same picture (`generation` is its
  // SkinImage::PictureKey), size and colour (`image` null draws nothing). `target` is the graphics of `targetDc`; false when
  // nothing could be kept (the caller then draws the picture itself).
  bool Draw(GpGraphics* target, HDC targetDc, Gdiplus::GpImage* image, uint64_t generation,
            int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);
  // Makes the copy for that image, size and colour now (a hidden window about to be shown).
  bool Prepare(Gdiplus::GpImage* image, uint64_t generation, int32_t width, int32_t height,
               uint32_t argb);
  // Forgets the copy: the picture changed.
  void Reset();
  bool Holds(Gdiplus::GpImage* image, uint64_t generation, int32_t width, int32_t height,
             uint32_t argb) const;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  Gdiplus::GpImage* image_ = nullptr;
  uint64_t generation_ = 0;
  int32_t width_ = 0, height_ = 0;
  uint32_t argb_ = 0;
};

}  // namespace kelvra
