/*
 * Lays out a strip of tabs beside a page, paints both, and shows or hides the controls and windows
 * that belong to the selected tab. Changes to the tabs go through LayoutTabs, which measures them
 * in unscrolled strip coordinates, draws the captions into a cached bitmap and adds or removes a
 * scroll bar when they overflow. Painting shifts those rectangles by stripOffset and copies
 * captions from the cache, and hit testing applies the same shift in reverse. Selection runs
 * through RunSelection, where a handler can veto it. Tab numbers start at 1, and 0 means no tab.
 */
#include "skin/controls/tab_control.h"

#include "skin/base/skin_string_format.h"
#include "skin/controls/image_list.h"
#include "skin/window/window_rules.h"

namespace kelvra {

namespace {
constexpr double kEps = 1e-7;

void Line(GpGraphics* g, GpPen* p, float x1, float y1, float x2, float y2) {
  gp::GdipDrawLine(g, p, x1, y1, x2, y2);
}
// A quarter circle in an r by r box, so r is a diameter. GDI+ angles run clockwise from the x
// axis, which makes a start of 180 the top left corner and 270 the top right.
void Arc(GpGraphics* g, GpPen* p, float x, float y, float r, float start) {
  gp::GdipDrawArc(g, p, x, y, r, r, start, 90);
}

// The outline of a tab or page open toward one side: 'b' bottom, 't' top, 'r' right, 'l' left.
void StrokeOpenOutline(GpGraphics* g, char open, const RectF& a, float r, uint32_t colour) {
  if (colour == 0) return;
  GpPen* p = MakePen(colour);
  // The straight edges stop r / 2 short of a rounded corner, where the arc meets them. The last
  // pixel of an edge is at x + w - 1: at x 10 with width 50 the right side is drawn at 59.
  const float x = a.x, y = a.y, w = a.width, h = a.height, r2 = r / 2;
  switch (open) {
    case 'b':
      Line(g, p, x, y + r2, x, y + h);
      Line(g, p, x + w - 1, y + r2, x + w - 1, y + h);
      Line(g, p, x + r2, y, x + w - r2 - 1, y);
      if (r != 0) {
        Arc(g, p, x, y, r, 180);
        Arc(g, p, x + w - r - 1, y, r, 270);
      }
      break;
    case 't':
      Line(g, p, x, y, x, y + h - r2 - 1);
      Line(g, p, x + w - 1, y, x + w - 1, y + h - r2 - 1);
      Line(g, p, x + r2, y + h - 1, x + w - r2 - 1, y + h - 1);
      if (r != 0) {
        Arc(g, p, x + w - r - 1, y + h - r - 1, r, 0);
        Arc(g, p, x, y + h - r - 1, r, 90);
      }
      break;
    case 'r':
      Line(g, p, x, y + r2, x, y + h - r2 - 1);
      Line(g, p, x + r2, y, x + w, y);
      Line(g, p, x + r2, y + h - 1, x + w, y + h - 1);
      if (r != 0) {
        Arc(g, p, x, y, r, 180);
        Arc(g, p, x, y + h - r - 1, r, 90);
      }
      break;
    default:
      Line(g, p, x, y, x + w - r2 - 1, y);
      Line(g, p, x + w - 1, y + r2, x + w - 1, y + h - r2 - 1);
      Line(g, p, x, y + h - 1, x + w - r2 - 1, y + h - 1);
      if (r != 0) {
        Arc(g, p, x + w - r - 1, y, r, 270);
        Arc(g, p, x + w - r - 1, y + h - r - 1, r, 0);
      }
      break;
  }
  gp::GdipDeletePen(p);
}

// The frame: the outline and an inner highlight, nothing for a rectangle shorter than 4 px.
void DrawOpenFrame(GpGraphics* g, char open, const RectF& a, uint32_t colour, int32_t r) {
  const float span = (open == 'b' || open == 't') ? a.width : a.height;
  if (span - 4 < -kEps) return;
  StrokeOpenOutline(g, open, a, static_cast<float>(r), colour);
  // The highlight lies 1 px inside the outline. For an open bottom just 1 px comes off the height,
  // so that its sides still reach the open edge at y + h. Its corner shrinks with it, from 7 to 4.
  RectF in{a.x + 1, a.y + 1, a.width - 2, open == 'b' ? a.height - 1 : a.height - 2};
  StrokeOpenOutline(g, open, in, static_cast<float>(r == 0 ? 0 : r - 3), ColorToArgb(0xFFFFFF, 80));
}
}  // namespace

// After a 1-px border the strip takes T px on its side and the page gets the rest. A 300 by 200
// control at 0,0 with a top strip of 24 gives a strip from y 1 to 25 and a page of 298 by 174
// below it. Without a tab side the strip is empty and the page fills the inside.
void ComputeStripAndPage(const RectF& r, int32_t side, int32_t T, RectF& strip, RectF& page) {
  const float ix = r.x + 1, iy = r.y + 1, iw = r.width - 2, ih = r.height - 2;
  const float t = static_cast<float>(T);
  switch (side) {
    case TabTop:
      strip = {ix, iy, iw, t};
      page = {ix, iy + t, iw, ih - t};
      break;
    case TabBottom:
      strip = {ix, iy + ih - t, iw, t};
      page = {ix, iy, iw, ih - t};
      break;
    case TabLeft:
      strip = {ix, iy, t, ih};
      page = {ix + t, iy, iw - t, ih};
      break;
    case TabRight:
      strip = {ix + iw - t, iy, t, ih};
      page = {ix, iy, iw - t, ih};
      break;
    default:
      strip = {ix, iy, 0, 0};
      page = {ix, iy, iw, ih};
      break;
  }
}

// The bar object exists from the start but is registered by PlaceTabScrollBar on overflow. Until
// then its control id is 0, which the code here tests before using it.
SkinTabControl::SkinTabControl(SkinKit& kit)
    : SkinControl(kit), stripScrollBar(std::make_unique<SkinScrollBar>(kit)) {}

SkinTabControl::~SkinTabControl() {
  stripScrollBar.reset();
  ReleaseCache();
}

// The graphics object draws on the bitmap, so it goes first. The null pointers make a second call
// harmless and tell DrawTab that there are no captions to copy.
void SkinTabControl::ReleaseCache() {
  if (stripCacheGraphics) gp::GdipDeleteGraphics(stripCacheGraphics);
  if (stripCache) gp::GdipDisposeImage(stripCache);
  stripCacheGraphics = nullptr;
  stripCache = nullptr;
}

// Fields are copied by hand so that the cache handles stay behind: both controls would otherwise
// free the same bitmap in ReleaseCache. The copy has its own scroll bar, and the scroll offset and
// hover state are not carried over.
std::unique_ptr<SkinControl> SkinTabControl::Copy() const {
  auto p = std::make_unique<SkinTabControl>(Kit());
  p->disabled = disabled;
  p->tooltip = tooltip;
  p->cursor = cursor;
  p->tag = tag;
  p->rect = rect;
  p->stripSide = stripSide;
  p->imageList = imageList;
  p->font = font;
  p->textEffect = textEffect;
  p->textFormat = textFormat;
  p->textColour = textColour;
  p->pageColour = pageColour;
  p->frameColour = frameColour;
  p->normalFill = normalFill;
  p->hoverFill = hoverFill;
  p->currentFill = currentFill;
  p->normalSheen = normalSheen;
  p->hoverSheen = hoverSheen;
  p->currentSheen = currentSheen;
  p->tabGap = tabGap;
  p->tabs = tabs;
  p->tabRects = tabRects;
  p->stripRect = stripRect;
  p->pageRect = pageRect;
  p->extentRect = extentRect;
  p->currentTabRect = currentTabRect;
  p->currentTab = currentTab;
  p->cornerSize = cornerSize;
  p->stripThickness = stripThickness;
  p->totalExtent = totalExtent;
  p->changedHandler = changedHandler;
  p->changingHandler = changingHandler;
  return p;
}

SkinSubroutine SkinTabControl::OwnMethod(int n) {
  if (n == 2) {
    // Argument 0 is the owner and argument 1 the position, as FireScrollChange sends them for a
    // bound owner. The lambda holds a bare this, so it must not outlive the control.
    return [this](const SubroutineArgs& a) {
      ScrollTabStrip(static_cast<int32_t>(a[1]));
      return 0;
    };
  }
  return {};
}

// ---- operations ----

int32_t SkinTabControl::CreateTabControl(HWND window, int32_t x, int32_t y, int32_t width,
                                         int32_t height, std::optional<uint32_t> text,
                                         std::optional<uint32_t> page,
                                         std::optional<uint32_t> frame,
                                         std::optional<std::string> family,
                                         std::optional<int32_t> size,
                                         std::optional<int32_t> style,
                                         std::optional<int32_t> alignment,
                                         std::optional<int32_t> effect,
                                         std::optional<int32_t> rounded,
                                         std::optional<int32_t> visible) {
  SkinKit& kit = Kit();
  font = MakeControlFont(kit, FontChoice{family, size, style});
  textColour = text.value_or(ColorToArgb(0, 250));
  pageColour = page.value_or(ColorToArgb(0xFFFFFF, 60));
  normalFill = hoverFill = currentFill = pageColour;
  frameColour = frame.value_or(ColorToArgb(0, 90));
  textEffect = effect.value_or(0);
  const int32_t a = alignment.value_or(0);
  // Alignments 0 to 2 become 3 to 5, and larger ones pass unchanged, so 1 and 4 give the same
  // format.
  textFormat = a < 3 ? a + 3 : a;
  hoverSheen = ColorToArgb(0xFFFFFF, 80);
  currentSheen = ColorToArgb(0, 50);
  stripSide = TabTop;
  tabGap = 1;
  currentTab = 1;
  const int32_t show = visible.value_or(1);
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindScrollOrTab, show, 1);
  float fh = 0;
  if (font) gp::GdipGetFontHeight(font, BackBuffer(kit, windowIndex), &fh);
  // The 8 px of padding match what LayoutTabs adds for a vertical tab. A font height of 15.6 gives
  // 23, and without a font the strip is 8 px thick.
  stripThickness = Trunc(fh + 8);
  const int32_t corner = rounded ? *rounded : kit.GetWindowField(windowIndex, WordCornerRadius);
  cornerSize = corner != 0 ? 7 : 0;
  ComputeTabPageArea();
  if (show) RedrawControl();
  return GetControlId();
}

