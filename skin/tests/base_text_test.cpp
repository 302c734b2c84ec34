// Text alignment, effects, glow, hot-key prefix and area darkness.
#include "skin/tests/base_fixture.h"

#include "skin/base/skin_string_format.h"

namespace kelvra::test {
namespace {

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

// Bounding box of the pixels that differ from the ground colour.
Box Ink(const Surface& s, uint32_t ground) {
  Box b;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (Rgb(s.Pixel(x, y)) != Rgb(ground)) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class BaseText : public ::testing::Test {
 protected:
  void SetUp() override { s.Make(200, 60); }
  void TearDown() override { s.Release(); }
  Box Draw(const char* text, int alignment, int effect = 0, int prefix = 0,
           uint32_t ground = 0xFFFFFFFF, uint32_t colour = 0xFF000000) {
    s.FillAll(ground);
    DrawSkinText(RectF{0, 0, 200, 60}, s.graphics, text, kit.DefaultFont, colour, alignment, 0,
                 prefix, 0, effect);
    return Ink(s, ground);
  }
  SkinKit& kit = BaseKit();
  Surface s;
};

TEST_F(BaseText, Alignment) {
  Box centre = Draw("工资 Pay", 4);
  ASSERT_FALSE(centre.Empty());
  EXPECT_NEAR((centre.left + centre.right) / 2.0, 100, 4);
  EXPECT_NEAR((centre.top + centre.bottom) / 2.0, 30, 4);
  Box topLeft = Draw("工资 Pay", 0);
  EXPECT_LE(topLeft.left, 3);
  EXPECT_LE(topLeft.top, 4);
  Box right = Draw("工资 Pay", 5);
  EXPECT_GE(right.right, 195);
  EXPECT_NEAR((right.top + right.bottom) / 2.0, 30, 4);
  Box topCentre = Draw("工资 Pay", 1);
  EXPECT_NEAR((topCentre.left + topCentre.right) / 2.0, 100, 4);
  EXPECT_LE(topCentre.top, 4);
  // Vertical centring measures the text as one line, without a width limit.
  s.FillAll(0xFFFFFFFF);
  DrawSkinText(RectF{0, 0, 40, 60}, s.graphics, "工资工资工资工资", kit.DefaultFont, 0xFF000000, 3);
  Box one = Ink(s, 0xFFFFFFFF);
  EXPECT_GE(one.top, 18);  // moved down by half of (60 - one line); four lines would start near 0
  EXPECT_TRUE(Draw("", 4).Empty());
}

// A centred text lands where its own measurement puts it, whatever was centred before it: the
// same words in other fonts, sizes, styles and formats, drawn in turns and each one twice.
TEST_F(BaseText, CentredTextFollowsItsOwnMeasurement) {
  const std::string family = GetFontFamilyName(kit.DefaultFont);
  struct Case {
    const char* text;
    float size;
    int style, alignment, prefix, flags;
  };
  const Case cases[] = {
      {"工资 Pay", 12, 0, 4, 0, 0},      {"工资 Pay", 24, 0, 4, 0, 0},
      {"工资 Pay", 12, 1, 4, 0, 0},      {"工资 Pay", 12, 0, 3, 0, 0},
      {"工资 Pay", 12, 0, 5, 0, 0x1000}, {"保存(&W)", 12, 0, 4, 1, 0},
      {"保存(&W)", 12, 0, 4, 0, 0},      {"两行\n文字", 12, 0, 4, 0, 0},
      {"两行", 12, 0, 4, 0, 0},
  };
  std::vector<GpFont*> fonts;
  for (const Case& c : cases) fonts.push_back(kit.CreateFontByName(family, c.size, c.style));
  Surface expected;
  expected.Make(200, 60);
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(c.text) + " size " + std::to_string(c.size) + " round " +
                   std::to_string(round));
      ASSERT_NE(fonts[i], nullptr);
      const RectF box{0, 0, 200, 60};
      s.FillAll(0xFFFFFFFF);
      DrawSkinText(box, s.graphics, c.text, fonts[i], 0xFF000000, c.alignment, 3, c.prefix,
                   c.flags);
      // The same text measured afresh and drawn at the centred place without centring.
      SkinStringFormat format;
      format.CreateTypographicFormat();
      format.SetFormatAlign(c.alignment - 3);
      format.SetFormatTrimming(3);
      format.SetFormatFlags(c.flags);
      format.SetFormatHotkeyPrefix(c.prefix);
      RectF bounds{};
      ASSERT_EQ(MeasureText(expected.graphics, c.text, fonts[i], format.GetFormatHandle(), RectF{},
                            bounds),
                1);
      expected.FillAll(0xFFFFFFFF);
      DrawSkinText(CentredTextRect(box, bounds.height), expected.graphics, c.text, fonts[i],
                   0xFF000000, c.alignment - 3, 3, c.prefix, c.flags);
      GdiFlush();
      int differing = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) differing += s.Pixel(x, y) != expected.Pixel(x, y);
      EXPECT_EQ(differing, 0);
      EXPECT_FALSE(Ink(s, 0xFFFFFFFF).Empty());
    }
  }
  for (GpFont* f : fonts)
    if (f) gp::GdipDeleteFont(f);
  expected.Release();
}

