// Whole-pixel points and rectangles used by the container's layout rules.
#pragma once

namespace kelvra {

// TODO(merge): RectF comes from the toolkit base once it lands.
struct RectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

struct IntPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

struct IntRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

}  // namespace kelvra
