// The controls' own rules without a window: looks and fade sequences of the buttons, tile
// layout, scroll arithmetic (with the empty range and the thumb that fills its track), message-
// box buttons, icons and layout, the check glyph cells and the tab strip geometry.
#include <gtest/gtest.h>

#include "skin/controls/check_box.h"
#include "skin/controls/image_button.h"
#include "skin/controls/message_box.h"
#include "skin/controls/push_button.h"
#include "skin/controls/scroll_bar.h"
#include "skin/controls/tab_control.h"
#include "skin/tests/controls_fixture.h"

namespace kelvra::test {
namespace {

// Disabled wins over any message, as the last two rows show. Focus changes the look for a plain
// paint but not for a move or a release, and the hover look alone starts its fade at 153.
TEST(ControlRules, PushButtonLooksAndFadeSequences) {
  struct Case {
    uint32_t message;
    bool disabled, focused;
    int32_t look, alpha;
  } cases[] = {
      {WM_PAINT, false, false, LookNormal, 204},   {WM_PAINT, false, true, LookFocused, 204},
      {WM_MOUSEMOVE, false, true, LookHover, 153}, {WM_LBUTTONDOWN, false, false, LookPressed, 204},
      {WM_LBUTTONUP, false, true, LookPressed, 204}, {WM_PAINT, true, true, LookDisabled, 204},
      {WM_MOUSEMOVE, true, false, LookDisabled, 204},
  };
  for (const Case& c : cases) {
    LookChoice l = ChoosePushButtonLook(c.message, c.disabled, c.focused);
    EXPECT_EQ(l.look, c.look) << c.message;
    EXPECT_EQ(l.fadeAlpha, c.alpha) << c.message;
  }
  // From 204 one blend at 255, then the timer stops; from 153 two blends.
  for (auto [start, expected] : {std::pair<int, std::vector<int>>{204, {255}},
                                 std::pair<int, std::vector<int>>{153, {204, 255}},
                                 std::pair<int, std::vector<int>>{51, {102, 153, 204, 255}}}) {
    // FadeStep advances its argument by 51 and returns the new alpha: 153 gives 204, then 255. The
    // call after 255 returns nothing, which ends the loop, and leaves the argument at 0 for the
    // next fade.
    int32_t a = start;
    std::vector<int> seen;
    while (auto next = FadeStep(a)) seen.push_back(*next);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(a, 0);
  }
  // The pressed look is dark at the top and clear at the bottom; hover has the blue bottom.
  auto pressed = PushButtonPalette(LookPressed);
  EXPECT_EQ(pressed[1], ColorToArgb(0, 60));
  EXPECT_EQ(pressed[2], ColorToArgb(0xFFFFFF, 0));
  EXPECT_EQ(PushButtonPalette(LookHover)[2], ColorToArgb(RGB(0, 136, 255), 110));
  // Light captions (white alpha 200) get a dark face in every look; dark ones the light face.
  EXPECT_TRUE(IsLightCaption(ColorToArgb(0xFFFFFF, 200)));
  EXPECT_FALSE(IsLightCaption(ColorToArgb(0, 210)));
  // White alone is not enough: at alpha 60 the caption is too faint to count as light.
  EXPECT_FALSE(IsLightCaption(ColorToArgb(0xFFFFFF, 60)));
  for (int32_t look : {LookDisabled, LookNormal, LookHover, LookPressed, LookFocused}) {
    // The low 24 bits are the colour, here black, and the top byte is the alpha, at least 140 so
    // that a light caption stays readable.
    EXPECT_EQ(PushButtonPalette(look, true)[0] & 0xFFFFFF, 0u) << look;
    EXPECT_GE(PushButtonPalette(look, true)[0] >> 24, 140u) << look;
  }
}

TEST(ControlRules, ImageButtonLayoutAndLooks) {
  // A margin of 4 surrounds the tile and 2 separate icon and text. Stacked: the icon starts at 24
  // and is 48 high, the text starts at 24 + 48 + 2 = 74 and ends at 108, 4 above the bottom.
  TileLayout v = ImageButtonLayout(RectF{10, 20, 80, 92}, true, true, 48, 48);
  EXPECT_EQ(v.icon, (RectF{14, 24, 72, 48}));
  EXPECT_EQ(v.text, (RectF{14, 74, 72, 34}));
  // Side by side the icon takes the full inner height, 40 - 8 = 32, and the text starts at 4 + 24
  // + 2 = 30. Without an icon the text gets the whole inner area.
  TileLayout h = ImageButtonLayout(RectF{0, 0, 120, 40}, true, false, 24, 24);
  EXPECT_EQ(h.icon, (RectF{4, 4, 24, 32}));
  EXPECT_EQ(h.text, (RectF{30, 4, 86, 32}));
  EXPECT_EQ(ImageButtonLayout(RectF{0, 0, 50, 30}, false, true, 0, 0).text, (RectF{4, 4, 42, 22}));
  // The selected look shows only at rest: hover and press override it, and disabled overrides
  // selection.
  EXPECT_EQ(ChooseImageButtonLook(WM_PAINT, false, true), TileSelected);
  EXPECT_EQ(ChooseImageButtonLook(WM_MOUSEMOVE, false, true), TileHover);
  EXPECT_EQ(ChooseImageButtonLook(WM_LBUTTONUP, false, true), TilePressed);
  EXPECT_EQ(ChooseImageButtonLook(WM_PAINT, true, true), TileDisabled);
  EXPECT_EQ(ImageButtonLookColours(TileResting).outer >> 24, 0u);
  EXPECT_EQ(ImageButtonLookColours(TileHover).fadeAlpha, 153);
  EXPECT_EQ(ImageButtonLookColours(TileDisabled).fadeAlpha, 204);
}

TEST(ControlRules, ScrollArithmetic) {
  // Inside a border of 1 come an arrow cell of 12, a gap of 1, the track, another gap and the
  // second cell. The track runs from 14 to 186, which gives 172; the vertical bar follows the same
  // sums along y.
  ScrollGeometry g = ComputeScrollGeometry(RectF{0, 0, 200, 14}, true);
  EXPECT_EQ(g.inner, (RectF{1, 1, 198, 12}));
  EXPECT_EQ(g.first, (RectF{1, 1, 12, 12}));
  EXPECT_EQ(g.second, (RectF{187, 1, 12, 12}));
  EXPECT_EQ(g.track, (RectF{14, 1, 172, 12}));
  ScrollGeometry v = ComputeScrollGeometry(RectF{10, 20, 14, 100}, false);
  EXPECT_EQ(v.track, (RectF{11, 34, 12, 72}));

  // The thumb can travel 172 - 30 = 142 pixels for 142 values, so one value is one pixel and value
  // 50 lies at 14 + 50 = 64.
  ScrollScale s;
  s.trackStart = 14;
  s.trackLength = 172;
  s.thumbLength = 30;
  s.minimum = 0;
  s.maximum = 142;  // ratio 1
  EXPECT_EQ(s.ValueToPixel(0), 14);
  EXPECT_EQ(s.ValueToPixel(50), 64);
  EXPECT_EQ(s.PixelToValue(64), 50);
  EXPECT_EQ(s.PixelToValue(13.5f), 0);       // left of the track: the minimum
  EXPECT_EQ(s.PixelToValue(156.5f), 142);    // past the end: exactly the maximum
  EXPECT_EQ(s.PixelToValue(1000), 142);

  // The thumb fills the track: no division by zero, the minimum everywhere on the track.
  ScrollScale full = s;
  full.thumbLength = 172;
  // No travel is left (172 - 172), so the ratio is 0 and each value maps to the track start.
  EXPECT_EQ(full.Ratio(), 0.0f);
  EXPECT_EQ(full.PixelToValue(14), 0);
  EXPECT_EQ(full.ValueToPixel(80), 14);
  // Minimum equal to maximum: the thumb rests at the track start.
  ScrollScale empty = s;
  empty.minimum = empty.maximum = 7;
  EXPECT_EQ(empty.ValueToPixel(7), 14);
  EXPECT_EQ(empty.ValueToPixel(99), 14);
  EXPECT_EQ(empty.PixelToValue(60), 7);

  // The length is the first argument squared over the second, 100 * 100 / 200 = 50, and never
  // under 30, which also covers the zero division of 0, 0.
  EXPECT_EQ(ThumbLengthFor(100, 1000), 30.0f);  // computed 10
  EXPECT_EQ(ThumbLengthFor(100, 100), 100.0f);  // fills the track
  EXPECT_EQ(ThumbLengthFor(100, 200), 50.0f);
  EXPECT_EQ(ThumbLengthFor(0, 0), 30.0f);       // before the first paint

  auto left = ChevronPoints(g, true, 1);
  ASSERT_EQ(left.size(), 6u);
  EXPECT_EQ(left[0], (std::pair<float, float>{3, 6.5f}));
  EXPECT_EQ(left[1], (std::pair<float, float>{7, 11.5f}));
  auto down = ChevronPoints(v, false, 2);
  // The first point sits 4 above the inner bottom edge of the vertical bar: 21 + 98 - 4 = 115.
  EXPECT_EQ(down[0].second, 20 + 1 + 98 - 4);
}

TEST(ControlRules, MessageBoxButtonsIconsAndLayout) {
  // Joins each caption with its code in list order, so one string checks the texts, the codes and
  // their order together. Button 1 is the rightmost.
  auto names = [](int set) {
    std::string s;
    for (const auto& b : MessageBoxButtons(set)) s += b.caption + std::to_string(b.code) + " ";
    return s;
  };
  EXPECT_EQ(names(0), "确认0 ");
  EXPECT_EQ(names(1), "取消1 确认0 ");
  EXPECT_EQ(names(2), "放弃2 重试3 忽略4 ");
  EXPECT_EQ(names(3), "取消1 否6 是5 ");
  EXPECT_EQ(names(4), "否6 是5 ");
  EXPECT_EQ(names(5), "取消1 重试3 ");
  EXPECT_EQ(names(49), "");
  EXPECT_EQ(MessageBoxButtonInset(1, false), 83);
  EXPECT_EQ(MessageBoxButtonInset(3, true), 245);
  // Cells are offsets in steps of 40. An unlisted value such as 7 falls back to cell 0, while 0
  // gives -1 and no cell.
  for (auto [icon, cell] : {std::pair{16, 0}, {48, 40}, {32, 80}, {64, 120}, {128, 160}, {7, 0}, {0, -1}})
    EXPECT_EQ(MessageBoxIconCell(icon), cell) << icon;

  // The second argument tells whether the text could be measured; the last two are its width and
  // height. Text of 100 by 14 fits the smallest box.
  MessageBoxLayout small = FitMessageBox(false, true, 100, 14);
  EXPECT_EQ(small.width, 320);
  EXPECT_EQ(small.height, 150);
  EXPECT_EQ(small.text, (RectF{30, 47, 260, 50}));
  EXPECT_EQ(FitMessageBox(true, true, 100, 14).text, (RectF{85, 47, 200, 50}));
  // Width grows to 300 + 60 = 360 with a label of 310. Below, height grows to 80 + 100 = 180 with
  // a label of 80 + 5 = 85.
  MessageBoxLayout wide = FitMessageBox(false, true, 300, 14);
  EXPECT_EQ(wide.width, 360);
  EXPECT_EQ(wide.text.width, 310);
  MessageBoxLayout tall = FitMessageBox(false, true, 100, 80);
  EXPECT_EQ(tall.height, 180);
  EXPECT_EQ(tall.text, (RectF{30, 43, 260, 85}));
  // A failed measurement falls back to the smallest layout, so the box still opens at a usable
  // size.
  MessageBoxLayout failed = FitMessageBox(false, false, 0, 0);
  EXPECT_EQ(failed.width, 320);
  EXPECT_EQ(failed.text.y, 47);
}

TEST(ControlRules, CheckGlyphCellsAndTabGeometry) {
  // Glyph cells are 17 apart: checked adds 34, and a hover or press adds 17, so checked and
  // pressed gives 51.
  EXPECT_EQ(CheckGlyphCell(false, WM_PAINT), 0);
  EXPECT_EQ(CheckGlyphCell(false, WM_MOUSEMOVE), 17);
  EXPECT_EQ(CheckGlyphCell(true, WM_PAINT), 34);
  EXPECT_EQ(CheckGlyphCell(true, WM_LBUTTONDOWN), 51);
  EXPECT_EQ(CheckGlyphRect(RectF{10, 10, 100, 22}, 3), (RectF{12, 12, 17, 17}));
  // With 3 the glyph is centred in height, rounded down: (40 - 17) / 2 = 11, and 10 + 11 = 21.
  // With 1 it stays 2 below the top.
  EXPECT_EQ(CheckGlyphRect(RectF{10, 10, 100, 40}, 3), (RectF{12, 21, 17, 17}));
  EXPECT_EQ(CheckGlyphRect(RectF{10, 10, 100, 40}, 1), (RectF{12, 12, 17, 17}));

  // Both rectangles are outputs reused from call to call. The control's border of 1 leaves 17, 57,
  // 612, 118 to share: a top strip of 20 leaves a page of 98.
  RectF strip, page;
  const RectF r{16, 56, 614, 120};
  ComputeStripAndPage(r, TabTop, 20, strip, page);
  EXPECT_EQ(strip, (RectF{17, 57, 612, 20}));
  EXPECT_EQ(page, (RectF{17, 77, 612, 98}));
  ComputeStripAndPage(r, TabBottom, 20, strip, page);
  EXPECT_EQ(strip, (RectF{17, 155, 612, 20}));
  ComputeStripAndPage(r, TabRight, 30, strip, page);
  // The strip is cut from the far side: 17 + 612 - 30 = 599, and the page keeps 582.
  EXPECT_EQ(strip, (RectF{599, 57, 30, 118}));
  EXPECT_EQ(page, (RectF{17, 57, 582, 118}));
  ComputeStripAndPage(r, TabNone, 30, strip, page);
  // Without tabs the given extent of 30 is ignored: the strip is empty and the page takes the
  // whole inner area.
  EXPECT_EQ(strip, (RectF{17, 57, 0, 0}));
  EXPECT_EQ(page, (RectF{17, 57, 612, 118}));
}

}  // namespace
}  // namespace kelvra::test