// Arguments left out keep their present values.
void SkinTabControl::SetTabStyle(std::optional<int32_t> side, std::optional<int32_t> thickness,
                                 std::optional<int32_t> gap, std::optional<int32_t> images,
                                 std::optional<uint32_t> nf, std::optional<uint32_t> hf,
                                 std::optional<uint32_t> cf, std::optional<uint32_t> ns,
                                 std::optional<uint32_t> hs, std::optional<uint32_t> cs) {
  if (side) stripSide = *side;
  if (thickness) stripThickness = *thickness;
  if (gap) tabGap = *gap;
  if (images) imageList = *images;
  if (nf) normalFill = *nf;
  if (hf) hoverFill = *hf;
  if (cf) currentFill = *cf;
  if (ns) normalSheen = *ns;
  if (hs) hoverSheen = *hs;
  if (cs) currentSheen = *cs;
  RedrawControl();
}

// A non-zero result from the changing handler stops the switch before anything has moved. The old
// page is hidden while currentTab still names it, then the new one is shown, and the changed
// handler runs last so that it sees the finished state.
void SkinTabControl::RunSelection(int32_t n) {
  if (changingHandler && CallSubroutine(changingHandler) != 0) return;
  ShowTabMembers(currentTab, 0);
  currentTab = n;
  ShowTabMembers(n, 1);
  RedrawControl();
  CallSubroutine(changedHandler, {n});
}

