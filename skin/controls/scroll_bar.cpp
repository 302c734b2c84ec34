/*
 * Turns wheel, timer and pointer messages into an integer position and paints the bar that shows
 * it. HandleMessage is the entry: wheel and timer steps change the position there, while paint and
 * pointer messages go to PaintPath, which does the hit testing as well as the drawing. PaintPath
 * leaves the track, the pressed part, the grab offset, the fade level and the last message in the
 * object, and the next message is judged by them. Value and pixel conversions use that stored
 * track, so they follow the last painted layout.
 */
#include "skin/controls/scroll_bar.h"

#include <cmath>

#include "skin/window/window_rules.h"

namespace kelvra {

namespace {
constexpr double kEps = 1e-7;

void FillOutlinePolygon(GpGraphics* g, const std::vector<std::pair<float, float>>& pts,
                        std::optional<uint32_t> fill, std::optional<uint32_t> outline,
                        float width = 1.0f) {
  std::vector<Gdiplus::PointF> p;
  for (auto [x, y] : pts) p.emplace_back(x, y);
  if (fill) {
    GpSolidFill* b = MakeSolidBrush(*fill);
    gp::GdipFillPolygon(g, b, p.data(), static_cast<INT>(p.size()), Gdiplus::FillModeAlternate);
    gp::GdipDeleteBrush(b);
  }
  if (outline) {
    GpPen* pen = MakePen(*outline, width);
    gp::GdipDrawPolygon(g, pen, p.data(), static_cast<INT>(p.size()));
    gp::GdipDeletePen(pen);
  }
}
}  // namespace

// A 1-px border comes off first, then 12 px at both ends for the arrows, with a 1-px gap between
// arrow and track. A horizontal bar at x 0, 130 wide, has arrows at 1 and 117 and a track from 14
// that is 102 long.
ScrollGeometry ComputeScrollGeometry(const RectF& r, bool horizontal) {
  ScrollGeometry g;
  g.inner = RectF{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
  g.first = g.second = g.track = g.inner;
  if (horizontal) {
    g.first.width = 12;
    g.second.width = 12;
    g.second.x = g.inner.x + g.inner.width - 12;
    g.track.x = g.first.x + 13;
    g.track.width = g.inner.width - 26;
  } else {
    g.first.height = 12;
    g.second.height = 12;
    g.second.y = g.inner.y + g.inner.height - 12;
    g.track.y = g.first.y + 13;
    g.track.height = g.inner.height - 26;
  }
  return g;
}

// Pixels the thumb moves per unit of value. The span is taken in 64 bits because maximum minus
// minimum can exceed int32_t, and an empty range must not reach the division.
float ScrollScale::Ratio() const {
  const int64_t span = static_cast<int64_t>(maximum) - minimum;
  if (span == 0) return 0.0f;
  return static_cast<float>((trackLength - thumbLength) / static_cast<float>(span));
}

// Gives the leading edge of the thumb. With a track at 14, 102 long, a 30-px thumb and a range of
// 0 to 144, the ratio is 72 / 144 = 0.5, so value 100 lands on 14 + 50 = 64.
int32_t ScrollScale::ValueToPixel(int32_t v) const {
  // An empty range puts the thumb at the track start.
  const float ratio = Ratio();
  return Trunc(trackStart + static_cast<float>(v - minimum) * ratio);
}

// Inverse of ValueToPixel for a thumb edge at c, snapping to the limits outside the free track. In
// the same bar c = 64 gives 50 / 0.5 = 100, and beyond 14 + 72 = 86 the result is maximum.
int32_t ScrollScale::PixelToValue(float c) const {
  const float available = trackLength - thumbLength;
  if (c < trackStart) return minimum;
  if (c - (trackStart + available) > kEps) return maximum;
  const float ratio = Ratio();
  // A thumb that fills the track (or an empty range) leaves nothing to choose.
  if (ratio == 0.0f) return minimum;
  return Trunc((c - trackStart) / ratio) + minimum;
}

// The thumb takes the share of the track that the track takes of the content: a 200-px track over
// 800 gives 50, while over 4000 it gives 10, which is raised to 30. Content of zero or less skips
// the division.
float ThumbLengthFor(float trackLength, float contentLength) {
  if (contentLength <= 0) return 30.0f;
  float t = static_cast<float>(Trunc(trackLength / contentLength * trackLength));
  return t < 30 ? 30.0f : t;
}

// The arms spread 5 px to both sides of the centre line, and the inner tip sits 2 px behind the
// outer one, which gives the stroke its thickness. An arrow value other than 1 gives the mirrored
// second chevron.
std::vector<std::pair<float, float>> ChevronPoints(const ScrollGeometry& g, bool horizontal,
                                                   int arrow) {
  std::vector<std::pair<float, float>> p;
  if (horizontal) {
    const float cy = g.first.y + g.first.height / 2 - 0.5f;
    if (arrow == 1) {
      const float tx = g.first.x + 2;
      p = {{tx, cy}, {tx + 4, cy + 5}, {tx + 4, cy + 3}, {tx + 2, cy}, {tx + 4, cy - 3}, {tx + 4, cy - 5}};
    } else {
      const float tx = g.second.x + g.second.width - 3;
      p = {{tx, cy}, {tx - 4, cy + 5}, {tx - 4, cy + 3}, {tx - 2, cy}, {tx - 4, cy - 3}, {tx - 4, cy - 5}};
    }
  } else {
    const float cx = g.first.x + g.first.width / 2 - 0.5f;
    if (arrow == 1) {
      const float ty = g.first.y + 3;
      p = {{cx, ty}, {cx + 5, ty + 4}, {cx + 3, ty + 4}, {cx, ty + 2}, {cx - 3, ty + 4}, {cx - 5, ty + 4}};
    } else {
      const float ty = g.second.y + g.second.height - 4;
      p = {{cx, ty}, {cx + 5, ty - 4}, {cx + 3, ty - 4}, {cx, ty - 2}, {cx - 3, ty - 4}, {cx - 5, ty - 4}};
    }
  }
  return p;
}

// The copy constructor is private, so make_unique cannot reach it. The copy is memberwise and
// points to the same owner.
std::unique_ptr<SkinControl> SkinScrollBar::Copy() const {
  return std::unique_ptr<SkinControl>(new SkinScrollBar(*this));
}

// A colour of 0 has a meaning in PaintPath: no background fill, or the window's theme colour as
// base. An omitted orientation stays 0, which Horizontal() rejects, so the bar is laid out
// vertically.
int32_t SkinScrollBar::CreateScrollBar(HWND window, int32_t x, int32_t y, int32_t width,
                                       int32_t height, std::optional<int32_t> orient,
                                       std::optional<uint32_t> base,
                                       std::optional<uint32_t> background,
                                       std::optional<int32_t> visible) {
  const int32_t show = visible.value_or(1);
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindScrollOrTab, show, 1);
  backgroundColour = background.value_or(0);
  baseColour = base.value_or(0);
  position = 1;
  minimum = 1;
  maximum = 100;
  spareValue = 1;
  step = 1;
  liveTracking = 1;
  orientation = orient.value_or(0);
  thumbLength = 30.0f;
  if (show) RedrawControl();
  return GetControlId();
}

// Stores the value without clamping it or calling the change handler. AddTab depends on this: it
// sets the strip offset itself before moving the bar.
int32_t SkinScrollBar::ScrollPosition(std::optional<int32_t> v) {
  if (v) {
    position = *v;
    RedrawControl();
  }
  return position;
}
int32_t SkinScrollBar::ScrollMinimum(std::optional<int32_t> v) {
  if (v) minimum = *v;
  return minimum;
}
int32_t SkinScrollBar::ScrollMaximum(std::optional<int32_t> v) {
  if (v) maximum = *v;
  return maximum;
}
int32_t SkinScrollBar::ScrollSpareValue(std::optional<int32_t> v) {
  if (v) spareValue = *v;
  return spareValue;
}
int32_t SkinScrollBar::ScrollStep(std::optional<int32_t> v) {
  if (v) step = *v;
  return step;
}
int32_t SkinScrollBar::ScrollLiveTracking(std::optional<int32_t> v) {
  if (v) liveTracking = *v;
  return liveTracking;
}
int32_t SkinScrollBar::ScrollBarOrientation(std::optional<int32_t> v) {
  if (v) orientation = *v;
  return orientation;
}

// Reduces the bar to one axis. The track is the one PaintPath stored last, so a moved bar converts
// with its old geometry until it is painted.
ScrollScale SkinScrollBar::Scale() const {
  ScrollScale s;
  s.trackStart = Horizontal() ? track.x : track.y;
  s.trackLength = Horizontal() ? track.width : track.height;
  s.thumbLength = thumbLength;
  s.minimum = minimum;
  s.maximum = maximum;
  return s;
}

int32_t SkinScrollBar::ScrollValueToPixel(int32_t v) const { return Scale().ValueToPixel(v); }
int32_t SkinScrollBar::ScrollPixelToValue(float c) const { return Scale().PixelToValue(c); }

void SkinScrollBar::ClampScrollValue() {
  if (position < minimum) {
    position = minimum;
  } else if (position > maximum) {
    position = maximum;
  }
}

// A bound owner goes first, which moves the position to argument 1, the slot that
// SkinTabControl::OwnMethod reads.
void SkinScrollBar::FireScrollChange() {
  if (!changeHandler) return;
  if (owner) {
    CallSubroutine(changeHandler, {reinterpret_cast<intptr_t>(owner), position});
  } else {
    CallSubroutine(changeHandler, {position});
  }
}

SkinSubroutine SkinScrollBar::SetScrollChangeHandler(SkinSubroutine handler) {
  changeHandler = std::move(handler);
  return changeHandler;
}

// Binds the bar to a control with the range 0 to length. The maximum is the whole content length,
// not length minus track, so the handler has to scale the position, as ScrollTabStrip does.
// Content shorter than the track hides the bar and still returns 1.
int32_t SkinScrollBar::SetScrollRange(int32_t ow, int32_t oc, int32_t length,
                                      std::optional<int32_t> redraw) {
  SkinKit& kit = Kit();
  if (!kit.CheckWindowIndex(ow, oc)) return 0;
  ControlRecord* rec = kit.Control(ow, oc);
  owner = rec ? rec->control : nullptr;
  minimum = 0;
  maximum = length;
  const float T = Horizontal() ? track.width : track.height;
  if (static_cast<float>(length) - T < -kEps) {
    ControlVisible(0);
    return 1;
  }
  thumbLength = ThumbLengthFor(T, static_cast<float>(length));
  if (redraw.value_or(0)) RedrawControl();
  return 1;
}

void SkinScrollBar::SelfPaint(int32_t w, int32_t c, HWND hwnd) {
  Kit().SendToControl(w, c, hwnd, WM_PAINT, 0, -1, 1);
}

int32_t SkinScrollBar::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM,
                                     int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  switch (message) {
    case WM_MOUSEWHEEL: {
      const int delta = GetHighWord(static_cast<int64_t>(wParam));
      if (delta <= 0) {
        if (position < maximum) {
          position += step;
          ClampScrollValue();
        } else {
          position = maximum;
        }
      } else {
        if (position > minimum) {
          position -= step;
          ClampScrollValue();
        } else {
          position = minimum;
        }
      }
      SelfPaint(w, c, hwnd);
      FireScrollChange();
      return 0;
    }
    // The timer serves two jobs. After an idle paint it fades the picture in: from 153, two ticks
    // give 204 and 255, and the third stops the timer. With an arrow held it repeats the step
    // until a tick finds the limit already reached. The arrow tests belong in the first condition
    // because a repeat paints, leaving lastMessage at WM_PAINT.
    case WM_TIMER:
      if (lastMessage == static_cast<int32_t>(WM_PAINT) && pressedPart != PartFirstArrow &&
          pressedPart != PartSecondArrow) {
        if (fadeAlpha >= 255) {
          KillTimer(hwnd, wParam);
          fadeAlpha = 0;
        } else {
          fadeAlpha += 51;
          kit.PresentAreaBlended(w, RecordRect(kit, w, c, *this), fadeAlpha);
        }
      } else if (pressedPart == PartFirstArrow) {
        if (position > minimum) {
          position -= step;
          ClampScrollValue();
        } else {
          KillTimer(hwnd, wParam);
          position = minimum;
        }
        SelfPaint(w, c, hwnd);
        FireScrollChange();
      } else if (pressedPart == PartSecondArrow) {
        if (position < maximum) {
          position += step;
          ClampScrollValue();
        } else {
          KillTimer(hwnd, wParam);
          position = maximum;
        }
        SelfPaint(w, c, hwnd);
        FireScrollChange();
      } else {
        KillTimer(hwnd, wParam);
      }
      return 0;
    case WM_PAINT:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      PaintPath(hwnd, message, w, c, standalone);
      return 0;
    default:
      return 0;
  }
}

