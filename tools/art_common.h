// Drawing and PNG-writing pieces shared by the picture generators (gen_assets,
// gen_program_art). Header-only: every tools/*.cpp is built as its own executable.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/crc32.h"

namespace kelvra::art {

// Pictures are built from shapes, which are predicates over continuous coordinates. Coverage turns
// a shape into the covered fraction of one pixel, and Canvas::Blend composites a colour weighted
// by it. The shape builders copy their arguments into the closures, so shapes can be nested and
// can outlive the scope that made them. Finished pixels, packed as filtered rows, go through
// PngFromScanlines to WriteFile.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // straight colour 0..255, alpha 0..1
};

// Pixels are stored row by row and start fully transparent.
struct Canvas {
  int width, height;
  std::vector<Rgba> px;
  Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h) {}
  Rgba& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
  // Source-over of a colour with the given coverage-weighted alpha.
  void Blend(int x, int y, double r, double g, double b, double a) {
    // Pixels off the canvas are dropped here, so shapes may run past its edges; at() itself checks
    // nothing.
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    Rgba& d = at(x, y);
    double outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    // Dividing by outA keeps the stored colour straight: white at 0.5 over an empty pixel stays
    // 255 instead of sinking to 127.5.
    d.r = (r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
  }
};

using Shape = std::function<bool(double, double)>;

// Coverage of a shape over pixel (x, y) by 4 x 4 supersampling.
inline double Coverage(const Shape& inside, int x, int y) {
  int hits = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (inside(x + (i + 0.5) / 4.0, y + (j + 0.5) / 4.0)) ++hits;
  return hits / 16.0;
}

// Projects the point onto the segment and clamps t to its ends, which gives every Line round caps.
// The ends must differ, because the squared length is the divisor.
inline double SegDist(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

inline Shape Line(double ax, double ay, double bx, double by, double thick) {
  return [=](double x, double y) { return SegDist(x, y, ax, ay, bx, by) <= thick / 2; };
}
inline Shape Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
inline Shape Union(std::vector<Shape> parts) {
  return [parts](double x, double y) {
    for (const auto& p : parts)
      if (p(x, y)) return true;
    return false;
  };
}
inline Shape Minus(Shape a, Shape b) {
  return [a, b](double x, double y) { return a(x, y) && !b(x, y); };
}
inline Shape Polygon(std::vector<std::pair<double, double>> pts) {
  return [pts](double x, double y) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      // Each edge crossed to the right of the point flips the result (even-odd rule). The uneven
      // comparison of yi and yj counts a shared corner once and skips level edges, so the division
      // never meets zero.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}

// ---- bytes and PNG ----

inline uint8_t Clamp8(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  // The checksum covers type and data but the length counts data alone, hence the separate body.
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc32(body.data(), body.size()));
}

// A PNG file from filtered scan lines (each row led by its filter byte), 8 bits per sample,
// colour type 6 (RGBA) or 2 (RGB).
inline std::vector<uint8_t> PngFromScanlines(int width, int height, uint8_t colourType,
                                             const std::vector<uint8_t>& raw) {
  // compressBound gives the worst case; compress2 then lowers size to the bytes really written,
  // and the resize cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(size);
  compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  z.resize(size);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, static_cast<uint32_t>(width));
  Put32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps Windows from expanding newline bytes inside the picture.
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace kelvra::art
