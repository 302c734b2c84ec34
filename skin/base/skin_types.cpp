/*
 * Holds the colour and rectangle arithmetic the toolkit shares. These are stateless functions that
 * depend only on their arguments; SplitArgb does the unpacking for both ConvertArgbToColorRef and
 * IsColourDark.
 */
#include "skin/base/skin_types.h"

#include <cmath>

namespace kelvra {

uint32_t ColorToArgb(uint32_t colorref, int alpha) {
  if (alpha == 255) alpha = 254;
  uint32_t a = static_cast<uint32_t>(alpha) & 0xFFu;
  // Red sits in the low byte of a COLORREF but in bits 16 to 23 of ARGB, so red and blue trade
  // places: 0x00112233 with alpha 255 becomes 0xFE332211.
  uint32_t r = colorref & 0xFFu;
  uint32_t g = (colorref >> 8) & 0xFFu;
  uint32_t b = (colorref >> 16) & 0xFFu;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

int SplitArgb(uint32_t argb, int* alpha, int* red, int* green, int* blue) {
  int a = static_cast<int>((argb >> 24) & 0xFFu);
  if (alpha) *alpha = a;
  if (red) *red = static_cast<int>((argb >> 16) & 0xFFu);
  if (green) *green = static_cast<int>((argb >> 8) & 0xFFu);
  if (blue) *blue = static_cast<int>(argb & 0xFFu);
  return a;
}

uint32_t ConvertArgbToColorRef(uint32_t argb, uint8_t* alpha) {
  int a, r, g, b;
  SplitArgb(argb, &a, &r, &g, &b);
  if (alpha) *alpha = static_cast<uint8_t>(a);
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
         (static_cast<uint32_t>(b) << 16);
}

bool IsColourDark(uint32_t argb) {
  int r, g, b;
  SplitArgb(argb, nullptr, &r, &g, &b);
  // Counts the bright channels; exactly 125 is not bright. Pure blue counts 1 and is dark, yellow
  // counts 2 and is not.
  int bright = (r > 125) + (g > 125) + (b > 125);
  return bright < 2;
}

RectF MakeRectF(float x, float y, float width, float height, RectF& rect) {
  rect = RectF{x, y, width, height};
  return rect;
}

void AdjustRectF(float dx, float dy, float dw, float dh, RectF& rect) {
  rect.x = static_cast<float>(static_cast<double>(rect.x) + dx);
  rect.y = static_cast<float>(static_cast<double>(rect.y) + dy);
  rect.width = static_cast<float>(static_cast<double>(rect.width) + dw);
  rect.height = static_cast<float>(static_cast<double>(rect.height) + dh);
}

bool RectsOverlap(const RectF& a, const RectF& b) {
  const double ax = a.x, ay = a.y, aw = a.width, ah = a.height;
  const double bx = b.x, by = b.y, bw = b.width, bh = b.height;
  // Touching edges do not overlap: with a from x 0 to 10 and b starting at 10, the next test gets
  // 0, which is within the tolerance, and answers false.
  if (ax - (bx + bw) >= -kRectEpsilon) return false;
  if ((ax + aw) - bx <= kRectEpsilon) return false;
  if ((ay + ah) - by <= kRectEpsilon) return false;
  if (ay - (by + bh) >= -kRectEpsilon) return false;
  return true;
}

static int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

RectI ToWin32Rect(const RectF& r) {
  // The far edges are truncated after adding, unlike ToPixelRect, which truncates the size alone:
  // x 0.6 and width 1.6 give right = 2 here, but a width of 1 there.
  return RectI{Trunc(r.x), Trunc(r.y), Trunc(static_cast<double>(r.x) + r.width),
               Trunc(static_cast<double>(r.y) + r.height)};
}

PixelRect ToPixelRect(const RectF& r) {
  return PixelRect{Trunc(r.x), Trunc(r.y), Trunc(r.width), Trunc(r.height)};
}

std::optional<int> MnemonicCode(std::string_view caption) {
  size_t pos = caption.find('&');
  if (pos == std::string_view::npos) return std::nullopt;
  if (pos + 1 >= caption.size()) return 0;
  // Without the unsigned cast, a GBK lead byte such as 0xCE could come out as -50 instead of 206.
  return static_cast<int>(static_cast<unsigned char>(caption[pos + 1]));
}

}  // namespace kelvra
