// Layout and state rules of the skinned window container, without windows.
#include "skin/window/window_rules.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// Each half comes back as a signed 16-bit number, so a point left of or above the origin survives
// packing. A negative x in the low half must not disturb y either: PackPoint(-3, -5) still yields
// -5 from the high word.
TEST(WindowRules, LowAndHighWordsKeepTheirSigns) {
  EXPECT_EQ(GetLowWord(0x0000FFFF), -1);
  EXPECT_EQ(GetLowWord(0x7FFF0005), 5);
  EXPECT_EQ(GetHighWord(0xFF880000), -120);  // a wheel delta of -120
  EXPECT_EQ(GetHighWord(PackPoint(-3, -5)), -5);
  EXPECT_EQ(GetLowWord(PackPoint(-3, -5)), -3);
  EXPECT_EQ(GetHighWord(PackPoint(50, 30)), 30);
}

// The rectangle is half-open: {10, 20, 30, 40} covers x from 10 up to but not including 40 and y
// from 20 up to but not including 60. Two rectangles that touch therefore never both claim a
// point, and an empty one does not even contain its own origin.
TEST(WindowRules, PointInRectIncludesLeftTopAndExcludesRightBottom) {
  RectF r{10, 20, 30, 40};
  EXPECT_TRUE(PointInRectF(r, 10, 20));
  EXPECT_TRUE(PointInRectF(r, 39, 59));
  EXPECT_FALSE(PointInRectF(r, 40, 30));
  EXPECT_FALSE(PointInRectF(r, 20, 60));
  EXPECT_FALSE(PointInRectF(r, 9, 30));
  EXPECT_FALSE(PointInRectF(RectF{0, 0, 0, 0}, 0, 0));
  // Fractional edges: the tolerance does not swallow a real gap.
  EXPECT_FALSE(PointInRectF(RectF{10.5f, 0, 5, 5}, 10, 1));
}

struct Rec {
  RectF rect;
  bool visible;
};

// Later records lie on top. The result is a one-based position, which leaves 0 free to mean that
// nothing was hit.
TEST(WindowRules, HitTestTakesTheTopmostVisibleRecord) {
  std::vector<Rec> recs = {
      {{0, 0, 100, 100}, true},   // 1: under everything
      {{10, 10, 50, 50}, true},   // 2
      {{20, 20, 10, 10}, false},  // 3: hidden, on top
  };
  // The search reaches the record only through these two accessors, so it needs no particular
  // record type.
  auto rect_of = [](const Rec& r) { return r.rect; };
  auto vis = [](const Rec& r) { return r.visible; };
  EXPECT_EQ(TopmostHit(recs, 25, 25, rect_of, vis), 2);  // hidden one lets the one below through
  EXPECT_EQ(TopmostHit(recs, 5, 5, rect_of, vis), 1);
  EXPECT_EQ(TopmostHit(recs, 150, 5, rect_of, vis), 0);
  recs[2].visible = true;
  EXPECT_EQ(TopmostHit(recs, 25, 25, rect_of, vis), 3);
}

// The limits differ by side. On a 300 wide window the left zone is x 0 to 7, while the right zone
// starts at 291, just past 300 - 10. Corners reach further along an edge than the edge zone is
// deep: at y 7 a column of 9 is still top left, although x 8 at mid-height is no zone at all.
TEST(WindowRules, BorderZonesOfA300By200Window) {
  struct Case {
    int x, y;
    BorderZone zone;
  };
  const Case cases[] = {
      {9, 7, BorderZone::kTopLeft},         {10, 7, BorderZone::kTop},
      {290, 7, BorderZone::kTop},           {291, 7, BorderZone::kTopRight},
      {7, 100, BorderZone::kLeft},          {8, 100, BorderZone::kNone},
      {9, 5, BorderZone::kTopLeft},         {290, 100, BorderZone::kNone},
      {291, 100, BorderZone::kRight},       {100, 190, BorderZone::kNone},
      {100, 191, BorderZone::kBottom},      {5, 195, BorderZone::kBottomLeft},
      {295, 195, BorderZone::kBottomRight}, {9, 191, BorderZone::kBottomLeft},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BorderZoneAt(c.x, c.y, 300, 200), c.zone) << c.x << "," << c.y;
  }
  EXPECT_EQ(BorderZoneCursorId(BorderZone::kTopLeft), 32642);     // IDC_SIZENWSE
  EXPECT_EQ(BorderZoneCursorId(BorderZone::kBottomLeft), 32643);  // IDC_SIZENESW
  EXPECT_EQ(BorderZoneCursorId(BorderZone::kRight), 32644);       // IDC_SIZEWE
  EXPECT_EQ(BorderZoneCursorId(BorderZone::kBottom), 32645);      // IDC_SIZENS
  EXPECT_EQ(BorderZoneCursorId(BorderZone::kNone), 0);
}

