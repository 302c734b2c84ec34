// The frame outline of an opaque window (the dark ring and the light ring inside it), drawn
// from a kept small drawing of it: the outline of a window of any size is its four corners and
// straight edges, so a drawing of a small window of the same inset and corner gives every pixel
// of it, and a full redraw blends only the pixels along the edges instead of having the
// rasteriser cover the whole window.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace kelvra {

class WindowOutline {
 public:
  // Blends the outline of a width x height window with the inset and corner value onto the
  // 32-bit DIB section `section` (after the caller's drawing into it is flushed). False when
  // it cannot (the window is smaller than the kept drawing, or the section is not 32-bit):
  // the caller then draws the outline itself.
  bool Draw(HBITMAP section, int32_t width, int32_t height, int32_t inset, int32_t corner);

  // The side of the kept drawing for an inset: the corners and a straight middle.
  static int32_t Side(int32_t inset) { return 2 * Band(inset) + 2; }
  static int32_t Band(int32_t inset) { return inset + 12; }

 private:
  bool Prepare(int32_t inset, int32_t corner);

  std::vector<uint32_t> pixels_;  // non-premultiplied ARGB, rows top-down, Side x Side
  int32_t inset_ = -1, corner_ = -1;
};

}  // namespace kelvra
