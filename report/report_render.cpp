/*
 * Turns laid-out report items, measured in centimetres, into pixels through two painters with the
 * same Draw calls, one on GDI+ and one on plain GDI. Both multiply a position by the pixels per
 * cm, subtract an offset, and paint an item's background first, then its text, then its border.
 * Fonts, pens and brushes are made on first use and found again for later items. Page images run
 * through the GDI+ painter onto a white bitmap, which is then encoded as PNG.
 */
#include "report/report_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/text/text_convert.h"

namespace kelvra {

namespace {

// wchar_t is 16 bits wide on Windows, so the UTF-16 units are copied one for one and a surrogate
// pair stays two units.
std::wstring Wide(const std::string& gbk) {
  std::u16string u = GbkToUtf16(gbk);
  return std::wstring(u.begin(), u.end());
}

// Colours are 0xRRGGBB with the alpha fixed at 255: 0xFF8000 gives red 255, green 128, blue 0,
// fully opaque.
Gdiplus::Color ToColor(uint32_t rgb) {
  return Gdiplus::Color(255, static_cast<BYTE>((rgb >> 16) & 255),
                        static_cast<BYTE>((rgb >> 8) & 255), static_cast<BYTE>(rgb & 255));
}

// Searches the installed GDI+ encoders for the PNG MIME type and copies its class id; `clsid`
// stays untouched when the result is false.
bool PngEncoder(CLSID* clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  // The buffer is sized in bytes, not in `count` entries: GDI+ also puts the strings there that
  // the entries point to, so `codecs` and its MimeType pointers live only as long as `buf`.
  std::vector<BYTE> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wstring(codecs[i].MimeType) == L"image/png") {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

bool EnsureReportGdiplus() {
  // call_once makes a second thread wait until the first has finished the start, and `ok` keeps
  // the result: a failed start is not tried again in this process.
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ok = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    // GDI+ stays up until the process ends: report objects may be drawn at any time.
  });
  return ok;
}

// A `fonts` cache handed in must hold fonts made for this layout and this `pixelsPerCm`: entries
// are found by index alone, and their pixel size is fixed when they are made.
ReportPainter::ReportPainter(Gdiplus::Graphics& graphics, const ReportLayout& layout,
                             double pixelsPerCm, double offsetX, double offsetY,
                             ReportFontCache* fonts)
    : g_(graphics),
      layout_(layout),
      ppc_(pixelsPerCm),
      ox_(offsetX),
      oy_(offsetY),
      fonts_(fonts ? *fonts : ownFonts_) {
  // Positions, pen widths and font sizes are all computed in device pixels, so the page unit must
  // be pixels too; another unit would scale them a second time.
  g_.SetPageUnit(Gdiplus::UnitPixel);
  g_.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  if (fonts_.size() < layout.fonts.size()) fonts_.resize(layout.fonts.size());
}

ReportPainter::~ReportPainter() = default;

// Gives the font for a layout index (the first font for an index out of range), or nullptr when
// the layout has none. At scale 1 it comes from the cache and lives with it. Any other scale
// replaces `scaled_`, so a pointer from an earlier scaled call is dead after the next one.
Gdiplus::Font* ReportPainter::FontFor(int index, double scale) {
  if (index < 0 || static_cast<size_t>(index) >= layout_.fonts.size()) index = 0;
  if (layout_.fonts.empty()) return nullptr;
  const ReportFont& f = layout_.fonts[static_cast<size_t>(index)];
  INT style = Gdiplus::FontStyleRegular;
  if (f.bold) style |= Gdiplus::FontStyleBold;
  if (f.italic) style |= Gdiplus::FontStyleItalic;
  if (f.underline) style |= Gdiplus::FontStyleUnderline;
  // Points to device pixels: 1 pt = 2.54 / 72 cm.
  float px = static_cast<float>(std::max(1.0, f.size * 2.54 / 72.0 * ppc_ * scale));
  // A family that is missing, or has no usable font in this style, is replaced by the generic sans
  // serif. That family is cloned once, because GDI+ hands out a shared object which the painter
  // must not own.
  auto make = [&]() -> std::unique_ptr<Gdiplus::Font> {
    Gdiplus::FontFamily family(Wide(f.name).c_str());
    if (family.IsAvailable()) {
      auto font = std::make_unique<Gdiplus::Font>(&family, px, style, Gdiplus::UnitPixel);
      if (font->IsAvailable()) return font;
    }
    if (!fallback_) fallback_.reset(Gdiplus::FontFamily::GenericSansSerif()->Clone());
    return std::make_unique<Gdiplus::Font>(fallback_.get(), px, style, Gdiplus::UnitPixel);
  };
  if (scale != 1.0) {
    scaled_ = make();
    return scaled_.get();
  }
  // The layout may have gained fonts since this painter was made (rows laid out while drawing).
  if (fonts_.size() < layout_.fonts.size()) fonts_.resize(layout_.fonts.size());
  // `slot` refers into the vector, so the resize above has to come before it.
  auto& slot = fonts_[static_cast<size_t>(index)];
  if (!slot) slot = make();
  return slot.get();
}

// Keeps one format per combination of alignments and wrapping, made when first asked for. Values
// other than right and centre count as left, and values other than bottom and middle count as top.
Gdiplus::StringFormat& ReportPainter::Format(int h, int v, bool wrap) {
  int hi = h == kAlignRight ? 2 : h == kAlignCenter ? 1 : 0;
  int vi = v == kAlignBottom ? 2 : v == kAlignMiddle ? 1 : 0;
  auto& slot = formats_[hi][vi][wrap ? 1 : 0];
  if (!slot) {
    // GenericTypographic returns an object shared by the process; the clone can be changed without
    // changing it for others.
    slot.reset(Gdiplus::StringFormat::GenericTypographic()->Clone());
    slot->SetAlignment(hi == 2   ? Gdiplus::StringAlignmentFar
                       : hi == 1 ? Gdiplus::StringAlignmentCenter
                                 : Gdiplus::StringAlignmentNear);
    slot->SetLineAlignment(vi == 2   ? Gdiplus::StringAlignmentFar
                           : vi == 1 ? Gdiplus::StringAlignmentCenter
                                     : Gdiplus::StringAlignmentNear);
    // SetFormatFlags replaces the clone's flags instead of adding to them. NoClip lets ink reach
    // past the layout rectangle, since Draw clips at the cell itself. Counting trailing spaces
    // means they also shift right-aligned and centred texts.
    INT flags = Gdiplus::StringFormatFlagsMeasureTrailingSpaces | Gdiplus::StringFormatFlagsNoClip;
    if (!wrap) flags |= Gdiplus::StringFormatFlagsNoWrap;
    slot->SetFormatFlags(flags);
    // A text that neither wraps nor shrinks and is still too wide loses whole characters.
    slot->SetTrimming(Gdiplus::StringTrimmingCharacter);
  }
  return *slot;
}

// The brushes sit behind unique_ptr, so a returned reference stays good when the list grows.
Gdiplus::SolidBrush& ReportPainter::BrushFor(uint32_t rgb) {
  for (auto& [color, brush] : brushes_) {
    if (color == rgb) return *brush;
  }
  brushes_.emplace_back(rgb, std::make_unique<Gdiplus::SolidBrush>(ToColor(rgb)));
  return *brushes_.back().second;
}

// Comparing the widths exactly works because they come from one formula: equal line widths give
// equal floats.
Gdiplus::Pen& ReportPainter::PenFor(uint32_t rgb, float width) {
  for (auto& [key, pen] : pens_) {
    if (key.first == rgb && key.second == width) return *pen;
  }
  pens_.emplace_back(std::make_pair(rgb, width),
                     std::make_unique<Gdiplus::Pen>(ToColor(rgb), width));
  return *pens_.back().second;
}

Gdiplus::RectF ReportPainter::Rect(const LaidItem& it) const {
  return Gdiplus::RectF(static_cast<float>(it.x * ppc_ - ox_),
                        static_cast<float>(it.y * ppc_ - oy_), static_cast<float>(it.w * ppc_),
                        static_cast<float>(it.h * ppc_));
}

void ReportPainter::FillRow(double yCm, double hCm, double xCm, double wCm, uint32_t rgb) {
  g_.FillRectangle(&BrushFor(rgb), static_cast<float>(xCm * ppc_ - ox_),
                   static_cast<float>(yCm * ppc_ - oy_), static_cast<float>(wCm * ppc_),
                   static_cast<float>(hCm * ppc_));
}

void ReportPainter::Draw(const std::vector<LaidItem>& items) {
  for (const auto& it : items) Draw(it);
}

// A line runs from (x, y) to (x + w, y + h) and returns before the background, text and border
// steps that the other kinds go through. The factors for the pen width come to dpi / 96: a
// lineWidth of 3 at 120 dpi gives 3.75 pixels.
void ReportPainter::Draw(const LaidItem& it) {
  // Line widths in points; a hair line stays one device pixel.
  float penWidth = static_cast<float>(std::max(1.0, it.lineWidth * 2.54 / 72.0 * ppc_ * 0.75));
  if (it.kind == LaidKind::kLine) {
    g_.DrawLine(&PenFor(it.foreColor, penWidth), static_cast<float>(it.x * ppc_ - ox_),
                static_cast<float>(it.y * ppc_ - oy_),
                static_cast<float>((it.x + it.w) * ppc_ - ox_),
                static_cast<float>((it.y + it.h) * ppc_ - oy_));
    return;
  }
  Gdiplus::RectF r = Rect(it);
  if (it.backColor != kReportNoColor) g_.FillRectangle(&BrushFor(it.backColor), r);
  if (it.kind == LaidKind::kText && !it.text.empty() && r.Width > 0 && r.Height > 0) {
    std::wstring text = Wide(it.text);
    if (it.vertical) {
      // Written downwards: one character under the other.
      std::wstring down;
      // A low surrogate (0xDC00 to 0xDFFF) is the second half of a character and gets no line
      // break before it. "AB" becomes "A", a break and "B", while a surrogate pair stays on one
      // line.
      for (size_t i = 0; i < text.size(); ++i) {
        if (!down.empty() && !(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) down += L'\n';
        down += text[i];
      }
      text = down;
    }
    int h = HorizontalAlign(it.align), v = VerticalAlign(it.align);
    // The breaks put in for a vertical text make `wrap` true here, whatever the item's own
    // wordWrap says.
    bool wrap = it.wordWrap || text.find(L'\n') != std::wstring::npos;
    Gdiplus::StringFormat& fmt = Format(h, v, wrap);
    Gdiplus::Font* font = FontFor(it.font);
    // Texts at a side keep a little room from the cell's border, and so do texts at its top or
    // bottom edge: a glyph's ink may reach past its em box.
    Gdiplus::RectF tr = r;
    const float pad = static_cast<float>(0.06 * ppc_);
    // A very narrow cell keeps its full width, as the padding would leave no room: at 96 dpi the
    // pad is 0.06 * 37.8 = 2.27 pixels, so it applies only above 4.5 pixels.
    if (h != kAlignCenter && tr.Width > 2 * pad) {
      tr.X += pad;
      tr.Width -= 2 * pad;
    }
    // For a top text the room moves down and gets shorter by the same pad, so its lower end stays
    // at the cell's edge; for a bottom text only the lower end moves up.
    if (v != kAlignMiddle && tr.Height > 2 * pad) {
      if (v == kAlignTop) tr.Y += pad;
      tr.Height -= pad;
    }
    if (font) {
      if (it.shrinkToFit) {
        // Measured in its own room as it is drawn: while characters would be left out, the text
        // is drawn smaller (down to 30 %), so that it stays whole.
        const INT length = static_cast<INT>(text.size());
        // The count of fitted characters also catches wrapped lines that fall below the room,
        // which the width alone would miss; half a pixel of excess width is tolerated.
        auto fits = [&](Gdiplus::Font* f) {
          Gdiplus::RectF box;
          INT fitted = 0, lines = 0;
          g_.MeasureString(text.c_str(), length, f, tr, &fmt, &box, &fitted, &lines);
          return fitted >= length && box.Width <= tr.Width + 0.5f;
        };
        // The scales run 0.9, 0.81, 0.729 and so on, and the last one is set to exactly 0.3, which
        // ends the loop: the text is then drawn at that size even if it does not fit. Each pass
        // frees the scaled font of the pass before.
        for (double scale = 1.0; font && !fits(font) && scale > 0.3;) {
          scale = std::max(0.3, scale * 0.9);
          font = FontFor(it.font, scale);
        }
      }
      // The cell clips the text, not the text's own room: ink past the em box stays whole.
      Gdiplus::GraphicsState saved = g_.Save();
      // Intersecting respects a clip the caller has set, and the Restore below brings that clip
      // back for the border and the next items.
      g_.SetClip(r, Gdiplus::CombineModeIntersect);
      g_.DrawString(text.c_str(), static_cast<INT>(text.size()), font, tr, &fmt,
                    &BrushFor(it.foreColor));
      g_.Restore(saved);
    }
  }
  if (it.border) {
    g_.DrawRectangle(&PenFor(it.kind == LaidKind::kRect ? it.foreColor : it.borderColor, penWidth),
                     r.X, r.Y, r.Width, r.Height);
  }
}

namespace {
// A COLORREF has red in its lowest byte, the other way round from report colours: 0xCCE4FF becomes
// 0x00FFE4CC.
COLORREF Ref(uint32_t rgb) { return RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }

// Screen fonts kept for the process by their description, with their heights: a viewer made
// again (or a layout laid out again) draws with the fonts the last one made, whose glyphs the
// system has already rendered. Only the first few descriptions are kept; others are made and
// freed by their cache as before. Used on the thread that paints the windows.
struct KeptFont {
  LOGFONTW description;
  HFONT font;
  int height;
};
// Fonts in the list are not freed while the process runs, so this also limits the GDI handles it
// holds.
constexpr size_t kKeptFontsAtMost = 32;
std::vector<KeptFont>& KeptFonts() {
  static std::vector<KeptFont> fonts;
  return fonts;
}
// Descriptions are compared as raw bytes, including those after the end of the face name, so `lf`
// must be zeroed before it is filled. The pointer is good only until the list grows; copy from it
// at once.
const KeptFont* FindKeptFont(const LOGFONTW& lf) {
  for (const KeptFont& k : KeptFonts())
    if (std::memcmp(&k.description, &lf, sizeof lf) == 0) return &k;
  return nullptr;
}
}  // namespace

// Painters using this cache must have ended before: GDI does not delete a pen or brush that is
// still selected into a device context.
ReportGdiCache::~ReportGdiCache() {
  ClearFonts();
  for (auto& [key, pen] : pens_) DeleteObject(pen);
  for (auto& [key, brush] : brushes_) DeleteObject(brush);
}

// Fonts from the process-wide list are only forgotten here, because other caches may hold the same
// handles.
void ReportGdiCache::ClearFonts() {
  for (FontEntry& f : fonts_) {
    if (f.font && !f.kept) DeleteObject(f.font);
  }
  fonts_.clear();
}

ReportGdiPainter::ReportGdiPainter(HDC dc, const ReportLayout& layout, double pixelsPerCm,
                                   double offsetX, double offsetY, ReportGdiCache* cache)
    : dc_(dc),
      layout_(layout),
      ppc_(pixelsPerCm),
      ox_(offsetX),
      oy_(offsetY),
      cache_(cache ? *cache : ownCache_) {
  oldMode_ = SetBkMode(dc_, TRANSPARENT);
  // Text positions below are top left corners, and DrawTextW requires exactly this alignment mode.
  oldAlign_ = SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  oldTextColor_ = GetTextColor(dc_);
  // Borders are outlines only.
  oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
}

ReportGdiPainter::~ReportGdiPainter() {
  // The device context lets go of the cached objects before they can be freed.
  if (oldFont_) SelectObject(dc_, oldFont_);
  if (oldPen_) SelectObject(dc_, oldPen_);
  if (oldBrush_) SelectObject(dc_, oldBrush_);
  SetTextColor(dc_, oldTextColor_);
  SetTextAlign(dc_, oldAlign_);
  SetBkMode(dc_, oldMode_);
}

// The result points into the cache's vector and is good until that vector grows or is cleared. It
// is nullptr when the layout has no fonts or the font could not be made.
const ReportGdiCache::FontEntry* ReportGdiPainter::FontFor(int index) {
  if (layout_.fonts.empty()) return nullptr;
  if (index < 0 || static_cast<size_t>(index) >= layout_.fonts.size()) index = 0;
  auto& fonts = cache_.fonts_;
  if (fonts.size() < layout_.fonts.size()) fonts.resize(layout_.fonts.size());
  ReportGdiCache::FontEntry& slot = fonts[static_cast<size_t>(index)];
  if (!slot.font) {
    const ReportFont& f = layout_.fonts[static_cast<size_t>(index)];
    LOGFONTW lf{};
    // A negative height asks for the character height without the internal leading, which is what
    // a point size means. 12 pt at 96 dpi: 12 * 2.54 / 72 * 37.8 = 16, so lfHeight is -16.
    lf.lfHeight = -static_cast<LONG>(std::lround(std::max(1.0, f.size * 2.54 / 72.0 * ppc_)));
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    std::wstring face = Wide(f.name);
    // At most 31 characters are copied, so the zeroed last element ends a longer name; wcsncpy
    // fills the rest with zeros, which the byte comparison needs.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    if (const KeptFont* kept = FindKeptFont(lf)) {
      slot.font = kept->font;
      slot.height = kept->height;
      slot.kept = true;
      return &slot;
    }
    slot.font = CreateFontIndirectW(&lf);
    if (!slot.font) return nullptr;
    // GetTextMetricsW reads the font selected in the device context, so the new font has to be
    // selected first. If it fails, the character height stands in for the cell height.
    UseFont(slot.font);
    TEXTMETRICW tm{};
    slot.height = GetTextMetricsW(dc_, &tm) ? tm.tmHeight : -lf.lfHeight;
    // With room in the list, the font passes to the process and `kept` stops ClearFonts from
    // deleting it; otherwise it belongs to this cache alone.
    if (KeptFonts().size() < kKeptFontsAtMost) {
      KeptFonts().push_back({lf, slot.font, slot.height});
      slot.kept = true;
    }
  }
  return &slot;
}

HPEN ReportGdiPainter::PenFor(int width, uint32_t rgb) {
  // Width 2 with colour 0x0000FF gives the key 0x2000000FF.
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32) | rgb;
  for (auto& [k, pen] : cache_.pens_) {
    if (k == key) return pen;
  }
  HPEN pen = CreatePen(PS_SOLID, width, Ref(rgb));
  if (pen) cache_.pens_.emplace_back(key, pen);
  return pen;
}