TEST(WindowRules, CaptionLayoutAt400Pixels) {
  // Bits 1 and 2 stand for the icon and the text. They take no button slot, so five bits give
  // three slots.
  const int bits = 1 | 2 | 4 | 8 | 16;
  auto slots = CaptionButtonSlots(bits, 400, 5);
  // Slots are laid from right to left. The first ends at 392, which is 400 less the inset 5 and a
  // gap of 3, and being 39 wide starts at 353. The next two are 28 wide and start at 325 and 297.
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0].button_id, 4);
  EXPECT_EQ(slots[0].rect, (IntRect{353, 6, 39, 19}));
  EXPECT_EQ(slots[1].button_id, 8);
  EXPECT_EQ(slots[1].rect, (IntRect{325, 6, 28, 19}));
  EXPECT_EQ(slots[2].button_id, 16);
  EXPECT_EQ(slots[2].rect, (IntRect{297, 6, 28, 19}));
  EXPECT_EQ(LayoutCaptionButtonXs(bits, 3, 400, 5), (std::vector<int>{353, 325, 297}));

  // The text ends 2 pixels before the leftmost button: 33 + 262 = 295 against 297. The maximised
  // box keeps the same gap, 28 + 272 = 300 against 302.
  RectF box = CaptionTextBox(bits, 3, 400, 5);
  EXPECT_EQ(box.x, 33);
  EXPECT_EQ(box.y, 11);
  EXPECT_EQ(box.width, 262);
  EXPECT_EQ(box.height, 17);

  // Maximized: inset 0.
  auto zoomed = CaptionButtonSlots(bits, 400, 0);
  EXPECT_EQ(zoomed[0].rect, (IntRect{358, 1, 39, 19}));
  EXPECT_EQ(LayoutCaptionButtonXs(bits, 3, 400, 0), (std::vector<int>{358, 330, 302}));
  RectF zbox = CaptionTextBox(bits, 3, 400, 0);
  EXPECT_EQ(zbox.x, 28);
  EXPECT_EQ(zbox.y, 6);
  EXPECT_EQ(zbox.width, 272);
  EXPECT_EQ(CaptionIconOrigin(5), (IntPoint{11, 11}));
  EXPECT_EQ(CaptionIconOrigin(0), (IntPoint{6, 6}));
}

TEST(WindowRules, CaptionLayoutOddSets) {
  // A user button alone.
  auto user = CaptionButtonSlots(32, 400, 5);
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].button_id, 32);
  // 31 is the gap of 3 plus a width of 28; only the button with id 4 has the wider 39.
  EXPECT_EQ(user[0].rect.x, 400 - 5 - 31);
  // Icon only: no buttons. Text only: box from x 13.
  EXPECT_TRUE(CaptionButtonSlots(1, 400, 5).empty());
  EXPECT_TRUE(CaptionButtonSlots(0, 400, 5).empty());
  EXPECT_TRUE(LayoutCaptionButtonXs(0, 0, 400, 5).empty());
  RectF text_only = CaptionTextBox(2, 0, 300, 5);
  EXPECT_EQ(text_only.x, 13);
  // With no buttons the text ends at 290, twice the inset short of the window's width.
  EXPECT_EQ(text_only.width, 300 - 10 - 13);
  // All seven buttons, in creation order.
  auto all = CaptionButtonSlots(4 | 8 | 16 | 32 | 64 | 128 | 256, 600, 5);
  std::vector<int> ids;
  for (auto& s : all) ids.push_back(s.button_id);
  EXPECT_EQ(ids, (std::vector<int>{4, 8, 16, 32, 64, 128, 256}));
  // Too narrow for text.
  EXPECT_LE(CaptionTextBox(7, 1, 80, 5).width, 0);
}

TEST(WindowRules, MinMaxAnswers) {
  WorkArea wa = WorkAreaFromRect(0, 0, 1920, 1040);
  MinMaxAnswer a = MinMaxFor(wa, 3, 31);
  EXPECT_EQ(a.max_size, (IntPoint{1921, 1040}));
  EXPECT_EQ(a.max_position, (IntPoint{0, 0}));
  EXPECT_EQ(a.min_track_size, (IntPoint{135, 40}));
  // The minimum width is 40 plus the widths of the buttons present: 40 + 39 for button 4 alone,
  // and 40 + 39 + 28 + 28 = 135 for the set above. The icon and text bits add nothing.
  EXPECT_EQ(MinMaxFor(wa, 1, 4).min_track_size, (IntPoint{79, 40}));
  EXPECT_EQ(MinMaxFor(wa, 0, 0).min_track_size, (IntPoint{40, 40}));
  // Work area not readable: zero record.
  EXPECT_EQ(MinMaxFor(WorkArea{}, 0, 0).max_size, (IntPoint{0, -1}));
}

