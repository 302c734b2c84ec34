// The control paint pipeline by the pixels of the back buffer and of what is presented.
#include "skin/tests/base_fixture.h"

namespace kelvra::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

class BasePaint : public ::testing::Test {
 protected:
  SkinKit& kit = BaseKit();
};

TEST_F(BasePaint, StandaloneRepaintRestoresAndStacks) {
  TestWindow win;  // background 0xFF336699, screen black
  const uint32_t bg = 0x336699;
  TestControl lower(kit, kRed), middle(kit, kBlue), upper(kit, kGreen), hidden(kit, kRed);
  lower.Create(win.hwnd, 100, 100, 40, 40);
  middle.Create(win.hwnd, 120, 120, 40, 40);
  upper.Create(win.hwnd, 150, 150, 40, 40);
  hidden.Create(win.hwnd, 120, 120, 40, 40, 0);
  middle.inset = 5;  // see-through border of 5 pixels
  middle.presentNow = 1;
  win.back.FillAll(0xFFFF00FF);  // stale picture in the back buffer
  win.screen.FillAll(0xFF000000);
  lower.log.clear();
  upper.log.clear();
  middle.RedrawControl();
  // Under the see-through border: the lower control where it overlaps, else the background.
  EXPECT_EQ(Rgb(win.screen.Pixel(122, 122)), 0xFF0000u);
  EXPECT_EQ(Rgb(win.screen.Pixel(157, 122)), bg);
  EXPECT_EQ(Rgb(win.screen.Pixel(135, 135)), 0x0000FFu);
  EXPECT_EQ(Rgb(win.screen.Pixel(155, 155)), 0x00FF00u);  // the higher control drawn over it
  // Nothing outside the rectangle reached the screen or was redrawn.
  EXPECT_EQ(Rgb(win.screen.Pixel(110, 110)), 0u);
  EXPECT_EQ(Rgb(win.back.Pixel(110, 110)), 0xFF00FFu);
  EXPECT_EQ(Rgb(win.back.Pixel(175, 175)), 0xFF00FFu);  // upper drawn clipped to the rectangle
  ASSERT_EQ(lower.Count(WM_PAINT), 1);
  EXPECT_EQ(lower.log.back().standalone, 0);
  EXPECT_EQ(upper.Count(WM_PAINT), 1);
  EXPECT_EQ(hidden.Count(WM_PAINT), 0);
}

TEST_F(BasePaint, FocusFrameOnlyAfterKeyboardFocus) {
  TestWindow win;
  TestControl a(kit, kRed);
  a.Create(win.hwnd, 100, 100, 60, 30);
  a.presentNow = 1;
  win.object.focusedControl = 1;
  auto edgeMarked = [&] {
    int marked = 0;
    for (int y = 100; y < 130; ++y) marked += Rgb(win.back.Pixel(100, y)) != 0xFF0000u;
    return marked;
  };
  win.object.focusCues = 0;
  a.RedrawControl();
  EXPECT_EQ(edgeMarked(), 0);
  win.object.focusCues = 1;
  a.RedrawControl();
  EXPECT_GT(edgeMarked(), 0);
  EXPECT_LT(edgeMarked(), 30);  // dashed, not solid
  EXPECT_EQ(Rgb(win.back.Pixel(130, 115)), 0xFF0000u);
  // A composition never draws the frame.
  kit.RecomposeWindowArea(win.Index(), a.GetControlRect(), 1);
  EXPECT_EQ(edgeMarked(), 0);
}

TEST_F(BasePaint, FadeOptionDecidesThePresent) {
  TestWindowOptions o;
  o.drawOption = 0;
  TestWindow plain(o);
  TestControl a(kit, kRed);
  a.Create(plain.hwnd, 10, 10, 20, 20);
  a.noFade = 0;
  plain.screen.FillAll(0xFF000000);
  a.RedrawControl();
  EXPECT_EQ(Rgb(plain.screen.Pixel(15, 15)), 0xFF0000u);  // option 0: presented at once

  o.drawOption = 1;
  TestWindow fading(o);
  TestControl b(kit, kRed);
  b.Create(fading.hwnd, 10, 10, 20, 20);
  b.noFade = 0;
  fading.screen.FillAll(0xFF000000);
  b.RedrawControl();
  b.RedrawControl();  // a second repaint restarts the same timer
  EXPECT_EQ(Rgb(fading.screen.Pixel(15, 15)), 0u);  // only the fade timer presents
  b.log.clear();
  Pump(250);
  EXPECT_GE(b.Count(WM_TIMER), 1);
  ASSERT_FALSE(b.log.empty());
  EXPECT_EQ(b.log[0].wParam, ControlTimerId(fading.Index(), 1));
  EXPECT_TRUE(KillTimer(fading.hwnd, ControlTimerId(fading.Index(), 1)));
  // With "no fade" the same window presents at once.
  b.noFade = 1;
  b.RedrawControl();
  EXPECT_EQ(Rgb(fading.screen.Pixel(15, 15)), 0xFF0000u);
}