int32_t SkinTabControl::AddTab(const std::string& caption, std::optional<int32_t> image) {
  TabRecord t;
  t.caption = caption;
  t.image = image.value_or(0);
  tabs.push_back(t);
  ComputeTabPageArea();
  LayoutTabs(windowIndex, ControlIndexOf(*this));
  if (stripScrollBar->GetControlId() != 0) {
    // Scrolls to the end so that the new tab is in view. An extent of 512 over a 320-px strip
    // gives an offset of 192, and the bar goes to its maximum, which ScrollTabStrip would turn
    // into the same offset. ScrollPosition calls no handler, so both have to be set here.
    stripOffset = Trunc(ExtentLength() - StripLength());
    stripScrollBar->ScrollPosition(Trunc(ExtentLength()));
  } else {
    RedrawControl();
  }
  // The tab stays added even if the changing handler refuses the selection; the returned number is
  // then still the old tab.
  RunSelection(GetTabCount());
  return currentTab;
}

int32_t SkinTabControl::RemoveTab(int32_t n, std::optional<int32_t> destroy) {
  if (!IsTabNumberValid(n)) return 0;
  SkinKit& kit = Kit();
  // Works on a copy, since destroying or showing a member can run other code that changes the
  // tabs.
  const std::vector<PageMember> members = tabs[static_cast<size_t>(n) - 1].members;
  for (const PageMember& m : members) {
    if (m.kind == 1) {
      const int32_t id = static_cast<int32_t>(m.value);
      if (destroy.value_or(0)) {
        kit.RemoveControlRecord(windowIndex, id);
      } else if (ControlRecord* r = kit.Control(windowIndex, kit.FindControlIndex(windowIndex, id))) {
        // A member that is kept is made visible, because once its tab is gone nothing here would
        // show it again.
        r->visible = 1;
      }
    } else {
      HWND h = reinterpret_cast<HWND>(m.value);
      if (destroy.value_or(0)) {
        DestroyWindow(h);
      } else {
        ShowWindow(h, SW_SHOW);
      }
    }
  }
  // Numbers after the removed tab shift down, so a remembered hover would point at the wrong one.
  // The clamp below turns current tab 3 of 3 into 2, and becomes 0 when the last tab goes.
  hoverTab = 0;
  tabs.erase(tabs.begin() + (n - 1));
  if (currentTab > GetTabCount()) currentTab = GetTabCount();
  ComputeTabPageArea();
  LayoutTabs(windowIndex, ControlIndexOf(*this));
  RedrawControl();
  return 1;
}

std::string SkinTabControl::TabCaption(int32_t n, std::optional<std::string> caption,
                                       std::optional<int32_t> image) {
  if (!IsTabNumberValid(n)) return std::string();
  TabRecord& t = tabs[static_cast<size_t>(n) - 1];
  // The image changes just together with a caption. Since the text sets the tab's width, the later
  // tabs move as well, so the strip is laid out and repainted as a whole.
  if (caption) {
    t.caption = *caption;
    if (image) t.image = *image;
    ComputeTabPageArea();
    const int32_t c = ControlIndexOf(*this);
    LayoutTabs(windowIndex, c);
    PaintTabs(windowIndex, c, 1);
  }
  return t.caption;
}

