/*
 * Draw checks the section, has Prepare rasterise the small outline unless the kept one matches,
 * then blends that drawing's pixels onto the section by hand. Pixels in the edge bands are mapped
 * back into the small square, so the inside of the window is not visited. Prepare empties the
 * cache before drawing, so after a failure the next call tries again.
 */
#include "skin/window/window_outline.h"

#include "skin/base/drawing.h"
#include "skin/base/gdiplus_api.h"

namespace kelvra {

bool WindowOutline::Prepare(int32_t inset, int32_t corner) {
  if (inset == inset_ && corner == corner_ && !pixels_.empty()) return true;
  pixels_.clear();
  inset_ = corner_ = -1;
  const int32_t side = Side(inset);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(side) * side, 0);
  GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromScan0(side, side, side * 4, PixelFormat32bppARGB,
                                    reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != GpOk)
    return false;
  GpGraphics* g = nullptr;
  bool drawn = false;
  if (gp::GdipGetImageGraphicsContext(bitmap, &g) == GpOk) {
    // As on the window's surface (BuildSurface).
    gp::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
    DrawOutlineShape(g, side, side, inset, corner);
    gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
    gp::GdipDeleteGraphics(g);
    drawn = true;
  }
  // The bitmap draws straight into the vector's memory, so it goes before the pixels are handed on
  // or freed.
  gp::GdipDisposeImage(bitmap);
  if (!drawn) return false;
  pixels_ = std::move(pixels);
  inset_ = inset;
  corner_ = corner;
  return true;
}

bool WindowOutline::Draw(HBITMAP section, int32_t width, int32_t height, int32_t inset,
                         int32_t corner) {
  const int32_t side = Side(inset), band = Band(inset);
  // At least one whole kept drawing must fit, so opposite bands can't overlap and blend a pixel
  // twice.
  if (width < side || height < side || !section) return false;
  DIBSECTION ds{};
  if (GetObjectW(section, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits ||
      ds.dsBm.bmBitsPixel != 32 || ds.dsBm.bmWidth < width || ds.dsBm.bmHeight < height)
    return false;
  if (!Prepare(inset, corner)) return false;
  // GDI may still hold batched drawing, which must land before the bits are touched directly.
  GdiFlush();
  const bool bottomUp = ds.dsBmih.biHeight > 0;
  auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
  const int32_t stride = ds.dsBm.bmWidthBytes;
  // The kept drawing's column (row) for a window column (row): the corners from their own
  // corner, the straight middle from the middle.
  auto from = [&](int32_t v, int32_t extent) {
    // With inset 4, band is 16 and side 34: in a 200-wide window column 100 reads column 16 and
    // column 190 reads column 24.
    if (v < band) return v;
    if (v >= extent - band) return v - (extent - side);
    return band;
  };
  auto blend = [&](int32_t x, int32_t y) {
    const uint32_t s = pixels_[static_cast<std::size_t>(from(y, height)) * side + from(x, width)];
    const uint32_t a = s >> 24;
    if (a == 0) return;
    const int32_t row = bottomUp ? ds.dsBm.bmHeight - 1 - y : y;
    auto* p = reinterpret_cast<uint32_t*>(bits + static_cast<std::size_t>(row) * stride) + x;
    const uint32_t d = *p;
    auto mix = [&](int shift) {
      const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
      // Adding 127 rounds to nearest: black at alpha 128 over 255 gives (255 * 127 + 127) / 255 =
      // 127.
      return ((sc * a + dc * (255 - a) + 127) / 255) << shift;
    };
    const uint32_t da = d >> 24;
    const uint32_t oa = a + (da * (255 - a) + 127) / 255;
    *p = (oa << 24) | mix(16) | mix(8) | mix(0);
  };
  for (int32_t y = 0; y < height; ++y) {
    if (y < band || y >= height - band) {
      for (int32_t x = 0; x < width; ++x) blend(x, y);
    } else {
      for (int32_t x = 0; x < band; ++x) blend(x, y);
      for (int32_t x = width - band; x < width; ++x) blend(x, y);
    }
  }
  return true;
}

}  // namespace kelvra