TEST_F(BasePaint, RecompositionAndPresents) {
  TestWindow win;
  TestControl a(kit, kRed);
  a.Create(win.hwnd, 20, 20, 30, 30);
  a.noPresent = 1;
  const int32_t w = win.Index();
  win.back.FillAll(0xFF00FF00);
  win.screen.FillAll(0xFF000000);
  kit.RecomposeWindowArea(w, RectF{200, 200, 20, 20}, 0);  // no control there, present 0
  EXPECT_EQ(Rgb(win.back.Pixel(205, 205)), 0x336699u);
  EXPECT_EQ(Rgb(win.screen.Pixel(205, 205)), 0u);
  kit.PresentAreaBlended(w, RectF{200, 200, 20, 20}, 255);
  EXPECT_EQ(Rgb(win.screen.Pixel(205, 205)), 0x336699u);
  // Copy background 0 keeps the back buffer and draws the overlapping controls on it.
  win.back.FillAll(0xFF00FF00);
  kit.RecomposeWindowArea(w, RectF{10, 10, 20, 20}, 1, 0);
  EXPECT_EQ(Rgb(win.back.Pixel(12, 12)), 0x00FF00u);
  EXPECT_EQ(Rgb(win.back.Pixel(25, 25)), 0xFF0000u);
  EXPECT_EQ(Rgb(win.back.Pixel(45, 45)), 0xFF0000u);  // drawn whole, not clipped
  // A fractional rectangle is presented over its truncated pixel rectangle.
  win.screen.FillAll(0xFF000000);
  kit.RecomposeWindowArea(w, RectF{100.9f, 50.5f, 20.7f, 8.2f}, 1);
  EXPECT_EQ(Rgb(win.screen.Pixel(100, 50)), 0x336699u);
  EXPECT_EQ(Rgb(win.screen.Pixel(119, 57)), 0x336699u);
  EXPECT_EQ(Rgb(win.screen.Pixel(99, 50)), 0u);
  EXPECT_EQ(Rgb(win.screen.Pixel(120, 50)), 0u);
  EXPECT_EQ(Rgb(win.screen.Pixel(100, 58)), 0u);
  // Redraw lock: nothing at all.
  win.back.FillAll(0xFF00FF00);
  win.object.redrawLock = 1;
  kit.RecomposeWindowArea(w, RectF{200, 200, 20, 20}, 1);
  EXPECT_EQ(Rgb(win.back.Pixel(205, 205)), 0x00FF00u);
  win.object.redrawLock = 0;
}

TEST_F(BasePaint, BlendedPresentOpacity) {
  TestWindow win;
  win.back.FillAll(0xFFFFFFFF);
  win.screen.FillAll(0xFF000000);
  kit.PresentAreaBlended(win.Index(), RectF{10, 10, 10, 10}, 153);
  int v = Red(win.screen.Pixel(12, 12));
  EXPECT_NEAR(v, 153, 2);
  kit.PresentAreaBlended(win.Index(), RectF{10, 10, 10, 10}, 255);
  EXPECT_EQ(Rgb(win.screen.Pixel(12, 12)), 0xFFFFFFu);
}

