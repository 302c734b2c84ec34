// Draws the roster window's toolbar icons and writes them into the source tree:
//   assets/skin/rs/1.png ... 8.png   new, modify, delete, table, print settings, query, printer,
//                                    columns (32 x 32, white glyphs with a shadow); the roster
//                                    gives its print button 7.png and its table button 4.png
//   assets/skin/rs/9.png             next (the roster editor's "下一个")
// Usage: gen_roster_icons <source root>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "tools/art_common.h"

namespace {

using namespace kelvra::art;

Shape Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
Shape Frame(double x0, double y0, double x1, double y1, double t) {
  return Minus(Box(x0, y0, x1, y1), Box(x0 + t, y0 + t, x1 - t, y1 - t));
}
Shape Shift(Shape s, double dx, double dy) {
  return [s, dx, dy](double x, double y) { return s(x - dx, y - dy); };
}

void Fill(Canvas& c, const Shape& s, double r, double g, double b, double a) {
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      double cov = Coverage(s, x, y);
      if (cov > 0) c.Blend(x, y, r, g, b, a * cov);
    }
}

// A white glyph with a soft shadow and an optional accent in colour.
Canvas Icon(const Shape& glyph, const Shape& accent = {}, double ar = 255, double ag = 200,
            double ab = 80) {
  Canvas c(32, 32);
  Fill(c, Shift(glyph, 1, 1.5), 0, 0, 0, 0.30);
  Fill(c, glyph, 255, 255, 255, 0.96);
  if (accent) Fill(c, accent, ar, ag, ab, 0.95);
  return c;
}

Shape Sheet() { return Minus(Frame(7, 4, 23, 28, 2), Box(17, 4, 23, 10)); }
Shape SheetLines() {
  return Union({Line(10.5, 13, 19.5, 13, 1.6), Line(10.5, 17, 19.5, 17, 1.6),
                Line(10.5, 21, 16.5, 21, 1.6), Line(17, 4.5, 22.5, 10, 1.6)});
}

std::vector<uint8_t> EncodePng(const Canvas& c) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < c.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < c.width; ++x) {
      const Rgba& p = c.px[static_cast<size_t>(y) * c.width + x];
      uint8_t a = Clamp8(p.a * 255);
      raw.push_back(a ? Clamp8(p.r) : 0);
      raw.push_back(a ? Clamp8(p.g) : 0);
      raw.push_back(a ? Clamp8(p.b) : 0);
      raw.push_back(a);
    }
  }
  return PngFromScanlines(c.width, c.height, 6, raw);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_roster_icons <source root>\n";
    return 2;
  }
  const std::string root = argv[1];
  const Shape sheet = Union({Sheet(), SheetLines()});
  const Canvas icons[9] = {
      // 1 new: a sheet with a plus
      Icon(sheet, Union({Line(22, 19, 22, 29, 3), Line(17, 24, 27, 24, 3)}), 120, 230, 120),
      // 2 modify: a sheet with a pencil
      Icon(sheet, Union({Line(14, 27, 27, 14, 3.2), Disc(13.5, 27.5, 1.6)}), 255, 200, 80),
      // 3 delete: a sheet with a cross
      Icon(sheet, Union({Line(17, 19, 27, 29, 3), Line(27, 19, 17, 29, 3)}), 255, 110, 100),
      // 4 the table (the query print's button shows it): a grid
      Icon(Union({Frame(5, 6, 27, 26, 2), Line(5, 13, 27, 13, 1.6), Line(5, 19.5, 27, 19.5, 1.6),
                  Line(13, 6, 13, 26, 1.6), Line(20, 6, 20, 26, 1.6)}),
           Box(6, 7, 26, 12), 255, 200, 80),
      // 5 print settings: a page with its margins
      Icon(Union({Frame(7, 4, 25, 28, 2), Frame(11, 8, 21, 24, 1)})),
      // 6 query: a magnifier
      Icon(Union({Minus(Disc(13, 13, 8.5), Disc(13, 13, 6)), Line(19, 19, 27, 27, 3.5)})),
      // 7 print (the print button shows it): a printer
      Icon(Union({Frame(6, 12, 26, 23, 2), Box(10, 5, 22, 12), Box(10, 20, 22, 28)}),
           Disc(22.5, 15.5, 1.6), 120, 230, 120),
      // 8 columns: three columns with arrows
      Icon(Union({Box(6, 6, 11, 26), Box(13.5, 6, 18.5, 26), Box(21, 6, 26, 26)}),
           Union({Line(3, 29, 29, 29, 1.6), Line(3, 29, 6, 27, 1.4), Line(29, 29, 26, 27, 1.4)}),
           255, 200, 80),
      // 9 next: an arrow to the right
      Icon(Union(
          {Line(6, 16, 24, 16, 3.5), Line(25, 16, 16.5, 7.5, 3.5), Line(25, 16, 16.5, 24.5, 3.5)})),
  };
  bool ok = true;
  for (int i = 0; i < 9; ++i)
    ok = WriteFile(root + "/assets/skin/rs/" + std::to_string(i + 1) + ".png",
                   EncodePng(icons[i])) &&
         ok;
  if (!ok) {
    std::cerr << "gen_roster_icons: a file could not be written\n";
    return 1;
  }
  return 0;
}
