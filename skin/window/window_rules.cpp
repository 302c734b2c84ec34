/*
 * Computes numbers for the window code without keeping state or calling the system: hit zones,
 * caption layout, size limits, animation frames and picture slices. The caption functions must
 * change together, since button slots, button positions, text box and minimum width share 28
 * pixels a button and 11 more for close. The wipe helpers build on one another, from extent to
 * step to cut.
 */
#include "skin/window/window_rules.h"

#include <cmath>

namespace kelvra {

namespace {
constexpr double kEpsilon = 1e-7;

int Trunc(double v) { return static_cast<int>(v); }
}  // namespace

// Going through int16 keeps the sign, which coordinates left of the primary screen need: 0xFFFB
// gives -5, not 65531.
int GetLowWord(std::int64_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

int GetHighWord(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF)) >> 16;
}

std::int64_t PackPoint(int x, int y) {
  std::uint32_t packed =
      (static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF);
  return static_cast<std::int64_t>(packed);
}

bool PointInRectF(const RectF& r, int x, int y) {
  double left = r.x, top = r.y, right = static_cast<double>(r.x) + r.width,
         bottom = static_cast<double>(r.y) + r.height;
  // Left and top edges count as inside, right and bottom ones don't, so a point on a shared edge
  // hits one neighbour.
  return x - left >= -kEpsilon && y - top >= -kEpsilon && x - right < -kEpsilon &&
         y - bottom < -kEpsilon;
}

// Top is tested before bottom and left before right, which settles overlaps in tiny windows. At
// width 200 the right zone starts at x = 191.
BorderZone BorderZoneAt(int x, int y, int width, int height) {
  bool near_right = static_cast<double>(width) - x < 10.0 - kEpsilon;
  bool near_bottom = static_cast<double>(height) - y < 10.0 - kEpsilon;
  if (y < 8) {
    if (x < 10) return BorderZone::kTopLeft;
    if (near_right) return BorderZone::kTopRight;
    return BorderZone::kTop;
  }
  if (near_bottom) {
    if (x < 10) return BorderZone::kBottomLeft;
    if (near_right) return BorderZone::kBottomRight;
    return BorderZone::kBottom;
  }
  if (x < 8) return BorderZone::kLeft;
  if (near_right) return BorderZone::kRight;
  return BorderZone::kNone;
}

int BorderZoneCursorId(BorderZone zone) {
  constexpr int kSizeNwse = 32642, kSizeNesw = 32643, kSizeWe = 32644, kSizeNs = 32645;
  switch (zone) {
    case BorderZone::kTopLeft:
    case BorderZone::kBottomRight:
      return kSizeNwse;
    case BorderZone::kTopRight:
    case BorderZone::kBottomLeft:
      return kSizeNesw;
    case BorderZone::kTop:
    case BorderZone::kBottom:
      return kSizeNs;
    case BorderZone::kLeft:
    case BorderZone::kRight:
      return kSizeWe;
    case BorderZone::kNone:
      break;
  }
  return 0;
}

// Places buttons from right to left: with width 400 and inset 5, close starts at 353 and the next
// button at 325.
std::vector<CaptionButtonSlot> CaptionButtonSlots(int bits, int width, int inset) {
  std::vector<CaptionButtonSlot> slots;
  if (bits == 0) return slots;
  int x = width - inset - 3;
  int y = inset + 1;
  if (bits & kCaptionCloseBit) {
    x -= 39;
    slots.push_back({kCaptionCloseBit, {x, y, 39, 19}});
  }
  for (int b : {8, 16, 32, 64, 128, 256}) {
    if (bits & b) {
      x -= 28;
      slots.push_back({b, {x, y, 28, 19}});
    }
  }
  return slots;
}

// Close is 39 wide, so 11 is taken off once and each button then steps by 28; button_count has to
// include close for these to match CaptionButtonSlots.
std::vector<int> LayoutCaptionButtonXs(int bits, int button_count, int width, int inset) {
  std::vector<int> xs;
  if (bits == 0) return xs;
  int x = width - inset - 3;
  if (bits & kCaptionCloseBit) x -= 11;
  for (int i = 0; i < button_count; ++i) {
    x -= 28;
    xs.push_back(x);
  }
  return xs;
}

