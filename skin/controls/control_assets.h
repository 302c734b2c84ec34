// Pictures the controls carry in the program (drawn by tools/gen_assets.cpp).
#pragma once
#include <cstdint>
#include <vector>

namespace kelvra {

// The check-box glyph sprite: 68 x 17 RGBA PNG, four 17 x 17 cells (unchecked, unchecked hot,
// checked, checked hot).
const std::vector<uint8_t>& CheckGlyphSpritePng();
// The message-box icon strip: 200 x 40 RGBA PNG, five 40 x 40 cells (cross, exclamation mark,
// question mark, letter i, tick).
const std::vector<uint8_t>& MessageBoxIconStripPng();

}  // namespace kelvra