void SkinScrollBar::PaintPath(HWND hwnd, uint32_t message, int32_t w, int32_t c,
                              int32_t standalone) {
  SkinKit& kit = Kit();
  const POINT cur = CursorInWindow(kit, w);
  const bool horizontal = Horizontal();
  const float along = static_cast<float>(horizontal ? cur.x : cur.y);

  // Dragging comes before the duplicate filter, which would drop the second of two moves. The grab
  // offset keeps the thumb from jumping: pressed at 70 with its edge at 64, the offset is 6, and a
  // move to 80 puts the edge at 74.
  if (kit.GetWindowField(w, WordPressedControl) == c && message == WM_MOUSEMOVE &&
      pressedPart == PartThumb) {
    const int32_t v = ScrollPixelToValue(along - static_cast<float>(grabOffset));
    if (v == position) return;
    position = v;
    SelfPaint(w, c, hwnd);
    if (liveTracking != 0) FireScrollChange();
    return;
  }
  // Except for paints, a repeat of the last message is dropped, so hovering draws once rather than
  // on each move.
  if (message != WM_PAINT) {
    if ((disabled && standalone == 1) || static_cast<int32_t>(message) == lastMessage) return;
  }
  // Bit 0 of liveTracking suppresses the report on release, while a drag reports for a non-zero
  // value: 0 reports on release, 1 during the drag, 2 at both times.
  if (message == WM_LBUTTONUP) {
    pressedPart = PartNone;
    if ((liveTracking & 1) == 0) FireScrollChange();
  }
  const RectF r = GetControlRect();
  kit.PaintBackgroundUnder(w, c, r, fadeAlpha, standalone);
  GpGraphics* g = BackBuffer(kit, w);
  ScrollGeometry geo = ComputeScrollGeometry(r, horizontal);
  // Has to be stored before the thumb is placed, because ScrollValueToPixel reads it through
  // Scale.
  track = geo.track;
  if (g) {
    if (backgroundColour != 0) {
      FillRectSolid(g, r, backgroundColour);
      DrawRectFrame(g, r, backgroundColour);
    }
    uint32_t base = baseColour != 0 ? baseColour
                                    : static_cast<uint32_t>(kit.GetWindowField(w, WordThemeColour));
    FillRectSolid(g, geo.inner, ColorToArgb(base, 90));
    const uint32_t arrow = IsColourDark(ColorToArgb(base)) ? (236 | (236 << 8) | (236 << 16)) : 0;
    int firstAlpha = 0, secondAlpha = 0;
    if (message != WM_PAINT || pressedPart != PartNone) {
      FillRectSolid(g, geo.inner, ColorToArgb(base, 120));
      firstAlpha = secondAlpha = 60;
      if (message == WM_LBUTTONDOWN || pressedPart != PartNone) {
        if (pressedPart == PartNone) {
          if (PointInRectF(geo.first, cur.x, cur.y)) {
            pressedPart = PartFirstArrow;
            firstAlpha = 120;
          }
          if (PointInRectF(geo.second, cur.x, cur.y)) {
            pressedPart = PartSecondArrow;
            secondAlpha = 120;
          }
        } else if (pressedPart == PartFirstArrow) {
          firstAlpha = 120;
        } else if (pressedPart == PartSecondArrow) {
          secondAlpha = 120;
        }
      }
    }
    FillRectSolid(g, geo.first, ColorToArgb(arrow, firstAlpha));
    FillRectSolid(g, geo.second, ColorToArgb(arrow, secondAlpha));
    FillOutlinePolygon(g, ChevronPoints(geo, horizontal, 1), ColorToArgb(arrow, 90),
                       ColorToArgb(arrow, 90));
    FillOutlinePolygon(g, ChevronPoints(geo, horizontal, 2), ColorToArgb(arrow, 90),
                       ColorToArgb(arrow, 90));
    const float innerLength = horizontal ? geo.inner.width : geo.inner.height;
    // A thumb that does not fit between the arrows is neither drawn nor hit-tested. The tab
    // strip's 28-px bar is such a case: 26 - 24 = 2 is less than 30, so it shows just its arrows.
    if ((innerLength - 24) - thumbLength >= -kEps) {
      RectF thumb = geo.track;
      const float start = static_cast<float>(ScrollValueToPixel(position));
      if (horizontal) {
        thumb.x = start;
        thumb.width = thumbLength;
      } else {
        thumb.y = start;
        thumb.height = thumbLength;
      }
      int fill = 70, line = 60;
      if (pressedPart == PartNone && PointInRectF(thumb, cur.x, cur.y)) {
        if (message == WM_LBUTTONDOWN) {
          pressedPart = PartThumb;
          grabOffset = Trunc(along - start);
        }
        fill = 90;
        line = 80;
      }
      if (pressedPart == PartThumb) {
        fill = 90;
        line = 80;
      }
      PaintRoundRect(g, thumb, 11, ColorToArgb(arrow, fill), ColorToArgb(arrow, line));
    }
  }
  // A held part is shown at full opacity at once, while an idle paint restarts the fade that
  // WM_TIMER carries on.
  if (message == WM_PAINT && pressedPart != PartNone) {
    kit.FinishControlPaint(w, c, r, 0, standalone, 0, 1);
    kit.PresentAreaBlended(w, r, 255);
  } else if (message == WM_PAINT) {
    fadeAlpha = 153;
    kit.FinishControlPaint(w, c, r, 153, standalone);
  } else {
    kit.FinishControlPaint(w, c, r, 0, standalone, 1, 0);
  }
  // The press itself leaves position alone; the steps come from the WM_TIMER branch.
  if (message == WM_LBUTTONDOWN &&
      (pressedPart == PartFirstArrow || pressedPart == PartSecondArrow)) {
    kit.StartControlTimer(hwnd, ControlTimerId(w, c));
  }
  lastMessage = static_cast<int32_t>(message);
}

}  // namespace kelvra
