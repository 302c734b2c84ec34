// Draws the program shell's own pictures and writes them into the source tree:
//   assets/skin/bk/1.jpg ... 6.jpg   the main window's six backgrounds (497 x 566)
//   assets/skin/rs.png ... zy.png    the module-button pictures
//   assets/login_banner.png          the login window's banner (468 x 88)
// The build turns the banner into a byte array of the program (cmake/EmbedFile.cmake, see
// app/CMakeLists.txt); the other pictures are copied beside the program.
// Every picture is PNG content; the program's picture loader (GDI+) reads pictures by their
// content, not by their file name, so the backgrounds keep the names the skin setting uses.
// Usage: gen_program_art <source root>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/art_common.h"

namespace {

using namespace kelvra::art;

constexpr double kPi = 3.14159265358979;

// Channels run from 0 to 255 but stay doubles, so repeated mixing does not round. Opacity is not
// part of the colour; the fills take it as a separate factor from 0 to 1.
struct Colour {
  double r, g, b;
};
Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Blends the shape into the pixels of the box x0..x1, y0..y1, with the right and bottom edges left
// out. The box limits the work and also cuts the shape, so it must enclose whatever part should
// show.
void Fill(Canvas& c, int x0, int y0, int x1, int y1, const Shape& s, Colour col, double a) {
  // Boxes may hang over the canvas. The background's spot at 0.86, 0.10 with radius 70 asks for
  // rows from -15 and columns up to 499, which become 0 and 497 here.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, c.width), y1 = std::min(y1, c.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // The coverage scales the opacity, which softens the edges: a half covered pixel of a shape
      // drawn at 0.22 is blended at 0.11.
      double cov = Coverage(s, x, y);
      if (cov > 0) c.Blend(x, y, col.r, col.g, col.b, a * cov);
    }
}
// Uses the whole canvas as the box, so the caller need not work out the shape's bounds. The price
// is one coverage test per pixel of the canvas.
void FillAll(Canvas& c, const Shape& s, Colour col, double a) {
  Fill(c, 0, 0, c.width, c.height, s, col, a);
}

// The edge itself counts as inside. Both radii are divisors and must not be zero.
Shape Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1;
  };
}
// The stroke t lies half inside and half outside the radius: r = 29 with t = 2.4 covers the
// distances 27.8 to 30.2 from the centre.
Shape Ring(double cx, double cy, double r, double t) {
  return [=](double x, double y) {
    double d = std::hypot(x - cx, y - cy);
    return d <= r + t / 2 && d >= r - t / 2;
  };
}
// A point belongs to the box when it lies within rad of the inner rectangle that remains after
// taking rad off each side. In RoundBox(0, 0, 468, 88, 8) the point (1, 1) is nearest to (8, 8),
// and 49 + 49 = 98 exceeds 64, so the corner stays open. std::clamp needs its lower bound no
// greater than its upper one, so rad may be at most half the shorter side.
Shape RoundBox(double x0, double y0, double x1, double y1, double rad) {
  return [=](double x, double y) {
    // The distance test below would accept points exactly on the right and bottom edges; this line
    // leaves them out, as Clip does.
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    double cx = std::clamp(x, x0 + rad, x1 - rad), cy = std::clamp(y, y0 + rad, y1 - rad);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad;
  };
}
// The bounds are tested first, so the inner shape is asked only about points inside the box. The
// shape is captured by copy and may be a temporary.
Shape Clip(Shape a, double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1 && a(x, y); };
}
Shape Shift(Shape s, double dx, double dy) {
  return [=](double x, double y) { return s(x - dx, y - dy); };
}

// ---- backgrounds ----

struct Palette {
  // The first three are the stops of the vertical gradient; glow colours the light and the shapes
  // laid over it.
  Colour top, middle, bottom, glow;
};