int32_t SkinTabControl::SelectTab(std::optional<int32_t> n) {
  if (n && IsTabNumberValid(*n)) RunSelection(*n);
  return currentTab;
}

int32_t SkinTabControl::AddTabControlMember(int32_t n, int32_t id) {
  if (!IsTabNumberValid(n)) return 0;
  // Kind 1 marks a control id and kind 0 a window handle. The id is stored rather than the index,
  // and the index is looked up at each use.
  tabs[static_cast<size_t>(n) - 1].members.push_back(PageMember{id, 1});
  SkinKit& kit = Kit();
  // A member added to a page that is not showing disappears at once, and its area is recomposed to
  // remove what it had drawn.
  if (n != currentTab) {
    const int32_t p = kit.FindControlIndex(windowIndex, id);
    ControlRecord* r = kit.Control(windowIndex, p);
    if (p >= 1 && r && (r->visible & 1)) {
      r->visible = 0;
      kit.RecomposeWindowArea(windowIndex, r->rect, 1);
    }
  }
  return 1;
}

int32_t SkinTabControl::AddTabWindowMember(int32_t n, HWND window) {
  if (!IsTabNumberValid(n)) return 0;
  tabs[static_cast<size_t>(n) - 1].members.push_back(
      PageMember{reinterpret_cast<intptr_t>(window), 0});
  if (n != currentTab) ShowWindow(window, SW_HIDE);
  return 1;
}

SkinSubroutine SkinTabControl::SetTabChangedHandler(SkinSubroutine handler) {
  changedHandler = std::move(handler);
  return changedHandler;
}

SkinSubroutine SkinTabControl::SetTabChangingHandler(SkinSubroutine handler) {
  changingHandler = std::move(handler);
  return changingHandler;
}

int32_t SkinTabControl::ShowTabMembers(int32_t n, int32_t show) {
  if (!IsTabNumberValid(n)) return 0;
  SkinKit& kit = Kit();
  // The member list is copied and a control is looked up again after a message, because the
  // receiver may add or remove controls and leave the old index or record pointer stale.
  const std::vector<PageMember> members = tabs[static_cast<size_t>(n) - 1].members;
  for (const PageMember& m : members) {
    if (m.kind == 1) {
      const int32_t id = static_cast<int32_t>(m.value);
      const int32_t p = kit.FindControlIndex(windowIndex, id);
      ControlRecord* r = kit.Control(windowIndex, p);
      if (!r) continue;
      HWND h = r->hwnd;
      // Hiding sends the message first and clears the flag afterwards; showing sets the flag
      // first, so that the member already counts as visible when it is told and painted.
      if (!show) {
        kit.SendToControl(windowIndex, p, h, MsgControlHidden, 0, 0, 1);
        if ((r = kit.Control(windowIndex, kit.FindControlIndex(windowIndex, id)))) r->visible = 0;
      } else {
        r->visible = 1;
        kit.SendToControl(windowIndex, p, h, MsgControlShown, 0, 0, 1);
        kit.SendToControl(windowIndex, kit.FindControlIndex(windowIndex, id), h, WM_PAINT, 0, 0, 1);
      }
    } else {
      ShowWindow(reinterpret_cast<HWND>(m.value), show ? SW_SHOW : SW_HIDE);
    }
  }
  return static_cast<int32_t>(members.size());
}

// ---- message procedure ----

int32_t SkinTabControl::HandleMessage(HWND, uint32_t message, WPARAM, LPARAM, int32_t w,
                                      int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  switch (message) {
    case WM_DESTROY:
      currentTab = hoverTab = stripThickness = totalExtent = stripOffset = overflow = 0;
      tabs.clear();
      tabRects.clear();
      // The bar is registered as a control of its own and has to be taken out separately.
      if (stripScrollBar->GetControlId() != 0) stripScrollBar->UnregisterControl();
      break;
    case WM_PAINT:
      RepaintTabControl(w, c, standalone);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: {
      const int32_t b = TabAtCursor(w);
      // While this control holds the press, a click on another tab selects it and no hover is
      // drawn. Otherwise the tab just left goes back to normal and the one under the cursor is
      // lit. The current tab is left out of both, since it keeps its own look.
      if (kit.GetWindowField(w, WordPressedControl) == c) {
        if (message == WM_LBUTTONDOWN && b != 0 && b != currentTab) RunSelection(b);
      } else {
        if (hoverTab != b && hoverTab != 0 && hoverTab != currentTab) {
          DrawTab(w, c, hoverTab, TabNormal, 0);
        }
        if (b != 0 && b != currentTab) DrawTab(w, c, b, TabHoverState, 0);
      }
      hoverTab = b;
      break;
    }
    // The strip's bar and the current page follow the tab control itself. ShowTabMembers sends the
    // same message on, so a tab control placed on a page passes it to its own page too.
    case MsgControlHidden:
    case MsgControlShown: {
      const int32_t show = message == MsgControlShown ? 1 : 0;
      if (stripScrollBar->GetControlId() != 0) stripScrollBar->ControlVisible(show);
      ShowTabMembers(currentTab, show);
      break;
    }
    case MsgNextPage:
      if (GetTabCount() > 0) {
        int32_t n = currentTab + 1;
        if (!IsTabNumberValid(n)) n = 1;
        SelectTab(n);
      }
      break;
    default:
      break;
  }
  return 0;
}

