/*
 * Keeps one vector of image lists for each kit, found by the kit's address, and serves the size
 * and drawing calls by looking the key up first; an unknown key gives size 0 and draws nothing.
 */
#include "skin/controls/image_list.h"

#include <map>

namespace kelvra {

std::vector<ImageListEntry>& ImageListRegistry(SkinKit& kit) {
  // The first call for a kit inserts an empty vector, so the reference returned below is valid for
  // any kit.
  static std::map<SkinKit*, std::vector<ImageListEntry>> registries;
  return registries[&kit];
}

int32_t FindImageList(SkinKit& kit, int32_t key) {
  auto& list = ImageListRegistry(kit);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].key == key) return static_cast<int32_t>(i) + 1;
  return 0;
}

int32_t ImageListCellWidth(SkinKit& kit, int32_t key) {
  int32_t p = FindImageList(kit, key);
  return p ? ImageListRegistry(kit)[static_cast<size_t>(p) - 1].width : 0;
}

int32_t ImageListCellSize(SkinKit& kit, int32_t key) {
  int32_t p = FindImageList(kit, key);
  return p ? ImageListRegistry(kit)[static_cast<size_t>(p) - 1].height : 0;
}

void DrawImageListImage(SkinKit& kit, int32_t key, GpGraphics* g, int32_t index, int32_t x,
                        int32_t y) {
  int32_t p = FindImageList(kit, key);
  if (!p) return;
  CallSubroutine(ImageListRegistry(kit)[static_cast<size_t>(p) - 1].draw,
                 {key, reinterpret_cast<intptr_t>(g), index, x, y});
}

}  // namespace kelvra