HBRUSH ReportGdiPainter::BrushFor(uint32_t rgb) {
  for (auto& [k, brush] : cache_.brushes_) {
    if (k == rgb) return brush;
  }
  HBRUSH brush = CreateSolidBrush(Ref(rgb));
  if (brush) cache_.brushes_.emplace_back(rgb, brush);
  return brush;
}

// Only the first SelectObject returns the font that came with the device context, so `oldFont_` is
// set once. `font_` must match what is selected: code that selects a font without this method has
// to put `font_` back.
void ReportGdiPainter::UseFont(HFONT font) {
  if (!font || font == font_) return;
  HGDIOBJ old = SelectObject(dc_, font);
  if (!oldFont_) oldFont_ = old;
  font_ = font;
}

void ReportGdiPainter::UsePen(HPEN pen) {
  if (!pen || pen == pen_) return;
  HGDIOBJ old = SelectObject(dc_, pen);
  if (!oldPen_) oldPen_ = old;
  pen_ = pen;
}

// `textColor_` starts as 0xFFFFFFFF, which no 0xRRGGBB colour equals, so the first call does set
// the colour.
void ReportGdiPainter::UseTextColor(uint32_t rgb) {
  if (rgb == textColor_) return;
  SetTextColor(dc_, Ref(rgb));
  textColor_ = rgb;
}

