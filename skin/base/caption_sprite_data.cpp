// placeholder until the generated strip is checked in
#include "skin/base/skin_kit.h"
namespace kelvra {
const std::vector<uint8_t>& CaptionSpritePng() {
  static const std::vector<uint8_t> png;
  return png;
}
}  // namespace kelvra