TEST(WindowRules, StateChangeRuleNeedsBit15ShowMoveAndAMinimise) {
  const unsigned kShow = 0x40, kNoMove = 0x2, kBit15 = 0x8000;
  // Each refused case below differs from this one in a single condition, so every condition is
  // shown to be needed.
  EXPECT_TRUE(StateChangeRuleApplies(kBit15 | kShow, true));
  EXPECT_FALSE(StateChangeRuleApplies(kBit15 | kShow, false));  // maximise or restore
  EXPECT_FALSE(StateChangeRuleApplies(kBit15 | kShow | kNoMove, true));
  EXPECT_FALSE(StateChangeRuleApplies(kShow, true));
  EXPECT_FALSE(StateChangeRuleApplies(kBit15, true));
  // The right edge meets the screen's right edge, 1920 - 400 = 1520, and the top sits at the
  // screen height, just below the visible area.
  EXPECT_EQ(StateChangePosition(1920, 1080, 400), (IntPoint{1520, 1080}));
}

TEST(WindowRules, TabSearchWrapsAndEnds) {
  // label(no), A(yes), hidden(no), B(yes)
  std::vector<bool> ok = {false, true, false, true};
  // Positions are one-based, hence the - 1. The search must ask only about 1 to the count, or this
  // lookup would leave the vector.
  auto q = [&](int p) { return ok[static_cast<std::size_t>(p - 1)]; };
  // The search starts after the current position, wraps, and tries the current one last. From 4 it
  // wraps to 1, which fails, and stops at 2.
  EXPECT_EQ(NextTabPosition(4, 2, q), 4);
  EXPECT_EQ(NextTabPosition(4, 4, q), 2);
  EXPECT_EQ(NextTabPosition(4, 0, q), 2);
  std::vector<bool> one = {false, true, false};
  auto q1 = [&](int p) { return one[static_cast<std::size_t>(p - 1)]; };
  EXPECT_EQ(NextTabPosition(3, 2, q1), 2);  // comes back to itself
  EXPECT_EQ(NextTabPosition(3, 2, [](int) { return false; }), 0);
  EXPECT_EQ(NextTabPosition(0, 0, q), 0);
  EXPECT_EQ(NextTabPosition(4, 9, q), 2);  // a stale position starts from the first
}

struct Mnemonic {
  int keyCode;
  int controlId;
};

// The control id is the key of the table: a second code for the same control overwrites the first,
// and code 0 removes the entry. The answer is 0 when there was nothing to remove.
TEST(WindowRules, MnemonicTableAddReplaceRemove) {
  std::vector<Mnemonic> t;
  EXPECT_EQ(UpdateMnemonicTable(t, 7, 'o'), 1);
  EXPECT_EQ(UpdateMnemonicTable(t, 9, 'S'), 1);
  EXPECT_EQ(UpdateMnemonicTable(t, 7, 'p'), 1);  // replaced in place
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].controlId, 7);
  EXPECT_EQ(t[0].keyCode, 'p');
  EXPECT_EQ(UpdateMnemonicTable(t, 7, 0), 1);
  EXPECT_EQ(UpdateMnemonicTable(t, 7, 0), 0);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].controlId, 9);

  // Virtual key codes of letters equal the capital letters, while the table may hold either case,
  // so matching ignores case.
  EXPECT_TRUE(MnemonicMatches('o', 'O'));
  EXPECT_TRUE(MnemonicMatches('O', 'O'));
  EXPECT_TRUE(MnemonicMatches('3', '3'));
  EXPECT_FALSE(MnemonicMatches('o', 'P'));
  // The code alone cannot tell F10 from Y, so a caller has to test AltHeld as well. That reads bit
  // 29 of the message's lParam, which is clear in 0x00440001.
  EXPECT_TRUE(MnemonicMatches('y', 121));  // F10 has the code of 'y'
  EXPECT_TRUE(AltHeld(1 << 29));
  EXPECT_FALSE(AltHeld(0x00440001));  // F10 without Alt
}

