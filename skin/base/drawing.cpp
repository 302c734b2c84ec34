// GDI+ primitives, rectangle frames, window outline/border/shadow, images and text.
#include "skin/base/drawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "skin/base/skin_kit.h"
#include "skin/base/skin_string_format.h"

namespace kelvra {

// Supplies the drawing used by windows and controls: DIB surfaces, shapes, frames, window borders,
// images, text and background brightness. GDI, GDI+ and direct memory access work on the same
// pixels, so pending drawing is flushed before pixels are touched another way. AreaDrawingMemo can
// replace a repeated drawing with stored pixels: Begin records the area, the caller draws, End
// records the result, and Replay restores it if the key, area and starting pixels match. Text
// centred vertically is measured first, with heights kept in a shared, locked map. The Make
// functions hand ownership of their GDI+ object to the caller.
HBITMAP CreateRgbSection(HDC dc, int32_t width, int32_t height, bool topDown) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  // A negative height stores the top row first; a positive one stores the bottom row first, which
  // DibRow allows for.
  bi.bmiHeader.biHeight = topDown ? -height : height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  // The pixel address is not returned; code that needs it reads it from the section with
  // GetObjectW.
  void* bits = nullptr;
  return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

namespace {
// The cast needs the same four floats in the same order; the assertion below compares sizes alone,
// so keep the field order too.
const Gdiplus::RectF* AsGp(const RectF& r) { return reinterpret_cast<const Gdiplus::RectF*>(&r); }
Gdiplus::RectF* AsGp(RectF& r) { return reinterpret_cast<Gdiplus::RectF*>(&r); }
float F(double v) { return static_cast<float>(v); }
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace

static_assert(sizeof(RectF) == sizeof(Gdiplus::RectF), "RectF must match the GDI+ layout");

// ---- primitives ----

namespace {

// The pixel GDI+'s clear to `argb` leaves in a 32-bit DIB section, found by clearing one pixel
// over two different pixels; nothing when the two differ (the clear would blend).
std::optional<uint32_t> ClearedPixel(uint32_t argb) {
  static uint32_t lastArgb = 0;
  static std::optional<uint32_t> last;
  static bool known = false;
  // The last colour's answer is remembered even when it was "nothing", so a colour that blends is
  // not probed again on each clear.
  if (known && lastArgb == argb) return last;
  std::optional<uint32_t> found;
  uint32_t seen[2] = {};
  bool ok = true;
  for (int i = 0; i < 2 && ok; ++i) {
    // A surface as the windows' own: a DIB section in a memory DC, GDI+ on the DC.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = dc ? CreateRgbSection(dc, 1, 1) : nullptr;
    HGDIOBJ previous = dib ? SelectObject(dc, dib) : nullptr;
    GpGraphics* g = nullptr;
    DIBSECTION ds{};
    ok = dib && GetObjectW(dib, sizeof(ds), &ds) == sizeof(ds) && ds.dsBm.bmBits &&
         gp::GdipCreateFromHDC(dc, &g) == GpOk;
    if (ok) {
      // Pending GDI work must reach the bitmap before its memory is written directly, and again
      // before it is read.
      GdiFlush();
      *static_cast<uint32_t*>(ds.dsBm.bmBits) = i == 0 ? 0u : 0xFFFFFFFFu;
      gp::GdipGraphicsClear(g, argb);
      gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
      GdiFlush();
      seen[i] = *static_cast<uint32_t*>(ds.dsBm.bmBits);
    }
    // The graphics goes before its DC, and the bitmap is deselected before deletion, since GDI
    // does not delete a bitmap that is selected into a DC.
    if (g) gp::GdipDeleteGraphics(g);
    if (previous) SelectObject(dc, previous);
    if (dib) DeleteObject(dib);
    if (dc) DeleteDC(dc);
  }
  if (ok && seen[0] == seen[1]) found = seen[0];
  lastArgb = argb;
  last = found;
  known = true;
  return found;
}

}  // namespace

bool AreaDrawingMemo::Clamp(HBITMAP section, const PixelRect& area, DIBSECTION& ds,
                            PixelRect& out) {
  // GetObjectW fills the full DIBSECTION size for a DIB section alone; another kind of bitmap
  // gives a smaller size and is refused, as is one without 32-bit pixels.
  if (!section || GetObjectW(section, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits ||
      ds.dsBm.bmBitsPixel != 32)
    return false;
  const int32_t x0 = std::max(0, area.x), y0 = std::max(0, area.y);
  const int32_t x1 = std::min<int32_t>(ds.dsBm.bmWidth, area.x + area.width);
  const int32_t y1 = std::min<int32_t>(ds.dsBm.bmHeight, area.y + area.height);
  // An area of 10 by 10 at (-3, 5) on a 100 by 100 section becomes 7 by 10 at (0, 5). An area
  // wholly outside fails and leaves the output as it was.
  if (x1 <= x0 || y1 <= y0) return false;
  out = PixelRect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

namespace {
uint32_t* DibRow(const DIBSECTION& ds, int32_t y) {
  // In a bottom-up section of 100 rows, y 0 is row 99 in memory.
  const int32_t row = ds.dsBmih.biHeight > 0 ? ds.dsBm.bmHeight - 1 - y : y;
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(ds.dsBm.bmBits) +
                                     static_cast<std::size_t>(row) * ds.dsBm.bmWidthBytes);
}
}  // namespace

void AreaDrawingMemo::Read(const DIBSECTION& ds, const PixelRect& a, std::vector<uint32_t>& out) {
  // Rows are packed without the section's stride, so pixel (x, y) of the area sits at index y *
  // width + x.
  out.resize(static_cast<std::size_t>(a.width) * a.height);
  for (int32_t y = 0; y < a.height; ++y) {
    const uint32_t* row = DibRow(ds, a.y + y) + a.x;
    std::copy(row, row + a.width, out.begin() + static_cast<std::ptrdiff_t>(y) * a.width);
  }
}

bool AreaDrawingMemo::Replay(HBITMAP section, const PixelRect& area, uint64_t key) {
  DIBSECTION ds{};
  PixelRect a{};
  if (!held_ || key != key_ || !Clamp(section, area, ds, a)) return false;
  // The stored area is already clamped, so it is compared with the clamped request and not with
  // the one passed in.
  if (a.x != area_.x || a.y != area_.y || a.width != area_.width || a.height != area_.height)
    return false;
  GdiFlush();
  // All rows are compared before any is written, so a mismatch leaves the surface untouched for
  // the caller to draw normally.
  for (int32_t y = 0; y < a.height; ++y) {
    const uint32_t* row = DibRow(ds, a.y + y) + a.x;
    if (!std::equal(row, row + a.width, before_.begin() + static_cast<std::ptrdiff_t>(y) * a.width))
      return false;
  }
  for (int32_t y = 0; y < a.height; ++y) {
    const auto from = after_.begin() + static_cast<std::ptrdiff_t>(y) * a.width;
    std::copy(from, from + a.width, DibRow(ds, a.y + y) + a.x);
  }
  return true;
}

void AreaDrawingMemo::Begin(HBITMAP section, const PixelRect& area, uint64_t key) {
  // Dropping the old recording first means that a failed clamp leaves nothing to replay and makes
  // End do nothing.
  Forget();
  DIBSECTION ds{};
  if (!Clamp(section, area, ds, area_)) return;
  // This flushes GDI alone; drawing still queued in a GDI+ graphics has to be flushed by the
  // caller before the pixels are recorded.
  GdiFlush();
  Read(ds, area_, before_);
  key_ = key;
  taking_ = true;
}

void AreaDrawingMemo::End(HBITMAP section) {
  if (!taking_) return;
  taking_ = false;
  DIBSECTION ds{};
  PixelRect a{};
  // The section may have changed size since Begin. If the area no longer fits, before and after
  // would not match in shape, so the recording is dropped.
  if (!Clamp(section, area_, ds, a) || a.width != area_.width || a.height != area_.height) {
    Forget();
    return;
  }
  GdiFlush();
  Read(ds, area_, after_);
  held_ = true;
}

void AreaDrawingMemo::Forget() {
  held_ = taking_ = false;
  before_.clear();
  after_.clear();
  // Clearing keeps the capacity; the shrink asks for the pixel memory to be released as well.
  before_.shrink_to_fit();
  after_.shrink_to_fit();
}

// Fills the surface directly in memory when the result is known to equal GDI+'s clear, and
// otherwise calls that clear. The section must be the bitmap that the graphics draws on, or the
// fill would land elsewhere.
void ClearSurface(GpGraphics* g, HBITMAP section, uint32_t argb) {
  if (!g) return;
  DIBSECTION ds{};
  std::optional<uint32_t> pixel;
  bool whole = section && GetObjectW(section, sizeof(ds), &ds) == sizeof(ds) && ds.dsBm.bmBits &&
               ds.dsBm.bmBitsPixel == 32;
  if (whole) {
    // Only when the clip leaves the whole surface drawable.
    Gdiplus::GpRegion* clip = nullptr;
    Gdiplus::GpRegion* surface = nullptr;
    const Gdiplus::RectF all{0, 0, static_cast<float>(ds.dsBm.bmWidth),
                             static_cast<float>(ds.dsBm.bmHeight)};
    BOOL equal = FALSE;
    // The clip, cut down to the surface, must equal the full surface rectangle. A narrower clip,
    // or a failed region call, leads to the ordinary clear, which respects the clip.
    whole = gp::GdipCreateRegion(&clip) == GpOk && gp::GdipGetClip(g, clip) == GpOk &&
            gp::GdipCombineRegionRect(clip, &all, Gdiplus::CombineModeIntersect) == GpOk &&
            gp::GdipCreateRegionRect(&all, &surface) == GpOk &&
            gp::GdipIsEqualRegion(clip, surface, g, &equal) == GpOk && equal;
    if (clip) gp::GdipDeleteRegion(clip);
    if (surface) gp::GdipDeleteRegion(surface);
  }
  if (whole) pixel = ClearedPixel(argb);
  if (!pixel) {
    gp::GdipGraphicsClear(g, argb);
    return;
  }
  // Earlier drawing must land first, or it could appear on top of the fill.
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  GdiFlush();
  auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
  // Memory order is enough here, because the rows all get the same value whichever way up the
  // section is.
  for (LONG y = 0; y < ds.dsBm.bmHeight; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(bits + static_cast<std::size_t>(y) * ds.dsBm.bmWidthBytes);
    std::fill(row, row + ds.dsBm.bmWidth, *pixel);
  }
}

GpPen* MakePen(uint32_t argb, float width, int unit) {
  GpPen* pen = nullptr;
  gp::GdipCreatePen1(argb, width, static_cast<Gdiplus::GpUnit>(unit), &pen);
  return pen;
}

GpSolidFill* MakeSolidBrush(uint32_t argb) {
  GpSolidFill* brush = nullptr;
  gp::GdipCreateSolidFill(argb, &brush);
  return brush;
}

GpPath* MakeRoundRectPath(const RectF& r, float corner) {
  // The corner value is the diameter of the arcs. For a width of 20 at x 0 and a corner of 4, the
  // right arcs start at 15 and end at 19, so a one-pixel outline stays inside the rectangle.
  const double right = static_cast<double>(r.x) + r.width - corner - 1;
  const double bottom = static_cast<double>(r.y) + r.height - corner - 1;
  GpPath* path = nullptr;
  if (gp::GdipCreatePath(Gdiplus::FillModeAlternate, &path) != GpOk) return nullptr;
  gp::GdipAddPathArc(path, r.x, r.y, corner, corner, 180, 90);
  gp::GdipAddPathArc(path, F(right), r.y, corner, corner, 270, 90);
  gp::GdipAddPathArc(path, F(right), F(bottom), corner, corner, 0, 90);
  gp::GdipAddPathArc(path, r.x, F(bottom), corner, corner, 90, 90);
  // GDI+ joins consecutive arcs with straight edges; closing the figure adds the last one, on the
  // left.
  gp::GdipClosePathFigure(path);
  return path;
}

void PaintRoundRect(GpGraphics* g, const RectF& rect, float corner, std::optional<uint32_t> fill,
                    std::optional<uint32_t> outline, float outlineWidth) {
  GpPath* path = MakeRoundRectPath(rect, corner);
  if (!path) return;
  // The fill comes first so that the outline lies over its edge. An absent colour skips that part.
  if (fill) {
    GpSolidFill* brush = MakeSolidBrush(*fill);
    gp::GdipFillPath(g, brush, path);
    gp::GdipDeleteBrush(brush);
  }
  if (outline) {
    GpPen* pen = MakePen(*outline, outlineWidth);
    gp::GdipDrawPath(g, pen, path);
    gp::GdipDeletePen(pen);
  }
  gp::GdipDeletePath(path);
}

GpPath* MakeRoundClipPath(const RectF& r, int32_t corner) {
  // Unlike the outline path, this one reaches the full right edge, so the clip does not cut off
  // the last column.
  const double right = static_cast<double>(r.x) + r.width;
  const double bottom = static_cast<double>(r.y) + r.height;
  const float c = static_cast<float>(corner);
  GpPath* path = nullptr;
  if (gp::GdipCreatePath(Gdiplus::FillModeAlternate, &path) != GpOk) return nullptr;
  gp::GdipAddPathArc(path, F(right - c), r.y, c, c, 270, 90);
  gp::GdipAddPathArc(path, F(right - c), F(bottom - c - 1), c, c, 0, 90);
  // For a 100 by 50 rectangle at the origin and corner 10, the arc boxes start at (90, 0), (90,
  // 39), (0, 39.5) and (0, -0.5).
  gp::GdipAddPathArc(path, r.x, F(bottom - c - 0.5), c, c, 90, 90);
  gp::GdipAddPathArc(path, r.x, F(r.y - 0.5), c, c, 180, 90);
  gp::GdipClosePathFigure(path);
  return path;
}

void SetGraphicsClipPath(GpGraphics* g, GpPath* path, int combineMode) {
  gp::GdipSetClipPath(g, path, static_cast<Gdiplus::CombineMode>(combineMode));
}

// Mode 0 replaces the current clip; the other GDI+ combine modes narrow or extend it.
void SetGraphicsClipRect(GpGraphics* g, const RectF& r, int combineMode) {
  gp::GdipSetClipRect(g, r.x, r.y, r.width, r.height,
                      static_cast<Gdiplus::CombineMode>(combineMode));
}

void ResetGraphicsClip(GpGraphics* g) { gp::GdipResetClip(g); }

void FillRectSolid(GpGraphics* g, const RectF& r, uint32_t argb) {
  GpSolidFill* brush = MakeSolidBrush(argb);
  // The fill ends one pixel before the right and bottom edges: a 10 by 10 rectangle gets 9 by 9
  // filled. Callers that need full cover must pass a larger rectangle.
  gp::GdipFillRectangle(g, brush, r.x, r.y, F(static_cast<double>(r.width) - 1),
                        F(static_cast<double>(r.height) - 1));
  gp::GdipDeleteBrush(brush);
}

void FillGradientRect(GpGraphics* g, const RectF& r, uint32_t start, uint32_t end, int mode) {
  Gdiplus::GpLineGradient* brush = nullptr;
  // The gradient runs over the full rectangle, although the fill is one pixel smaller each way.
  // The brush stays null when creation fails, hence the test before the delete.
  gp::GdipCreateLineBrushFromRect(AsGp(r), start, end,
                                  static_cast<Gdiplus::LinearGradientMode>(mode),
                                  Gdiplus::WrapModeTileFlipXY, &brush);
  gp::GdipFillRectangle(g, brush, r.x, r.y, F(static_cast<double>(r.width) - 1),
                        F(static_cast<double>(r.height) - 1));
  if (brush) gp::GdipDeleteBrush(brush);
}

void DrawSolidLine(GpGraphics* g, uint32_t argb, float x1, float y1, float x2, float y2,
                   float width) {
  GpPen* pen = MakePen(argb, width);
  gp::GdipDrawLine(g, pen, x1, y1, x2, y2);
  gp::GdipDeletePen(pen);
}

void DrawSolidLines(GpGraphics* g, uint32_t argb, const std::vector<LineSegment>& lines,
                    float width) {
  if (lines.empty()) return;
  if (lines.size() == 1) {
    DrawSolidLine(g, argb, lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2, width);
    return;
  }
  GpPath* path = nullptr;
  // Without a path the segments are still drawn, one by one.
  if (gp::GdipCreatePath(Gdiplus::FillModeAlternate, &path) != GpOk || !path) {
    for (const LineSegment& l : lines) DrawSolidLine(g, argb, l.x1, l.y1, l.x2, l.y2, width);
    return;
  }
  for (const LineSegment& l : lines) {
    // A new figure for each segment keeps GDI+ from linking the end of one line to the start of
    // the next.
    gp::GdipStartPathFigure(path);
    gp::GdipAddPathLine(path, l.x1, l.y1, l.x2, l.y2);
  }
  GpPen* pen = MakePen(argb, width);
  gp::GdipDrawPath(g, pen, path);
  gp::GdipDeletePen(pen);
  gp::GdipDeletePath(path);
}

int MeasureText(GpGraphics* g, std::string_view text, GpFont* font, GpStringFormat* format,
                const RectF& layout, RectF& bounds) {
  // The length passed is that of the converted text, because the ANSI byte count can differ from
  // the number of wide characters.
  std::wstring wide = AnsiToWide(text);
  return gp::GdipMeasureString(g, wide.c_str(), static_cast<INT>(wide.size()), font, AsGp(layout),
                               format, AsGp(bounds), nullptr, nullptr) == GpOk
             ? 1
             : 0;
}

// ---- frames ----

void DrawRectFrame(GpGraphics* g, const RectF& rect, uint32_t style, std::optional<uint32_t> colour,
                   float penWidth) {
  const double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  auto line = [g](GpPen* pen, double x1, double y1, double x2, double y2) {
    gp::GdipDrawLine(g, pen, F(x1), F(y1), F(x2), F(y2));
  };
  // Styles 1 and 2 are two-tone edges that ignore the colour argument: style 1 is dark at the top
  // and left and light at the bottom and right, which looks sunken; style 2 is the reverse and
  // looks raised.
  if (style == 1 || style == 2) {
    const uint32_t dark = ColorToArgb(kBlack, style == 1 ? 160 : 168);
    const uint32_t light = ColorToArgb(kWhite, 245);
    if (style == 1) {
      GpPen* pen = MakePen(dark, penWidth);
      line(pen, x, y, x + w - 1, y);
      line(pen, x, y, x, y + h - 1);
      gp::GdipDeletePen(pen);
      pen = MakePen(light, penWidth / 2);
      line(pen, x, y + h - 1, x + w - 1, y + h - 1);
      line(pen, x + w - 1, y, x + w - 1, y + h - 1);
      gp::GdipDeletePen(pen);
    } else {
      GpPen* pen = MakePen(light, penWidth / 2);
      // The light lines stop a pixel early so that the dark edges drawn next own the shared
      // corners.
      line(pen, x, y, x + w - 2, y);
      line(pen, x, y, x, y + h - 2);
      gp::GdipDeletePen(pen);
      pen = MakePen(dark, penWidth);
      line(pen, x, y + h - 1, x + w - 1, y + h - 1);
      line(pen, x + w - 1, y, x + w - 1, y + h - 2);
      gp::GdipDeletePen(pen);
    }
    return;
  }
  // Apart from the numbered styles, the style value is itself the ARGB colour. The numbers 1 to 4
  // would have alpha 0 as colours, so no visible colour is lost to them.
  uint32_t c = style;
  if (style == 3) c = colour ? *colour : ColorToArgb(RGB(100, 100, 100), 255);
  if (style == 4) c = colour ? *colour : ColorToArgb(kBlack, 90);
  GpPen* pen = MakePen(c, penWidth);
  if (style == 4) gp::GdipSetPenDashStyle(pen, Gdiplus::DashStyleDash);
  // GDI+ draws the far edges at x + width and y + height, so one is taken off to keep them inside
  // the rectangle.
  gp::GdipDrawRectangle(g, pen, F(x), F(y), F(w - 1), F(h - 1));
  gp::GdipDeletePen(pen);
}

void DrawWindowShadow(GpGraphics* g, const RectF& content, int32_t corner, uint32_t colour) {
  static const float kSquare[4] = {4, 7, 11, 14};
  static const float kRound[4] = {11, 14, 17, 20};
  static const int kAlpha[4] = {75, 55, 25, 15};
  const float* sizes = corner == 0 ? kSquare : kRound;
  RectF s = content;
  // Four outlines, each a pixel further out and fainter than the last. Content at 5 gets rings at
  // 4, 3, 2 and 1, which fit the five-pixel margin of an unmaximised window.
  for (int k = 0; k < 4; ++k) {
    AdjustRectF(-1, -1, 2, 2, s);
    PaintRoundRect(g, s, sizes[k], std::nullopt, ColorToArgb(colour, kAlpha[k]), 1.0f);
  }
}

void SkinKit::DrawWindowOutline(int32_t w, int32_t width, int32_t height, int32_t d,
                                int32_t corner) {
  WindowRecord* win = Window(w);
  if (!win) return;
  DrawOutlineShape(win->composeGraphics, width, height, d, corner);
}

void DrawOutlineShape(GpGraphics* g, int32_t width, int32_t height, int32_t d, int32_t corner) {
  RectF r{static_cast<float>(d), static_cast<float>(d), static_cast<float>(width - 2 * d),
          static_cast<float>(height - 2 * d)};
  // The corner value acts as a switch: anything but 0 gives the fixed rounding of 6 outside and 4
  // inside. A 200 by 100 window with d 5 gets a dark line at (5, 5) sized 190 by 90 and a light
  // one at (6, 6) sized 188 by 88.
  if (corner == 0) {
    DrawRectFrame(g, r, ColorToArgb(kBlack, 110));
    AdjustRectF(1, 1, -2, -2, r);
    DrawRectFrame(g, r, ColorToArgb(kWhite, 70));
  } else {
    PaintRoundRect(g, r, 6, std::nullopt, ColorToArgb(kBlack, 120), 1.0f);
    AdjustRectF(1, 1, -2, -2, r);
    PaintRoundRect(g, r, 4, std::nullopt, ColorToArgb(kWhite, 70), 1.0f);
  }
}

void SkinKit::DrawWindowBorder(int32_t w, const RectF& dirty, int32_t drawFlag) {
  WindowRecord* win = Window(w);
  SkinWindowObject* obj = WindowObject(w);
  if (!win || !obj) return;
  const int32_t corner = obj->cornerRadius;
  // A corner value of 1 means the window has no border at all.
  if (corner == 1) return;
  const int32_t d = IsZoomed(win->hwnd) ? 0 : 5;
  const int32_t W = win->Width(), H = win->Height();
  const double e = kRectEpsilon;
  const double dx = dirty.x, dy = dirty.y, dw = dirty.width, dh = dirty.height;
  // Work is needed only when the dirty area touches the border zone. For a 200 by 100 window with
  // d 5, that means starting before 8, or ending past 192 across or 92 down; the epsilon absorbs
  // float rounding.
  const bool reaches = dx - (d + 3) < -e || dy - (d + 3) < -e || (dx + dw) - (W - 3 - d) > e ||
                       (dy + dh) - (H - 3 - d) > e;
  if (!reaches) return;
  GpGraphics* g = win->composeGraphics;
  // A border drawn inside another control's paint leaves that paint's clip as it found it.
  Gdiplus::GpRegion* saved = nullptr;
  gp::GdipCreateRegion(&saved);
  if (saved) gp::GdipGetClip(g, saved);
  if (drawFlag == 1) {
    // The outline is translucent, so drawing it again outside the freshly composed area would make
    // it darker there.
    SetGraphicsClipRect(g, dirty, 0);
    DrawWindowOutline(w, W, H, d, corner);
    ResetGraphicsClip(g);
  }
  if (win->alpha != -1 && d == 5) {
    RectF c{5, 5, static_cast<float>(W - 10), static_cast<float>(H - 10)};
    ResetGraphicsClip(g);
    // Excluding the content confines the clear to the margin, which becomes fully transparent. The
    // shadow can then be drawn afresh without building up over an older one.
    SetGraphicsClipRect(g, c, Gdiplus::CombineModeExclude);
    gp::GdipGraphicsClear(g, ColorToArgb(kWhite, 0));
    ResetGraphicsClip(g);
    if (drawFlag == 1) DrawWindowShadow(g, c, corner, kBlack);
  }
  if (saved) {
    // Puts back the clip that PaintBackgroundUnder may have set for a control still being painted.
    gp::GdipSetClipRegion(g, saved, Gdiplus::CombineModeReplace);
    gp::GdipDeleteRegion(saved);
  }
}

// ---- images ----

bool DrawImagePart(GpGraphics* g, GpImage* image, const RectF& dest, RectF& source,
                   int32_t sourceGiven) {
  // Without a given source size, the image's own size is written into the caller's rectangle; its
  // x and y are used as passed.
  if (sourceGiven == 0) {
    UINT w = 0, h = 0;
    gp::GdipGetImageWidth(image, &w);
    gp::GdipGetImageHeight(image, &h);
    source.width = static_cast<float>(w);
    source.height = static_cast<float>(h);
  }
  return gp::GdipDrawImageRectRect(g, image, dest.x, dest.y, dest.width, dest.height, source.x,
                                   source.y, source.width, source.height, Gdiplus::UnitPixel,
                                   nullptr, nullptr, nullptr) == GpOk;
}

int DrawImageInRect(GpGraphics* g, GpImage* image, float x, float y, std::optional<float> width,
                    std::optional<float> height, int32_t centre) {
  UINT iw = 0, ih = 0;
  gp::GdipGetImageWidth(image, &iw);
  gp::GdipGetImageHeight(image, &ih);
  // A centred image keeps its own size: 16 pixels within a width of 40 start 12 further right. A
  // missing width or height counts as 0, which centres the image on the point itself.
  if (centre != 0) {
    const double w = width.value_or(0), h = height.value_or(0);
    return static_cast<int>(gp::GdipDrawImageRect(g, image, F(x + (w - iw) / 2.0),
                                                  F(y + (h - ih) / 2.0), static_cast<float>(iw),
                                                  static_cast<float>(ih)));
  }
  // The result is the GDI+ status, where 0 means success, unlike MeasureText, which returns 1.
  return static_cast<int>(gp::GdipDrawImageRect(g, image, x, y,
                                                width.value_or(static_cast<float>(iw)),
                                                height.value_or(static_cast<float>(ih))));
}

// ---- text ----

RectF CentredTextRect(const RectF& rect, float measured) {
  RectF r = rect;
  // With y 10, height 30 and a measured 16.7, the text gets height 16 at y 17. Text taller than
  // the rectangle moves up by half the excess.
  const double h = std::floor(static_cast<double>(measured));
  r.y = F(static_cast<double>(r.y) + (static_cast<double>(r.height) - h) / 2.0);
  r.height = F(h);
  return r;
}

GlowGeometry GlowGeometryFor(const RectF& r) {
  // A 100 by 20 rectangle at (10, 10) gives a 102 by 22 bitmap, a reduced one of 34 by 7 and a
  // destination at (8, 8) sized 102 by 23.
  const double w2 = static_cast<double>(r.width) + 2, h2 = static_cast<double>(r.height) + 2;
  GlowGeometry geo{};
  geo.bigWidth = static_cast<int>(std::trunc(w2));
  geo.bigHeight = static_cast<int>(std::trunc(h2));
  geo.smallWidth = static_cast<int>(std::trunc(w2 / 3));
  geo.smallHeight = static_cast<int>(std::trunc(h2 / 3));
  geo.dest = RectF{F(static_cast<double>(r.x) - 2), F(static_cast<double>(r.y) - 2), F(w2),
                   F(static_cast<double>(r.height) + 3)};
  return geo;
}

// Blurs by scaling: the text is drawn four times with small offsets, shrunk to a third and
// stretched back, which smears it into a soft halo. The caller draws the sharp text over it
// afterwards.
void DrawTextGlow(const RectF& rect, GpGraphics* g, const std::wstring& text,
                  GpStringFormat* format, GpFont* font, uint32_t argb) {
  const GlowGeometry geo = GlowGeometryFor(rect);
  const float w2 = F(static_cast<double>(rect.width) + 2);
  const float h2 = F(static_cast<double>(rect.height) + 2);
  GpBitmap* big = nullptr;
  if (gp::GdipCreateBitmapFromScan0(geo.bigWidth, geo.bigHeight, 0, PixelFormat32bppARGB, nullptr,
                                    &big) != GpOk ||
      !big) {
    return;
  }
  GpGraphics* gb = nullptr;
  gp::GdipGetImageGraphicsContext(big, &gb);
  gp::GdipGraphicsClear(gb, 0);
  gp::GdipSetSmoothingMode(gb, Gdiplus::SmoothingModeAntiAlias);
  gp::GdipSetTextRenderingHint(gb, Gdiplus::TextRenderingHintAntiAliasGridFit);
  GpSolidFill* brush = MakeSolidBrush(argb);
  const float offsets[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  for (const auto& o : offsets) {
    Gdiplus::RectF layout(o[0], o[1], w2, h2);
    gp::GdipDrawString(gb, text.c_str(), -1, font, &layout, format, brush);
  }
  gp::GdipDeleteBrush(brush);
  GpBitmap* small = nullptr;
  // A rectangle too small to leave a whole pixel after the division makes this creation fail; the
  // glow is then skipped, but the large bitmap is still freed below.
  if (gp::GdipCreateBitmapFromScan0(geo.smallWidth, geo.smallHeight, 0, PixelFormat32bppARGB,
                                    nullptr, &small) == GpOk &&
      small) {
    GpGraphics* gs = nullptr;
    gp::GdipGetImageGraphicsContext(small, &gs);
    gp::GdipGraphicsClear(gs, 0);
    gp::GdipSetSmoothingMode(gs, Gdiplus::SmoothingModeAntiAlias);
    gp::GdipSetCompositingQuality(gs, Gdiplus::CompositingQualityGammaCorrected);
    gp::GdipSetInterpolationMode(gs, Gdiplus::InterpolationModeHighQualityBilinear);
    // Bilinear filtering mixes neighbouring pixels in both scalings; that mixing is the blur.
    gp::GdipDrawImageRectRect(gs, big, 0, 0, static_cast<float>(geo.smallWidth),
                              static_cast<float>(geo.smallHeight), 0, 0, w2, h2, Gdiplus::UnitPixel,
                              nullptr, nullptr, nullptr);
    gp::GdipDrawImageRectRect(g, small, geo.dest.x, geo.dest.y, geo.dest.width, geo.dest.height, 0,
                              0, static_cast<float>(geo.smallWidth),
                              static_cast<float>(geo.smallHeight), Gdiplus::UnitPixel, nullptr,
                              nullptr, nullptr);
    gp::GdipDeleteGraphics(gs);
    gp::GdipDisposeImage(small);
  }
  gp::GdipDeleteGraphics(gb);
  gp::GdipDisposeImage(big);
}

namespace {

// What a measured height of a text depends on: the text, the font's family, size, style and
// unit, the format's settings, and the graphics' resolution and text rendering.
struct MeasureKey {
  std::wstring text;
  std::wstring family;
  float size = 0;
  INT style = 0;
  int unit = 0;
  int alignment = 0, trimming = 0, hotkeyPrefix = 0, flags = 0;
  float dpiX = 0, dpiY = 0;
  int hint = 0;
  // A new field has to be added here as well, or keys that differ in it would count as equal and
  // share one height.
  auto Tie() const {
    return std::tie(text, family, size, style, unit, alignment, trimming, hotkeyPrefix, flags,
                    dpiX, dpiY, hint);
  }
  bool operator<(const MeasureKey& o) const { return Tie() < o.Tie(); }
};

// Returns false as soon as one property cannot be read; the caller then measures the text without
// using the map.
bool MakeMeasureKey(GpGraphics* g, const std::wstring& text, GpFont* font, int alignment,
                    int trimming, int hotkeyPrefix, int flags, MeasureKey* key) {
  GpFontFamily* family = nullptr;
  if (gp::GdipGetFamily(font, &family) != GpOk || !family) return false;
  WCHAR name[LF_FACESIZE] = {};
  const bool named = gp::GdipGetFamilyName(family, name, LANG_NEUTRAL) == GpOk;
  // The family object belongs to this function, so it is released before either return that
  // follows.
  gp::GdipDeleteFontFamily(family);
  if (!named) return false;
  Gdiplus::Unit unit = Gdiplus::UnitPixel;
  Gdiplus::TextRenderingHint hint = Gdiplus::TextRenderingHintSystemDefault;
  key->text = text;
  key->family = name;
  key->alignment = alignment;
  key->trimming = trimming;
  key->hotkeyPrefix = hotkeyPrefix;
  key->flags = flags;
  if (gp::GdipGetFontSize(font, &key->size) != GpOk || gp::GdipGetFontStyle(font, &key->style) != GpOk ||
      gp::GdipGetFontUnit(font, &unit) != GpOk || gp::GdipGetDpiX(g, &key->dpiX) != GpOk ||
      gp::GdipGetDpiY(g, &key->dpiY) != GpOk || gp::GdipGetTextRenderingHint(g, &hint) != GpOk) {
    return false;
  }
  key->unit = static_cast<int>(unit);
  key->hint = static_cast<int>(hint);
  return true;
}

// Centred captions are measured again at every paint of their control (a button at each hover)
// with the same inputs: the heights measured are kept, a few hundred at most.
std::mutex measuredLock;
// The map is created on first use. Hold measuredLock around every access, as DrawSkinText does.
std::map<MeasureKey, float>& MeasuredHeights() {
  static std::map<MeasureKey, float> heights;
  return heights;
}

}  // namespace

void DrawSkinText(const RectF& rect, GpGraphics* g, std::string_view text, GpFont* font,
                  uint32_t argb, int alignment, int trimming, int hotkeyPrefix, int flags,
                  int effect, std::optional<int64_t> effectColour) {
  RectF r = rect;
  const std::wstring t = AnsiToWide(text);
  SkinStringFormat format;
  format.CreateTypographicFormat();
  // Alignments 3 to 5 mean 0 to 2 with vertical centring: 4 is horizontal alignment 1, moved down
  // by the measured height.
  format.SetFormatAlign(alignment > 2 ? alignment - 3 : alignment);
  format.SetFormatTrimming(trimming);
  format.SetFormatFlags(flags);
  format.SetFormatHotkeyPrefix(hotkeyPrefix);
  if (alignment > 2) {
    MeasureKey key;
    const bool keyed = MakeMeasureKey(g, t, font, alignment, trimming, hotkeyPrefix, flags, &key);
    std::optional<float> height;
    if (keyed) {
      // The lock covers the lookup alone, so measuring does not hold up other threads. Two threads
      // may measure the same text; the first height stored stays.
      std::lock_guard<std::mutex> hold(measuredLock);
      auto found = MeasuredHeights().find(key);
      if (found != MeasuredHeights().end()) height = found->second;
    }
    if (!height) {
      // An empty layout sets no limits, so the height is that of the text without wrapping.
      RectF layout{}, bounds{};
      if (MeasureText(g, text, font, format.GetFormatHandle(), layout, bounds)) {
        height = bounds.height;
        if (keyed) {
          std::lock_guard<std::mutex> hold(measuredLock);
          // A full map is emptied instead of evicting single entries; texts still in use are
          // simply measured again.
          if (MeasuredHeights().size() >= 512) MeasuredHeights().clear();
          MeasuredHeights().emplace(std::move(key), bounds.height);
        }
      }
    }
    // If measuring failed, the text is drawn in the rectangle as given.
    if (height) r = CentredTextRect(r, *height);
  }
  if (effect != 0) {
    uint32_t ec;
    // With no colour, or -1, the effect contrasts with the text: translucent white behind dark
    // text, translucent black behind light text.
    if (!effectColour || *effectColour == -1) {
      ec = IsColourDark(argb) ? ColorToArgb(kWhite, 90) : ColorToArgb(kBlack, 70);
    } else {
      ec = static_cast<uint32_t>(*effectColour);
    }
    if (effect == 1 || effect == 2) {
      RectF moved = r;
      // Effect 1 draws the copy one pixel up and left, effect 2 one pixel down and right.
      const float delta = effect == 1 ? -1.0f : 1.0f;
      AdjustRectF(delta, delta, 0, 0, moved);
      GpSolidFill* brush = MakeSolidBrush(ec);
      gp::GdipDrawString(g, t.c_str(), static_cast<INT>(t.size()), font, AsGp(moved),
                         format.GetFormatHandle(), brush);
      gp::GdipDeleteBrush(brush);
    } else if (effect == 3) {
      DrawTextGlow(r, g, t, format.GetFormatHandle(), font, ec);
    }
  }
  // The text itself comes last so that it covers its effect.
  GpSolidFill* brush = MakeSolidBrush(argb);
  gp::GdipDrawString(g, t.c_str(), static_cast<INT>(t.size()), font, AsGp(r),
                     format.GetFormatHandle(), brush);
  gp::GdipDeleteBrush(brush);
}

namespace {

// Undoes the sRGB curve for each channel and weights the sum, from 0 for black to 1 for white. Mid
// grey 128 gives about 0.216, not 0.5. The input has COLORREF byte order, red lowest.
double RelativeLuminance(COLORREF c) {
  auto lin = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
}

}  // namespace

double RelativeLuminanceOf(uint32_t rgb) { return RelativeLuminance(static_cast<COLORREF>(rgb)); }

uint32_t ReadableTextRgbOn(uint32_t argb) {
  const double l = RelativeLuminance(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
  // Compares the contrast of white and of black against the colour. Grey 128 gives about 3.9 for
  // white and 5.3 for black, so black wins; the switch comes at a luminance near 0.18. The result
  // carries no alpha.
  return 1.05 / (l + 0.05) > (l + 0.05) / 0.05 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

uint32_t SkinKit::ReadableTextRgb(int32_t w, const RectF& r) const {
  constexpr uint32_t kWhiteRgb = RGB(255, 255, 255), kBlackRgb = RGB(0, 0, 0);
  WindowRecord* win = Window(w);
  if (!win || !win->backgroundDc) return kBlackRgb;
  // GetPixel reads through GDI, so queued GDI+ drawing must be finished first.
  if (win->backgroundGraphics) gp::GdipFlush(win->backgroundGraphics, Gdiplus::FlushIntentionSync);
  // The darkest and the lightest sample decide: white must stand out from the lightest, black
  // from the darkest.
  double darkest = 1, lightest = 0;
  int samples = 0;
  for (int j = 0; j < 3; ++j) {
    // Fifteen points are read: for a 100 by 40 area at the origin, rows 10, 20 and 30 and columns
    // 10, 30, 50, 70 and 90.
    const int y = static_cast<int>(std::trunc(r.y + r.height * (0.25 + 0.25 * j)));
    for (int i = 0; i < 5; ++i) {
      const int x = static_cast<int>(std::trunc(r.x + r.width * (0.1 + 0.2 * i)));
      const COLORREF c = GetPixel(win->backgroundDc, x, y);
      // A point outside the bitmap has no colour; its error value would otherwise be taken for
      // white.
      if (c == CLR_INVALID) continue;
      const double l = RelativeLuminance(c);
      darkest = std::min(darkest, l);
      lightest = std::max(lightest, l);
      ++samples;
    }
  }
  if (samples == 0) return kBlackRgb;
  // Each ratio is the worst case for its text colour. With luminances from 0.02 to 0.6, white gets
  // about 1.6 and black 1.4, so white is chosen; a tie gives black.
  const double white = 1.05 / (lightest + 0.05), black = (darkest + 0.05) / 0.05;
  return white > black ? kWhiteRgb : kBlackRgb;
}

double SkinKit::BackgroundLuminance(int32_t w, const RectF& r) const {
  WindowRecord* win = Window(w);
  // Minus one lies outside the luminance range, so callers can tell "nothing readable" from black.
  if (!win || !win->backgroundDc) return -1;
  if (win->backgroundGraphics) gp::GdipFlush(win->backgroundGraphics, Gdiplus::FlushIntentionSync);
  std::vector<double> l;
  for (int j = 0; j < 9; ++j) {
    const int y = static_cast<int>(std::trunc(r.y + r.height * (0.05 + 0.1125 * j)));
    for (int i = 0; i < 5; ++i) {
      const int x = static_cast<int>(std::trunc(r.x + r.width * (0.1 + 0.2 * i)));
      const COLORREF c = GetPixel(win->backgroundDc, x, y);
      if (c != CLR_INVALID) l.push_back(RelativeLuminance(c));
    }
  }
  if (l.empty()) return -1;
  // The median of up to 45 samples lets a few odd pixels pass without shifting the result. Partial
  // ordering is enough to find it, and an even count takes the upper of the two middle values.
  std::nth_element(l.begin(), l.begin() + l.size() / 2, l.end());
  return l[l.size() / 2];
}

bool SkinKit::IsAreaDark(int32_t w, const RectF& r) const {
  WindowRecord* win = Window(w);
  if (!win) return false;
  const double x = r.x, y = r.y, width = r.width, height = r.height;
  const int row = static_cast<int>(std::trunc(y + height / 2));
  // Samples lie on the middle row at 20, 50 and 80 percent of the width.
  const int cols[3] = {static_cast<int>(std::trunc(x + 0.2 * width)),
                       static_cast<int>(std::trunc(x + 0.5 * width)),
                       static_cast<int>(std::trunc(x + 0.8 * width))};
  if (win->backgroundGraphics) gp::GdipFlush(win->backgroundGraphics, Gdiplus::FlushIntentionSync);
  int dark = 0;
  for (int col : cols) {
    COLORREF c = win->backgroundDc ? GetPixel(win->backgroundDc, col, row) : CLR_INVALID;
    if (IsColourDark(ColorToArgb(c, 255))) ++dark;
  }
  // All three samples must be dark; one light spot is enough for the area to count as light.
  return dark > 2;
}

}  // namespace kelvra