// n must be 1 to 6, since it picks the palette without a check. It also sets the order of the
// spots and the phase of the waves. The gradient has to come first because it overwrites pixels,
// while the later layers are blended over it.
Canvas DrawBackground(int n) {
  static const Palette kPalettes[6] = {
      {{16, 42, 92}, {28, 88, 160}, {70, 150, 210}, {150, 210, 255}},  // 1 deep blue
      {{10, 46, 70}, {12, 98, 122}, {36, 150, 150}, {150, 240, 230}},  // 2 ocean teal
      {{40, 22, 70}, {86, 48, 130}, {150, 96, 170}, {230, 190, 255}},  // 3 dusk violet
      {{14, 54, 40}, {30, 108, 76}, {92, 160, 96}, {200, 250, 190}},   // 4 forest
      {{26, 32, 42}, {52, 64, 82}, {100, 116, 138}, {210, 225, 245}},  // 5 graphite
      {{70, 20, 36}, {150, 52, 52}, {214, 120, 64}, {255, 220, 160}},  // 6 sunset
  };
  const Palette& p = kPalettes[n - 1];
  const int W = 497, H = 566;
  Canvas c(W, H);
  for (int y = 0; y < H; ++y) {
    // Dividing by H - 1 lets the last row, 565, reach exactly 1 and so the pure bottom colour.
    double t = static_cast<double>(y) / (H - 1);
    // The middle colour sits at 0.55 of the height. Both branches give it there, so the two halves
    // meet without a step.
    Colour col =
        t < 0.55 ? Mix(p.top, p.middle, t / 0.55) : Mix(p.middle, p.bottom, (t - 0.55) / 0.45);
    for (int x = 0; x < W; ++x) {
      // A soft light from the upper right.
      double d = std::hypot(x - W * 0.85, y - H * 0.12) / (W * 1.1);
      // The light is 0.28 at its centre and falls to nothing 1.1 W, about 547 pixels, away. The
      // lower left corner is about 653 pixels off, where 1 - d is negative; without the lower
      // bound Mix would push the colour away from the glow.
      double light = std::max(0.0, 1 - d) * 0.28;
      Colour k = Mix(col, p.glow, light);
      // Assigned rather than blended, with full opacity, so what the canvas held before does not
      // matter.
      c.at(x, y) = {k.r, k.g, k.b, 1};
    }
  }
  // Diagonal bands of light.
  FillAll(c, Polygon({{W * 0.35, 0}, {W * 0.62, 0}, {W * 0.05, H}, {-W * 0.22, H}}), p.glow, 0.05);
  FillAll(c, Polygon({{W * 0.70, 0}, {W * 0.78, 0}, {W * 0.30, H}, {W * 0.22, H}}), p.glow, 0.04);
  // Soft circles.
  struct Spot {
    // x and y are fractions of the width and height, r is in pixels, and a is the opacity of the
    // disc.
    double x, y, r, a;
  } spots[] = {{0.86, 0.10, 70, 0.07}, {0.12, 0.30, 40, 0.06}, {0.70, 0.55, 26, 0.06},
               {0.25, 0.80, 55, 0.05}, {0.92, 0.78, 34, 0.05}, {0.50, 0.18, 16, 0.08},
               {0.06, 0.62, 20, 0.07}, {0.60, 0.92, 18, 0.07}};
  // n shifts the starting point in the table, so each background draws the same eight spots in
  // another order; n = 6 begins with entries 6, 7 and 0. The 8 must equal the length of the table,
  // both here and in the remainder.
  for (int k = 0; k < 8; ++k) {
    const Spot& s = spots[(k + n) % 8];
    double cx = s.x * W, cy = s.y * H;
    // The margin of 2 pixels makes up for the cast, which drops the fraction, and leaves room for
    // the soft edge.
    Fill(c, static_cast<int>(cx - s.r - 2), static_cast<int>(cy - s.r - 2),
         static_cast<int>(cx + s.r + 2), static_cast<int>(cy + s.r + 2), Disc(cx, cy, s.r), p.glow,
         s.a);
    // The rim is 1.2 wide and so reaches 0.6 beyond the radius, still within the same margin. Its
    // opacity is 1.6 times the disc's, for example 0.112 over 0.07, which keeps the outline
    // visible.
    Fill(c, static_cast<int>(cx - s.r - 2), static_cast<int>(cy - s.r - 2),
         static_cast<int>(cx + s.r + 2), static_cast<int>(cy + s.r + 2), Ring(cx, cy, s.r, 1.2),
         p.glow, s.a * 1.6);
  }
  // Two flowing lines near the bottom.
  for (int wave = 0; wave < 2; ++wave) {
    // The two waves rest at heights of about 396 and 430 with swings of 18 and 26 pixels. n enters
    // the phase, so the lines run differently in each background.
    double base = H * (0.70 + 0.06 * wave), amp = 18 + 8 * wave, phase = n * 0.7 + wave * 1.3;
    // The distance is measured vertically, not across the line, so the stroke is 2.2 pixels high
    // at every x. The sine passes through 0.9 of a period over the width.
    Shape curve = [=](double x, double y) {
      double yy = base + amp * std::sin(x / W * 2 * kPi * 0.9 + phase);
      return std::abs(y - yy) <= 1.1;
    };
    // Covers the 60 pixels beneath the line and has to use the same formula as the curve, or the
    // two would drift apart.
    Shape band = [=](double x, double y) {
      double yy = base + amp * std::sin(x / W * 2 * kPi * 0.9 + phase);
      return y > yy && y < yy + 60;
    };
    // The box must hold the band at the wave's lowest point: base + amp, then 60 for the band and
    // 4 to spare. The band goes in before the curve, so the line lies on top of it.
    Fill(c, 0, static_cast<int>(base - amp - 4), W, static_cast<int>(base + amp + 64), band, p.glow,
         0.025);
    // The line needs no room for the band, so its box ends 4 pixels beyond the lowest point of the
    // wave.
    Fill(c, 0, static_cast<int>(base - amp - 4), W, static_cast<int>(base + amp + 4), curve, p.glow,
         0.22);
  }
  return c;
}

