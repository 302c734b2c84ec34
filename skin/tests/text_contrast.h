// Tests: how well a text drawn into a skinned window's back buffer reads. Header only; included
// by the Windows tests that check captions, labels and list texts over the skins.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "skin/base/window_record.h"

namespace kelvra::testing_contrast {

inline double Luminance(uint32_t rgb) {
  auto lin = [](double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin((rgb >> 16) & 255) + 0.7152 * lin((rgb >> 8) & 255) + 0.0722 * lin(rgb & 255);
}

// In the rectangle (window pixels) of the back buffer: the most common lightness is the
// background (the text covers the lesser part), the pixel that differs most from it the text;
// their contrast ratio. 0 when the buffer cannot be read or the rectangle is empty.
inline double TextContrast(const WindowRecord& rec, RECT r) {
  if (!rec.composeDc) return 0;
  GdiFlush();
  HBITMAP bmp = static_cast<HBITMAP>(GetCurrentObject(rec.composeDc, OBJ_BITMAP));
  DIBSECTION ds{};
  if (GetObjectW(bmp, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits) return 0;
  const int bw = ds.dsBm.bmWidth, bh = std::abs(ds.dsBm.bmHeight);
  std::vector<double> l;
  for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(bh, r.bottom); ++y) {
    const int row = ds.dsBm.bmHeight > 0 ? bh - 1 - y : y;
    for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(bw, r.right); ++x)
      l.push_back(Luminance(
          static_cast<const uint32_t*>(ds.dsBm.bmBits)[static_cast<size_t>(row) * bw + x] &
          0xFFFFFF));
  }
  if (l.empty()) return 0;
  std::vector<double> sorted = l;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double face = sorted[sorted.size() / 2];
  double extreme = face;
  for (double v : l)
    if (std::abs(v - face) > std::abs(extreme - face)) extreme = v;
  return (std::max(face, extreme) + 0.05) / (std::min(face, extreme) + 0.05);
}

}  // namespace kelvra::testing_contrast
