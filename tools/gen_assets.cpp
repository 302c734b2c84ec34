// Draws the program's own pictures and writes them into the source tree:
//   assets/caption_sprite.png       the 729 x 20 caption-button strip
//   assets/kelvra.ico               the program icon (32 x 32 and 16 x 16, 32-bit with alpha)
//   assets/message_icons.png        the 200 x 40 message-box icon strip (five 40 x 40 cells)
//   assets/check_glyphs.png         the 68 x 17 check-box glyph sprite (four 17 x 17 cells)
// The build turns the three PNGs into byte arrays of the skin libraries (cmake/EmbedFile.cmake,
// see skin/CMakeLists.txt); the icon goes into the program's resources (app/entry/kelvra.rc).
// Usage: gen_assets <source root>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/files/byte_order.h"
#include "tools/art_common.h"

namespace {

using namespace kelvra::art;
using kelvra::AppendU16;
using kelvra::AppendU32;

// All pictures are computed from geometry: the Draw functions paint cells onto a transparent
// Canvas from back to front, with Fill turning each shape into blended pixels. Later layers cover
// earlier ones, so the order of the calls is part of the design. EncodePng and EncodeIco then turn
// a canvas into file bytes, and main writes the four files, stopping at the first write that
// fails. Cell offsets and canvas sizes are separate literals that have to be changed together.
void Fill(Canvas& c, int x0, int y0, int w, int h, const Shape& s, double r, double g, double b,
          double a) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      double cov = Coverage(s, x, y);
      if (cov > 0) c.Blend(x, y, r, g, b, a * cov);
    }
}

Shape Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
// Outline of a box, `t` thick, drawn inside its edges.
Shape Frame(double x0, double y0, double x1, double y1, double t, double top) {
  // The top edge has its own thickness, so 1 and 2 give a window outline with a heavier upper bar.
  return [=](double x, double y) {
    if (!(x >= x0 && x < x1 && y >= y0 && y < y1)) return false;
    return x < x0 + t || x >= x1 - t || y < y0 + top || y >= y1 - t;
  };
}
// Grows a shape by about r: a point belongs if it, or one of eight points on a circle of radius r
// around it, lies in the shape. Minus(Dilate(s, r), s) therefore leaves just a rim around s.
Shape Dilate(Shape s, double r) {
  return [s, r](double x, double y) {
    for (int k = 0; k < 8; ++k) {
      double a = k * 3.14159265358979 / 4;
      if (s(x + r * std::cos(a), y + r * std::sin(a))) return true;
    }
    return s(x, y);
  };
}