TEST(WindowRules, FadeInTicks) {
  std::vector<int> seen;
  int alpha = 0;
  // The step is 51, so five ticks reach 255. Only the sixth call reports finished, and its alpha
  // is not recorded. The bound of 10 keeps the test from hanging if the end never came.
  for (int tick = 0; tick < 10; ++tick) {
    FadeTick t = NextFadeTick(alpha);
    if (t.finished) break;
    alpha = t.alpha;
    seen.push_back(alpha);
  }
  EXPECT_EQ(seen, (std::vector<int>{51, 102, 153, 204, 255}));
  EXPECT_TRUE(NextFadeTick(255).finished);
}

TEST(WindowRules, ShowFadeSchedule) {
  auto a = ShowFadeAlphas(200, true);
  // 25 even steps from 0 plus one closing value. For 200 the step is 200 / 25 = 8, so entry 24 is
  // 192; the last entry is 254 rather than another step.
  ASSERT_EQ(a.size(), 26u);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 8);
  EXPECT_EQ(a[24], 192);
  EXPECT_EQ(a[25], 254);
  EXPECT_EQ(ShowFadeAlphas(-1, true)[24], 240);  // opaque: step 10
  EXPECT_TRUE(ShowFadeAlphas(200, false).empty());
}

TEST(WindowRules, CloseAnimationSchedules) {
  EXPECT_EQ(CloseFrameCount(1), 25);
  EXPECT_EQ(CloseFrameCount(2), 20);
  EXPECT_EQ(CloseFrameAlpha(255, 1, 1), 255);
  // Frames count from 1 and the step is a whole-number division: 255 / 25 = 10, so frame 25 has
  // 255 - 24 * 10 = 15. With 20 frames the step is 12 and the last alpha 255 - 19 * 12 = 27. The
  // fade never reaches 0 by itself.
  EXPECT_EQ(CloseFrameAlpha(255, 1, 25), 15);
  EXPECT_EQ(CloseFrameAlpha(255, 2, 20), 27);
  EXPECT_EQ(CloseFrameAlpha(0, 1, 10), 0);

  auto zoom = ZoomFrames(300, 200);
  ASSERT_EQ(zoom.size(), 20u);
  // The picture first grows, then shrinks, about its centre: the origin moves by half the change
  // in size. Entry 3 is at -4 and 8 wider, entry 19 at 12 and 24 narrower.
  EXPECT_EQ(zoom[0].dest, (IntRect{0, 0, 301, 201}));
  EXPECT_EQ(zoom[1].dest, (IntRect{-1, -1, 303, 203}));
  EXPECT_EQ(zoom[2].dest, (IntRect{-2, -2, 304, 204}));
  EXPECT_EQ(zoom[3].dest, (IntRect{-4, -4, 308, 208}));
  EXPECT_EQ(zoom[19].dest, (IntRect{12, 12, 276, 176}));
  EXPECT_EQ(zoom[0].sleep_ms, 14);
  // The pause falls from 14 to 1 and then stays at 1, so the later frames still yield some time.
  EXPECT_EQ(zoom[13].sleep_ms, 1);
  EXPECT_EQ(zoom[19].sleep_ms, 1);

  // Wipes: step on the width for 3 and 4, on the height otherwise (6, -1 and others too).
  EXPECT_EQ(WipeCutStep(3, 300, 200), 12);
  EXPECT_EQ(WipeCutStep(5, 300, 200), 8);
  EXPECT_EQ(WipeCutStep(-1, 300, 200), 8);
  // The cut is the step times the frames already shown, so frame 1 removes nothing and frame 25
  // still leaves 12 of the 300 columns.
  EXPECT_EQ(WipeCut(4, 300, 200, 25), 24 * 12);
  EXPECT_EQ(WipeCut(4, 300, 200, 1), 0);
  // 300 kept lines: flat up to line 199, then the ramp down to 0 at the cut.
  EXPECT_EQ(WipeLineAlpha(200, 300, 199), 200);
  EXPECT_EQ(WipeLineAlpha(200, 300, 200), 200);
  // Halfway down the last 100 lines: 200 * (300 - 250) / 100 = 100.
  EXPECT_EQ(WipeLineAlpha(200, 300, 250), 100);
  EXPECT_EQ(WipeLineAlpha(200, 300, 300), 0);
  // 100 lines or fewer: all on the ramp.
  EXPECT_EQ(WipeLineAlpha(255, 100, 1), 252);
  // The ramp is always divided by 100, not by the lines kept: 255 * 39 / 100 = 99. A short
  // remainder therefore starts out already faint.
  EXPECT_EQ(WipeLineAlpha(255, 40, 1), 99);
  // Lines count from 1 at the edge where the cut is made or ends: kind 3 from the right, 4 from
  // the left, 5 from the bottom, 6 from the top.
  EXPECT_EQ(WipeLineRect(3, 300, 200, 1), (IntRect{299, 0, 1, 200}));
  EXPECT_EQ(WipeLineRect(4, 300, 200, 1), (IntRect{0, 0, 1, 200}));
  EXPECT_EQ(WipeLineRect(5, 300, 200, 1), (IntRect{0, 199, 300, 1}));
  EXPECT_EQ(WipeLineRect(6, 300, 200, 2), (IntRect{0, 1, 300, 1}));
}

