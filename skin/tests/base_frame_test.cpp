// Window outline, border band, transparent margin and shadow, and rectangle frames.
#include "skin/tests/base_fixture.h"

namespace kelvra::test {
namespace {

class BaseFrame : public ::testing::Test {
 protected:
  SkinKit& kit = BaseKit();
  static bool Dark(uint32_t p) { return Red(p) < 230; }
};

TEST_F(BaseFrame, SquareOutlineAndBand) {
  TestWindowOptions o;
  o.cornerRadius = 0;
  TestWindow win(o);  // 400 x 300
  const int32_t w = win.Index();
  win.back.FillAll(0xFFFFFFFF);
  kit.DrawWindowBorder(w, RectF{100, 100, 50, 50}, 1);  // clear of the band: nothing
  EXPECT_FALSE(Dark(win.back.Pixel(5, 150)));
  EXPECT_FALSE(Dark(win.back.Pixel(120, 5)));
  kit.DrawWindowBorder(w, RectF{100, 4, 50, 50}, 1);  // reaches the top band
  EXPECT_TRUE(Dark(win.back.Pixel(120, 5)));
  EXPECT_FALSE(Dark(win.back.Pixel(60, 5)));  // the outline is clipped to the dirty rectangle
  EXPECT_FALSE(Dark(win.back.Pixel(120, 7)));
  kit.DrawWindowBorder(w, RectF{392, 100, 10, 10}, 1);  // reaches the right band
  EXPECT_TRUE(Dark(win.back.Pixel(394, 105)));
  // The whole outline: (5, 5, 389, 289) dark, the light line inside it.
  win.back.FillAll(0xFF000000 | 0x808080);
  kit.DrawWindowBorder(w, RectF{0, 0, 400, 300}, 1);
  EXPECT_LT(Red(win.back.Pixel(5, 150)), 0x80);
  EXPECT_LT(Red(win.back.Pixel(394, 150)), 0x80);
  EXPECT_LT(Red(win.back.Pixel(200, 294)), 0x80);
  EXPECT_GT(Red(win.back.Pixel(6, 150)), 0x80);
  EXPECT_EQ(Red(win.back.Pixel(20, 150)), 0x80);
  EXPECT_EQ(Red(win.back.Pixel(2, 150)), 0x80);  // ordinary window: margin left alone
}

TEST_F(BaseFrame, MaximisedAndNoFrame) {
  TestWindowOptions o;
  o.cornerRadius = 0;
  TestWindow win(o);
  SetWindowLongPtrW(win.hwnd, GWL_STYLE, GetWindowLongPtrW(win.hwnd, GWL_STYLE) | WS_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(win.hwnd));
  win.back.FillAll(0xFFFFFFFF);
  kit.DrawWindowBorder(win.Index(), RectF{0, 0, 400, 300}, 1);
  EXPECT_TRUE(Dark(win.back.Pixel(0, 150)));
  EXPECT_FALSE(Dark(win.back.Pixel(5, 150)));

  TestWindowOptions none;
  none.cornerRadius = 1;
  none.alpha = 255;
  TestWindow bare(none);
  bare.back.FillAll(0xFFFFFFFF);
  kit.DrawWindowBorder(bare.Index(), RectF{0, 0, 400, 300}, 1);
  EXPECT_EQ(bare.back.Pixel(5, 150), 0xFFFFFFFFu);
  EXPECT_EQ(bare.back.Pixel(1, 150), 0xFFFFFFFFu);
}

TEST_F(BaseFrame, LayeredMarginAndShadow) {
  TestWindowOptions o;
  o.alpha = 255;
  TestWindow win(o);  // rounded
  win.back.FillAll(0xFFFFFFFF);
  kit.DrawWindowBorder(win.Index(), RectF{100, 100, 50, 50}, 0);
  EXPECT_EQ(Alpha(win.back.Pixel(2, 150)), 255);  // clear of the band: nothing
  kit.DrawWindowBorder(win.Index(), RectF{100, 8, 50, 50}, 0);  // 8 is not inside the band
  EXPECT_EQ(Alpha(win.back.Pixel(2, 150)), 255);
  kit.DrawWindowBorder(win.Index(), RectF{100, 7.5f, 50, 50}, 0);  // 7.5 reaches the top band
  // The whole margin outside (5, 5, 390, 290) is transparent; no shadow with flag 0.
  for (int x : {0, 1, 2, 3, 4}) EXPECT_EQ(Alpha(win.back.Pixel(x, 150)), 0) << x;
  EXPECT_EQ(Alpha(win.back.Pixel(200, 2)), 0);
  EXPECT_EQ(Alpha(win.back.Pixel(397, 150)), 0);
  EXPECT_EQ(win.back.Pixel(10, 150), 0xFFFFFFFFu);
  kit.DrawWindowBorder(win.Index(), RectF{0, 100, 50, 50}, 1);
  // Four rings fading outwards; the outermost column stays transparent.
  const int a4 = Alpha(win.back.Pixel(4, 150)), a3 = Alpha(win.back.Pixel(3, 150));
  const int a1 = Alpha(win.back.Pixel(1, 150));
  EXPECT_GT(a4, a3);
  EXPECT_GT(a3, a1);
  EXPECT_GT(a1, 0);
  EXPECT_EQ(Alpha(win.back.Pixel(0, 150)), 0);
}

TEST_F(BaseFrame, RectFrameStyles) {
  Surface s;
  s.Make(60, 60);
  s.FillAll(0xFFFFFFFF);
  const uint32_t red128 = ColorToArgb(RGB(255, 0, 0), 128);
  DrawRectFrame(s.graphics, RectF{10, 10, 30, 30}, red128, 0xFF00FF00);
  uint32_t p = s.Pixel(10, 25);
  EXPECT_GT(Red(p), 200);
  EXPECT_LT(Green(p), 200);  // the colour argument is not used
  s.FillAll(0xFFFFFFFF);
  DrawRectFrame(s.graphics, RectF{10, 10, 30, 30}, 0);
  EXPECT_EQ(s.Pixel(10, 25), 0xFFFFFFFFu);
  DrawRectFrame(s.graphics, RectF{10, 10, 30, 30}, 3);  // grey solid
  EXPECT_NEAR(Red(s.Pixel(10, 25)), 100, 3);
  EXPECT_NEAR(Red(s.Pixel(39, 25)), 100, 3);
  s.FillAll(0xFFFFFFFF);
  DrawRectFrame(s.graphics, RectF{10, 10, 30, 30}, 1);  // sunken: dark top-left, light bottom
  EXPECT_LT(Red(s.Pixel(25, 10)), 200);
  EXPECT_GT(Red(s.Pixel(25, 39)), 240);
  s.Release();
}

}  // namespace
}  // namespace kelvra::test