// ---- module pictures (white glyphs with a soft shadow) ----

Canvas Glyph(int size, const Shape& s, Colour accent, const Shape& accentShape) {
  Canvas c(size, size);
  // The shadow is drawn first, 1.5 to the right and 2 down, so the white glyph covers it except
  // along the lower right edges. The accent shape gets no shadow.
  FillAll(c, Shift(s, 1.5, 2), {0, 0, 0}, 0.30);
  FillAll(c, s, {255, 255, 255}, 0.96);
  // An empty accent shape is skipped. The accent is drawn last and so covers the white glyph where
  // they overlap.
  if (accentShape) FillAll(c, accentShape, accent, 0.95);
  return c;
}

// Two figures, each a disc for the head and an ellipse cut flat at the bottom for the shoulders,
// with a badge in the accent colour.
Canvas PicturePersonnel() {
  // The factor is 1, so the numbers it multiplies are pixels of the 48 pixel canvas. The badge and
  // the horizontal clip limits do not use it.
  const double k = 48 / 48.0;
  Shape front = Union({Disc(26 * k, 15 * k, 8 * k),
                       Clip(Ellipse(26 * k, 40 * k, 15 * k, 14 * k), 0, 0, 48, 41 * k)});
  // A version of the front figure with every radius 2 pixels larger is cut out of the back one.
  // The gap this leaves keeps the two white figures apart.
  Shape back =
      Minus(Union({Disc(14 * k, 17 * k, 6.5 * k),
                   Clip(Ellipse(14 * k, 38 * k, 11 * k, 12 * k), 0, 0, 48, 39 * k)}),
            Union({Disc(26 * k, 15 * k, 10 * k), Ellipse(26 * k, 40 * k, 17 * k, 16 * k)}));
  Shape badge = RoundBox(31, 31, 45, 45, 3);
  // These lines are cut out of the badge, so they show what was drawn beneath it rather than a
  // colour of their own.
  Shape badgeLines = Union({Line(34, 35.5, 42, 35.5, 1.6), Line(34, 38.5, 42, 38.5, 1.6),
                            Line(34, 41.5, 39, 41.5, 1.6)});
  Canvas c = Glyph(48, Union({front, back}), {255, 200, 80}, Minus(badge, badgeLines));
  return c;
}

Canvas PicturePayroll() {
  std::vector<Shape> coins;
  for (int i = 0; i < 4; ++i) {
    // Builds from the bottom up: the centres lie at 38, 32, 26 and 20.
    double y = 38 - i * 6;
    coins.push_back(Ellipse(17, y, 12, 4.5));
  }
  // The rectangle fills the spaces between the ellipses. Its sides at 5 and 29 are the ellipses'
  // own limits, 17 - 12 and 17 + 12.
  Shape stack = Union(
      {Union(coins), [](double x, double y) { return x >= 5 && x <= 29 && y >= 20 && y <= 38; }});
  Shape ridges = Union({Line(5, 26, 29, 26, 1.0), Line(5, 32, 29, 32, 1.0)});
  Shape coin = Disc(33, 20, 11);
  Shape yen = Union({Line(28.5, 13.5, 33, 19.5, 2.2), Line(37.5, 13.5, 33, 19.5, 2.2),
                     Line(33, 19.5, 33, 27.5, 2.2), Line(29, 20.5, 37, 20.5, 1.8),
                     Line(29, 24, 37, 24, 1.8)});
  // The ring removes the distances 10.7 to 12.3 from the coin's centre, which trims the coin of
  // radius 11 and opens a gap to the stack. The accent disc ends at 9.6, so a white rim stays
  // between 9.6 and 10.7. The sign is cut from the accent alone and shows the white coin below.
  return Glyph(48, Minus(Union({stack, coin}), Union({ridges, Ring(33, 20, 11.5, 1.6)})),
               {255, 196, 60}, Minus(Disc(33, 20, 9.6), yen));
}