TEST_F(BaseText, EffectsAndGlow) {
  const uint32_t grey = 0xFF808080;
  Box plain = Draw("工资", 4, 0, 0, grey);
  // Effect 1: a light copy one pixel up and left: ink starts one pixel earlier.
  Box up = Draw("工资", 4, 1, 0, grey);
  EXPECT_EQ(up.left, plain.left - 1);
  EXPECT_EQ(up.top, plain.top - 1);
  Box down = Draw("工资", 4, 2, 0, grey, 0xFFFFFFFF);  // light text: dark copy down-right
  Box lightPlain = Draw("工资", 4, 0, 0, grey, 0xFFFFFFFF);
  EXPECT_EQ(down.right, lightPlain.right + 1);
  EXPECT_EQ(down.bottom, lightPlain.bottom + 1);
  // Effect 3: a soft halo around the text, lighter than the ground under dark text.
  Box glow = Draw("工资", 4, 3, 0, grey);
  EXPECT_LT(glow.left, plain.left);
  EXPECT_LT(glow.top, plain.top);
  int lighter = 0;
  for (int y = glow.top; y <= glow.bottom; ++y) lighter += Red(s.Pixel(glow.left, y)) > 0x80;
  EXPECT_GT(lighter, 0);
  // A text rectangle lower than a pixel gets no glow, but the text is still drawn.
  s.FillAll(grey);
  DrawSkinText(RectF{0, 0, 200, 0.5f}, s.graphics, "工资", kit.DefaultFont, 0xFF000000, 0, 0, 0, 0, 3);
  EXPECT_FALSE(Ink(s, grey).Empty());
}

TEST_F(BaseText, HotkeyPrefix) {
  Box shown = Draw("保存(&W)", 0, 0, 1);
  Box literal = Draw("保存(&W)", 0, 0, 0);
  Box without = Draw("保存(W)", 0, 0, 0);
  EXPECT_LT(shown.right, literal.right);  // the ampersand is not drawn
  EXPECT_NEAR(shown.right, without.right, 2);
  EXPECT_GE(shown.bottom, without.bottom);  // the W is underlined
}

TEST_F(BaseText, AreaDarkness) {
  TestWindowOptions o;
  o.width = 100;
  o.height = 40;
  TestWindow win(o);
  SkinKit& k = BaseKit();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      win.background.bits[y * 100 + x] = x < 60 ? 0xFF202020 : 0xFFFFFFFF;
  EXPECT_FALSE(k.IsAreaDark(win.Index(), RectF{0, 0, 100, 20}));  // 20 % and 50 % dark, 80 % light
  EXPECT_TRUE(k.IsAreaDark(win.Index(), RectF{0, 0, 50, 20}));
  EXPECT_FALSE(k.IsAreaDark(win.Index(), RectF{0, 60, 50, 20}));  // middle row below the bitmap
}

}  // namespace
}  // namespace kelvra::test
