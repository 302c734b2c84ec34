// The toolkit's GDI+ drawing routines: pens, brushes, rounded paths, clipping, fills, frames,
// shadows, images and text with glow. Colours are ARGB; rectangles are RectF. Every routine
// that draws makes its own GDI+ objects and deletes them before it returns.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/base/gdiplus_api.h"
#include "skin/base/skin_types.h"

namespace kelvra {

// ---- primitives ----
// A 32-bit RGB DIB section of the size for `dc`, its rows bottom-up unless `topDown`; nullptr
// when it cannot be made.
HBITMAP CreateRgbSection(HDC dc, int32_t width, int32_t height, bool topDown = false);
// Clears the graphics of a DC that holds the 32-bit DIB section `section` to `argb` as
// GdipGraphicsClear does: when the clip leaves the whole surface drawable, by filling the
// section with the pixel GDI+'s clear gives (GDI+ clears a large surface at a high cost), else
// through GDI+.
void ClearSurface(GpGraphics* g, HBITMAP section, uint32_t argb);
GpPen* MakePen(uint32_t argb, float width = 1.0f, int unit = 0);
GpSolidFill* MakeSolidBrush(uint32_t argb);
// Four 90° arcs in squares of side `corner` (the corner's diameter), spanning x .. x + w - 1.
GpPath* MakeRoundRectPath(const RectF& rect, float corner);
void PaintRoundRect(GpGraphics* g, const RectF& rect, float corner,
                    std::optional<uint32_t> fill = std::nullopt,
                    std::optional<uint32_t> outline = std::nullopt, float outlineWidth = 1.0f);
// The clipping variant: right arcs reach x + w, the bottom-right ends one pixel above y + h,
// the left arcs are raised by half a pixel.
GpPath* MakeRoundClipPath(const RectF& rect, int32_t corner);
void SetGraphicsClipPath(GpGraphics* g, GpPath* path, int combineMode = 0);
void SetGraphicsClipRect(GpGraphics* g, const RectF& rect, int combineMode = 0);
void ResetGraphicsClip(GpGraphics* g);
// Fills (x, y, w - 1, h - 1).
void FillRectSolid(GpGraphics* g, const RectF& rect, uint32_t argb);
// Linear gradient over the rectangle (modes 0 horizontal, 1 vertical, 2/3 diagonals), wrap
// mode tile-flip-XY, filling (x, y, w - 1, h - 1).
void FillGradientRect(GpGraphics* g, const RectF& rect, uint32_t start, uint32_t end, int mode = 1);
void DrawSolidLine(GpGraphics* g, uint32_t argb, float x1, float y1, float x2, float y2,
                   float width = 1.0f);
// Lines of one colour and width that touch no pixel in common (the rows of a grid), drawn with
// one pen as one path: the same pixels as one DrawSolidLine each, for one drawing call.
struct LineSegment {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
void DrawSolidLines(GpGraphics* g, uint32_t argb, const std::vector<LineSegment>& lines,
                    float width = 1.0f);
// White or black (as RGB), whichever contrasts more with the ARGB colour `argb`.
uint32_t ReadableTextRgbOn(uint32_t argb);
// The relative luminance (0 black .. 1 white) of an RGB colour (COLORREF layout).
double RelativeLuminanceOf(uint32_t rgb);
// 1 when GDI+ measured the text (GBK) into `bounds`; format 0 = GDI+'s default format.
int MeasureText(GpGraphics* g, std::string_view text, GpFont* font, GpStringFormat* format,
                const RectF& layout, RectF& bounds);

// The pixels of an area of a 32-bit DIB section before and after one drawing into it, so that
// the same drawing over the same pixels becomes a copy: a drawing that costs far more than the
// copy (a picture scaled to a wide control) is made once while nothing under it changes.
class AreaDrawingMemo {
 public:
  // When the area holds the pixels it held before the remembered drawing of the same key (which
  // names the drawing and everything it depends on besides those pixels), copies the
  // remembered result in and returns true.
  bool Replay(HBITMAP section, const PixelRect& area, uint64_t key);
  // Takes the area's pixels before a drawing with that key, then (the drawing flushed) its
  // result.
  void Begin(HBITMAP section, const PixelRect& area, uint64_t key);
  void End(HBITMAP section);
  void Forget();

 private:
  // The area within the section, or false when the section is not a 32-bit DIB section.
  static bool Clamp(HBITMAP section, const PixelRect& area, DIBSECTION& ds, PixelRect& out);
  static void Read(const DIBSECTION& ds, const PixelRect& a, std::vector<uint32_t>& out);

  std::vector<uint32_t> before_, after_;
  PixelRect area_{};
  uint64_t key_ = 0;
  bool held_ = false, taking_ = false;
};

// ---- frames ----
// Styles: 1 sunken, 2 raised, 3 solid (default grey), 4 dashed (default black alpha 90); any
// other value is the ARGB colour of a plain frame.
void DrawRectFrame(GpGraphics* g, const RectF& rect, uint32_t style,
                   std::optional<uint32_t> colour = std::nullopt, float penWidth = 1.0f);
// The frame outline of a width x height window with the inset `d`: a dark ring and a light
// ring inside it, square for corner 0, else rounded.
void DrawOutlineShape(GpGraphics* g, int32_t width, int32_t height, int32_t d, int32_t corner);
// Four rings around `content`, alpha 75, 55, 25, 15; colour is a COLORREF (default black).
void DrawWindowShadow(GpGraphics* g, const RectF& content, int32_t corner, uint32_t colour = 0);

// ---- images ----
// The source part (whole image when sourceGiven is 0) scaled into dest; true when drawn.
bool DrawImagePart(GpGraphics* g, GpImage* image, const RectF& dest, RectF& source,
                   int32_t sourceGiven = 0);
// Centred at natural size, or stretched to width x height (natural size when left out).
int DrawImageInRect(GpGraphics* g, GpImage* image, float x, float y,
                    std::optional<float> width = std::nullopt,
                    std::optional<float> height = std::nullopt, int32_t centre = 0);

// ---- text ----
// Alignment 0-2 horizontal near/centre/far at the top; 3-5 the same centred vertically by
// measurement. Effect 1: copy at (-1, -1); 2: copy at (+1, +1); 3: glow. Effect colour
// automatic when left out or -1 (white alpha 90 under dark text, black alpha 70 under light).
void DrawSkinText(const RectF& rect, GpGraphics* g, std::string_view text, GpFont* font,
                  uint32_t argb, int alignment = 0, int trimming = 0, int hotkeyPrefix = 0,
                  int flags = 0, int effect = 0,
                  std::optional<int64_t> effectColour = std::nullopt);
// The soft glow under a text: four offset copies into a bitmap (w + 2) x (h + 2), shrunk to a
// third and drawn enlarged into (x - 2, y - 2, w + 2, h + 3).
void DrawTextGlow(const RectF& rect, GpGraphics* g, const std::wstring& text,
                  GpStringFormat* format, GpFont* font, uint32_t argb);
// The sizes DrawTextGlow uses for a text rectangle (for callers and tests).
struct GlowGeometry {
  int bigWidth, bigHeight, smallWidth, smallHeight;
  RectF dest;
};
GlowGeometry GlowGeometryFor(const RectF& rect);
// Rectangle in which a vertically centred text of measured height `measured` is drawn.
RectF CentredTextRect(const RectF& rect, float measured);

}  // namespace kelvra