Canvas PictureBackup() {
  // The rectangle spans 7 to 33, the ellipses' full width of 20 - 13 to 20 + 13, so the sides join
  // the rounded ends without a notch.
  Shape body = Union({Ellipse(20, 10, 13, 5),
                      [](double x, double y) { return x >= 7 && x <= 33 && y >= 10 && y <= 30; },
                      Ellipse(20, 30, 13, 5)});
  // Clipping a ring at the height of its own centre keeps its lower half, which gives a line that
  // curves downwards.
  Shape seams = Union({Clip(Ring(20, 17.5, 13.2, 1.4), 0, 17.5, 40, 40),
                       Clip(Ring(20, 24, 13.2, 1.4), 0, 24, 40, 40), Ring(20, 10, 0.01, 0)});
  // A smaller ellipse set 0.4 lower is taken out of this one before it is cut from the body. What
  // is cut is a thin groove, about 1 pixel wide at the back and 0.2 at the front.
  Shape top = Ellipse(20, 10, 11, 3.6);
  Shape arrow = Union({Line(31, 20, 31, 33, 4), Polygon({{24.5, 30}, {37.5, 30}, {31, 38}})});
  return Glyph(40, Minus(body, Union({seams, Minus(top, Ellipse(20, 10.4, 10, 3))})),
               {120, 230, 140}, arrow);
}

Canvas PictureRepair() {
  Shape handle = Line(11, 30, 25, 16, 6);
  // The small disc and the triangle bite the open jaw out of the round head, towards the upper
  // right.
  Shape head =
      Minus(Disc(28, 12, 8.5), Union({Disc(32, 8, 4.6), Polygon({{30, 4}, {36, 10}, {40, 2}})}));
  // Four strokes through the centre make eight teeth. The diagonals run 6 pixels each way on both
  // axes, a reach of about 8.49, to match the 8.5 of the upright and level strokes. The hole is
  // taken out last, since the strokes cross the centre.
  Shape gear =
      Minus(Union({Disc(29, 29, 6.5), Line(29, 20.5, 29, 37.5, 3.2), Line(20.5, 29, 37.5, 29, 3.2),
                   Line(23, 23, 35, 35, 3.2), Line(35, 23, 23, 35, 3.2)}),
            Disc(29, 29, 2.6));
  return Glyph(40, Union({handle, head}), {255, 170, 70}, gear);
}

Canvas PictureCleanup() {
  // The lid ends at 13 and the bin begins at 15, so a gap of 2 pixels parts them.
  Shape lid = Union({RoundBox(8, 9, 32, 13, 1.5), RoundBox(16, 5.5, 24, 10, 1.5)});
  Shape bin = Polygon({{10, 15}, {30, 15}, {28, 35}, {12, 35}});
  // The outer stripes lean inwards by half a pixel, following the bin's narrowing sides.
  Shape stripes =
      Union({Line(15.5, 19, 16, 31, 2), Line(20, 19, 20, 31, 2), Line(24.5, 19, 24, 31, 2)});
  Shape spark = Union({Line(33, 18, 33, 26, 1.8), Line(29, 22, 37, 22, 1.8), Disc(35.5, 31, 1.4)});
  return Glyph(40, Union({lid, Minus(bin, stripes)}), {140, 220, 255}, spark);
}

Canvas PictureTransfer() {
  Shape upper = Union({Line(7, 14, 27, 14, 4), Polygon({{25, 7}, {35, 14}, {25, 21}})});
  // The upper arrow mirrored about x = 20 and moved down by 13: its tail at 7 becomes 33 and its
  // tip at 35 becomes 5. A change to one arrow should be carried over to the other. This one is
  // the accent, so it has no shadow.
  Shape lower = Union({Line(13, 27, 33, 27, 4), Polygon({{15, 20}, {5, 27}, {15, 34}})});
  return Glyph(40, upper, {150, 230, 255}, lower);
}

// ---- login banner ----

