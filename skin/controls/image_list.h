// The kit's registry of image lists that list views and tab controls look their images up in.
// Nothing in the program adds an entry, so every lookup finds nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "skin/controls/control_common.h"

namespace kelvra {

struct ImageListEntry {
  int32_t key = 0;
  // Called as routine(key, graphics, image index, x, y).
  SkinSubroutine draw;
  int32_t width = 0, height = 0;
};

std::vector<ImageListEntry>& ImageListRegistry(SkinKit& kit);
// 1-based position of the entry with that key, 0 when absent.
int32_t FindImageList(SkinKit& kit, int32_t key);
int32_t ImageListCellWidth(SkinKit& kit, int32_t key);
int32_t ImageListCellSize(SkinKit& kit, int32_t key);
void DrawImageListImage(SkinKit& kit, int32_t key, GpGraphics* g, int32_t index, int32_t x,
                        int32_t y);

}  // namespace kelvra
