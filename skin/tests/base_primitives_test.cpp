// GDI+ primitives: path geometry, fills one pixel short of the rectangle, lines, measuring.
#include "skin/tests/base_fixture.h"

#include <vector>

namespace kelvra::test {
namespace {

RectF Bounds(GpPath* path) {
  // The null matrix and pen give the bounds of the bare geometry, with no transform and no
  // allowance for line width.
  Gdiplus::RectF b;
  gp::GdipGetPathWorldBounds(path, &b, nullptr, nullptr);
  return RectF{b.X, b.Y, b.Width, b.Height};
}

TEST(BasePrimitives, RoundedPaths) {
  // Called for its effect alone: GDI+ must be started before a path can be made.
  BaseKit();
  // The far arcs start at 100 - 6 - 1 = 93 and 30 - 6 - 1 = 23, so the path ends at 99 and 29, one
  // short of the rectangle.
  GpPath* p = MakeRoundRectPath(RectF{0, 0, 100, 30}, 6);
  ASSERT_NE(p, nullptr);
  RectF b = Bounds(p);  // arc squares at (0,0), (93,0), (93,23), (0,23): spans 0..99, 0..29
  EXPECT_NEAR(b.x, 0, 0.01);
  EXPECT_NEAR(b.y, 0, 0.01);
  EXPECT_NEAR(b.width, 99, 0.01);
  EXPECT_NEAR(b.height, 29, 0.01);
  gp::GdipDeletePath(p);
  // Here the right arcs end at 97 + 3 = 100, the full width. Vertically the path runs from -0.5 to
  // 26.5 + 3 = 29.5, which makes the height 30.
  GpPath* c = MakeRoundClipPath(RectF{0, 0, 100, 30}, 3);
  ASSERT_NE(c, nullptr);
  b = Bounds(c);  // squares at (97,0), (97,26), (0,26.5), (0,-0.5)
  EXPECT_NEAR(b.x, 0, 0.01);
  EXPECT_NEAR(b.y, -0.5, 0.01);
  EXPECT_NEAR(b.width, 100, 0.01);
  EXPECT_NEAR(b.height, 30, 0.01);
  gp::GdipDeletePath(c);
}

TEST(BasePrimitives, FillsAndLines) {
  BaseKit();
  Surface s;
  s.Make(120, 40);
  s.FillAll(0xFF000000);
  // Equal end colours make the gradient flat, so the checks depend only on where the fill stops.
  FillGradientRect(s.graphics, RectF{0, 0, 100, 30}, 0xFFFF0000, 0xFFFF0000);
  EXPECT_EQ(Red(s.Pixel(98, 28)), 255);  // 99 x 29 pixels
  EXPECT_EQ(Red(s.Pixel(99, 10)), 0);
  EXPECT_EQ(Red(s.Pixel(10, 29)), 0);
  s.FillAll(0xFF000000);
  FillRectSolid(s.graphics, RectF{5, 5, 10, 10}, 0xFF00FF00);
  // The fill covers columns 5 to 13: x = 13 is the last one lit and x = 14 is already outside.
  EXPECT_EQ(Green(s.Pixel(13, 13)), 255);
  EXPECT_EQ(Green(s.Pixel(14, 10)), 0);
  s.FillAll(0xFF000000);
  DrawSolidLine(s.graphics, 0xFFFFFFFF, 10, 20, 60, 20);
  int lit = 0;
  // Counts lit rows around y = 20. A line smeared evenly over two rows would leave about 127 in
  // each and count as 2.
  for (int y = 17; y <= 23; ++y) lit += Red(s.Pixel(30, y)) > 100;
  EXPECT_EQ(lit, 1);  // one pixel wide by default
  s.FillAll(0xFF000000);
  PaintRoundRect(s.graphics, RectF{20, 5, 60, 30}, 7, 0xFF0000FF, 0xFFFFFFFF);
  EXPECT_EQ(Blue(s.Pixel(50, 20)), 255);
  EXPECT_GT(Red(s.Pixel(50, 5)), 100);  // the outline lies on top of the fill
  PaintRoundRect(s.graphics, RectF{0, 0, 10, 10}, 4);  // neither colour: nothing drawn
  EXPECT_EQ(Rgb(s.Pixel(5, 1)), 0u);
  // Clip to a rectangle and back.
  s.FillAll(0xFF000000);
  SetGraphicsClipRect(s.graphics, RectF{0, 0, 10, 10});
  FillRectSolid(s.graphics, RectF{0, 0, 50, 30}, 0xFFFFFFFF);
  EXPECT_EQ(Rgb(s.Pixel(20, 5)), 0u);
  ResetGraphicsClip(s.graphics);
  FillRectSolid(s.graphics, RectF{0, 0, 50, 30}, 0xFFFFFFFF);
  // The same pixel stayed black under the clip, so white here shows that the clip is gone.
  EXPECT_EQ(Rgb(s.Pixel(20, 5)), 0xFFFFFFu);
  // Measuring.
  RectF bounds{};
  // The empty layout rectangle sets no width limit. A null format is accepted, while the null font
  // below makes the call return 0.
  EXPECT_EQ(MeasureText(s.graphics, "工资", BaseKit().DefaultFont, nullptr, RectF{}, bounds), 1);
  EXPECT_GT(bounds.width, 20);
  EXPECT_GT(bounds.height, 10);
  EXPECT_EQ(MeasureText(s.graphics, "工资", nullptr, nullptr, RectF{}, bounds), 0);
  s.Release();
}

// Lines drawn together as one path leave every pixel as the same lines drawn one by one, over
// a ground that is not plain (so a blend done twice or skipped would show).
TEST(BasePrimitives, LinesDrawnTogetherMatchLinesDrawnOneByOne) {
  BaseKit();
  struct Case {
    const char* name;
    uint32_t colour;
    float width;
    std::vector<LineSegment> lines;
  };
  // Translucent colours expose a pixel blended twice, half-pixel coordinates test partial
  // coverage, and the empty list must leave the ground untouched.
  const std::vector<Case> cases = {
      {"grid rows, translucent", 0x46000000, 1, {{2, 17, 150, 17}, {2, 35, 150, 35}, {2, 53, 150, 53}, {2, 71, 150, 71}}},
      {"grid columns, translucent", 0x46000000, 1, {{40, 18, 40, 79}, {81, 18, 81, 79}, {140, 18, 140, 79}}},
      {"rows between pixels, opaque", 0xFFFFFFFF, 1, {{0.5f, 10.5f, 119.5f, 10.5f}, {0.5f, 30.5f, 119.5f, 30.5f}}},
      {"two pixels wide", 0x80FF0000, 2, {{5, 12, 90, 12}, {5, 40, 90, 40}, {5, 70, 90, 70}}},
      {"one line", 0x46000000, 1, {{3, 44, 100, 44}}},
      {"none", 0x46000000, 1, {}},
  };
  Surface one, together;
  one.Make(160, 90);
  together.Make(160, 90);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Surface* s : {&one, &together}) {
      // Both surfaces get the same ground and smoothing mode again for each case, so a difference
      // can come only from the lines.
      s->FillAll(0xFF336699);
      gp::GdipSetSmoothingMode(s->graphics, Gdiplus::SmoothingModeAntiAlias);
      FillGradientRect(s->graphics, RectF{0, 0, 160, 90}, 0xFFFFFFFF, 0x20000000);
    }
    for (const LineSegment& l : c.lines) {
      DrawSolidLine(one.graphics, c.colour, l.x1, l.y1, l.x2, l.y2, c.width);
    }
    DrawSolidLines(together.graphics, c.colour, c.lines, c.width);
    // GDI+ and GDI may hold drawing back in batches. Both must be flushed before the pixels are
    // read straight from memory, or the comparison could see an unfinished picture.
    gp::GdipFlush(one.graphics, Gdiplus::FlushIntentionSync);
    gp::GdipFlush(together.graphics, Gdiplus::FlushIntentionSync);
    GdiFlush();
    int differing = 0;
    for (int y = 0; y < 90; ++y) {
      // Compares the whole 32-bit pixel, alpha included, with no tolerance.
      for (int x = 0; x < 160; ++x) differing += one.Pixel(x, y) != together.Pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
  // The lines really are drawn.
  together.FillAll(0xFF000000);
  DrawSolidLines(together.graphics, 0xFFFFFFFF, {{10, 20, 60, 20}, {10, 50, 60, 50}});
  // Antialiasing is still on from the loop and may split a line over two rows. The sum passes for
  // one row at 255 as well as for two at about 127.
  EXPECT_GT(Red(together.Pixel(30, 20)) + Red(together.Pixel(30, 19)), 100);
  EXPECT_GT(Red(together.Pixel(30, 50)) + Red(together.Pixel(30, 49)), 100);
  EXPECT_EQ(Rgb(together.Pixel(30, 35)), 0u);
  one.Release();
  together.Release();
}

}  // namespace
}  // namespace kelvra::test