// Glyph of a button id in a cell whose top-left is (ox, oy) and width cw (18 rows high).
Shape Glyph(int id, bool maximised, double ox, double oy, double cw) {
  // With oy = 2 the centre row is 11.5, so offsets of 4.5 land on whole rows 7 and 16 and the
  // one-pixel frame lines stay sharp.
  const double cx = ox + cw / 2, cy = oy + 9.5;
  switch (id) {
    case 4:
      return Union({Line(cx - 4.5, cy - 4.5, cx + 4.5, cy + 4.5, 1.7),
                    Line(cx - 4.5, cy + 4.5, cx + 4.5, cy - 4.5, 1.7)});
    case 8:
      if (!maximised) return Frame(cx - 5, cy - 4.5, cx + 5, cy + 4.5, 1, 2);
      // The rear window is cut by a box half a pixel larger than the front one at the top and
      // right, which leaves a thin gap between the two outlines.
      return Union({Minus(Frame(cx - 2.5, cy - 5.5, cx + 5.5, cy + 1.5, 1, 2),
                          Box(cx - 5.5, cy - 3, cx + 3, cy + 4.5)),
                    Frame(cx - 5.5, cy - 2.5, cx + 2.5, cy + 4.5, 1, 2)});
    case 16: return Box(cx - 5, cy + 2, cx + 5, cy + 4);
    case 32:
      // The stem ends half a pixel inside the arrow head, so no seam shows between them.
      return Union({Frame(cx - 5.5, cy - 5, cx + 5.5, cy + 5, 1, 2),
                    Box(cx - 0.75, cy - 2.5, cx + 0.75, cy + 1),
                    Polygon({{cx - 3, cy + 0.5}, {cx + 3, cy + 0.5}, {cx, cy + 3.5}})});
    case 64:
      // A shirt outline, symmetric about cx; the last two points dip to form the neckline. Polygon
      // joins the last point to the first, so the first is not repeated.
      return Polygon({{cx - 2, cy - 5},
                      {cx - 6, cy - 2.5},
                      {cx - 4.5, cy + 0},
                      {cx - 3, cy - 1},
                      {cx - 3, cy + 5},
                      {cx + 3, cy + 5},
                      {cx + 3, cy - 1},
                      {cx + 4.5, cy + 0},
                      {cx + 6, cy - 2.5},
                      {cx + 2, cy - 5},
                      {cx + 1, cy - 3.8},
                      {cx - 1, cy - 3.8}});
    case 128: {
      // Outer and inner ellipse of a speech bubble; their difference is a wall 1.4 wide at the
      // sides and 1.3 at the top, and the small polygon adds the tail.
      Shape body = [=](double x, double y) {
        double dx = (x - cx) / 6.0, dy = (y - (cy - 1)) / 4.2;
        return dx * dx + dy * dy <= 1.0;
      };
      Shape hole = [=](double x, double y) {
        double dx = (x - cx) / 4.6, dy = (y - (cy - 1)) / 2.9;
        return dx * dx + dy * dy <= 1.0;
      };
      return Union({Minus(body, hole),
                    Polygon({{cx - 3.5, cy + 1.5}, {cx - 1, cy + 2.8}, {cx - 4.5, cy + 5.5}})});
    }
    case 256:
      // A gear: a hole up to radius 1.8, a solid ring up to 3.9, then teeth up to 5.6.
      return [=](double x, double y) {
        double dx = x - cx, dy = y - cy;
        double r = std::sqrt(dx * dx + dy * dy);
        if (r < 1.8) return false;
        if (r <= 3.9) return true;
        if (r > 5.6) return false;
        // Adding 360 keeps the angle positive for fmod. Teeth sit every 45 degrees and reach 9
        // degrees to each side: angle 0 gives m = 22.5, a tooth's middle, while angle 20 gives
        // 42.5, which is 20 away and falls in a gap.
        double a = std::atan2(dy, dx) * 180 / 3.14159265358979 + 360;
        double m = std::fmod(a + 22.5, 45.0);
        return std::fabs(m - 22.5) <= 9.0;
      };
  }
  // An id without a glyph gives an empty shape, so its cell shows the background alone.
  return [](double, double) { return false; };
}

// Paints one button cell and leaves row 0 clear. Look 0 gets two pale lines under the shadow; the
// other looks get a gradient over rows 2 to 19, red tones for id 4 and blue ones for the rest. The
// glyph goes on last.
void DrawCell(Canvas& c, int x0, int cw, int id, bool maximised, int look) {
  // Row 1: the faint shadow line.
  for (int x = x0; x < x0 + cw; ++x) c.Blend(x, 1, 0, 0, 0, 30 / 255.0);
  if (look == 0) {
    for (int x = x0; x < x0 + cw; ++x) {
      c.Blend(x, 2, 255, 255, 255, 80 / 255.0);
      c.Blend(x, 3, 255, 255, 255, 30 / 255.0);
    }
  } else {
    // Colour at the top (t) and at the bottom (b) of the gradient. Look 1 uses the same colour for
    // both, so there only the alpha changes.
    double tr, tg, tb, br, bg, bb;
    if (id == 4) {
      if (look == 1) {
        tr = 244;
        tg = 55;
        tb = 11;
        br = 244;
        bg = 55;
        bb = 11;
      } else {
        tr = 177;
        tg = 37;
        tb = 0;
        br = 252;
        bg = 83;
        bb = 43;
      }
    } else {
      if (look == 1) {
        tr = 10;
        tg = 178;
        tb = 240;
        br = 10;
        bg = 178;
        bb = 240;
      } else {
        tr = 0;
        tg = 137;
        tb = 188;
        br = 9;
        bg = 176;
        bb = 238;
      }
    }
    for (int y = 2; y < 20; ++y) {
      // t runs from 0 at row 2 to 1 at row 19, which takes the alpha from 200/255 down to 5/255.
      double t = (y - 2) / 17.0;
      double a = (200 - 195 * t) / 255.0;
      for (int x = x0; x < x0 + cw; ++x) {
        c.Blend(x, y, tr + (br - tr) * t, tg + (bg - tg) * t, tb + (bb - tb) * t, a);
      }
    }
    // The highlight has to follow the gradient, which would otherwise tint it.
    for (int x = x0; x < x0 + cw; ++x) c.Blend(x, 2, 255, 255, 255, 110 / 255.0);
  }
  Shape glyph = Glyph(id, maximised, x0, 2, cw);
  // A soft dark edge keeps the white glyph readable on light skins.
  Fill(c, x0, 2, cw, 18, Minus(Dilate(glyph, 1.0), glyph), 0, 0, 0, look == 0 ? 0.28 : 0.18);
  Fill(c, x0, 2, cw, 18, glyph, 255, 255, 255, 1.0);
}