// Rounds the edges, not the width, so that neighbouring cells meet without a gap or an overlap. At
// 96 dpi a cell from 0.2 to 1.2 cm runs from pixel 8 to 45, and the next one starts at 45; a
// rounded width of 38 would end at 46.
RECT ReportGdiPainter::Rect(const LaidItem& it) const {
  RECT r;
  r.left = static_cast<LONG>(std::lround(it.x * ppc_ - ox_));
  r.top = static_cast<LONG>(std::lround(it.y * ppc_ - oy_));
  r.right = static_cast<LONG>(std::lround((it.x + it.w) * ppc_ - ox_));
  r.bottom = static_cast<LONG>(std::lround((it.y + it.h) * ppc_ - oy_));
  return r;
}

void ReportGdiPainter::FillRow(double yCm, double hCm, double xCm, double wCm, uint32_t rgb) {
  LaidItem it;
  it.x = xCm;
  it.y = yCm;
  it.w = wCm;
  it.h = hCm;
  RECT r = Rect(it);
  if (HBRUSH b = BrushFor(rgb)) FillRect(dc_, &r, b);
}

void ReportGdiPainter::Draw(const std::vector<LaidItem>& items) {
  for (const auto& it : items) Draw(it);
}

void ReportGdiPainter::Draw(const LaidItem& it) {
  // GDI pens are whole pixels wide, so the width is rounded down: 3.75 becomes 3, and anything
  // below 1 becomes 1.
  int penWidth =
      static_cast<int>(std::max(1.0, std::floor(it.lineWidth * 2.54 / 72.0 * ppc_ * 0.75)));
  if (it.kind == LaidKind::kLine) {
    UsePen(PenFor(penWidth, it.foreColor));
    MoveToEx(dc_, static_cast<int>(std::lround(it.x * ppc_ - ox_)),
             static_cast<int>(std::lround(it.y * ppc_ - oy_)), nullptr);
    LineTo(dc_, static_cast<int>(std::lround((it.x + it.w) * ppc_ - ox_)),
           static_cast<int>(std::lround((it.y + it.h) * ppc_ - oy_)));
    return;
  }
  RECT r = Rect(it);
  if (it.backColor != kReportNoColor) {
    if (HBRUSH b = BrushFor(it.backColor)) FillRect(dc_, &r, b);
  }
  if (it.kind == LaidKind::kText && !it.text.empty() && r.right > r.left && r.bottom > r.top) {
    std::wstring text = Wide(it.text);
    if (it.vertical) {
      std::wstring down;
      for (size_t i = 0; i < text.size(); ++i) {
        if (!down.empty() && !(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) down += L'\n';
        down += text[i];
      }
      text = down;
    }
    // The font is selected before any measuring, because the extent and DrawTextW calls below work
    // with the font current in the device context.
    const ReportGdiCache::FontEntry* font = FontFor(it.font);
    if (font) UseFont(font->font);
    UseTextColor(it.foreColor);
    int h = HorizontalAlign(it.align), v = VerticalAlign(it.align);
    RECT tr = r;
    int pad = static_cast<int>(std::lround(0.06 * ppc_));
    if (h != kAlignCenter && tr.right - tr.left > 2 * pad) {
      tr.left += pad;
      tr.right -= pad;
    }
    if (v != kAlignMiddle && tr.bottom - tr.top > 2 * pad) {
      if (v == kAlignTop)
        tr.top += pad;
      else
        tr.bottom -= pad;
    }
    const int length = static_cast<int>(text.size());
    bool multi = it.wordWrap || text.find(L'\n') != std::wstring::npos;
    SIZE size{};
    // Several lines count as wide without being measured, so they are clipped in any case. For a
    // single line, `size` also serves to place the text below.
    bool wide = multi || (GetTextExtentPoint32W(dc_, text.c_str(), length, &size) &&
                          size.cx > tr.right - tr.left);
    if (!multi && font && !(wide && it.shrinkToFit)) {
      // One line in the font as it is: placed by its measured width and the font's height, cut
      // at the cell's edges when it is wider.
      int x = h == kAlignRight    ? tr.right - size.cx
              : h == kAlignCenter ? (tr.left + tr.right - size.cx) / 2
                                  : tr.left;
      int y = v == kAlignBottom   ? tr.bottom - font->height
              : v == kAlignMiddle ? tr.top + (tr.bottom - tr.top) / 2 - font->height / 2
                                  : tr.top;
      // The cut is at the whole cell `r`, not at the padded room `tr`; without ETO_CLIPPED the
      // rectangle has no effect.
      ExtTextOutW(dc_, x, y, wide ? ETO_CLIPPED : 0, &r, text.c_str(), static_cast<UINT>(length),
                  nullptr);
    } else {
      // DT_NOPREFIX draws an "&" as it is; DrawTextW would otherwise underline the character after
      // it.
      UINT flags = DT_NOPREFIX | (h == kAlignRight    ? DT_RIGHT
                                  : h == kAlignCenter ? DT_CENTER
                                                      : DT_LEFT);
      if (!multi) {
        flags |= DT_SINGLELINE | (v == kAlignBottom   ? DT_BOTTOM
                                  : v == kAlignMiddle ? DT_VCENTER
                                                      : DT_TOP);
      } else {
        // Several lines: measure them and place the block by the vertical alignment.
        RECT calc = tr;
        // DT_VCENTER and DT_BOTTOM work only for single lines, so the block is moved by hand.
        // DT_CALCRECT changes the copy and draws nothing. A block 30 high in a room of 50 starts
        // 10 lower when centred; one that is too high starts at the top and is cut.
        flags |= DT_WORDBREAK;
        DrawTextW(dc_, text.c_str(), length, &calc, flags | DT_CALCRECT);
        int need = calc.bottom - calc.top, room = tr.bottom - tr.top;
        if (need < room) {
          if (v == kAlignBottom)
            tr.top = tr.bottom - need;
          else if (v == kAlignMiddle)
            tr.top += (room - need) / 2;
        }
      }
      // A text wider than its cell is drawn smaller when its cell says so, else cut at the
      // cell's edges.
      HFONT smaller = nullptr;
      if (wide && !multi && it.shrinkToFit && font && size.cx > 0) {
        LOGFONTW lf{};
        GetObjectW(font->font, sizeof(lf), &lf);
        // Starts at the ratio of room to width and goes on in steps of 5 % while rounding or
        // hinting leaves the text too wide. Room 80 for a width of 100 gives 0.8: height -16
        // becomes -13, and -12 on the next pass (0.76). The height does not go below 30 %.
        for (double scale = static_cast<double>(tr.right - tr.left) / size.cx; scale > 0.25;
             scale *= 0.95) {
          LOGFONTW scaled = lf;
          scaled.lfHeight = static_cast<LONG>(std::lround(lf.lfHeight * std::max(0.3, scale)));
          if (scaled.lfHeight == 0) scaled.lfHeight = -1;
          HFONT next = CreateFontIndirectW(&scaled);
          if (!next) break;
          // The next font is selected before the last one is deleted, as a selected font cannot be
          // freed.
          SelectObject(dc_, next);
          if (smaller) DeleteObject(smaller);
          smaller = next;
          if (GetTextExtentPoint32W(dc_, text.c_str(), length, &size) &&
              size.cx <= tr.right - tr.left) {
            wide = false;
            break;
          }
        }
      }
      int saved = 0;
      // A text that was shrunk until it fits has cleared `wide` and needs no clip. Otherwise
      // SaveDC and RestoreDC keep the clip to this one text.
      if (wide) {
        saved = SaveDC(dc_);
        IntersectClipRect(dc_, r.left, r.top, r.right, r.bottom);
      }
      DrawTextW(dc_, text.c_str(), length, &tr, flags);
      if (wide) RestoreDC(dc_, saved);
      if (smaller) {
        // The shrunk font was selected without UseFont, so `font_` still names the regular one.
        // Selecting that again makes the two agree and lets `smaller` be deleted.
        SelectObject(dc_, font_ ? static_cast<HGDIOBJ>(font_) : oldFont_);
        DeleteObject(smaller);
      }
    }
  }
  if (it.border) {
    UsePen(PenFor(penWidth, it.kind == LaidKind::kRect ? it.foreColor : it.borderColor));
    // Rectangle leaves out its right and bottom edge; the + 1 puts the border on the pixels where
    // the next cell's left and top borders lie.
    Rectangle(dc_, r.left, r.top, r.right + 1, r.bottom + 1);
  }
}

std::unique_ptr<Gdiplus::Bitmap> RenderReportPage(const ReportLayout& layout, size_t page,
                                                  double dpi) {
  // `!(dpi > 0)` also turns away a NaN, which `dpi <= 0` would let through.
  if (!EnsureReportGdiplus() || page >= layout.pages.size() || !(dpi > 0) || dpi > 1200)
    return nullptr;
  double ppc = dpi / 2.54;
  // A page of 21 x 29.7 cm at 96 dpi becomes 794 x 1123 pixels.
  int w = static_cast<int>(std::lround(layout.pageWidth * ppc));
  int h = static_cast<int>(std::lround(layout.pageHeight * ppc));
  // The limit is 200 million pixels, 800 MB at 4 bytes each; the product is taken in 64 bits so
  // that it cannot overflow. At 1200 dpi, 21 x 29.7 cm (139 million) passes and 29.7 x 42 cm (278
  // million) does not.
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > 200LL * 1000 * 1000) return nullptr;
  auto bmp = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  if (bmp->GetLastStatus() != Gdiplus::Ok) return nullptr;
  // Recorded in the image so that other programs know its physical size; the painter works in
  // pixels and is not affected.
  bmp->SetResolution(static_cast<float>(dpi), static_cast<float>(dpi));
  Gdiplus::Graphics g(bmp.get());
  g.Clear(Gdiplus::Color(255, 255, 255, 255));
  ReportPainter painter(g, layout, ppc);
  painter.Draw(layout.pages[page].items);
  return bmp;
}

bool SaveBitmapPng(Gdiplus::Bitmap& bitmap, const std::wstring& path) {
  CLSID png;
  if (!PngEncoder(&png)) return false;
  // Writing beside the target and moving afterwards means that a failed save leaves an existing
  // file at `path` as it was.
  std::wstring temp = path + L".tmp";
  if (bitmap.Save(temp.c_str(), &png, nullptr) != Gdiplus::Ok) {
    DeleteFileW(temp.c_str());
    return false;
  }
  if (!MoveFileExW(temp.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

bool SaveReportPageImage(const ReportLayout& layout, size_t page, const std::wstring& path,
                         double dpi) {
  auto bmp = RenderReportPage(layout, page, dpi);
  return bmp && SaveBitmapPng(*bmp, path);
}

}  // namespace kelvra