// Exact comparison is fine here because the expected values are whole numbers, which a float holds
// exactly.
bool SameRect(const RectF& a, const RectF& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(WindowRules, NineSliceParts) {
  // Destination of the image's own size: every part maps onto itself.
  auto same = NineSliceParts({0, 0, 60, 40}, {10, 8, 30, 20}, 60, 40);
  // Parts run row by row, so 0 is the top left corner, 4 the centre and 8 the bottom right. The
  // second argument is the centre as x, y, width and height, which leaves 60 - 10 - 30 = 20 for
  // the right column and 40 - 8 - 20 = 12 for the bottom row.
  for (const auto& p : same) EXPECT_TRUE(SameRect(p.dest, p.source));
  EXPECT_TRUE(SameRect(same[8].dest, RectF{40, 28, 20, 12}));

  // A larger destination: corners keep their size, the centre stretches.
  auto big = NineSliceParts({5, 5, 200, 100}, {10, 8, 30, 20}, 60, 40);
  EXPECT_TRUE(SameRect(big[0].dest, RectF{5, 5, 10, 8}));
  EXPECT_TRUE(SameRect(big[2].dest, RectF{185, 5, 20, 8}));
  EXPECT_TRUE(SameRect(big[4].dest, RectF{15, 13, 170, 80}));
  EXPECT_TRUE(SameRect(big[4].source, RectF{10, 8, 30, 20}));
  EXPECT_TRUE(SameRect(big[7].source, RectF{10, 28, 30, 12}));

  // Centre covering the whole image: only the centre has extent.
  auto whole = NineSliceParts({0, 0, 120, 80}, {0, 0, 60, 40}, 60, 40);
  EXPECT_TRUE(SameRect(whole[4].dest, RectF{0, 0, 120, 80}));
  EXPECT_EQ(whole[0].dest.width, 0);
  EXPECT_EQ(whole[8].dest.height, 0);

  // Narrower than the corners: the middle column goes negative, nothing clamped.
  auto narrow = NineSliceParts({0, 0, 20, 40}, {10, 8, 30, 20}, 60, 40);
  // The side columns keep 10 and 20, so 20 - 30 = -10 remains, and the right column starts at 0,
  // over the left one.
  EXPECT_EQ(narrow[4].dest.width, -10);
  EXPECT_EQ(narrow[2].dest.x, 0);
}

TEST(WindowRules, BackgroundHelpers) {
  // Up to 100 the extent is half, rounded down; at 101 it jumps to 100.
  EXPECT_EQ(FadeExtent(100), 50);
  EXPECT_EQ(FadeExtent(101), 100);
  EXPECT_EQ(FadeExtent(7), 3);
  EXPECT_EQ(FadeExtent(0), 0);
  // Both coordinates are scaled by 0.85 and cut to whole pixels: 64 gives 54.4, hence 54, and 48
  // gives 40.8, hence 40.
  EXPECT_EQ(ThemePixel(100, 40), (IntPoint{85, 34}));
  EXPECT_EQ(ThemePixel(64, 48), (IntPoint{54, 40}));
  EXPECT_EQ(ClampAlpha(300), 255);
  EXPECT_EQ(ClampAlpha(-5), 0);
  // The band is 100 deep and ends at 206, one past height plus offset. The right band does the
  // same with the width, from 206 to 306.
  EXPECT_TRUE(SameRect(BottomEdgeBand(5, 300, 200), RectF{5, 106, 305, 100}));
  EXPECT_TRUE(SameRect(RightEdgeBand(5, 300, 200), RectF{206, 5, 100, 205}));
}

TEST(WindowRules, Colours) {
  EXPECT_EQ(SetArgbAlpha(0x80123456u, 0), 0x00123456u);
  EXPECT_EQ(SetArgbAlpha(0x00123456u, 255), 0xFF123456u);
  // An alpha above 255 must not spill into the colour bytes.
  EXPECT_EQ(SetArgbAlpha(0x00123456u, 0x1FF), 0xFF123456u);
}

}  // namespace
}  // namespace kelvra