// The strip holds three cells of 39 at a pitch of 40, then 21 cells of 28 at a pitch of 29, so one
// clear column follows each cell: 120 + 29 * 21 = 729.
Canvas DrawCaptionSprite() {
  Canvas c(729, 20);
  for (int look = 0; look < 3; ++look) DrawCell(c, 40 * look, 39, 4, false, look);
  // Id 8 appears twice because its second group (g == 1) holds the maximised glyph. Id 32 with
  // look 2 is k = 3 * 3 + 2 = 11 and starts at x = 439.
  const int ids[7] = {8, 8, 16, 32, 64, 128, 256};
  for (int g = 0; g < 7; ++g) {
    for (int look = 0; look < 3; ++look) {
      int k = g * 3 + look;
      DrawCell(c, 120 + 29 * k, 28, ids[g], g == 1, look);
    }
  }
  return c;
}

// The program icon: a blue rounded tile with a white person and a gold coin.
Canvas DrawIcon(int size) {
  Canvas c(size, size);
  // Coordinates are given on a 32-unit grid; s is 0.5 for the 16-pixel icon, so both sizes share
  // one drawing.
  const double s = size / 32.0;
  Shape tile = [=](double x, double y) {
    double r = 6 * s, x0 = 1 * s, y0 = 1 * s, x1 = 31 * s, y1 = 31 * s;
    // Clamping finds the nearest point of the tile's inner rectangle; being within r of it rounds
    // the corners and leaves the sides straight.
    double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    double dx = x - cx, dy = y - cy;
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && dx * dx + dy * dy <= r * r;
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double cov = Coverage(tile, x, y);
      double t = static_cast<double>(y) / size;
      if (cov > 0) c.Blend(x, y, 30 + 20 * t, 110 - 40 * t, 210 - 60 * t, cov);
    }
  Shape head = [=](double x, double y) {
    double dx = x - 13 * s, dy = y - 10 * s;
    return dx * dx + dy * dy <= (4.5 * s) * (4.5 * s);
  };
  Shape body = [=](double x, double y) {
    // The ellipse is centred at 25 and cut at 27, so mainly its upper half shows, as shoulders. It
    // starts at 16, below the head's lower edge at 14.5, which keeps the two apart.
    double dx = (x - 13 * s) / (8.5 * s), dy = (y - 25 * s) / (9 * s);
    return dx * dx + dy * dy <= 1.0 && y <= 27 * s;
  };
  Fill(c, 0, 0, size, size, Union({head, body}), 255, 255, 255, 1.0);
  Shape coin = [=](double x, double y) {
    double dx = x - 23.5 * s, dy = y - 22.5 * s;
    return dx * dx + dy * dy <= (5.5 * s) * (5.5 * s);
  };
  // The coin overlaps the shoulders, so a dark disc one unit larger goes under it to set it off.
  Fill(c, 0, 0, size, size, Dilate(coin, 1.0 * s), 20, 50, 120, 0.6);
  Fill(c, 0, 0, size, size, coin, 250, 200, 40, 1.0);
  Shape mark = Union({Line(21.5 * s, 20 * s, 23.5 * s, 22.5 * s, 1.2 * s),
                      Line(25.5 * s, 20 * s, 23.5 * s, 22.5 * s, 1.2 * s),
                      Line(23.5 * s, 22.5 * s, 23.5 * s, 26 * s, 1.2 * s),
                      Line(21.5 * s, 23.5 * s, 25.5 * s, 23.5 * s, 1.0 * s)});
  Fill(c, 0, 0, size, size, mark, 150, 90, 0, 1.0);
  return c;
}

