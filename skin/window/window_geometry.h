// Whole-pixel points and rectangles used by the container's layout rules.
#pragma once

#include "skin/base/skin_types.h"

namespace kelvra {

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
