// The background picture of a window stretched to the window's inner size, kept for the next
// full redraw: a redraw at the same size copies it instead of resampling the picture again.
#pragma once
#include <windows.h>

#include <cstdint>

#include "skin/base/gdiplus_api.h"

namespace kelvra {

// A memory surface that a kept drawing lives on: made at a size, drawn on once, copied out.
class KeptSurface {
 public:
  KeptSurface() = default;
  ~KeptSurface() { Reset(); }
  KeptSurface(const KeptSurface&) = delete;
  KeptSurface& operator=(const KeptSurface&) = delete;

  // Makes a fresh width x height surface (the one before goes) and gives a graphics on it, set
  // up as a window's surface is (the caller deletes it); null when it could not be made.
  GpGraphics* Make(int32_t width, int32_t height);
  // Copies the surface's top-left width x height to (x, y) of `targetDc` once what `target` (its
  // graphics) has pending is drawn.
  bool CopyTo(GpGraphics* target, HDC targetDc, int32_t x, int32_t y, int32_t width,
              int32_t height) const;
  bool Made() const { return dc_ != nullptr; }
  HBITMAP Bitmap() const { return bitmap_; }
  void Reset();

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

class StretchedBackground {
 public:
  StretchedBackground() = default;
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
  KeptSurface surface_;
  Gdiplus::GpImage* image_ = nullptr;
  uint64_t generation_ = 0;
  int32_t width_ = 0, height_ = 0;
  uint32_t argb_ = 0;
};

// The corner of an opaque window's background that its picture covers when drawn at its own
// size (style 0): the picture over the theme colour with the bands that fade its bottom and
// right edges into the colour. Outside that corner the background is the colour alone, so the
// corner is drawn once, at the very coordinates it has on the window, and copied in afterwards.
class OwnSizeBackground {
 public:
  OwnSizeBackground() = default;
  OwnSizeBackground(const OwnSizeBackground&) = delete;
  OwnSizeBackground& operator=(const OwnSizeBackground&) = delete;

  // Over a `target` (the graphics of `targetDc`, a surface of surfaceWidth x surfaceHeight)
  // already cleared to the theme colour (a COLORREF, opaque): the picture at (inset, inset),
  // with the edge bands when `bands` is nonzero, from the kept drawing when it was made for the
  // same picture (`key` is its SkinImage::PictureKey), inset, colour, bands and surface size.
  // False when nothing could be kept (the caller then draws the picture itself).
  bool Draw(GpGraphics* target, HDC targetDc, Gdiplus::GpImage* image, uint64_t key,
            int32_t inset, int32_t bands, uint32_t colour, int32_t surfaceWidth,
            int32_t surfaceHeight);
  void Reset();

 private:
  bool Prepare(Gdiplus::GpImage* image, uint64_t key, int32_t inset, int32_t bands, uint32_t argb,
               int32_t width, int32_t height);  // colour as for Draw

  KeptSurface surface_;
  Gdiplus::GpImage* image_ = nullptr;
  uint64_t key_ = 0;
  int32_t inset_ = -1, bands_ = 0, width_ = 0, height_ = 0;
  uint32_t colour_ = 0;
};

// Draws `image` at its own size at (inset, inset) onto `g` and, when `bands` is nonzero, the
// bands that fade its bottom and right edges into the theme colour (a COLORREF).
void DrawOwnSizeBackground(GpGraphics* g, Gdiplus::GpImage* image, int32_t inset, int32_t bands,
                           uint32_t colour);

}  // namespace kelvra