// ---- message-box icons and check-box glyphs ----

Shape Ring(double cx, double cy, double r0, double r1, double fromDeg, double toDeg) {
  // Angles come from atan2, so they lie in -180..180 with -90 at the top. A range cannot run
  // across the seam at the left; such an arc needs two rings.
  return [=](double x, double y) {
    double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
    if (d < r0 || d > r1) return false;
    double a = std::atan2(dy, dx) * 180 / 3.14159265358979;  // screen angle, y down
    return a >= fromDeg && a <= toDeg;
  };
}

// One 40 x 40 cell: a shaded disc about 38 px across with a white glyph.
void DrawIconCell(Canvas& c, int x0, double r, double g, double b, const Shape& glyph) {
  const double cx = x0 + 20, cy = 20, rad = 19;
  Shape disc = Disc(cx, cy, rad);
  for (int y = 0; y < 40; ++y)
    for (int x = x0; x < x0 + 40; ++x) {
      double cov = Coverage(disc, x, y);
      if (cov <= 0) continue;
      double t = (y + 0.5) / 40.0;  // lighter at the top
      // lift falls from 0.30 at the top to -0.10 at the bottom and changes sign at t = 0.75. Above
      // zero it mixes towards white (200 becomes 216.5 at 0.30), below zero it darkens (200
      // becomes 180 at -0.10).
      double lift = 0.30 * (1 - t) - 0.10 * t;
      auto tone = [&](double v) { return lift > 0 ? v + (255 - v) * lift : v * (1 + lift); };
      c.Blend(x, y, tone(r), tone(g), tone(b), cov);
    }
  // A darker rim and a soft highlight keep the disc round on light and dark backgrounds.
  Fill(c, x0, 0, 40, 40, Minus(disc, Disc(cx, cy, rad - 1.2)), r * 0.75, g * 0.75, b * 0.75, 0.8);
  // The highlight's centre is about 9.85 from the disc's centre, so with radius 9 it reaches 18.85
  // and stays inside the 19-pixel disc.
  Fill(c, x0, 0, 40, 40, Disc(cx - 4, cy - 9, 9), 255, 255, 255, 0.12);
  Fill(c, x0, 0, 40, 40, Minus(Dilate(glyph, 1.0), glyph), r * 0.6, g * 0.6, b * 0.6, 0.35);
  Fill(c, x0, 0, 40, 40, glyph, 255, 255, 255, 1.0);
}

// The cells are, from the left: cross, exclamation mark, question mark, letter i and tick. The
// first argument of DrawIconCell must stay 40 times the index given to cxOf, or the glyph leaves
// its disc.
Canvas DrawMessageIcons() {
  Canvas c(200, 40);
  const double cy = 20;
  auto cxOf = [](int cell) { return cell * 40 + 20.0; };
  double x = cxOf(0);
  DrawIconCell(c, 0, 231, 92, 47,
               Union({Line(x - 7.5, cy - 7.5, x + 7.5, cy + 7.5, 4.6),
                      Line(x - 7.5, cy + 7.5, x + 7.5, cy - 7.5, 4.6)}));
  x = cxOf(1);
  DrawIconCell(c, 40, 231, 92, 47,
               Union({Line(x, cy - 11, x, cy + 3, 4.8), Disc(x, cy + 9.5, 2.8)}));
  x = cxOf(2);
  // The hook runs from the left over the top to 40 degrees. Points just below the left horizontal
  // have angles near +180 rather than -180, so a second, one-degree ring carries the arc across
  // the seam.
  DrawIconCell(c, 80, 167, 193, 226,
               Union({Ring(x, cy - 5, 4.2, 8.4, -180, 40), Ring(x, cy - 5, 4.2, 8.4, 179, 180),
                      Line(x + 5, cy - 0.5, x + 0.5, cy + 3, 4.2),
                      Line(x, cy + 2.5, x, cy + 5, 4.2), Disc(x, cy + 10.5, 2.6)}));
  x = cxOf(3);
  DrawIconCell(c, 120, 167, 193, 226,
               Union({Disc(x, cy - 10, 2.8), Line(x, cy - 3.5, x, cy + 10, 4.8),
                      Line(x - 4, cy - 3.5, x + 1, cy - 3.5, 2.2),
                      Line(x - 4, cy + 10, x + 4, cy + 10, 2.2)}));
  x = cxOf(4);
  DrawIconCell(c, 160, 183, 228, 0,
               Union({Line(x - 9, cy + 0.5, x - 3, cy + 7, 4.6),
                      Line(x - 3, cy + 7, x + 9.5, cy - 7.5, 4.6)}));
  return c;
}

