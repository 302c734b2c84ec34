// Drawing laid-out report items with GDI+, and pages as PNG images.
#pragma once
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "report/model/report_layout.h"

namespace kelvra {

// Starts GDI+ once for the process (later calls do nothing); false when it cannot start.
bool EnsureReportGdiplus();

// GDI+ fonts made for a layout's fonts (by index), kept by a caller that paints the same
// layout many times (the viewer): finding a font family is slow.
using ReportFontCache = std::vector<std::unique_ptr<Gdiplus::Font>>;

// Draws items with 1 cm = `pixelsPerCm` device pixels, the item point (x, y) cm landing on
// (x * pixelsPerCm - offsetX, y * pixelsPerCm - offsetY). `fontScale` scales point sizes to
// device pixels (pixels per point). Texts are GBK and converted here.
class ReportPainter {
 public:
  ReportPainter(Gdiplus::Graphics& graphics, const ReportLayout& layout, double pixelsPerCm,
                double offsetX = 0, double offsetY = 0, ReportFontCache* fonts = nullptr);
  ~ReportPainter();
  void Draw(const std::vector<LaidItem>& items);
  void Draw(const LaidItem& item);
  void FillRow(double yCm, double hCm, double xCm, double wCm, uint32_t rgb);

 private:
  Gdiplus::Font* FontFor(int index, double scale = 1.0);
  Gdiplus::RectF Rect(const LaidItem& it) const;
  Gdiplus::StringFormat& Format(int horizontal, int vertical, bool wrap);
  Gdiplus::SolidBrush& BrushFor(uint32_t rgb);
  Gdiplus::Pen& PenFor(uint32_t rgb, float width);

  Gdiplus::Graphics& g_;
  const ReportLayout& layout_;
  double ppc_, ox_, oy_;
  ReportFontCache ownFonts_;
  ReportFontCache& fonts_;
  std::unique_ptr<Gdiplus::FontFamily> fallback_;
  std::unique_ptr<Gdiplus::Font> scaled_;
  std::unique_ptr<Gdiplus::StringFormat> formats_[3][3]
                                                 [2];  // a shrunk font, valid until the next shrink
  // Brushes by colour, pens by colour and width, made once per painter.
  std::vector<std::pair<uint32_t, std::unique_ptr<Gdiplus::SolidBrush>>> brushes_;
  std::vector<std::pair<std::pair<uint32_t, float>, std::unique_ptr<Gdiplus::Pen>>> pens_;
};

// GDI objects kept by a caller that paints the same layout many times (the viewer): the fonts
// of the layout (by index, with their heights), pens and brushes by colour. Made on first use,
// freed with the cache; ClearFonts when the layout's fonts change. The first few font
// descriptions stay made for the process, so that a cache made again finds them.
class ReportGdiCache {
 public:
  ReportGdiCache() = default;
  ~ReportGdiCache();
  ReportGdiCache(const ReportGdiCache&) = delete;
  ReportGdiCache& operator=(const ReportGdiCache&) = delete;
  void ClearFonts();

 private:
  friend class ReportGdiPainter;
  struct FontEntry {
    HFONT font = nullptr;
    int height = 0;     // the font's cell height in device pixels
    bool kept = false;  // kept for the process (not freed with the cache)
  };
  std::vector<FontEntry> fonts_;
  std::vector<std::pair<uint64_t, HPEN>> pens_;  // width << 32 | colour
  std::vector<std::pair<uint32_t, HBRUSH>> brushes_;
};

// The same drawing with plain GDI, for the screen: much faster than GDI+ where text is drawn
// often (the viewer), without anti-aliased lines. The device context gets its state back when
// the painter ends. Without a cache the painter keeps its GDI objects for its own life.
class ReportGdiPainter {
 public:
  ReportGdiPainter(HDC dc, const ReportLayout& layout, double pixelsPerCm, double offsetX = 0,
                   double offsetY = 0, ReportGdiCache* cache = nullptr);
  ~ReportGdiPainter();
  ReportGdiPainter(const ReportGdiPainter&) = delete;
  ReportGdiPainter& operator=(const ReportGdiPainter&) = delete;
  void Draw(const std::vector<LaidItem>& items);
  void Draw(const LaidItem& item);
  void FillRow(double yCm, double hCm, double xCm, double wCm, uint32_t rgb);

 private:
  const ReportGdiCache::FontEntry* FontFor(int index);
  HPEN PenFor(int width, uint32_t rgb);
  HBRUSH BrushFor(uint32_t rgb);
  void UseFont(HFONT font);
  void UsePen(HPEN pen);
  void UseTextColor(uint32_t rgb);
  RECT Rect(const LaidItem& it) const;

  HDC dc_;
  const ReportLayout& layout_;
  double ppc_, ox_, oy_;
  ReportGdiCache ownCache_;
  ReportGdiCache& cache_;
  HGDIOBJ oldFont_ = nullptr, oldPen_ = nullptr, oldBrush_ = nullptr;
  HFONT font_ = nullptr;  // selected now
  HPEN pen_ = nullptr;
  uint32_t textColor_ = 0xFFFFFFFFu;
  COLORREF oldTextColor_ = 0;
  UINT oldAlign_ = 0;
  int oldMode_ = 0;
};

// Draws one page at `dpi` into a new 32-bit bitmap with a white background (nullptr when the
// page does not exist).
std::unique_ptr<Gdiplus::Bitmap> RenderReportPage(const ReportLayout& layout, size_t page,
                                                  double dpi = 96);

// Saves a bitmap as PNG; false when it could not be written.
bool SaveBitmapPng(Gdiplus::Bitmap& bitmap, const std::wstring& path);

// Saves one page as a PNG image (written to a temporary file beside it, then moved over).
bool SaveReportPageImage(const ReportLayout& layout, size_t page, const std::wstring& path,
                         double dpi = 96);

}  // namespace kelvra