// ---- layout ----

void SkinTabControl::ComputeTabPageArea() {
  ComputeStripAndPage(GetControlRect(), stripSide, stripThickness, stripRect, pageRect);
}

// Rebuilds what depends on the tabs, in an order that matters: rectangles first, then the total
// extent, then the bitmap of that size, and last the scroll bar, which needs the overflow result.
// The rectangles start at 0 and ignore scrolling, so scrolling needs no new layout.
void SkinTabControl::LayoutTabs(int32_t w, int32_t c) {
  if (stripSide == TabNone) return;
  SkinKit& kit = Kit();
  ReleaseCache();
  tabRects.clear();
  GpGraphics* G = BackBuffer(kit, w);
  float fh = 0;
  if (font) gp::GdipGetFontHeight(font, G, &fh);
  int32_t S = Trunc(fh);
  int32_t cw = 0;
  if (imageList != 0) {
    cw = Trunc(ImageListCellWidth(kit, imageList) + 2);
    if (cw > S) S = cw;
  }
  S += 8;
  SkinStringFormat format;
  format.CreateTypographicFormat();
  // The same flags are passed when the captions are drawn below, so the measured width fits the
  // drawn text.
  format.SetFormatFlags(0x1800);
  const float T = static_cast<float>(stripThickness);
  int32_t pos = 0;
  for (const TabRecord& t : tabs) {
    RectF r;
    if (AlongX()) {
      RectF b;
      float width = 0;
      if (G && font && MeasureText(G, t.caption, font, format.GetFormatHandle(), RectF{}, b)) {
        width = b.width;
      }
      // The extra 10 px are the 1-px inset and 4-px padding on both sides. Text 42 wide with an
      // 18-px image share gives a tab of 70, and further down the text box comes to 70 - 2 - 8 -
      // 18 = 42 again.
      r = RectF{static_cast<float>(pos), 0,
                static_cast<float>(Trunc(width + (t.image != 0 ? cw : 0) + 10)), T};
    } else {
      r = RectF{0, static_cast<float>(pos), T, static_cast<float>(S)};
    }
    tabRects.push_back(r);
    pos = Trunc(static_cast<float>(pos) + (AlongX() ? r.width : r.height) + tabGap);
  }
  // The gap after the last tab does not count: three tabs of 60 with a gap of 1 end at 183 and
  // give an extent of 182.
  totalExtent = tabs.empty() ? 0 : Trunc(pos - tabGap);
  extentRect = AlongX() ? RectF{0, 0, static_cast<float>(totalExtent), T}
                        : RectF{0, 0, T, static_cast<float>(totalExtent)};
  // The values 1 and 2 equal ScrollHorizontal and ScrollVertical, and PlaceTabScrollBar passes
  // them on as the orientation.
  overflow = static_cast<float>(totalExtent) - StripLength() > kEps ? (AlongX() ? 1 : 2) : 0;
  const int32_t bw = Trunc(extentRect.width), bh = Trunc(extentRect.height);
  // Captions and images are drawn once for the whole extent, including the part scrolled out of
  // view, and DrawTab later copies pieces. Empty extents are skipped because a bitmap needs a
  // size.
  if (!tabs.empty() && bw > 0 && bh > 0 &&
      gp::GdipCreateBitmapFromScan0(bw, bh, 0, PixelFormat32bppARGB, nullptr, &stripCache) == GpOk) {
    gp::GdipGetImageGraphicsContext(stripCache, &stripCacheGraphics);
    gp::GdipSetSmoothingMode(stripCacheGraphics, Gdiplus::SmoothingModeAntiAlias);
    gp::GdipSetTextRenderingHint(stripCacheGraphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
    gp::GdipSetCompositingQuality(stripCacheGraphics, Gdiplus::CompositingQualityGammaCorrected);
    for (size_t i = 0; i < tabs.size(); ++i) {
      const RectF& lr = tabRects[i];
      RectF r1{lr.x + 1, lr.y + 1, lr.width - 2, lr.height - 2};
      RectF r2{r1.x + 4, r1.y + 4, r1.width - 8, r1.height - 4};
      if (tabs[i].image != 0) {
        DrawImageListImage(kit, imageList, stripCacheGraphics, tabs[i].image, Trunc(r1.x + 4),
                           Trunc(r1.y + (r1.height - cw) / 2 + 2));
        r2.x += static_cast<float>(cw);
        r2.width -= static_cast<float>(cw);
      }
      if (font) {
        DrawSkinText(r2, stripCacheGraphics, tabs[i].caption, font, textColour, textFormat, 0, 0,
                     0x1800, textEffect);
      }
    }
  }
  PlaceTabScrollBar(w, c);
}

void SkinTabControl::PlaceTabScrollBar(int32_t w, int32_t c) {
  SkinKit& kit = Kit();
  // When the tabs fit again, the offset returns to 0, or the first tabs would stay out of view
  // with no bar to bring them back.
  if (overflow == 0) {
    if (stripScrollBar->GetControlId() != 0) {
      stripOffset = 0;
      stripScrollBar->UnregisterControl();
    }
    return;
  }
  WindowRecord* win = kit.Window(w);
  if (!win) return;
  if (stripScrollBar->GetControlId() == 0) {
    int32_t x, y, bw, bh, step;
    const RectF& s = stripRect;
    // The bar sits 2 px from the far end of the strip and 4 px from its outer edge: 30 is its
    // length of 28 plus 2, and 18 its thickness of 14 plus 4.
    if (overflow == 1) {
      x = Trunc(s.x + s.width - 30);
      y = stripSide == TabBottom ? Trunc(s.y + s.height - 18) : Trunc(s.y + 4);
      bw = 28;
      bh = 14;
      step = Trunc(s.width / 5);
    } else {
      x = stripSide == TabRight ? Trunc(s.x + s.width - 18) : Trunc(s.x + 4);
      y = Trunc(s.y + s.height - 30);
      bw = 14;
      bh = 28;
      step = Trunc(s.height / 5);
    }
    // Created hidden, so that its step is set before it is made visible and drawn. The step is a
    // fifth of the strip in position units, not pixels: a 320-px strip gives 64, which over an
    // extent of 512 moves the tabs 64 / 512 * 192 = 24 px.
    stripScrollBar->CreateScrollBar(win->hwnd, x, y, bw, bh, overflow, std::nullopt, std::nullopt,
                                    0);
    stripScrollBar->ScrollStep(step);
    SetRecordVisible(*stripScrollBar, 1);
    stripScrollBar->RedrawControl();
    stripScrollBar->SetScrollChangeHandler(GetOwnMethodAddress(2));
  }
  // Runs for a new bar and an existing one, since the extent may have changed. It also binds this
  // control as owner, which the handler needs to find the position in argument 1.
  stripScrollBar->SetScrollRange(w, c != 0 ? c : ControlIndexOf(*this), totalExtent);
}

// Maps the bar's range of 0 to L onto offsets of 0 to L - S, so the maximum puts the end of the
// last tab at the end of the strip.
void SkinTabControl::ScrollTabStrip(int32_t position) {
  const float L = ExtentLength(), S = StripLength();
  stripOffset = L > 0 ? Trunc(static_cast<float>(position) / L * (L - S)) : 0;
  const int32_t c = ControlIndexOf(*this);
  if (c != 0) PaintTabs(windowIndex, c, 1);
}

// Moves the cursor into strip coordinates and adds the offset, because the stored rectangles are
// unscrolled. With the strip at x 1 and an offset of 24, a cursor at 101 is looked up at 124. A
// gap between tabs gives 0.
int32_t SkinTabControl::TabAtCursor(int32_t w) {
  if (stripSide == TabNone) return 0;
  const POINT p = CursorInWindow(Kit(), w);
  if (!PointInRectF(stripRect, p.x, p.y)) return 0;
  int32_t x = Trunc(p.x - stripRect.x), y = Trunc(p.y - stripRect.y);
  if (AlongX()) {
    x += stripOffset;
  } else {
    y += stripOffset;
  }
  for (size_t i = 0; i < tabRects.size(); ++i)
    if (PointInRectF(tabRects[i], x, y)) return static_cast<int32_t>(i) + 1;
  return 0;
}

// ---- painting ----

void SkinTabControl::RepaintTabControl(int32_t w, int32_t c, int32_t standalone,
                                       std::optional<int32_t> force) {
  SkinKit& kit = Kit();
  const int32_t s = force.value_or(0) ? 1 : standalone;
  const RectF r = GetControlRect();
  kit.PaintBackgroundUnder(w, c, r, 0, s);
  // Passes 0 because the background and the final output are handled here for the whole control.
  PaintTabs(w, c, 0);
  kit.FinishControlPaint(w, c, r, 0, s, 1, 0);
}

void SkinTabControl::PaintTabs(int32_t w, int32_t c, int32_t standalone) {
  if (stripSide == TabNone) return;
  SkinKit& kit = Kit();
  GpGraphics* g = BackBuffer(kit, w);
  if (!g) return;
  // Two px wider on each side, as tab fills, frames and highlight lines reach past the strip into
  // the page.
  const RectF grown{stripRect.x - 2, stripRect.y - 2, stripRect.width + 4, stripRect.height + 4};
  if (standalone) kit.PaintBackgroundUnder(w, c, grown, 0, 1);
  // Tabs come before the outlines: drawing the current tab stores currentTabRect, which
  // DrawTabOutlines needs for the opening in the page border.
  for (int32_t n = 1; n <= GetTabCount(); ++n) {
    DrawTab(w, c, n, n == currentTab ? TabCurrent : TabNormal, 1);
  }
  DrawTabOutlines(g);
  if (standalone) kit.FinishControlPaint(w, c, grown, 0, 1, 1, 0);
}

// Draws one tab in layers: fill, sheen, cached caption, frame. With inside set it is part of a
// larger paint; otherwise, as for hover changes, it restores the background and finishes its own
// area.
void SkinTabControl::DrawTab(int32_t w, int32_t c, int32_t n, int32_t state, int32_t inside) {
  if (stripSide == TabNone || !IsTabNumberValid(n) ||
      static_cast<size_t>(n) > tabRects.size()) {
    return;
  }
  SkinKit& kit = Kit();
  GpGraphics* g = BackBuffer(kit, w);
  if (!g) return;
  RectF R = tabRects[static_cast<size_t>(n) - 1];
  if (AlongX()) {
    R.x = R.x - static_cast<float>(stripOffset) + stripRect.x;
    R.y = stripRect.y;
  } else {
    R.y = R.y - static_cast<float>(stripOffset) + stripRect.y;
    R.x = stripRect.x;
  }
  // A tab scrolled out of view ends here and leaves currentTabRect as it was, so DrawTabOutlines
  // checks visibility for itself.
  if (!RectsOverlap(R, stripRect)) return;
  if (AlongX()) {
    // Cuts off what lies before the strip. A tab at 0, 60 wide, with an offset of 24 and the strip
    // at 1 starts at -23, so 24 px go and 36 remain from x 1.
    if (R.x < stripRect.x) {
      const int32_t d = Trunc(stripRect.x - R.x);
      R.x += static_cast<float>(d);
      R.width -= static_cast<float>(d);
    }
    if ((R.x + R.width) - (stripRect.x + stripRect.width) > kEps) {
      R.width = stripRect.x + stripRect.width - R.x;
    }
  } else {
    if (R.y < stripRect.y) {
      const int32_t d = Trunc(stripRect.y - R.y);
      R.y += static_cast<float>(d);
      R.height -= static_cast<float>(d);
    }
    if ((R.y + R.height) - (stripRect.y + stripRect.height) > kEps) {
      R.height = stripRect.y + stripRect.height - R.y;
    }
  }
  uint32_t fill = 0, sheen = 0;
  if (state == TabNormal) {
    fill = normalFill;
    sheen = normalSheen;
  } else if (state == TabHoverState) {
    fill = hoverFill;
    sheen = hoverSheen;
  } else if (state == TabCurrent) {
    fill = currentFill;
    sheen = currentSheen;
    currentTabRect = R;
  }
  // A is the frame, B the fill and C the sheen. B reaches 1 px into the page to cover the seam,
  // and for side strips the frame does too.
  RectF A = R, B = R, C{R.x + 1, R.y + 1, R.width - 2, R.height - 2};
  switch (stripSide) {
    case TabTop:
      B.height += 1;
      break;
    case TabBottom:
      R = RectF{R.x, R.y + 1, R.width, R.height - 1};
      B.y -= 1;
      C = R;
      break;
    case TabLeft:
      B.width += 1;
      A.width += 1;
      break;
    default:
      B.x -= 1;
      B.width += 1;
      A.x -= 1;
      A.width += 1;
      break;
  }
  if (!inside) kit.PaintBackgroundUnder(w, c, R, 0, 1);
  if (fill != 0) {
    if (cornerSize != 0) {
      PaintRoundRect(g, B, 7.0f, fill);
    } else {
      FillRectSolid(g, B, fill);
    }
  }
  if (sheen != 0) {
    const uint32_t E = ColorToArgb(0, 1);
    // The two gradient colours change places for bottom and right strips, which mirrors top and
    // left.
    switch (stripSide) {
      case TabTop: FillGradientRect(g, C, sheen, E, 1); break;
      case TabBottom: FillGradientRect(g, C, E, sheen, 1); break;
      case TabLeft: FillGradientRect(g, C, sheen, E, 0); break;
      default: FillGradientRect(g, C, E, sheen, 0); break;
    }
  }
  // Source and target have the same size, so nothing is scaled. The source start follows the
  // clipped rectangle: in the example above it is 24 + 1 - 1 = 24, which drops the hidden part of
  // the caption.
  if (stripCache) {
    float dx = R.x, dy = R.y, sx, sy;
    if (AlongX()) {
      sx = static_cast<float>(stripOffset) + R.x - stripRect.x;
      sy = 0;
      if (stripSide == TabBottom) dy = R.y - 2;
    } else {
      sx = 0;
      sy = static_cast<float>(stripOffset) + R.y - stripRect.y + 1;
    }
    gp::GdipDrawImageRectRect(g, stripCache, dx, dy, R.width, R.height, sx, sy, R.width, R.height,
                              Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  }
  if (frameColour != 0) {
    // The side facing the page stays open, so that tab and page look joined.
    const char open = stripSide == TabTop ? 'b' : stripSide == TabBottom ? 't'
                      : stripSide == TabLeft ? 'r' : 'l';
    DrawOpenFrame(g, open, A, frameColour, cornerSize);
  }
  if (!inside) kit.FinishControlPaint(w, c, R, 0, 1, 1, 0);
}

void SkinTabControl::DrawTabOutlines(GpGraphics* g) {
  if (pageColour != 0) FillRectSolid(g, pageRect, pageColour);
  if (frameColour == 0) return;
  if (tabs.empty()) {
    DrawRectFrame(g, pageRect, frameColour);
    DrawRectFrame(g, RectF{pageRect.x + 1, pageRect.y + 1, pageRect.width - 2, pageRect.height - 2},
                  ColorToArgb(0xFFFFFF, 80));
    return;
  }
  GpPen* p1 = MakePen(frameColour);
  GpPen* p2 = MakePen(ColorToArgb(0xFFFFFF, 80));
  // The page opens toward the strip, opposite to the tabs' own letters. The missing edge is drawn
  // further down, with a break for the current tab.
  const char open = stripSide == TabTop ? 't' : stripSide == TabBottom ? 'b'
                    : stripSide == TabLeft ? 'l' : 'r';
  DrawOpenFrame(g, open, pageRect, frameColour, 0);
  bool visible = false;
  // Judged from the unscrolled rectangle, as currentTabRect may be left from an earlier paint. A
  // tab from 180 to 240 with an offset of 250 ends at -10 and is out of view.
  if (IsTabNumberValid(currentTab) && static_cast<size_t>(currentTab) <= tabRects.size()) {
    const RectF& t = tabRects[static_cast<size_t>(currentTab) - 1];
    const float start = AlongX() ? t.x : t.y, len = AlongX() ? t.width : t.height;
    const float pageLen = AlongX() ? pageRect.width : pageRect.height;
    visible = !((start + len) - static_cast<float>(stripOffset) < -kEps) &&
              !(start - static_cast<float>(stripOffset) - pageLen > kEps);
  }
  const RectF& D = currentTabRect;
  const float px = pageRect.x, py = pageRect.y;
  const float pr = px + pageRect.width, pb = py + pageRect.height;
  const float sx = stripRect.x, sy = stripRect.y;
  // Draws the page edge along the strip, in the frame colour and with a highlight 1 px further
  // into the page. With the current tab out of view the line runs through; otherwise it stops at
  // the tab and goes on behind it. For a top strip at x 1 and a tab at 61, 60 wide, that is 1 to
  // 61 and then from 120 on.
  switch (stripSide) {
    case TabTop:
      if (!visible) {
        Line(g, p1, px + 1, py, pr - 2, py);
        Line(g, p2, px + 1, py + 1, pr - 2, py + 1);
      } else {
        Line(g, p1, sx, py, D.x, py);
        Line(g, p2, sx + 1, py + 1, D.x + 1, py + 1);
        Line(g, p1, D.x + D.width - 1, py, pr - 1, py);
        Line(g, p2, D.x + D.width - 2, py + 1, pr - 2, py + 1);
      }
      break;
    case TabBottom:
      if (!visible) {
        Line(g, p1, px + 1, sy, pr - 2, sy);
        Line(g, p2, px + 1, sy - 1, pr - 2, sy - 1);
      } else {
        Line(g, p1, sx, sy, D.x, sy);
        Line(g, p2, sx + 1, sy - 1, D.x + 1, sy - 1);
        Line(g, p1, D.x + D.width - 1, sy, pr - 1, sy);
        Line(g, p2, D.x + D.width - 2, sy - 1, pr - 2, sy - 1);
      }
      break;
    case TabLeft:
      if (!visible) {
        Line(g, p1, px, py, px, pb - 2);
        Line(g, p2, px + 1, py + 1, px + 1, pb - 2);
      } else {
        Line(g, p1, px, sy, px, D.y);
        Line(g, p2, px + 1, sy + 1, px + 1, D.y + 1);
        Line(g, p1, px, D.y + D.height - 1, px, pb - 1);
        Line(g, p2, px + 1, D.y + D.height - 2, px + 1, pb - 2);
      }
      break;
    default:
      if (!visible) {
        Line(g, p1, sx - 1, py, sx - 1, pb - 2);
        Line(g, p2, sx - 2, py + 1, sx - 2, pb - 2);
      } else {
        Line(g, p1, D.x - 1, sy, D.x - 1, D.y);
        Line(g, p2, D.x - 2, sy + 1, D.x - 2, D.y + 1);
        Line(g, p1, D.x - 1, D.y + D.height - 1, D.x - 1, pb - 1);
        Line(g, p2, D.x - 2, D.y + D.height - 2, D.x - 2, pb - 2);
      }
      break;
  }
  gp::GdipDeletePen(p1);
  gp::GdipDeletePen(p2);
}

}  // namespace kelvra