// Ends two pixels before the leftmost button: width 400, inset 5, an icon and three buttons with
// close give x = 33 and w = 262.
RectF CaptionTextBox(int bits, int button_count, int width, int inset) {
  int c = (bits & kCaptionCloseBit) ? 11 : 0;
  int x = (bits & kCaptionIconBit) ? inset + 28 : inset + 8;
  int y = inset + 6;
  int w = width - (inset + 5 + 28 * button_count + c) - x;
  return RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), 17.0f};
}

IntPoint CaptionIconOrigin(int inset) { return {inset + 6, inset + 6}; }

WorkArea WorkAreaFromRect(int left, int top, int right, int bottom) {
  return WorkArea{left, top, right - left + 1, bottom - top + 1};
}

MinMaxAnswer MinMaxFor(const WorkArea& work, int caption_button_count, int caption_bits) {
  MinMaxAnswer a;
  a.max_size = {work.width, work.height - 1};
  a.max_position = {work.left, work.top};
  int close = (caption_bits & kCaptionCloseBit) ? 11 : 0;
  a.min_track_size = {40 + 28 * caption_button_count + close, 40};
  return a;
}

bool StateChangeRuleApplies(unsigned flags, bool becoming_minimised) {
  constexpr unsigned kNoMove = 0x0002, kShowWindow = 0x0040;
  // Bit 15 is the sign of the 16-bit value, so below zero means it is set.
  bool bit15 = static_cast<std::int16_t>(static_cast<std::uint16_t>(flags & 0xFFFF)) < 0;
  return bit15 && !(flags & kNoMove) && (flags & kShowWindow) && becoming_minimised;
}

IntPoint StateChangePosition(int screen_width, int screen_height, int cx) {
  return {screen_width - cx, screen_height};
}

bool MnemonicMatches(int key_code, int virtual_key) {
  auto fold = [](int v) {
    int c = v & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return c;
  };
  return fold(key_code) == fold(virtual_key);
}

bool AltHeld(std::int64_t key_lparam) { return ((key_lparam >> 29) & 1) != 0; }

FadeTick NextFadeTick(int fade_alpha) {
  if (fade_alpha >= 255) return {true, 0};
  return {false, fade_alpha + 51};
}

std::vector<int> ShowFadeAlphas(int window_alpha, bool animate) {
  std::vector<int> alphas;
  if (!animate) return alphas;
  int target = window_alpha == -1 ? 255 : window_alpha;
  // Whole-number step: for -1 it is 255 / 25 = 10, so the list runs 0, 10 and on to 240, then 254.
  int step = target / 25;
  for (int i = 1; i <= 25; ++i) alphas.push_back(step * (i - 1));
  alphas.push_back(254);
  return alphas;
}

int CloseFrameCount(int style) { return style == 2 ? 20 : 25; }

// Frame 1 still has start_alpha; from 255 with style 2 the step is 12, and frame 20 ends at 27,
// not 0.
int CloseFrameAlpha(int start_alpha, int style, int frame) {
  int step = start_alpha / CloseFrameCount(style);
  return start_alpha - step * (frame - 1);
}

std::vector<ZoomFrame> ZoomFrames(int width, int height) {
  std::vector<ZoomFrame> frames;
  int k = 0;
  for (int j = 1; j <= 20; ++j) {
    IntRect r;
    // True from j = 4 on. The first three frames grow the rectangle, then k shrinks it by 2 a
    // frame: width 200 goes 201, 203, 204, 208 and down to 176 at j = 20.
    if (1.5 * j - 5 > kEpsilon) {
      k += 2;
      r.x = r.y = Trunc(k / 2.0 - 5);
      r.width = width + 10 - k;
      r.height = height + 10 - k;
    } else {
      r.x = r.y = Trunc(-1.5 * j / 2);
      r.width = Trunc(width + 1.5 * j);
      r.height = Trunc(height + 1.5 * j);
    }
    int sleep = (15 - j > kEpsilon) ? Trunc(15.0 - j) : 1;
    frames.push_back({r, sleep});
  }
  return frames;
}