TEST_F(BasePaint, LayeredWindowOnePresentPerPresent) {
  TestWindowOptions o;
  o.alpha = 255;
  TestWindow win(o);
  TestControl a(kit, kRed);
  a.Create(win.hwnd, 40, 40, 30, 30);
  a.presentNow = 1;
  const int32_t w = win.Index();
  uint64_t n = LayeredPresentCount();
  kit.PresentAreaBlended(w, RectF{40, 40, 10, 10}, 255);
  EXPECT_EQ(LayeredPresentCount(), n + 1);
  kit.RecomposeWindowArea(w, RectF{0, 0, 20, 20}, 1);
  EXPECT_EQ(LayeredPresentCount(), n + 2);
  a.RedrawControl();
  EXPECT_EQ(LayeredPresentCount(), n + 3);
  EXPECT_EQ(Rgb(win.layered.Pixel(50, 50)), 0xFF0000u);
  kit.RecomposeWindowArea(w, RectF{0, 0, 20, 20}, 0);
  EXPECT_EQ(LayeredPresentCount(), n + 3);
}

TEST_F(BasePaint, ImageDrawing) {
  SkinImage img;
  ASSERT_TRUE(img.CreateImageBitmap(16, 16));
  GpGraphics* ig = nullptr;
  gp::GdipGetImageGraphicsContext(img.GetImageHandle(), &ig);
  gp::GdipGraphicsClear(ig, kRed);
  gp::GdipDeleteGraphics(ig);
  Surface s;
  s.Make(100, 100);
  s.FillAll(0xFF000000);
  RectF src{};
  EXPECT_TRUE(DrawImagePart(s.graphics, img.GetImageHandle(), RectF{0, 0, 32, 32}, src));
  EXPECT_EQ(src, (RectF{0, 0, 16, 16}));
  EXPECT_GT(Red(s.Pixel(28, 28)), 200);
  EXPECT_EQ(Red(s.Pixel(34, 34)), 0);
  s.FillAll(0xFF000000);
  EXPECT_EQ(DrawImageInRect(s.graphics, img.GetImageHandle(), 10, 10, 40.0f, 20.0f, 1), 0);
  EXPECT_GT(Red(s.Pixel(23, 13)), 200);
  EXPECT_GT(Red(s.Pixel(36, 26)), 200);
  EXPECT_EQ(Red(s.Pixel(20, 13)), 0);
  EXPECT_EQ(Red(s.Pixel(40, 20)), 0);
  s.FillAll(0xFF000000);
  DrawImageInRect(s.graphics, img.GetImageHandle(), 10, 10, 40.0f, 20.0f);
  EXPECT_GT(Red(s.Pixel(47, 27)), 200);
  s.FillAll(0xFF000000);
  DrawImageInRect(s.graphics, img.GetImageHandle(), 10, 10);
  EXPECT_GT(Red(s.Pixel(24, 24)), 200);
  EXPECT_EQ(Red(s.Pixel(28, 28)), 0);
  EXPECT_FALSE(DrawImagePart(s.graphics, nullptr, RectF{0, 0, 5, 5}, src, 1));
  EXPECT_NE(DrawImageInRect(s.graphics, nullptr, 0, 0), 0);
  s.Release();
}

}  // namespace
}  // namespace kelvra::test

namespace kelvra::test {
namespace {

// A lower control at the window edge, repainted inside another control's standalone repaint,
// must not drop that repaint's clip: otherwise the controls drawn over it spread outside its
// rectangle and cover controls stacked above them there.
TEST_F(BasePaint, NestedBorderKeepsTheClip) {
  TestWindowOptions o;
  o.alpha = 255;
  TestWindow win(o);
  TestControl edge(kit, kRed), a(kit, kBlue), d(kit, kGreen), e(kit, 0xFFFFFF00);
  edge.Create(win.hwnd, 2, 100, 30, 30);   // reaches the frame band on the left
  a.Create(win.hwnd, 20, 100, 40, 40);     // the control repainted
  d.Create(win.hwnd, 50, 110, 60, 20);     // above a, partly outside it
  e.Create(win.hwnd, 80, 110, 20, 20);     // above d, clear of a
  a.presentNow = 1;
  kit.RecomposeWindowArea(win.Index(), RectF{0, 0, 400, 300}, 0);
  ASSERT_EQ(Rgb(win.back.Pixel(90, 120)), 0xFFFF00u);
  a.RedrawControl();
  EXPECT_EQ(Rgb(win.back.Pixel(55, 120)), 0x00FF00u);  // d over a, inside a's rectangle
  EXPECT_EQ(Rgb(win.back.Pixel(90, 120)), 0xFFFF00u);  // e still on top of d outside it
}

}  // namespace
}  // namespace kelvra::test