Shape Letters(double x0, double y0, double h, double t) {
  // "KELVRA" in strokes; each letter h high and 0.62 h wide, 0.22 h apart.
  std::vector<Shape> s;
  // At h = 28 the start moves on by w + gap = 24.08 for each letter, so a word begun at 92 ends at
  // 229.76.
  double w = 0.62 * h, gap = 0.24 * h, x = x0;
  // Takes fractions of the letter's cell, with 0, 0 at the top left. x is captured by reference,
  // so each x += w + gap moves the later strokes to the next cell. With x = 92, y0 = 24 and h =
  // 28, L(1, 0, 0, 0.55) runs from (109.36, 24) to (92, 39.4).
  auto L = [&](double ax, double ay, double bx, double by) {
    s.push_back(Line(x + ax * w, y0 + ay * h, x + bx * w, y0 + by * h, t));
  };
  L(0, 0, 0, 1);
  L(1, 0, 0, 0.55);
  // The leg starts on the arm: at 0.3 of the width the arm has come down to 0.385 of the height.
  L(0.3, 0.38, 1, 1);  // K
  x += w + gap;
  L(0, 0, 0, 1);
  L(0, 0, 0.9, 0);
  L(0, 0.5, 0.75, 0.5);
  L(0, 1, 0.9, 1);  // E
  x += w + gap;
  L(0, 0, 0, 1);
  L(0, 1, 0.85, 1);  // L
  x += w + gap;
  L(0, 0, 0.5, 1);
  L(1, 0, 0.5, 1);  // V
  x += w + gap;
  L(0, 0, 0, 1);
  L(0, 0, 0.55, 0);
  L(0, 0.52, 0.55, 0.52);
  L(0.45, 0.52, 1, 1);  // R
  {
    // The bowl's radius is half the distance between the two bars, so its ends fall at 0 and 0.52
    // h where the bars stop. Clipping at cx keeps the right half, and the extra t on the other
    // sides leaves the stroke whole.
    double cx = x + 0.55 * w, cy = y0 + 0.26 * h, r = 0.26 * h;
    s.push_back(Clip(Ring(cx, cy, r, t), cx, cy - r - t, cx + r + t, cy + r + t));
  }
  x += w + gap;
  L(0, 1, 0.5, 0);
  L(0.5, 0, 1, 1);
  // At 0.62 of the height the legs stand at 0.19 and 0.81 of the width; the bar ends a little
  // inside them and the width of the strokes closes the joint.
  L(0.24, 0.62, 0.76, 0.62);  // A
  return Union(s);
}

// Layers are laid from back to front: gradient, waves, discs, mark, name. The rounded corners are
// cut after them, from the finished picture.
Canvas DrawBanner() {
  const int W = 468, H = 88;
  Canvas c(W, H);
  Colour left{18, 70, 140}, right{60, 160, 215};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Colour k = Mix(left, right, static_cast<double>(x) / (W - 1));
      // Lightens the gradient from the top: 10 percent white in the first row, falling to about
      // 0.1 percent in the last.
      k = Mix(k, {255, 255, 255}, 0.10 * (1 - static_cast<double>(y) / H));
      c.at(x, y) = {k.r, k.g, k.b, 1};
    }
  // Rounded corners.
  Shape outside = Minus([](double, double) { return true; }, RoundBox(0, 0, W, H, 8));
  for (int wave = 0; wave < 3; ++wave) {
    // The waves lie 9 pixels apart, at 56, 65 and 74, each with a larger swing and another phase.
    double base = 56 + wave * 9, amp = 7 + wave * 2, phase = wave * 1.9;
    // Has no lower limit, so each band reaches the bottom edge. The bands overlap there and the
    // white grows stronger downwards.
    Shape band = [=](double x, double y) {
      return y > base + amp * std::sin(x / W * 2 * kPi * 1.2 + phase);
    };
    FillAll(c, band, {255, 255, 255}, 0.07);
  }
  // Reaches 10 pixels above the banner; Fill leaves out that part.
  FillAll(c, Disc(420, 20, 30), {255, 255, 255}, 0.06);
  FillAll(c, Disc(380, 70, 18), {255, 255, 255}, 0.05);
  // The mark: a ring holding a K over two figures.
  FillAll(c, Disc(46, 44, 29), {255, 255, 255}, 0.16);
  FillAll(c, Ring(46, 44, 29, 2.4), {255, 255, 255}, 0.9);
  FillAll(c, Union({Line(38, 28, 38, 60, 5), Line(56, 28, 40, 45, 5), Line(43, 42, 57, 60, 5)}),
          {255, 255, 255}, 0.95);
  FillAll(c, Disc(60, 26, 4), {255, 204, 80}, 1);
  // The name.
  Shape name = Letters(92, 24, 28, 4.2);
  // The shadow uses the same letters and must come before them, or it would darken the white
  // strokes.
  FillAll(c, Shift(name, 1.5, 1.5), {0, 20, 60}, 0.35);
  FillAll(c, name, {255, 255, 255}, 0.97);
  FillAll(c, Line(92, 62, 312, 62, 1.4), {255, 255, 255}, 0.55);
  FillAll(c, Union({Disc(320, 62, 2.4), Disc(330, 62, 2.4), Disc(340, 62, 2.4)}), {255, 204, 80},
          0.95);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double cov = Coverage(outside, x, y);
      // Lowers the opacity by the share of the pixel outside the rounded box, which keeps the
      // corner smooth: a quarter outside leaves 0.75 of it.
      if (cov > 0) c.at(x, y).a *= (1 - cov);
    }
  return c;
}