int WipeExtent(int style, int width, int height) {
  return (style == 3 || style == 4) ? width : height;
}

int WipeCutStep(int style, int width, int height) { return WipeExtent(style, width, height) / 25; }

// Frame 1 cuts nothing; an extent of 500 steps by 20, so frame 25 cuts 480. Below 25 the step is
// 0.
int WipeCut(int style, int width, int height, int frame) {
  return (frame - 1) * WipeCutStep(style, width, height);
}

int WipeLineAlpha(int frame_alpha, int kept, int line) {
  int ramp_start = kept - 100;
  if (line < ramp_start) return frame_alpha;
  return Trunc(frame_alpha / 100.0 * (kept - line));
}

IntRect WipeLineRect(int style, int width, int height, int line) {
  switch (style) {
    case 3:
      return {width - line, 0, 1, height};
    case 4:
      return {line - 1, 0, 1, height};
    case 5:
      return {0, height - line, width, 1};
    default:
      return {0, line - 1, width, 1};
  }
}

// Corners keep their size and the rest stretches: a 30-wide image whose centre starts at 10 and is
// 10 wide, drawn 100 wide, gets a middle of 80.
std::array<SlicePart, 9> NineSliceParts(const RectF& d, const RectF& c, float iw, float ih) {
  float rw = iw - c.x - c.width;
  float bh = ih - c.y - c.height;
  float mw = d.width - c.x - rw;
  float mh = d.height - c.y - bh;
  float mid_src_w = iw - c.x - rw;
  return {{
      {{d.x, d.y, c.x, c.y}, {0, 0, c.x, c.y}},
      {{d.x + c.x, d.y, mw, c.y}, {c.x, 0, mid_src_w, c.y}},
      {{d.x + d.width - rw, d.y, rw, c.y}, {iw - rw, 0, rw, c.y}},
      {{d.x, d.y + c.y, c.x, mh}, {0, c.y, c.x, c.height}},
      {{d.x + c.x, d.y + c.y, mw, mh}, {c.x, c.y, c.width, c.height}},
      {{d.x + d.width - rw, d.y + c.y, rw, mh}, {iw - rw, c.y, rw, c.height}},
      {{d.x, d.y + d.height - bh, c.x, bh}, {0, ih - bh, c.x, bh}},
      {{d.x + c.x, d.y + d.height - bh, mw, bh}, {c.x, ih - bh, mid_src_w, bh}},
      {{d.x + d.width - rw, d.y + d.height - bh, rw, bh}, {iw - rw, ih - bh, rw, bh}},
  }};
}

int FadeExtent(int image_extent) { return image_extent > 100 ? 100 : image_extent / 2; }

IntPoint ThemePixel(int image_width, int image_height) {
  return {Trunc(image_width * 0.85), Trunc(image_height * 0.85)};
}

int ClampAlpha(int alpha) { return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha); }

// For ih = 300 and m = 5 the band is 100 high from y = 206 to 306, one pixel past the picture's
// end at 305.
RectF BottomEdgeBand(int m, int iw, int ih) {
  int fy = FadeExtent(ih);
  return RectF{static_cast<float>(m), static_cast<float>(ih + m - fy + 1),
               static_cast<float>(iw + m), static_cast<float>(fy)};
}

RectF RightEdgeBand(int m, int iw, int ih) {
  int fx = FadeExtent(iw);
  return RectF{static_cast<float>(iw + m - fx + 1), static_cast<float>(m), static_cast<float>(fx),
               static_cast<float>(ih + m)};
}

// The alpha is masked, not clamped, so 256 would become 0; use ClampAlpha first when it may be out
// of range.
std::uint32_t SetArgbAlpha(std::uint32_t argb, int alpha) {
  return (argb & 0x00FFFFFFu) | ((static_cast<std::uint32_t>(alpha) & 0xFFu) << 24);
}

}  // namespace kelvra