// One 17 x 17 cell: a 13 x 13 box at (2, 2) with a blue-grey border, a white inner edge and a
// translucent white face; hot cells glow light blue around it; checked cells carry the tick.
void DrawCheckCell(Canvas& c, int x0, bool hot, bool checked) {
  // The glow is two layers: the ring fills two pixels at 0.55, and the second fill covers the
  // inner pixel again, raising it to 0.45 + 0.55 * 0.55, about 0.75. The glow is therefore
  // stronger next to the box.
  if (hot) {
    Shape ring = Minus(Box(x0 + 0, 0, x0 + 17, 17), Box(x0 + 2, 2, x0 + 15, 15));
    Fill(c, x0, 0, 17, 17, ring, 96, 200, 253, 0.55);
    Fill(c, x0, 0, 17, 17, Minus(Box(x0 + 1, 1, x0 + 16, 16), Box(x0 + 2, 2, x0 + 15, 15)), 96, 200,
         253, 0.45);
  }
  // The face covers 11 x 11 pixels, rows 3 to 13. The white edge is laid over its outermost pixels
  // and the border goes one pixel further out.
  for (int y = 3; y < 14; ++y)
    for (int x = x0 + 3; x < x0 + 14; ++x) {
      double t = (y - 3) / 10.0;
      c.Blend(x, y, 255 - 18 * t, 255 - 12 * t, 255 - 6 * t, 0.78);
    }
  Fill(c, x0, 0, 17, 17, Frame(x0 + 3, 3, x0 + 14, 14, 1, 1), 255, 255, 255, 0.95);
  Fill(c, x0, 0, 17, 17, Frame(x0 + 2, 2, x0 + 15, 15, 1, 1), 56, 100, 126, 1.0);
  if (checked) {
    // Both strokes share the point (7.4, 12.2), where their round ends close the corner. The tick
    // reaches x = 14.95, into the border column, so it is drawn after the border.
    Shape tick = Union(
        {Line(x0 + 4.2, 8.6, x0 + 7.4, 12.2, 2.3), Line(x0 + 7.4, 12.2, x0 + 13.8, 3.6, 2.3)});
    Fill(c, x0, 0, 17, 17, tick, 0, 54, 99, 1.0);
  }
}

// The cell index is hot + 2 * checked.
Canvas DrawCheckGlyphs() {
  Canvas c(68, 17);
  DrawCheckCell(c, 0, false, false);
  DrawCheckCell(c, 17, true, false);
  DrawCheckCell(c, 34, false, true);
  DrawCheckCell(c, 51, true, true);
  return c;
}

std::vector<uint8_t> EncodePng(const Canvas& c) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < c.height; ++y) {
    // Filter type 0: the row is stored as plain samples.
    raw.push_back(0);
    for (int x = 0; x < c.width; ++x) {
      const Rgba& p = c.px[static_cast<size_t>(y) * c.width + x];
      // Pixels whose alpha rounds to 0 are written as all zeros, so no invisible leftover colour
      // gets into the file.
      uint8_t a = Clamp8(p.a * 255);
      raw.push_back(a ? Clamp8(p.r) : 0);
      raw.push_back(a ? Clamp8(p.g) : 0);
      raw.push_back(a ? Clamp8(p.b) : 0);
      raw.push_back(a);
    }
  }
  return PngFromScanlines(c.width, c.height, 6, raw);
}

