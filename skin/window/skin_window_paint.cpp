// SkinWindow, painting: the drawing surfaces, the background composition, the full redraw, the
// caption text and buttons, the control repaint, and the fades and close animations.
#include "skin/window/skin_window.h"

#include <uxtheme.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "skin/base/drawing.h"
#include "skin/window/theme_text.h"

namespace kelvra {

namespace {

constexpr UINT kFadeTimerId = WindowFadeTimerId;

// One switch shared by all windows: DeferHiddenRedraws sets it, and RedrawSkinWindow and
// DeferRedrawWhileHidden read it.
bool deferHiddenRedraws = false;

BLENDFUNCTION Blend(int alpha) {
  BLENDFUNCTION b{};
  b.BlendOp = AC_SRC_OVER;
  b.BlendFlags = 0;
  // Only the low byte is kept, so 260 would become 4 and look almost transparent. Callers whose
  // value can pass 255 must clamp it first.
  b.SourceConstantAlpha = static_cast<BYTE>(alpha & 0xFF);
  b.AlphaFormat = 0;
  return b;
}

// Source and destination share the same rectangle, so nothing is scaled. The result mixes with
// what dest already holds, which is why the animations clear their surface before each frame.
void BlendCopy(HDC dest, HDC source, int x, int y, int w, int h, int alpha) {
  if (w <= 0 || h <= 0) return;
  AlphaBlend(dest, x, y, w, h, source, x, y, w, h, Blend(alpha));
}

// Whether nothing clips what is drawn with `g`.
bool DrawsWithoutClip(GpGraphics* g) {
  Gdiplus::GpRegion* clip = nullptr;
  BOOL infinite = FALSE;
  // The region must exist before GdipGetClip can fill it, and each later step runs only if the one
  // before worked. If a step fails the answer is false, and the caller then takes the plain
  // drawing path.
  const bool known = gp::GdipCreateRegion(&clip) == GpOk && gp::GdipGetClip(g, clip) == GpOk &&
                     gp::GdipIsInfiniteRegion(clip, g, &infinite) == GpOk;
  if (clip) gp::GdipDeleteRegion(clip);
  return known && infinite;
}

// The drawing surfaces of windows that went, kept for the next window of the same size: a
// window opened again (a module window is made and closed many times) takes them instead of
// having fresh memory allocated and faulted in. A surface taken again is cleared to zero, as a
// new one is.
class SurfacePool {
 public:
  // Only an exact match in width and height is reused. The bitmap leaves the list before it is
  // handed out, so it has one owner at a time; with no match a new one is made.
  HBITMAP Take(HDC dc, int32_t width, int32_t height) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->width != width || it->height != height) continue;
        HBITMAP dib = it->dib;
        kept_.erase(it);
        DIBSECTION ds{};
        if (GetObjectW(dib, sizeof(ds), &ds) == sizeof(ds) && ds.dsBm.bmBits) {
          // GDI batches its calls. Without the flush, a drawing still waiting could land in the
          // memory after it has been zeroed.
          GdiFlush();
          // Stride times rows: a 32-bit bitmap of 100 by 50 has 400 bytes a row, so 20000 bytes
          // are cleared.
          std::memset(ds.dsBm.bmBits, 0,
                      static_cast<std::size_t>(ds.dsBm.bmWidthBytes) * ds.dsBm.bmHeight);
          return dib;
        }
        // A bitmap whose memory cannot be reached cannot be zeroed, so it is dropped. The loop
        // must end here because the erase above made the iterator invalid.
        DeleteObject(dib);
        break;
      }
    }
    return CreateRgbSection(dc, width, height);
  }
  // `dib` must be selected into no DC.
  void GiveBack(HBITMAP dib) {
    // Takes ownership of the bitmap whatever happens. Only a 32-bit bottom-up section with
    // reachable bits is kept for reuse; another kind is deleted at once.
    DIBSECTION ds{};
    if (GetObjectW(dib, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits ||
        ds.dsBm.bmBitsPixel != 32 || ds.dsBmih.biHeight <= 0) {
      DeleteObject(dib);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // New entries go to the back, so the front is the oldest: with three kept, a fourth pushes out
    // the one returned first.
    if (kept_.size() >= kKeptAtMost) {
      DeleteObject(kept_.front().dib);
      kept_.erase(kept_.begin());
    }
    kept_.push_back({dib, ds.dsBm.bmWidth, ds.dsBm.bmHeight});
  }

 private:
  // A compose, a background and a layered surface of one window.
  static constexpr std::size_t kKeptAtMost = 3;
  // An idle bitmap owned by the pool, with the size that Take compares.
  struct Kept {
    HBITMAP dib;
    int32_t width, height;
  };
  // Held whenever kept_ is read or changed.
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

SurfacePool& Surfaces() {
  static SurfacePool& pool = *new SurfacePool;  // never destroyed: windows may go at exit
  return pool;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Drawing routines that need no object

void PaintUpdateArea(HWND hwnd, HDC source) {
  // BeginPaint and EndPaint run even without a source, since they validate the update area;
  // otherwise Windows would keep sending WM_PAINT. Only the invalid rectangle is copied.
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc && source) {
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, source, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

void BuildSurface(int32_t width, int32_t height, HDC dc, HBITMAP& dib, HGDIOBJ& previous,
                  GpGraphics*& graphics) {
  // The old surface is taken apart in a fixed order: the graphics object first, as it draws on the
  // DC, then the bitmap is deselected, and only then given back, because the pool accepts no
  // bitmap that is still selected.
  if (graphics) gp::GdipDeleteGraphics(graphics);
  graphics = nullptr;
  if (previous) SelectObject(dc, previous);
  previous = nullptr;
  if (dib) Surfaces().GiveBack(dib);
  dib = nullptr;

  // When the size has not changed, this can be the very bitmap just given back, zeroed again.
  dib = Surfaces().Take(dc, width, height);
  // The DC's former bitmap is kept because selecting it again is the way to free this one later.
  if (dib) previous = SelectObject(dc, dib);
  if (dc && gp::GdipCreateFromHDC(dc, &graphics) == GpOk) {
    gp::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
    gp::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  } else {
    // A null graphics object is a possible result, which is why callers test it before they draw.
    graphics = nullptr;
  }
}

// Uses the same order as BuildSurface and then deletes the DC, so the DC must be a memory DC that
// the caller owns. Each handle is set to null, so a second call does nothing.
void ReleaseSurface(HDC& dc, HBITMAP& dib, HGDIOBJ& previous, GpGraphics*& graphics) {
  if (graphics) gp::GdipDeleteGraphics(graphics);
  graphics = nullptr;
  if (dc && previous) SelectObject(dc, previous);
  previous = nullptr;
  if (dib) Surfaces().GiveBack(dib);
  dib = nullptr;
  if (dc) DeleteDC(dc);
  dc = nullptr;
}

void SetRoundWindowRegion(HWND hwnd, int32_t width, int32_t height, int32_t inset, int32_t corner) {
  // The right and bottom edges lie outside the region, hence the + 1. A width of 300 with an inset
  // of 5 gives 5 to 296.
  HRGN region =
      CreateRoundRectRgn(inset, inset, width - inset + 1, height - inset + 1, corner, corner);
  // Once SetWindowRgn succeeds the system owns the region, so it is not deleted here.
  if (region) SetWindowRgn(hwnd, region, TRUE);
}

RectF RectToRectF(const RectI& r) {
  return RectF{static_cast<float>(r.left), static_cast<float>(r.top),
               static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top)};
}

void DrawNineSliceImage(GpGraphics* g, GpImage* image, const RectF& dest, const RectF& centre) {
  if (!image || !g) return;
  UINT w = 0, h = 0;
  gp::GdipGetImageWidth(image, &w);
  gp::GdipGetImageHeight(image, &h);
  // Each part pairs a piece of the image, in its own pixels, with the place it fills in dest, so
  // every piece is scaled by itself.
  for (const SlicePart& part :
       NineSliceParts(dest, centre, static_cast<float>(w), static_cast<float>(h))) {
    gp::GdipDrawImageRectRect(g, image, part.dest.x, part.dest.y, part.dest.width, part.dest.height,
                              part.source.x, part.source.y, part.source.width, part.source.height,
                              Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  }
}

// Draws in one of three ways: mode 1 stretches the picture over dest; otherwise a nonzero fade
// melts its right and bottom edges into the colour; otherwise it is drawn at its own size. The
// clip keeps all three inside dest or its rounded outline.
void DrawBackgroundImage(GpGraphics* g, const SkinImage& image, const RectF& dest, int32_t corner,
                         uint32_t colour, int32_t mode, Gdiplus::GpImageAttributes* attributes,
                         int32_t fade) {
  GpImage* handle = image.GetImageHandle();
  if (!handle || !g) return;
  GpPath* path = nullptr;
  if (corner == 0) {
    SetGraphicsClipRect(g, dest, 0);
  } else {
    path = MakeRoundClipPath(dest, corner);
    SetGraphicsClipPath(g, path, 0);
  }
  float w = static_cast<float>(image.GetImageWidth());
  float h = static_cast<float>(image.GetImageHeight());
  if (mode == 1) {
    gp::GdipDrawImageRectRect(g, handle, dest.x, dest.y, dest.width, dest.height, 0, 0, w, h,
                              Gdiplus::UnitPixel, attributes, nullptr, nullptr);
  } else if (fade != 0) {
    // The canvas has the size of dest, not of the picture, so the colour also fills the part that
    // the picture does not reach.
    int cw = static_cast<int>(dest.width), ch = static_cast<int>(dest.height);
    GpBitmap* canvas = nullptr;
    GpGraphics* cg = nullptr;
    if (gp::GdipCreateBitmapFromScan0(cw, ch, 0, PixelFormat32bppARGB, nullptr, &canvas) != GpOk)
      canvas = nullptr;
    if (canvas && gp::GdipGetImageGraphicsContext(canvas, &cg) != GpOk) cg = nullptr;
    if (cg) {
      gp::GdipGraphicsClear(cg, SetArgbAlpha(colour, 255));
      gp::GdipDrawImageRect(cg, handle, 0, 0, w, h);
      int iw = static_cast<int>(w), ih = static_cast<int>(h);
      // Each band runs from clear to opaque colour and ends at the picture's edge. For a height of
      // 400 and a band of 50 it starts at row 350; the extra pixel covers the seam to the plain
      // colour beyond.
      float fx = static_cast<float>(FadeExtent(iw)), fy = static_cast<float>(FadeExtent(ih));
      FillGradientRect(cg, RectF{0, h - fy, w, fy + 1}, SetArgbAlpha(colour, 0),
                       SetArgbAlpha(colour, 255), 1);
      FillGradientRect(cg, RectF{w - fx, 0, fx + 1, h}, SetArgbAlpha(colour, 0),
                       SetArgbAlpha(colour, 255), 0);
      // Picture, bands and colour go out as one image, so the attributes apply one transparency to
      // all of them.
      gp::GdipDrawImageRectRect(g, canvas, dest.x, dest.y, dest.width, dest.height, 0, 0,
                                static_cast<float>(cw), static_cast<float>(ch), Gdiplus::UnitPixel,
                                attributes, nullptr, nullptr);
    }
    if (cg) gp::GdipDeleteGraphics(cg);
    if (canvas) gp::GdipDisposeImage(canvas);
  } else {
    gp::GdipDrawImageRectRect(g, handle, dest.x, dest.y, w, h, 0, 0, w, h, Gdiplus::UnitPixel,
                              attributes, nullptr, nullptr);
  }
  if (path) gp::GdipDeletePath(path);
  // The graphics object outlives this call, and a clip left on it would cut later drawing.
  ResetGraphicsClip(g);
}

// ---------------------------------------------------------------------------------------------
// Fades

void SkinWindow::ReleaseLayeredBuffer(WindowRecord& rec) {
  if (!rec.layeredDc) return;
  ReleaseSurface(rec.layeredDc, layeredBitmap, layeredPreviousBitmap, rec.layeredGraphics);
}

void SkinWindow::ShowWindowWithFade(int32_t animate) {
  WindowRecord* rec = Record();
  if (!rec) return;
  HWND hwnd = rec->hwnd;
  // An alpha of -1 marks an opaque window, which draws straight to its own DC. Other values mean a
  // layered window, whose surface first gets an almost invisible copy so that nothing flashes up
  // before the fade.
  if (rec->alpha != -1) {
    BlendCopy(rec->layeredDc, rec->composeDc, 0, 0, width, height, 1);
    UpdateLayeredSurface(hwnd, rec->layeredDc, rec->Width(), rec->Height());
    FadeWindowIn(animate);
  } else {
    FadeWindowIn(animate);
    if (!AttachedTo(hwnd)) return;
    LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    // An opaque window needs the layered style only for the fade. It is taken off afterwards, and
    // the layered buffer, if there is one, is released.
    SetWindowLongW(hwnd, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    if (WindowRecord* r = Record()) ReleaseLayeredBuffer(*r);
  }
}

void SkinWindow::FadeWindowIn(int32_t animate) {
  WindowRecord* rec = Record();
  if (!rec) return;
  HWND hwnd = rec->hwnd;
  int32_t w = rec->Width(), h = rec->Height();
  // While the lock is set, HandleWindowMouse ignores the mouse and RouteControlTimer drops control
  // ticks.
  redrawLock = 1;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
  GpGraphics* g = nullptr;
  BuildSurface(w, h, dc, dib, previous, g);
  // This frame, at alpha 1 of 255, must be in place before ShowWindow, or the window would appear
  // with other content first.
  BlendCopy(dc, rec->composeDc, 0, 0, w, h, 1);
  UpdateLayeredSurface(hwnd, dc, w, h);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  std::vector<int> alphas = ShowFadeAlphas(rec->alpha, animate == 1);
  for (int a : alphas) {
    // The record is fetched again for each frame, because the window may go during the pause; the
    // loop then ends and the surface is still released below.
    rec = Record();
    if (!rec) break;
    // Blending adds to what is there. Without the clear, each frame would lie on top of the
    // earlier ones and the fade would run too fast.
    if (g) gp::GdipGraphicsClear(g, ColorToArgb(RGB(255, 255, 255), 0));
    BlendCopy(dc, rec->composeDc, 0, 0, w, h, a);
    UpdateLayeredSurface(hwnd, dc, w, h);
    if (a != 254) SkinWindowModalLoops().sleep(8);
  }
  ReleaseSurface(dc, dib, previous, g);
  redrawLock = 0;
}

// ---------------------------------------------------------------------------------------------
// Timers and the close animation

int32_t SkinWindow::HandleWindowTimer(HWND hwnd, WPARAM id, LPARAM lParam) {
  // This timer is started by RedrawSkinWindow, which leaves redrawLock set. The lock is lifted
  // here, on the tick that finishes the fade.
  if (id == kFadeTimerId) {
    WindowRecord* rec = Record();
    if (!rec) return 0;
    HDC target = rec->windowDc;
    if (rec->alpha != -1) {
      target = rec->layeredDc;
      // Shows what the previous tick blended, since the blend for this tick comes further down.
      // The finishing tick thereby puts the last blend on the screen.
      UpdateLayeredSurface(hwnd, rec->layeredDc, width, height);
    }
    FadeTick tick = NextFadeTick(fadeAlpha);
    if (tick.finished) {
      redrawLock = 0;
      KillTimer(hwnd, kFadeTimerId);
      // Back to 0, so that the next fade starts from the beginning.
      fadeAlpha = 0;
      return 0;
    }
    fadeAlpha = tick.alpha;
    // Clamped because Blend keeps only the low byte, and a step past 255 would otherwise show as a
    // nearly clear frame.
    BlendCopy(target, rec->composeDc, 0, 0, width, height, fadeAlpha > 255 ? 255 : fadeAlpha);
    return 0;
  }
  RouteControlTimer(hwnd, id, lParam);
  return 0;
}

void SkinWindow::RouteControlTimer(HWND hwnd, WPARAM id, LPARAM lParam) {
  if (redrawLock & 1) return;  // lost, not delayed
  // The timer id packs the window index in the low word and the control's position in the high
  // word: 0x00030002 is control 3 of window 2.
  int32_t w = GetLowWord(static_cast<int64_t>(id));
  int32_t c = GetHighWord(static_cast<int64_t>(id));
  // A tick belongs to the window it arrived on: an id naming another window's index is stale
  // and must not reach that window's control.
  if (w != windowIndex) return;
  // The control may have been removed since its timer was set, so the position is checked before
  // use.
  if (!kit_->CheckWindowIndex(w, c)) return;
  kit_->SendToControl(w, c, hwnd, WM_TIMER, id, lParam, 1);
}

void SkinWindow::PlayCloseAnimation(int32_t style) {
  WindowRecord* rec = Record();
  if (!rec) return;
  HWND hwnd = rec->hwnd;
  redrawLock = 1;
  int32_t w = rec->Width(), h = rec->Height();
  // An opaque window has no layered surface to animate, so it is made layered first. The surface
  // starts as zeros and only the part 5 pixels inside is copied: for 400 by 300 that is 390 by 290
  // at (5, 5), and the rim stays transparent.
  if (rec->alpha == -1) {
    rec->layeredDc = CreateCompatibleDC(nullptr);
    BuildSurface(w, h, rec->layeredDc, layeredBitmap, layeredPreviousBitmap, rec->layeredGraphics);
    LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    AlphaBlend(rec->layeredDc, 5, 5, w - 10, h - 10, rec->composeDc, 5, 5, w - 10, h - 10,
               Blend(255));
    // From here on the window counts as layered, and the other methods that test alpha treat it
    // so.
    rec->alpha = 255;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
  GpGraphics* g = nullptr;
  BuildSurface(w, h, dc, dib, previous, g);
  const uint32_t clear = ColorToArgb(RGB(255, 255, 255), 0);
  int32_t a0 = rec->alpha;
  int32_t n = CloseFrameCount(style);
  // Only style 2 uses these frames; the loop reads one for each j, counted from 1.
  std::vector<ZoomFrame> zoom = style == 2 ? ZoomFrames(w, h) : std::vector<ZoomFrame>{};
  SkinWindowLoops loops = SkinWindowModalLoops();
  for (int32_t j = 1; j <= n; ++j) {
    // Each frame is built afresh from layeredDc, which stays unchanged during the animation.
    if (g) gp::GdipGraphicsClear(g, clear);
    int32_t a = CloseFrameAlpha(a0, style, j);
    // Style 1 fades the whole picture in place, style 2 scales it into the frame's rectangle with
    // a pause of its own, and other styles wipe it away line by line.
    if (style == 1) {
      BlendCopy(dc, rec->layeredDc, 0, 0, w, h, a);
      UpdateLayeredSurface(hwnd, dc, w, h);
      loops.sleep(8);
    } else if (style == 2) {
      const ZoomFrame& z = zoom[static_cast<std::size_t>(j - 1)];
      AlphaBlend(dc, z.dest.x, z.dest.y, z.dest.width, z.dest.height, rec->layeredDc, 0, 0, w, h,
                 Blend(a));
      UpdateLayeredSurface(hwnd, dc, w, h);
      loops.sleep(z.sleep_ms);
    } else {
      // This one presents its frame itself, so no update follows here.
      DrawWipeFrame(dc, w, h, a, WipeCut(style, w, h, j), style);
      loops.sleep(8);
    }
  }
  // The last frame is empty, so that nothing of the window is left on the screen when the
  // animation ends.
  if (g) gp::GdipGraphicsClear(g, clear);
  UpdateLayeredSurface(hwnd, dc, w, h);
  ReleaseSurface(dc, dib, previous, g);
  redrawLock = 0;
}

void SkinWindow::DrawWipeFrame(HDC animation, int32_t w, int32_t h, int32_t alpha, int32_t cut,
                               int32_t style) {
  WindowRecord* rec = Record();
  if (!rec) return;
  int32_t kept = WipeExtent(style, w, h) - cut;
  for (int32_t i = 1; i <= kept; ++i) {
    IntRect r = WipeLineRect(style, w, h, i);
    AlphaBlend(animation, r.x, r.y, r.width, r.height, rec->layeredDc, r.x, r.y, r.width, r.height,
               Blend(WipeLineAlpha(alpha, kept, i)));
  }
  UpdateLayeredSurface(rec->hwnd, animation, w, h);
}

// ---------------------------------------------------------------------------------------------
// Caption

void SkinWindow::DrawWindowCaption(const std::string& text, int32_t erase, int32_t present) {
  if (cornerRadius == 1 || captionButtonBits == 0 || !(captionButtonBits & kCaptionTextBit)) return;
  WindowRecord* rec = Record();
  if (!rec) return;
  int32_t m = Inset(rec->hwnd);
  RectF box = CaptionTextBox(captionButtonBits, static_cast<int>(captionButtons.size()), width, m);
  // Written as a negation so that a box that is not a number is refused along with one that is
  // empty or negative.
  if (!(box.width > 1e-7f)) return;
  PixelRect px = ToPixelRect(box);
  // The old text is wiped by copying the background back; otherwise the new caption would be drawn
  // over it.
  if (erase)
    BitBlt(rec->composeDc, px.x, px.y, px.width, px.height, rec->backgroundDc, px.x, px.y, SRCCOPY);
  bool done = false;
  const ThemeTextFunction drawThemeText = ThemeTextDrawer();
  if (kit_->OsMajorVersion == 5 && drawThemeText) {
    HTHEME theme = OpenThemeData(rec->hwnd, L"TextStyle");
    if (theme) {
      int glow = 4;
      RECT tr{glow, 0, static_cast<LONG>(box.x + box.width), static_cast<LONG>(box.y + box.height)};
      HDC mem = CreateCompatibleDC(rec->composeDc);
      HBITMAP dib = CreateRgbSection(rec->composeDc, px.width, px.height, true);
      HGDIOBJ old = dib ? SelectObject(mem, dib) : nullptr;
      // The text and its glow blend with what lies under them, so the caption area is copied in
      // first and the finished result copied back.
      BitBlt(mem, 0, 0, px.width, px.height, rec->composeDc, px.x, px.y, SRCCOPY);
      DTTOPTS opts{};
      opts.dwSize = sizeof(opts);
      opts.dwFlags = DTT_GLOWSIZE | DTT_COMPOSITED;
      opts.iGlowSize = glow;
      std::wstring wide = AnsiToWide(text);
      drawThemeText(theme, mem, 8, 0, wide.c_str(), -1, DT_SINGLELINE, &tr, &opts);
      BitBlt(rec->composeDc, px.x, px.y, px.width, px.height, mem, 0, 0, SRCCOPY);
      // A bitmap still selected into a DC cannot be deleted, so it is deselected first.
      if (old) SelectObject(mem, old);
      if (dib) DeleteObject(dib);
      DeleteDC(mem);
      CloseThemeData(theme);
      done = true;
    }
  }
  if (!done) {
    // White or black after the background under the text itself (not the whole caption band),
    // judged by the contrast it gives, opaque: the caption reads over every skin.
    RectF under = box;
    RectF layout{}, bounds{};
    // If measuring fails or gives a width of 1 or less, the contrast is judged over the whole text
    // box.
    if (MeasureText(rec->composeGraphics, text, kit_->DefaultFont, nullptr, layout, bounds) &&
        bounds.width > 1 && bounds.width < under.width)
      under.width = bounds.width;
    const uint32_t colour = kit_->ReadableTextRgb(windowIndex, under);
    DrawSkinText(box, rec->composeGraphics, text, kit_->DefaultFont, ColorToArgb(colour, 255), 3, 3,
                 0, 0, 3);
  }
  if (present) kit_->RecomposeWindowArea(windowIndex, box, 1, 0);
}

void SkinWindow::LayoutCaptionButtons(int32_t inset) {
  if (captionButtonBits == 0) return;
  std::vector<int> xs = LayoutCaptionButtonXs(
      captionButtonBits, static_cast<int>(captionButtons.size()), width, inset);
  // Stops at the shorter of the two lists, so a button without a computed place stays where it is.
  for (std::size_t i = 0; i < captionButtons.size() && i < xs.size(); ++i) {
    captionButtons[i]->MoveControl(xs[i], inset + 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Full redraw

void SkinWindow::ComposeBackground(WindowRecord& rec, int32_t m) {
  GpGraphics* g = rec.backgroundGraphics;
  if (!g) return;
  GpImage* image = backgroundImage.GetImageHandle();
  int iw = image ? backgroundImage.GetImageWidth() : 0;
  int ih = image ? backgroundImage.GetImageHeight() : 0;
  RectF inner{static_cast<float>(m), static_cast<float>(m), static_cast<float>(width - 2 * m),
              static_cast<float>(height - 2 * m)};
  const uint32_t transparent = ColorToArgb(RGB(255, 255, 255), 0);
  // Here the picture alone gives the window its look: no colour is laid under it and what it does
  // not cover stays transparent. Empty slice margins mean the picture is drawn at its own size,
  // others that it is fitted to the window in slices.
  if (cornerRadius == 1) {
    gp::GdipGraphicsClear(g, transparent);
    if (image) {
      RECT sr{sliceMargins.left, sliceMargins.top, sliceMargins.right, sliceMargins.bottom};
      if (IsRectEmpty(&sr)) {
        gp::GdipDrawImageRect(g, image, 0, 0, static_cast<float>(iw), static_cast<float>(ih));
      } else {
        DrawNineSliceImage(g, image,
                           RectF{0, 0, static_cast<float>(width), static_cast<float>(height)},
                           RectToRectF(sliceMargins));
      }
    }
    return;
  }
  if (rec.alpha == -1) {
    // The stretched copy of the picture covers the whole inner area; without a margin
    // (maximised) nothing of the colour under it would show.
    if (!(image && rec.styleValue != 0 && m == 0))
      ClearSurface(g, backgroundBitmap, ColorToArgb(themeColour, 255));
    if (image && rec.styleValue == 0) {
      // The picture and its bands cost far more than a copy: drawn once per picture, inset and
      // colour (on a surface drawn without a clip, as the kept drawing is).
      if (!DrawsWithoutClip(g) ||
          !ownSizeBackground_.Draw(g, rec.backgroundDc, image, backgroundImage.PictureKey(), m,
                                   edgeBands, themeColour, width, height))
        DrawOwnSizeBackground(g, image, m, edgeBands, themeColour);
    } else if (image) {
      // The stretch costs far more than a copy: it is made once per size and picture.
      if (!stretchedBackground_.Draw(g, rec.backgroundDc, image, backgroundImage.PictureKey(), m, m,
                                     width - 2 * m, height - 2 * m,
                                     ColorToArgb(themeColour, 255))) {
        // Without a margin the colour fill above was skipped in the hope of a kept copy. As there
        // is none, the fill is made up for here, before the picture is stretched directly.
        if (m == 0) ClearSurface(g, backgroundBitmap, ColorToArgb(themeColour, 255));
        gp::GdipDrawImageRect(g, image, inner.x, inner.y, inner.width, inner.height);
      }
    }
    return;
  }
  // Layered window.
  int32_t a = ClampAlpha(rec.alpha);
  gp::GdipGraphicsClear(g, transparent);
  uint32_t fill = ColorToArgb(themeColour, a);
  if (cornerRadius == 0) {
    FillRectSolid(g, inner, fill);
  } else {
    PaintRoundRect(g, inner, 7, fill);
  }
  if (image) {
    Gdiplus::GpImageAttributes* attributes = nullptr;
    if (gp::GdipCreateImageAttributes(&attributes) != GpOk) attributes = nullptr;
    if (attributes) {
      Gdiplus::ColorMatrix matrix{};
      for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
      // The matrix is the identity except for alpha, which is scaled: 128 gives about 0.502, so
      // the picture becomes as transparent as the colour under it. If the attributes could not be
      // made, the picture is drawn with its own opacity.
      matrix.m[3][3] = static_cast<float>(a / 255.0);
      gp::GdipSetImageAttributesColorMatrix(attributes, Gdiplus::ColorAdjustTypeBitmap, TRUE,
                                            &matrix, nullptr, Gdiplus::ColorMatrixFlagsDefault);
    }
    if (cornerRadius == 0 && rec.styleValue == 0) {
      DrawBackgroundImage(g, backgroundImage, inner, 0, fill, rec.styleValue, attributes,
                          edgeBands);
    } else if (cornerRadius == 0) {
      gp::GdipDrawImageRectRect(g, image, inner.x, inner.y, inner.width, inner.height, 0, 0,
                                static_cast<float>(iw), static_cast<float>(ih), Gdiplus::UnitPixel,
                                attributes, nullptr, nullptr);
    } else {
      DrawBackgroundImage(g, backgroundImage, inner, 9, fill, rec.styleValue, attributes,
                          edgeBands);
    }
    if (attributes) gp::GdipDisposeImageAttributes(attributes);
  }
}

// Must agree with the branch of ComposeBackground that draws from stretchedBackground_, or
// PrepareBackground would prepare a copy that is not used.
bool SkinWindow::StretchesBackground(const WindowRecord& rec) const {
  return cornerRadius != 1 && rec.alpha == -1 && rec.styleValue != 0;
}

void SkinWindow::PrepareBackground() {
  WindowRecord* rec = Record();
  GpImage* image = backgroundImage.GetImageHandle();
  if (!rec || !image || !StretchesBackground(*rec)) return;
  const int32_t m = Inset(rec->hwnd);
  // Makes the stretched copy ahead of the redraw. The picture key, size and colour are the same as
  // ComposeBackground passes when it draws.
  stretchedBackground_.Prepare(image, backgroundImage.PictureKey(), width - 2 * m, height - 2 * m,
                               ColorToArgb(themeColour, 255));
}

// Puts the finished compose surface on the screen. A layered window takes its content from its
// layered surface, so that must be filled and handed over instead of drawing to the window's DC.
void SkinWindow::Present(WindowRecord& rec) {
  if (rec.alpha == -1) {
    BitBlt(rec.windowDc, 0, 0, width, height, rec.composeDc, 0, 0, SRCCOPY);
  } else {
    BitBlt(rec.layeredDc, 0, 0, width, height, rec.composeDc, 0, 0, SRCCOPY);
    UpdateLayeredSurface(rec.hwnd, rec.layeredDc, width, height);
  }
}

// Switching this off does not touch redraws already marked as pending; they wait for
// FlushPendingRedraw or the next full redraw.
void SkinWindow::DeferHiddenRedraws(bool on) { deferHiddenRedraws = on; }

void SkinWindow::DeferRedrawWhileHidden() {
  WindowRecord* rec = Record();
  if (rec && deferHiddenRedraws && !IsWindowVisible(rec->hwnd)) rec->redrawPending = true;
}

void SkinWindow::FlushPendingRedraw() {
  WindowRecord* rec = Record();
  if (!rec || !rec->redrawPending) return;
  // Without the flag a window that is still hidden would only have its redraw put off again.
  flushingRedraw_ = true;
  // The present colour is passed on purpose, since leaving it out would have it sampled again from
  // the picture. The widening cast keeps even 0xFFFFFFFF distinct from -1.
  RedrawSkinWindow(std::nullopt, static_cast<int64_t>(themeColour), 0);
  flushingRedraw_ = false;
}

// Returns 1 when the window was drawn, deferred or set to fade in, and 0 when it has no record or
// DC or went away during a hook or the painting of its controls.
int32_t SkinWindow::RedrawSkinWindow(const std::optional<std::string>& imageBytes,
                                     std::optional<int64_t> colour, int32_t fadeIn) {
  WindowRecord* rec = Record();
  if (!rec || !rec->windowDc) return 0;
  HWND hwnd = rec->hwnd;
  redrawLock = 1;
  // The picture is loaded before the colour is settled, because the colour may be read from it.
  if (imageBytes) backgroundImage.LoadKeptImageFromBytes(*imageBytes);
  bool hasImage = backgroundImage.GetImageHandle() != nullptr;
  // No colour, or -1, means one pixel of the picture decides. If there is no picture either, the
  // former colour stays.
  if ((!colour || *colour == -1) && hasImage) {
    IntPoint p = ThemePixel(backgroundImage.GetImageWidth(), backgroundImage.GetImageHeight());
    themeColour = ConvertArgbToColorRef(backgroundImage.GetImagePixel(p.x, p.y), nullptr);
  } else if (colour && *colour != -1) {
    themeColour = static_cast<uint32_t>(*colour);
  }
  // Tested only after the picture and colour are stored, so that the later flush draws with the
  // new ones. A redraw that fades in is not deferred.
  if (deferHiddenRedraws && fadeIn == 0 && !flushingRedraw_ && !IsWindowVisible(hwnd)) {
    rec->redrawPending = true;
    redrawLock = 0;
    return 1;
  }
  rec->redrawPending = false;
  int32_t m = Inset(hwnd);
  ComposeBackground(*rec, m);

  if (paintBackgroundHandler) {
    PaintHook hook = paintBackgroundHandler;
    hook(hwnd, rec->backgroundGraphics, rec->backgroundDc, width, height);
    // The hook may have closed the window, so the record is fetched again before it is used.
    rec = Record();
    if (!rec || !AttachedTo(hwnd)) return 0;
  }
  // Caption and controls are drawn on the compose surface only. The background surface stays free
  // of them, so that a single area can be restored from it.
  BitBlt(rec->composeDc, 0, 0, width, height, rec->backgroundDc, 0, 0, SRCCOPY);

  if (cornerRadius != 1) {
    if (captionButtonBits & kCaptionIconBit) {
      SkinImage icon;
      if (GpImage* img = icon.LoadImageFromIcon(GetWindowIcon(hwnd))) {
        if (rec->backgroundGraphics) {
          // The icon goes to the background surface first and is then copied, so restoring an area
          // from the background does not lose it.
          gp::GdipDrawImageRectRect(rec->backgroundGraphics, img, static_cast<float>(m + 6),
                                    static_cast<float>(m + 6), 16, 16, 0, 0,
                                    static_cast<float>(icon.GetImageWidth()),
                                    static_cast<float>(icon.GetImageHeight()), Gdiplus::UnitPixel,
                                    nullptr, nullptr, nullptr);
        }
        BitBlt(rec->composeDc, m + 6, m + 6, 16, 16, rec->backgroundDc, m + 6, m + 6, SRCCOPY);
      }
      icon.ReleaseImage();
      // The icon control is put on the same spot, so that clicks on the drawn icon find it in the
      // hit test. With an inset of 5 both sit at (11, 11).
      iconPicture->MoveControl(m + 6, m + 6);
    }
    DrawWindowCaption(GetWindowTitle(hwnd));
  }
  LayoutCaptionButtons(m);

  if (paintFrameHandler) {
    PaintHook hook = paintFrameHandler;
    hook(hwnd, rec->backgroundGraphics, rec->backgroundDc, width, height);
    rec = Record();
    if (!rec || !AttachedTo(hwnd)) return 0;
  }

  RepaintWindowControls();
  rec = Record();
  if (!rec || !AttachedTo(hwnd)) return 0;

  // The frame comes after the controls, so it lies over a control that reaches the border.
  if (cornerRadius != 1) {
    // Only an opaque window is cut to its shape by a region; a layered one gets its rounded
    // corners from transparent pixels.
    if (rec->alpha == -1) SetRoundWindowRegion(hwnd, width, height, m, cornerRadius);
    // An opaque window's frame comes from the kept drawing of its corners and edges.
    bool kept = false;
    if (rec->alpha == -1 && rec->composeGraphics) {
      // The kept outline is given the bitmap itself, so GDI+ must finish its pending drawing first
      // or it could land on top of the frame.
      gp::GdipFlush(rec->composeGraphics, Gdiplus::FlushIntentionSync);
      kept = outline_.Draw(composeBitmap, width, height, m, cornerRadius);
    }
    if (!kept) kit_->DrawWindowOutline(windowIndex, width, height, m, cornerRadius);
    // The shadow lies in the margin around the inner area, so without a margin there is no room
    // for it.
    if (rec->alpha != -1 && m > 0 && rec->composeGraphics) {
      RectF inner{static_cast<float>(m), static_cast<float>(m), static_cast<float>(width - 2 * m),
                  static_cast<float>(height - 2 * m)};
      DrawWindowShadow(rec->composeGraphics, inner, cornerRadius);
    }
  }

  // Nothing is presented yet: the timer blends the picture in step by step, and redrawLock stays
  // set until the fade is finished.
  if (fadeIn != 0) {
    kit_->StartControlTimer(hwnd, kFadeTimerId);
    return 1;
  }
  Present(*rec);
  redrawLock = 0;
  return 1;
}

void SkinWindow::RepaintWindowControls(std::optional<int32_t> controlId, bool standalone) {
  // With an id, one visible control is painted; without one, the whole list is painted in order,
  // so later controls lie over earlier ones.
  WindowRecord* rec = Record();
  if (!rec) return;
  int32_t flag = standalone ? 1 : 0;
  if (controlId) {
    int32_t p = kit_->FindControlIndex(windowIndex, *controlId);
    if (p <= 0) return;
    ControlRecord& c = rec->controls[static_cast<std::size_t>(p - 1)];
    if (!(c.visible & 1)) return;
    kit_->SendToControl(windowIndex, p, c.hwnd, WM_PAINT, 0, -1, flag);
    return;
  }
  // Every control is painted by the full redraw that waits for the window's showing.
  if (rec->redrawPending) return;
  RectF all{0, 0, static_cast<float>(width), static_cast<float>(height)};
  int32_t n = static_cast<int32_t>(rec->controls.size());
  for (int32_t p = 1; p <= n; ++p) {
    // Painting a control may remove others or close the window, so the record and the length of
    // the list are checked again before each position is used.
    rec = Record();
    if (!rec || p > static_cast<int32_t>(rec->controls.size())) return;
    const ControlRecord& c = rec->controls[static_cast<std::size_t>(p - 1)];
    if (!(c.visible & 1)) continue;
    // A control wholly outside the window has nothing to show and is not painted.
    if (!RectsOverlap(c.rect, all)) continue;
    kit_->SendToControl(windowIndex, p, c.hwnd, WM_PAINT, 0, -1, flag);
  }
}

}  // namespace kelvra