// ---- PNG ----

// RGBA (alpha true) or RGB; every row with the "up" filter, which suits smooth pictures.
std::vector<uint8_t> EncodePng(const Canvas& c, bool alpha) {
  const int bpp = alpha ? 4 : 3;
  // The row above the first one counts as zeros in the PNG filter, so the first row is stored as
  // it is.
  std::vector<uint8_t> prev(static_cast<size_t>(c.width) * bpp, 0), raw;
  for (int y = 0; y < c.height; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < c.width; ++x) {
      const Rgba& p = c.px[static_cast<size_t>(y) * c.width + x];
      uint8_t a = Clamp8(p.a * 255);
      // A fully transparent pixel is written with zero colour, so the colours cut off at the
      // banner's corners do not reach the file. Without an alpha channel the colour is kept
      // whatever the opacity.
      bool keep = !alpha || a;
      row.push_back(keep ? Clamp8(p.r) : 0);
      row.push_back(keep ? Clamp8(p.g) : 0);
      row.push_back(keep ? Clamp8(p.b) : 0);
      if (alpha) row.push_back(a);
    }
    // Each PNG scanline begins with its filter type; 2 stands for "up".
    raw.push_back(2);
    // The difference wraps modulo 256, and the reader's addition wraps back: 5 below 250 is stored
    // as 11, and 250 + 11 gives 5 again.
    for (size_t i = 0; i < row.size(); ++i) raw.push_back(static_cast<uint8_t>(row[i] - prev[i]));
    // The next row is compared with the plain bytes of this one, not with the filtered ones.
    prev = row;
  }
  // PNG colour type 6 is RGBA and 2 is RGB; it has to agree with bpp, or the rows would have the
  // wrong length.
  return PngFromScanlines(c.width, c.height, alpha ? 6 : 2, raw);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_program_art <source root>\n";
    return 2;
  }
  const std::string root = argv[1];
  // In the statements below WriteFile stands to the left of && ok, so it runs even after an
  // earlier failure. One bad path does not stop the other pictures, and ok stays false once it has
  // become so.
  bool ok = true;
  for (int n = 1; n <= 6; ++n)
    ok = WriteFile(root + "/assets/skin/bk/" + std::to_string(n) + ".jpg",
                   EncodePng(DrawBackground(n), false)) &&
         ok;
  // The names become the file names. All six pictures are drawn here, before the first of them is
  // written.
  const std::pair<const char*, Canvas> pictures[] = {
      {"rs", PicturePersonnel()}, {"gz", PicturePayroll()}, {"bf", PictureBackup()},
      {"xf", PictureRepair()},    {"ql", PictureCleanup()}, {"zy", PictureTransfer()}};
  for (const auto& [name, canvas] : pictures)
    ok = WriteFile(root + "/assets/skin/" + name + ".png", EncodePng(canvas, true)) && ok;
  // Written with alpha, unlike the backgrounds, because its corners are transparent.
  std::vector<uint8_t> banner = EncodePng(DrawBanner(), true);
  ok = WriteFile(root + "/assets/login_banner.png", banner) && ok;
  // One message stands for any number of failed writes. Pictures already written stay in place.
  if (!ok) {
    std::cerr << "gen_program_art: a file could not be written\n";
    return 1;
  }
  return 0;
}