// Image bodies are built first because each directory entry needs the size and offset of its body.
std::vector<uint8_t> EncodeIco(const std::vector<Canvas>& images) {
  std::vector<std::vector<uint8_t>> bodies;
  for (const Canvas& c : images) {
    std::vector<uint8_t> b;
    // A 40-byte bitmap header. The height is doubled because it counts the colour rows and the
    // mask rows together; the six zeros fill the remaining 24 bytes.
    AppendU32(&b, 40);
    AppendU32(&b, static_cast<uint32_t>(c.width));
    AppendU32(&b, static_cast<uint32_t>(c.height * 2));
    AppendU16(&b, 1);
    AppendU16(&b, 32);
    for (int i = 0; i < 6; ++i) AppendU32(&b, 0);
    // Bitmap rows run from the bottom up, with the samples in blue, green, red, alpha order.
    for (int y = c.height - 1; y >= 0; --y)
      for (int x = 0; x < c.width; ++x) {
        const Rgba& p = c.px[static_cast<size_t>(y) * c.width + x];
        uint8_t a = Clamp8(p.a * 255);
        b.push_back(a ? Clamp8(p.b) : 0);
        b.push_back(a ? Clamp8(p.g) : 0);
        b.push_back(a ? Clamp8(p.r) : 0);
        b.push_back(a);
      }
    // The mask has one bit per pixel, with rows padded to four bytes: a width of 16 needs two
    // bytes but takes four.
    const int rowBytes = ((c.width + 31) / 32) * 4;
    for (int y = c.height - 1; y >= 0; --y) {
      std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
      for (int x = 0; x < c.width; ++x) {
        // A set bit marks a transparent pixel, the leftmost in the highest bit: x = 9 sets 0x40 in
        // byte 1. The same rounding as above keeps mask and alpha byte in agreement.
        if (Clamp8(c.px[static_cast<size_t>(y) * c.width + x].a * 255) == 0)
          row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      b.insert(b.end(), row.begin(), row.end());
    }
    bodies.push_back(std::move(b));
  }
  std::vector<uint8_t> ico;
  // Directory header: reserved 0, type 1 for icons, then the image count.
  AppendU16(&ico, 0);
  AppendU16(&ico, 1);
  AppendU16(&ico, static_cast<uint32_t>(images.size()));
  // The first body follows the 6-byte header and the 16-byte entries, at 38 for two images. The
  // 32-pixel body takes 40 + 4096 + 128 = 4264 bytes, so the second starts at 4302.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // Sizes take one byte each; a width of 256 would wrap to 0, which is how the format writes
    // 256.
    ico.push_back(static_cast<uint8_t>(images[i].width));
    ico.push_back(static_cast<uint8_t>(images[i].height));
    ico.push_back(0);
    ico.push_back(0);
    AppendU16(&ico, 1);
    AppendU16(&ico, 32);
    AppendU32(&ico, static_cast<uint32_t>(bodies[i].size()));
    AppendU32(&ico, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  // Bodies must follow in the order of the entries, since the offsets were summed that way.
  for (const auto& b : bodies) ico.insert(ico.end(), b.begin(), b.end());
  return ico;
}

}  // namespace

// Returns 2 for wrong usage and 1 for a failed write. WriteFile creates no folders, so assets must
// already exist under the root.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_assets <source root>\n";
    return 2;
  }
  const std::string root = argv[1];
  std::vector<uint8_t> sprite = EncodePng(DrawCaptionSprite());
  std::vector<uint8_t> icon = EncodeIco({DrawIcon(32), DrawIcon(16)});
  bool ok = WriteFile(root + "/assets/caption_sprite.png", sprite) &&
            WriteFile(root + "/assets/kelvra.ico", icon);
  std::vector<uint8_t> icons = EncodePng(DrawMessageIcons());
  std::vector<uint8_t> checks = EncodePng(DrawCheckGlyphs());
  // After an earlier failure these writes are skipped; files already written stay in place.
  ok = ok && WriteFile(root + "/assets/message_icons.png", icons) &&
       WriteFile(root + "/assets/check_glyphs.png", checks);
  if (!ok) {
    std::cerr << "gen_assets: cannot write into " << root << "\n";
    return 1;
  }
  std::cout << "caption strip " << sprite.size() << " bytes, icon " << icon.size()
            << " bytes, message icons " << icons.size() << " bytes, check glyphs " << checks.size()
            << " bytes\n";
  return 0;
}
