#include "skin/window/skin_window.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <utility>

#include "core/text/text_convert.h"
#include "skin/base/drawing.h"

namespace kelvra {

namespace {

constexpr wchar_t kObjectProperty[] = L"addr_wnd";
constexpr UINT kFadeTimerId = WindowFadeTimerId;

SkinWindowLoops DefaultLoops() {
  SkinWindowLoops loops;
  // The move loop follows the pressed left button. Started without it (around the system
  // menu after a release, or for a right press) the platform's loop would make the window
  // follow the mouse until the next click, so it starts only while the button is down.
  loops.moveLoop = [](HWND hwnd) {
    if (static_cast<SHORT>(GetKeyState(VK_LBUTTON)) < 0) {
      SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
  };
  loops.sizeLoop = [](HWND hwnd, int zone) {
    SendMessageW(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(0xF000 | zone), 0);
  };
  loops.systemMenu = [](HWND hwnd, HMENU menu, int x, int y) {
    TrackPopupMenu(menu, 0, x, y, 0, hwnd, nullptr);
  };
  loops.sleep = [](int ms) { Sleep(static_cast<DWORD>(ms)); };
  return loops;
}

bool CtrlHeld() { return static_cast<SHORT>(GetKeyState(VK_CONTROL)) < 0; }

BLENDFUNCTION Blend(int alpha) {
  BLENDFUNCTION b{};
  b.BlendOp = AC_SRC_OVER;
  b.BlendFlags = 0;
  b.SourceConstantAlpha = static_cast<BYTE>(alpha & 0xFF);
  b.AlphaFormat = 0;
  return b;
}

void BlendCopy(HDC dest, HDC source, int x, int y, int w, int h, int alpha) {
  if (w <= 0 || h <= 0) return;
  AlphaBlend(dest, x, y, w, h, source, x, y, w, h, Blend(alpha));
}

std::string Utf16Text(const wchar_t* text) {
  if (!text) return {};
  std::u16string u;
  for (const wchar_t* p = text; *p; ++p) u.push_back(static_cast<char16_t>(*p));
  return Utf16ToGbk(u);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Modal loops seam

SkinWindowLoops& SkinWindowModalLoops() {
  static SkinWindowLoops loops = DefaultLoops();
  return loops;
}

void ResetSkinWindowModalLoops() { SkinWindowModalLoops() = DefaultLoops(); }

// ---------------------------------------------------------------------------------------------
// Window icon area

WindowIconPicture::~WindowIconPicture() = default;

std::unique_ptr<SkinControl> WindowIconPicture::Copy() const {
  return std::unique_ptr<SkinControl>(new WindowIconPicture(*this));
}

int32_t WindowIconPicture::CreateIconPicture(HWND hwnd, int32_t x, int32_t y, int32_t width,
                                             int32_t height) {
  RegisterControl(hwnd,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindPicture, 1, 1);
  return controlId;
}

int32_t WindowIconPicture::HandleMessage(HWND, uint32_t, WPARAM, LPARAM, int32_t, int32_t,
                                         int32_t) {
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Free routines

void PaintUpdateArea(HWND hwnd, HDC source) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc && source) {
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, source, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

void GetWorkArea(WorkArea& area) {
  RECT r{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) {
    area = WorkAreaFromRect(r.left, r.top, r.right, r.bottom);
  }
}

int32_t StartMouseTracking(HWND hwnd, DWORD flags) {
  TRACKMOUSEEVENT t{};
  t.cbSize = sizeof(t);
  t.dwFlags = flags;
  t.hwndTrack = hwnd;
  t.dwHoverTime = 0;
  return TrackMouseEvent(&t) ? 1 : 0;
}

std::string GetWindowTitle(HWND hwnd) {
  wchar_t buffer[256] = {};
  int n = GetWindowTextW(hwnd, buffer, 256);
  if (n <= 0) return {};
  std::string gbk = Utf16Text(buffer);
  if (gbk.size() <= 255) return gbk;
  // Keep whole characters: a lead byte (0x81..0xFE) takes its trail byte with it.
  std::size_t i = 0;
  while (i < gbk.size()) {
    std::size_t len = (static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size()) ? 2 : 1;
    if (i + len > 255) break;
    i += len;
  }
  return gbk.substr(0, i);
}

void BuildSurface(int32_t width, int32_t height, HDC dc, HBITMAP& dib, HGDIOBJ& previous,
                  GpGraphics*& graphics) {
  if (graphics) gp::GdipDeleteGraphics(graphics);
  graphics = nullptr;
  if (previous) SelectObject(dc, previous);
  previous = nullptr;
  if (dib) DeleteObject(dib);
  dib = nullptr;

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  bi.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  void* bits = nullptr;
  dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib) previous = SelectObject(dc, dib);
  if (dc && gp::GdipCreateFromHDC(dc, &graphics) == GpOk) {
    gp::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
    gp::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAliasGridFit);
  } else {
    graphics = nullptr;
  }
}

void ReleaseSurface(HDC& dc, HBITMAP& dib, HGDIOBJ& previous, GpGraphics*& graphics) {
  if (graphics) gp::GdipDeleteGraphics(graphics);
  graphics = nullptr;
  if (dc && previous) SelectObject(dc, previous);
  previous = nullptr;
  if (dib) DeleteObject(dib);
  dib = nullptr;
  if (dc) DeleteDC(dc);
  dc = nullptr;
}

void SetRoundWindowRegion(HWND hwnd, int32_t width, int32_t height, int32_t inset, int32_t corner) {
  HRGN region =
      CreateRoundRectRgn(inset, inset, width - inset + 1, height - inset + 1, corner, corner);
  if (region) SetWindowRgn(hwnd, region, TRUE);
}

void AddWindowStyleBits(HWND hwnd, LONG bits, bool extended) {
  int index = extended ? GWL_EXSTYLE : GWL_STYLE;
  LONG style = GetWindowLongW(hwnd, index);
  if ((style & bits) == 0) SetWindowLongW(hwnd, index, style | bits);
}

void RenumberControlTimers(SkinKit& kit, HWND hwnd, int32_t oldIndex, int32_t newIndex,
                           int32_t controlCount) {
  for (int32_t c = 1; c <= controlCount; ++c) {
    kit.MoveTimer(hwnd, ControlTimerId(oldIndex, c), ControlTimerId(newIndex, c));
  }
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
  for (const SlicePart& part :
       NineSliceParts(dest, centre, static_cast<float>(w), static_cast<float>(h))) {
    gp::GdipDrawImageRectRect(g, image, part.dest.x, part.dest.y, part.dest.width, part.dest.height,
                              part.source.x, part.source.y, part.source.width, part.source.height,
                              Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  }
}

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
      float fx = static_cast<float>(FadeExtent(iw)), fy = static_cast<float>(FadeExtent(ih));
      FillGradientRect(cg, RectF{0, h - fy, w, fy + 1}, SetArgbAlpha(colour, 0),
                       SetArgbAlpha(colour, 255), 1);
      FillGradientRect(cg, RectF{w - fx, 0, fx + 1, h}, SetArgbAlpha(colour, 0),
                       SetArgbAlpha(colour, 255), 0);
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
  ResetGraphicsClip(g);
}

// ---------------------------------------------------------------------------------------------
// Object

SkinWindow::SkinWindow(SkinKit& kit) : kit_(&kit) {
  iconPicture = std::make_unique<WindowIconPicture>(kit);
}

SkinWindow::~SkinWindow() {
  // DestroySkinWindow: the owned members go; the attachment is the detach's. An object that
  // goes while still attached lets go of its window first, so that the window's procedure
  // never reaches a destroyed object.
  if (previousWindowProc) {
    if (WindowRecord* rec = Record()) {
      SetWindowLongPtrW(rec->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousWindowProc));
      RemovePropW(rec->hwnd, kObjectProperty);
      rec->objectRef = nullptr;
    }
    previousWindowProc = nullptr;
  }
  backgroundImage.ReleaseImage();
  captionButtons.clear();
  iconPicture.reset();
  mnemonics.clear();
  sliceMargins = RectI{};
}

std::unique_ptr<SkinWindow> SkinWindow::CopySkinWindow() const {
  auto copy = std::make_unique<SkinWindow>(*kit_);
  copy->previousWindowProc = previousWindowProc;
  copy->windowIndex = windowIndex;
  copy->focusedControl = focusedControl;
  copy->hoveredControl = hoveredControl;
  copy->pressedControl = pressedControl;
  copy->redrawLock = redrawLock;
  copy->themeColour = themeColour;
  copy->mouseCaptured = mouseCaptured;
  copy->cornerRadius = cornerRadius;
  copy->focusCues = focusCues;
  copy->composeBitmap = composeBitmap;
  copy->backgroundBitmap = backgroundBitmap;
  copy->layeredBitmap = layeredBitmap;
  copy->composePreviousBitmap = composePreviousBitmap;
  copy->backgroundPreviousBitmap = backgroundPreviousBitmap;
  copy->layeredPreviousBitmap = layeredPreviousBitmap;
  copy->tooltipWindow = tooltipWindow;
  copy->fadeAlpha = fadeAlpha;
  copy->captionButtonBits = captionButtonBits;
  if (GpImage* image = backgroundImage.GetImageHandle()) {
    // Both objects refer to the same GDI+ image.
    auto shared = backgroundImage.CopyImageObject();
    copy->backgroundImage.SetImageHandle(shared ? shared->GetImageHandle() : image);
  }
  copy->width = width;
  copy->height = height;
  copy->systemMenu = systemMenu;
  for (const auto& b : captionButtons) {
    auto c = b->Copy();
    copy->captionButtons.emplace_back(static_cast<SkinCaptionButton*>(c.release()));
  }
  auto icon = iconPicture->Copy();
  copy->iconPicture.reset(static_cast<WindowIconPicture*>(icon.release()));
  copy->mnemonics = mnemonics;
  copy->sliceMargins = sliceMargins;
  copy->closeAnimation = closeAnimation;
  copy->resizeLocked = resizeLocked;
  copy->dragLocked = dragLocked;
  copy->edgeBands = edgeBands;
  copy->leaveTracking = leaveTracking;
  copy->mouseEnterHandler = mouseEnterHandler;
  copy->mouseLeaveHandler = mouseLeaveHandler;
  copy->mouseDownHandler = mouseDownHandler;
  copy->mouseUpHandler = mouseUpHandler;
  copy->clickHandler = clickHandler;
  copy->rightMouseDownHandler = rightMouseDownHandler;
  copy->rightMouseUpHandler = rightMouseUpHandler;
  copy->doubleClickHandler = doubleClickHandler;
  copy->sizeHandler = sizeHandler;
  copy->keyDownHandler = keyDownHandler;
  copy->paintBackgroundHandler = paintBackgroundHandler;
  copy->messageHook = messageHook;
  copy->focusGainedHandler = focusGainedHandler;
  copy->focusLostHandler = focusLostHandler;
  copy->keyUpHandler = keyUpHandler;
  copy->charHandler = charHandler;
  copy->paintFrameHandler = paintFrameHandler;
  return copy;
}

WindowRecord* SkinWindow::Record() const {
  WindowRecord* rec = kit_->Window(windowIndex);
  if (!rec || rec->objectRef != this) return nullptr;
  return rec;
}

bool SkinWindow::AttachedTo(HWND hwnd) const {
  if (!previousWindowProc) return false;
  WindowRecord* rec = Record();
  return rec && rec->hwnd == hwnd;
}

int32_t SkinWindow::PositionOf(int32_t controlId) const {
  if (controlId == 0) return 0;
  return kit_->FindControlIndex(windowIndex, controlId);
}

int32_t SkinWindow::Send(int32_t position, HWND hwnd, uint32_t message, WPARAM wParam,
                         LPARAM lParam, int32_t standalone) {
  if (position <= 0) return 0;
  return kit_->SendToControl(windowIndex, position, hwnd, message, wParam, lParam, standalone);
}

void SkinWindow::Repaint(int32_t position, HWND hwnd, LPARAM occasion) {
  Send(position, hwnd, WM_PAINT, 0, occasion);
}

bool SkinWindow::Fire(const ControlEventHook& hook, HWND hwnd, int32_t position) {
  if (!hook) return AttachedTo(hwnd);
  ControlRecord* rec = kit_->Control(windowIndex, position);
  if (!rec) return AttachedTo(hwnd);
  ControlEventHook call = hook;  // the hook may rebind itself while it runs
  call(hwnd, rec->controlId, rec->control, rec->kind);
  return AttachedTo(hwnd);
}

int32_t SkinWindow::Inset(HWND hwnd) const { return IsZoomed(hwnd) ? 0 : 5; }

void SkinWindow::RefreshRect(HWND hwnd) {
  if (WindowRecord* rec = Record()) {
    RECT r{};
    if (GetWindowRect(hwnd, &r)) rec->rect = RectI{r.left, r.top, r.right, r.bottom};
  }
}

int32_t SkinWindow::HitTest(LPARAM point, int32_t* controlId) const {
  WindowRecord* rec = Record();
  if (!rec) return 0;
  int x = GetLowWord(point), y = GetHighWord(point);
  int p = TopmostHit(
      rec->controls, x, y, [](const ControlRecord& r) { return r.rect; },
      [](const ControlRecord& r) { return (r.visible & 1) != 0; });
  if (p > 0 && controlId) *controlId = rec->controls[static_cast<std::size_t>(p - 1)].controlId;
  return p;
}

// ---------------------------------------------------------------------------------------------
// Creation and properties

void SkinWindow::CreateSkinWindow(HWND hwnd, const std::string& imageBytes,
                                  const SkinWindowOptions& options) {
  if (!hwnd) return;
  // One object per window: an attached object lets go of its window first, and a window that
  // another object holds is released by that object.
  if (previousWindowProc) DetachAttachedWindow();
  if (auto* other = static_cast<SkinWindow*>(GetPropW(hwnd, kObjectProperty))) {
    if (other != this) other->DetachSkinWindow(hwnd);
  }

  backgroundImage.LoadImageFromBytes(imageBytes);
  uint32_t colour = 0;
  if (options.themeColour) {
    colour = *options.themeColour;
  } else {
    IntPoint p = ThemePixel(backgroundImage.GetImageWidth(), backgroundImage.GetImageHeight());
    colour = ConvertArgbToColorRef(backgroundImage.GetImagePixel(p.x, p.y), nullptr);
  }
  int32_t alpha = options.alpha.value_or(-1);
  int32_t style = options.styleValue.value_or(0);
  int32_t corner = options.cornerValue.value_or(5);
  int32_t drawOption = options.drawOption.value_or(1);
  int32_t resize = options.resizeLocked.value_or(0);
  int32_t drag = options.dragLocked.value_or(0);
  int32_t bands = options.edgeBands.value_or(1);

  int32_t bits = options.captionButtonBits.value_or(0);
  if (!options.captionButtonBits || bits != 0) AddWindowStyleBits(hwnd, WS_SYSMENU, false);
  if (!options.captionButtonBits || (bits & kCaptionDefaultBitsFlag)) {
    bits |= kCaptionIconBit | kCaptionTextBit | kCaptionCloseBit;
    LONG ws = GetWindowLongW(hwnd, GWL_STYLE);
    if (ws & WS_MAXIMIZEBOX) bits |= kCaptionMaximizeBit;
    if (ws & WS_MINIMIZEBOX) bits |= kCaptionMinimizeBit;
  }
  LONG ws = GetWindowLongW(hwnd, GWL_STYLE);
  if (resize && (ws & WS_THICKFRAME)) {
    SetWindowLongW(hwnd, GWL_STYLE, ws & ~WS_THICKFRAME);
  } else if (!resize && !(ws & WS_THICKFRAME)) {
    SetWindowLongW(hwnd, GWL_STYLE, ws | WS_THICKFRAME);
  }

  captionButtonBits = bits;
  themeColour = colour;
  resizeLocked = resize;
  dragLocked = drag;
  edgeBands = bands;
  cornerRadius = corner;
  if (cornerRadius == 1) sliceMargins = options.sliceRect.value_or(RectI{});

  AttachSkinWindow(hwnd, style, drawOption, alpha);

  tooltipWindow = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr, nullptr);
}

WNDPROC SkinWindow::RegisterWindowObject(HWND hwnd) {
  SetPropW(hwnd, kObjectProperty, static_cast<HANDLE>(this));
  if (WindowRecord* rec = kit_->Window(windowIndex)) rec->objectRef = this;
  return &SkinWindow::SkinWindowProc;
}

GpImage* SkinWindow::WindowBackgroundImage(std::optional<GpImage*> image) {
  if (image) backgroundImage.SetImageHandle(*image);
  return backgroundImage.GetImageHandle();
}

int32_t SkinWindow::WindowOpacity(std::optional<int32_t> value) {
  WindowRecord* rec = Record();
  if (!rec) return -1;
  if (value && rec->alpha != -1) {
    rec->alpha = *value;
    RedrawSkinWindow(std::nullopt, std::nullopt, 0);
    rec = Record();
    if (!rec) return -1;
  }
  return rec->alpha;
}

int32_t SkinWindow::WindowStyleValue(std::optional<int32_t> value) {
  WindowRecord* rec = Record();
  if (!rec) return 0;
  if (value && *value != rec->styleValue) {
    rec->styleValue = *value;
    RedrawSkinWindow();
    rec = Record();
    if (!rec) return *value;
  }
  return rec->styleValue;
}

int32_t SkinWindow::WindowCornerRadius(std::optional<int32_t> value,
                                       std::optional<int32_t> redraw) {
  if (value) {
    cornerRadius = *value;
    if (!redraw || *redraw != 0) RedrawSkinWindow(std::nullopt, std::nullopt, 0);
  }
  return cornerRadius;
}

int32_t SkinWindow::WindowResizable(std::optional<int32_t> resizable) {
  if (resizable) resizeLocked = (*resizable & 1) ? 0 : 1;
  return resizeLocked ? 0 : 1;
}

int32_t SkinWindow::WindowDragLocked(std::optional<int32_t> locked) {
  if (locked) dragLocked = *locked;
  return dragLocked;
}

void SkinWindow::SetCloseAnimation(int32_t style) { closeAnimation = style; }

int32_t SkinWindow::WindowDrawOption(std::optional<int32_t> value) {
  WindowRecord* rec = Record();
  if (!rec) return 0;
  if (value) rec->drawOption = *value;
  return rec->drawOption;
}

void SkinWindow::SetWindowMessageHook(RawMessageHook hook, bool enable) {
  if (enable) {
    messageHook = std::move(hook);
  } else {
    messageHook = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Attach and detach

void SkinWindow::BuildCaptionButtons(HWND hwnd, int32_t w) {
  int32_t m = Inset(hwnd);
  std::vector<CaptionButtonSlot> slots = CaptionButtonSlots(captionButtonBits, w, m);
  captionButtons.resize(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!captionButtons[i]) captionButtons[i] = std::make_unique<SkinCaptionButton>(*kit_);
    const IntRect& r = slots[i].rect;
    captionButtons[i]->CreateCaptionButton(hwnd, r.x, r.y, r.width, r.height, slots[i].button_id);
  }
  if (captionButtonBits & kCaptionIconBit) {
    IntPoint o = CaptionIconOrigin(m);
    iconPicture->CreateIconPicture(hwnd, o.x, o.y, 16, 16);
  }
  systemMenu = GetSystemMenu(hwnd, FALSE);
}

void SkinWindow::AttachSkinWindow(HWND hwnd, int32_t styleValue, int32_t drawOption,
                                  int32_t alpha) {
  kit_->WindowTable.push_back(std::make_unique<WindowRecord>());
  windowIndex = static_cast<int32_t>(kit_->WindowTable.size());
  WindowRecord& rec = *kit_->WindowTable.back();
  rec.hwnd = hwnd;
  rec.styleValue = styleValue;
  rec.drawOption = drawOption;
  rec.alpha = alpha;
  rec.procAddress = RegisterWindowObject(hwnd);

  RECT r{};
  GetWindowRect(hwnd, &r);
  rec.rect = RectI{r.left, r.top, r.right, r.bottom};
  width = rec.Width();
  height = rec.Height();

  rec.windowDc = GetDC(hwnd);
  rec.composeDc = CreateCompatibleDC(rec.windowDc);
  BuildSurface(GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK), rec.composeDc,
               composeBitmap, composePreviousBitmap, rec.composeGraphics);
  rec.backgroundDc = CreateCompatibleDC(rec.windowDc);
  BuildSurface(width, height, rec.backgroundDc, backgroundBitmap, backgroundPreviousBitmap,
               rec.backgroundGraphics);
  if (alpha != -1) {
    rec.layeredDc = CreateCompatibleDC(rec.windowDc);
    BuildSurface(width, height, rec.layeredDc, layeredBitmap, layeredPreviousBitmap,
                 rec.layeredGraphics);
    AddWindowStyleBits(hwnd, WS_EX_LAYERED, true);
  }

  leaveTracking = 0;
  previousWindowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(rec.procAddress)));

  if (captionButtonBits != 0) BuildCaptionButtons(hwnd, width);

  // The window's frame was measured before the procedure answered WM_NCCALCSIZE: have it
  // measured again, so that the whole window is client area from now on. (An opaque window
  // gets this from its region; a layered window has none and would keep the old frame's
  // client size, cutting its picture.)
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (!AttachedTo(hwnd)) return;

  RedrawSkinWindow(std::nullopt, std::nullopt, 0);
}

void SkinWindow::DetachSkinWindow(HWND hwnd) {
  if (!previousWindowProc) return;
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousWindowProc));
  focusCues = 0;
  RemovePropW(hwnd, kObjectProperty);
  mnemonics.clear();

  WindowRecord* live = Record();
  WindowRecord copy;
  if (live) {
    copy.alpha = live->alpha;
    copy.hwnd = live->hwnd;
    copy.windowDc = live->windowDc;
    copy.layeredDc = live->layeredDc;
    copy.backgroundDc = live->backgroundDc;
    copy.composeDc = live->composeDc;
    copy.layeredGraphics = live->layeredGraphics;
    copy.backgroundGraphics = live->backgroundGraphics;
    copy.composeGraphics = live->composeGraphics;
  }

  hoveredControl = 0;
  focusedControl = 0;
  if (mouseCaptured) {
    mouseCaptured = 0;
    pressedControl = 0;
    releasingCapture_ = true;
    ReleaseCapture();
    releasingCapture_ = false;
  }

  if (live) {
    while (!live->controls.empty()) {
      int32_t id = live->controls.back().controlId;
      std::size_t before = live->controls.size();
      kit_->RemoveControlRecord(windowIndex, id);
      if (live->controls.size() >= before) live->controls.pop_back();  // never loop forever
    }
    if (live->hwnd == hwnd) {
      auto& table = kit_->WindowTable;
      table.erase(table.begin() + (windowIndex - 1));
      for (int32_t n = static_cast<int32_t>(table.size()); n >= 1; --n) {
        WindowRecord* w = table[static_cast<std::size_t>(n - 1)].get();
        for (int32_t c = 1; c <= static_cast<int32_t>(w->controls.size()); ++c) {
          kit_->SetControlField(n, c, WordControlWindow, n);
        }
        kit_->SetWindowField(n, WordWindowIndex, n);
        if (n >= windowIndex)
          RenumberControlTimers(*kit_, w->hwnd, n + 1, n, static_cast<int32_t>(w->controls.size()));
      }
    }
  }

  if (tooltipWindow) DestroyWindow(tooltipWindow);
  tooltipWindow = nullptr;
  backgroundImage.ReleaseImage();

  if (copy.alpha != -1 && copy.layeredDc) {
    ReleaseSurface(copy.layeredDc, layeredBitmap, layeredPreviousBitmap, copy.layeredGraphics);
  }
  ReleaseSurface(copy.backgroundDc, backgroundBitmap, backgroundPreviousBitmap,
                 copy.backgroundGraphics);
  ReleaseSurface(copy.composeDc, composeBitmap, composePreviousBitmap, copy.composeGraphics);
  if (copy.windowDc) ReleaseDC(hwnd, copy.windowDc);

  leaveTracking = 0;
  previousWindowProc = nullptr;
}

void SkinWindow::DetachAttachedWindow() {
  WindowRecord* rec = Record();
  if (!rec) return;
  DetachSkinWindow(rec->hwnd);
}

void SkinWindow::ReleaseLayeredBuffer(WindowRecord& rec) {
  if (!rec.layeredDc) return;
  ReleaseSurface(rec.layeredDc, layeredBitmap, layeredPreviousBitmap, rec.layeredGraphics);
}

void SkinWindow::ShowWindowWithFade(int32_t animate) {
  WindowRecord* rec = Record();
  if (!rec) return;
  HWND hwnd = rec->hwnd;
  if (rec->alpha != -1) {
    BlendCopy(rec->layeredDc, rec->composeDc, 0, 0, width, height, 1);
    UpdateLayeredSurface(hwnd, rec->layeredDc, rec->Width(), rec->Height());
    FadeWindowIn(animate);
  } else {
    FadeWindowIn(animate);
    if (!AttachedTo(hwnd)) return;
    LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    if (WindowRecord* r = Record()) ReleaseLayeredBuffer(*r);
  }
}

void SkinWindow::FadeWindowIn(int32_t animate) {
  WindowRecord* rec = Record();
  if (!rec) return;
  HWND hwnd = rec->hwnd;
  int32_t w = rec->Width(), h = rec->Height();
  redrawLock = 1;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
  GpGraphics* g = nullptr;
  BuildSurface(w, h, dc, dib, previous, g);
  BlendCopy(dc, rec->composeDc, 0, 0, w, h, 1);
  UpdateLayeredSurface(hwnd, dc, w, h);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  std::vector<int> alphas = ShowFadeAlphas(rec->alpha, animate == 1);
  for (int a : alphas) {
    rec = Record();
    if (!rec) break;
    if (g) gp::GdipGraphicsClear(g, ColorToArgb(RGB(255, 255, 255), 0));
    BlendCopy(dc, rec->composeDc, 0, 0, w, h, a);
    UpdateLayeredSurface(hwnd, dc, w, h);
    if (a != 254) SkinWindowModalLoops().sleep(8);
  }
  ReleaseSurface(dc, dib, previous, g);
  redrawLock = 0;
}

// ---------------------------------------------------------------------------------------------
// Window procedure

LRESULT CALLBACK SkinWindow::SkinWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<SkinWindow*>(GetPropW(hwnd, kObjectProperty));
  if (!self || !self->previousWindowProc) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->Dispatch(hwnd, message, wParam, lParam);
}

LRESULT SkinWindow::ForwardWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         LRESULT result, bool endHere, WNDPROC previous) {
  if (messageHook) {
    RawMessageHook hook = messageHook;
    LRESULT r = hook(hwnd, message, wParam, lParam);
    if (r != kHookPass) return r;
  }
  if (endHere) return result;
  // A window destroyed while the message was handled gets nothing more.
  if (!previous || !IsWindow(hwnd)) return 0;
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void SkinWindow::MinMaxInfo(MINMAXINFO* info) {
  WorkArea work;
  GetWorkArea(work);
  MinMaxAnswer a = MinMaxFor(work, static_cast<int>(captionButtons.size()), captionButtonBits);
  if (!info) return;
  info->ptMaxSize = POINT{a.max_size.x, a.max_size.y};
  info->ptMaxPosition = POINT{a.max_position.x, a.max_position.y};
  info->ptMinTrackSize = POINT{a.min_track_size.x, a.min_track_size.y};
}

void SkinWindow::WindowPosChanging(HWND hwnd, WINDOWPOS* pos, bool* ended) {
  *ended = false;
  if (!pos) return;
  // Under Wine the state-change bit comes with every show that changes the window's state,
  // the restore of a hidden window included; the rule may only move a window that is being
  // minimised, never one that is being shown on the screen.
  if (!StateChangeRuleApplies(pos->flags, IsIconic(hwnd) != FALSE)) return;
  IntPoint p =
      StateChangePosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), pos->cx);
  pos->x = p.x;
  pos->y = p.y;
  *ended = true;
}

LRESULT SkinWindow::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = previousWindowProc;
  auto tail = [&](LRESULT result = 0, bool endHere = false) {
    return ForwardWindowMessage(hwnd, message, wParam, lParam, result, endHere, previous);
  };
  switch (message) {
    case WM_DESTROY: {
      leaveTracking = 0;
      DetachSkinWindow(hwnd);
      return tail();
    }
    case WM_MOVE:
    case WM_EXITSIZEMOVE: RefreshRect(hwnd); return tail();
    case WM_SIZE:
      RefreshRect(hwnd);
      HandleWindowSize(hwnd, GetLowWord(lParam), GetHighWord(lParam));
      return tail(0, true);
    case WM_ACTIVATE: {
      int32_t f = focusedControl;
      if (f != 0 && kit_->CheckWindowIndex(windowIndex, f)) {
        // The low word is the new state; the high word only says whether the window is
        // minimised, so a minimised window that is deactivated loses the focus too.
        if (LOWORD(wParam) == WA_INACTIVE) {
          Repaint(f, hwnd, 2);
          if (AttachedTo(hwnd)) Fire(focusLostHandler, hwnd, focusedControl);
        } else {
          Repaint(f, hwnd, -1);
          if (AttachedTo(hwnd)) Fire(focusGainedHandler, hwnd, focusedControl);
        }
      }
      return tail();
    }
    case WM_KILLFOCUS: {
      int32_t f = focusedControl;
      if (f != 0 && GetActiveWindow() == hwnd && kit_->CheckWindowIndex(windowIndex, f) &&
          kit_->GetControlField(windowIndex, f, WordDisabled) == 0) {
        focusedControl = 0;
        Repaint(f, hwnd, 2);
      }
      return tail();
    }
    case WM_SETTEXT: {
      // A null text is an empty caption.
      std::string text = Utf16Text(reinterpret_cast<const wchar_t*>(lParam));
      DrawWindowCaption(text, 1, 1);
      return tail();
    }
    case WM_PAINT: {
      WindowRecord* rec = Record();
      PaintUpdateArea(hwnd, rec ? rec->composeDc : nullptr);
      return tail(0, true);
    }
    case WM_CLOSE:
      if (closeAnimation != 0) PlayCloseAnimation(closeAnimation);
      return tail();
    case WM_GETMINMAXINFO:
      RefreshRect(hwnd);
      MinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return tail(0, true);
    case WM_WINDOWPOSCHANGING: {
      bool ended = false;
      WindowPosChanging(hwnd, reinterpret_cast<WINDOWPOS*>(lParam), &ended);
      return tail(0, ended);
    }
    case WM_NCCALCSIZE:
      if (wParam == 1) return 1;
      return tail();
    case WM_NCACTIVATE:
      if (wParam == 0) return 1;
      if (IsIconic(hwnd)) return tail();
      return 0;
    case WM_KEYDOWN: HandleWindowKeyDown(hwnd, wParam, lParam); return tail();
    case WM_KEYUP: HandleWindowKeyUp(hwnd, wParam, lParam); return tail();
    case WM_CHAR: HandleWindowChar(hwnd, wParam, lParam); return tail();
    case WM_SYSKEYDOWN: HandleWindowSysKeyDown(hwnd, wParam, lParam); return tail();
    case WM_COMMAND:
      // Only a menu command (no control handle) becomes a system command; a child control's
      // notification must never close, move or size the window.
      if (lParam == 0) SendMessageW(hwnd, WM_SYSCOMMAND, wParam, 0);
      return tail();
    case WM_TIMER: HandleWindowTimer(hwnd, wParam, lParam); return tail();
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSELEAVE: MouseSteps(hwnd, message, wParam, lParam); return tail();
    case WM_LBUTTONDBLCLK:
      SendMessageW(hwnd, WM_LBUTTONDOWN, static_cast<WPARAM>(SyntheticInputMarker), lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // The capture went elsewhere (WM_MOUSELEAVE releases it, so may another window): the
      // press is over, so the next click starts afresh.
      if (!releasingCapture_ && mouseCaptured && reinterpret_cast<HWND>(lParam) != hwnd) {
        mouseCaptured = 0;
        pressedControl = 0;
      }
      return tail();
    case WM_MOUSEWHEEL: HandleWindowWheel(hwnd, message, wParam, lParam); return tail();
    case MsgRegisterMnemonic: return HandleMnemonicMessage(wParam, lParam);
    case MsgGetBackgroundImage: return reinterpret_cast<LRESULT>(backgroundImage.GetImageHandle());
    case MsgGetThemeColour: return static_cast<LRESULT>(themeColour);
    default: return tail();
  }
}

// ---------------------------------------------------------------------------------------------
// Mouse

void SkinWindow::TakePlatformFocus(HWND hwnd) {
  HWND focus = GetFocus();
  if (focus != hwnd) {
    if (focus) SendMessageW(focus, WM_KILLFOCUS, 0, 0);
    SetFocus(hwnd);
  }
}

void SkinWindow::OpenSystemMenu(HWND hwnd, LPARAM point) {
  WindowRecord* rec = Record();
  if (!rec) return;
  int x = rec->rect.left + GetLowWord(point) + 5;
  int y = rec->rect.top + GetHighWord(point) + 10;
  HMENU menu = systemMenu;
  SkinWindowLoops loops = SkinWindowModalLoops();
  loops.moveLoop(hwnd);
  if (!AttachedTo(hwnd)) return;
  loops.systemMenu(hwnd, menu, x, y);
  if (!AttachedTo(hwnd)) return;
  loops.moveLoop(hwnd);
}

int32_t SkinWindow::HandleBorderResize(HWND hwnd, UINT message, LPARAM lParam) {
  if (resizeLocked || mouseCaptured) return 0;
  if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN) return 0;
  if (IsZoomed(hwnd)) return 0;
  BorderZone zone = BorderZoneAt(GetLowWord(lParam), GetHighWord(lParam), width, height);
  if (zone == BorderZone::kNone) return 0;
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(BorderZoneCursorId(zone))));
  if (hoveredControl != 0) Send(hoveredControl, hwnd, WM_PAINT, 0, 0);
  if (message == WM_LBUTTONDOWN && AttachedTo(hwnd)) {
    SkinWindowLoops loops = SkinWindowModalLoops();
    loops.sizeLoop(hwnd, static_cast<int>(zone));
  }
  return 1;
}

void SkinWindow::HandleWindowMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   int32_t* hit) {
  if (redrawLock) return;
  if (HandleBorderResize(hwnd, message, lParam)) return;
  if (!AttachedTo(hwnd)) return;

  if (mouseCaptured) {
    int32_t pressed = pressedControl;
    int32_t pressedId = 0;
    if (ControlRecord* r = kit_->Control(windowIndex, pressed)) pressedId = r->controlId;
    Send(pressed, hwnd, message, wParam, lParam);
    if (message != WM_LBUTTONUP) return;
    if (!AttachedTo(hwnd)) return;
    releasingCapture_ = true;
    ReleaseCapture();
    releasingCapture_ = false;
    int32_t outId = 0;
    int32_t out = HitTest(lParam, &outId);
    *hit = out;
    hitId_ = outId;
    pressed = PositionOf(pressedId);
    if (out != 0 && out == pressed) {
      Send(pressed, hwnd, MsgControlClick, 0, 0);
      if (!AttachedTo(hwnd)) return;
      if (pressedId == iconPicture->GetControlId()) {
        OpenSystemMenu(hwnd, lParam);
        if (!AttachedTo(hwnd)) return;
      }
      pressed = PositionOf(pressedId);
      if (pressed != 0 && !Fire(clickHandler, hwnd, pressed)) return;
    }
    pressedControl = 0;
    mouseCaptured = 0;
    return;
  }

  int32_t outId = 0;
  int32_t out = HitTest(lParam, &outId);

  // Leave: the control under the cursor changed.
  int32_t hovered = hoveredControl;
  if (hovered != out && hovered != 0) {
    ControlRecord* hr = kit_->Control(windowIndex, hovered);
    if (hr && (hr->visible & 1)) {
      Repaint(hovered, hwnd, 1);
      if (!AttachedTo(hwnd)) return;
      if (!Fire(mouseLeaveHandler, hwnd, hovered)) return;
      out = PositionOf(outId);
    }
  }

  if (out == 0) {
    if (message == WM_LBUTTONDOWN) {
      TakePlatformFocus(hwnd);
      if (!(dragLocked & 1) && AttachedTo(hwnd)) {
        SkinWindowLoops loops = SkinWindowModalLoops();
        loops.moveLoop(hwnd);
      }
      if (!AttachedTo(hwnd)) return;
    }
    hoveredControl = 0;
    return;
  }

  ControlRecord* rec = kit_->Control(windowIndex, out);
  if (!rec) return;
  if (message == WM_LBUTTONDOWN) {
    bool focusable =
        rec->tabStop != 0 && kit_->GetControlField(windowIndex, out, WordDisabled) == 0;
    if (focusable) {
      focusCues = 0;
      mouseCaptured = 1;
      pressedControl = out;
      SetCapture(hwnd);
      int32_t old = focusedControl;
      focusedControl = out;
      if (old != out && old != 0) {
        ControlRecord* orec = kit_->Control(windowIndex, old);
        if (orec && (orec->visible & 1)) {
          Repaint(old, hwnd, 2);
          if (!AttachedTo(hwnd)) return;
          if (!Fire(focusLostHandler, hwnd, old)) return;
        }
      }
      out = PositionOf(outId);
      if (out == 0) return;
      if (!Fire(focusGainedHandler, hwnd, out)) return;
      TakePlatformFocus(hwnd);
      if (!AttachedTo(hwnd)) return;
    } else if (!(dragLocked & 1)) {
      SkinWindowLoops loops = SkinWindowModalLoops();
      loops.moveLoop(hwnd);
      if (!AttachedTo(hwnd)) return;
    }
    out = PositionOf(outId);
    if (out == 0) return;
  }

  Send(out, hwnd, message, wParam, lParam);
  if (!AttachedTo(hwnd)) return;
  out = PositionOf(outId);
  if (out == 0) return;

  int32_t cursorId = kit_->GetControlField(windowIndex, out, WordCursor);
  if (cursorId != 0 && cursorId != CursorArrow) {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(cursorId)));
  }

  if (message == WM_MOUSEMOVE && out != hoveredControl) {
    if (mouseEnterHandler) {
      if (!Fire(mouseEnterHandler, hwnd, out)) return;
      out = PositionOf(outId);
      if (out == 0) return;
    }
    ControlRecord* r = kit_->Control(windowIndex, out);
    if (r && r->control && r->control->tooltip.has_value()) {
      std::optional<std::string> text = r->control->tooltip;
      r->control->ApplyControlTooltip(text);
      if (!AttachedTo(hwnd)) return;
      out = PositionOf(outId);
    }
  }
  hoveredControl = out;
  *hit = out;
  hitId_ = outId;
}

void SkinWindow::MouseSteps(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSELEAVE) {
    leaveTracking = 0;
    if (hoveredControl != 0) {
      int32_t h = hoveredControl;
      Repaint(h, hwnd, 1);
      if (!AttachedTo(hwnd)) return;
      hoveredControl = 0;
    }
    ReleaseCapture();
    return;
  }
  if (message == WM_MOUSEMOVE && leaveTracking == 0) {
    leaveTracking = StartMouseTracking(hwnd, TME_LEAVE);
  }
  int32_t hit = 0;
  hitId_ = 0;
  HandleWindowMouse(hwnd, message, wParam, lParam, &hit);
  if (!AttachedTo(hwnd)) return;
  int32_t hitId = hitId_;
  if (hit != 0) hit = PositionOf(hitId);  // a hook may have reordered the list

  switch (message) {
    case WM_LBUTTONDOWN:
      if (hit != 0) {
        if (wParam == static_cast<WPARAM>(SyntheticInputMarker)) {
          Send(hit, hwnd, WM_LBUTTONDBLCLK, wParam, lParam);
          if (!AttachedTo(hwnd)) return;
          hit = PositionOf(hitId);
          if (hit != 0) Fire(doubleClickHandler, hwnd, hit);
        } else {
          Fire(mouseDownHandler, hwnd, hit);
        }
      } else if (wParam == static_cast<WPARAM>(SyntheticInputMarker) && GetHighWord(lParam) < 25 &&
                 (captionButtonBits & kCaptionMaximizeBit)) {
        SkinWindowLoops loops = SkinWindowModalLoops();
        loops.moveLoop(hwnd);
        if (!AttachedTo(hwnd)) return;
        PostMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
        loops.moveLoop(hwnd);
      }
      break;
    case WM_LBUTTONUP:
      if (hit != 0) Fire(mouseUpHandler, hwnd, hit);
      break;
    case WM_RBUTTONDOWN:
      if (hit != 0) {
        if (hitId == iconPicture->GetControlId()) {
          OpenSystemMenu(hwnd, lParam);
          if (!AttachedTo(hwnd)) return;
          hit = PositionOf(hitId);
          if (hit == 0) return;
        }
        Fire(rightMouseDownHandler, hwnd, hit);
      }
      break;
    case WM_RBUTTONUP:
      if (hit != 0) Fire(rightMouseUpHandler, hwnd, hit);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void SkinWindow::HandleWindowKeyDown(HWND hwnd, WPARAM key, LPARAM lParam) {
  if (!kit_->CheckWindowIndex(windowIndex, focusedControl)) return;
  int32_t f = focusedControl;
  ControlRecord* rec = kit_->Control(windowIndex, f);
  int32_t id = rec->controlId;
  if (keyDownHandler) {
    KeyHook hook = keyDownHandler;
    if (hook(hwnd, id, key, lParam) != kHookPass) return;
    if (!AttachedTo(hwnd)) return;
    f = PositionOf(id);
    if (f == 0) return;
    rec = kit_->Control(windowIndex, f);
  }
  int32_t kind = rec->kind;
  if (kind == KindEditBox) {
    bool clip = CtrlHeld() && (key == 'A' || key == 'C' || key == 'V' || key == 'X');
    bool caret =
        key == VK_DELETE || key == VK_HOME || key == VK_END || key == VK_LEFT || key == VK_RIGHT;
    if (clip || caret) Send(f, hwnd, WM_CHAR, key, SyntheticInputMarker);
  } else if (key == VK_TAB) {
    if (CtrlHeld() && kind == KindScrollOrTab) Send(f, hwnd, MsgNextPage, 0, 0);
  } else if (key == VK_RETURN || key == VK_SPACE) {
    if ((rec->visible & 1) && kit_->GetControlField(windowIndex, f, WordDisabled) == 0) {
      Send(f, hwnd, MsgControlClick, 0, 0);
      if (!AttachedTo(hwnd)) return;
      f = PositionOf(id);
      if (f == 0) return;
      if (!Fire(clickHandler, hwnd, f)) return;
      f = PositionOf(id);
      if (f == 0) return;
      Send(f, hwnd, WM_PAINT, 0, -1);
    }
  }
  if (!AttachedTo(hwnd)) return;
  f = PositionOf(id);
  if (f != 0) Send(f, hwnd, WM_KEYDOWN, key, lParam);
}

void SkinWindow::HandleWindowKeyUp(HWND hwnd, WPARAM key, LPARAM lParam) {
  if (key != VK_TAB) {
    if (!kit_->CheckWindowIndex(windowIndex, focusedControl)) return;
    int32_t f = focusedControl;
    int32_t id = kit_->Control(windowIndex, f)->controlId;
    if (keyUpHandler) {
      KeyHook hook = keyUpHandler;
      if (hook(hwnd, id, key, lParam) != kHookPass) return;
      if (!AttachedTo(hwnd)) return;
      f = PositionOf(id);
      if (f == 0) return;
    }
    Send(f, hwnd, WM_KEYUP, key, lParam);
    return;
  }
  if (CtrlHeld()) return;

  WindowRecord* wrec = Record();
  if (!wrec) return;
  int32_t count = static_cast<int32_t>(wrec->controls.size());
  int32_t iconId = iconPicture->GetControlId();
  auto qualifies = [&](int p) {
    const ControlRecord& r = wrec->controls[static_cast<std::size_t>(p - 1)];
    return (r.visible & 1) && kit_->GetControlField(windowIndex, p, WordDisabled) == 0 &&
           r.tabStop != 0 && r.kind != KindCaptionButton && r.controlId != iconId;
  };
  int32_t old = focusedControl;
  int32_t next = NextTabPosition(count, old, qualifies);
  if (next == 0) return;  // nothing takes the focus: it stays where it is
  int32_t nextId = wrec->controls[static_cast<std::size_t>(next - 1)].controlId;
  focusedControl = next;
  if (old >= 1 && old <= count && (wrec->controls[static_cast<std::size_t>(old - 1)].visible & 1)) {
    Repaint(old, hwnd, 2);
    if (!AttachedTo(hwnd)) return;
    if (!Fire(focusLostHandler, hwnd, old)) return;
  }
  focusCues = 1;
  next = PositionOf(nextId);
  if (next == 0) return;
  Repaint(next, hwnd, -1);
  if (!AttachedTo(hwnd)) return;
  next = PositionOf(nextId);
  if (next == 0) return;
  if (!Fire(focusGainedHandler, hwnd, next)) return;
  TakePlatformFocus(hwnd);
}

int32_t SkinWindow::HandleWindowChar(HWND hwnd, WPARAM code, LPARAM lParam) {
  if (!kit_->CheckWindowIndex(windowIndex, focusedControl)) return 0;
  int32_t id = kit_->Control(windowIndex, focusedControl)->controlId;
  // The window takes UTF-16 characters; the controls take GBK bytes, a two-byte character as
  // two characters, lead byte first.
  std::string bytes;
  if (code < 0x80) {
    bytes.push_back(static_cast<char>(code));
  } else {
    std::u16string u(1, static_cast<char16_t>(code));
    bytes = Utf16ToGbk(u);
  }
  int32_t result = 0;
  for (unsigned char b : bytes) {
    WPARAM c = (code < 0x80) ? code : static_cast<WPARAM>(b);
    if (charHandler) {
      KeyHook hook = charHandler;
      int32_t r = hook(hwnd, id, c, lParam);
      if (r != kHookPass) {
        result = r;
        continue;
      }
      if (!AttachedTo(hwnd)) return 0;
    }
    int32_t f = PositionOf(id);
    if (f == 0) return 0;
    result = Send(f, hwnd, WM_CHAR, c, lParam);
    if (!AttachedTo(hwnd)) return result;
  }
  return result;
}

void SkinWindow::HandleWindowSysKeyDown(HWND hwnd, WPARAM key, LPARAM lParam) {
  // Mnemonics answer Alt + key only; F10 and other system keys without Alt pass by.
  if (!AltHeld(lParam)) return;
  std::vector<MnemonicEntry> table = mnemonics;  // a click may change the table
  for (const MnemonicEntry& e : table) {
    if (!MnemonicMatches(e.keyCode, static_cast<int>(key))) continue;
    int32_t p = kit_->FindControlIndex(windowIndex, e.controlId);
    if (p <= 0) continue;  // its control has left the window
    ControlRecord* rec = kit_->Control(windowIndex, p);
    if (!rec || !(rec->visible & 1) || kit_->GetControlField(windowIndex, p, WordDisabled) != 0)
      continue;
    Send(p, hwnd, MsgControlClick, 0, 0);
    if (!AttachedTo(hwnd)) return;
    p = PositionOf(e.controlId);
    if (p == 0) return;
    if (clickHandler) {
      rec = kit_->Control(windowIndex, p);
      ControlEventHook hook = clickHandler;
      hook(hwnd, e.controlId, rec->control, rec->kind);
      if (!AttachedTo(hwnd)) return;
    }
    p = PositionOf(e.controlId);
    if (p != 0) Send(p, hwnd, WM_PAINT, 0, -1);
    return;
  }
}

int32_t SkinWindow::HandleMnemonicMessage(WPARAM controlId, LPARAM keyCode) {
  return UpdateMnemonicTable(mnemonics, static_cast<int>(controlId), static_cast<int>(keyCode));
}

void SkinWindow::HandleWindowWheel(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* rec = Record();
  if (!rec) return;
  int x = GetLowWord(lParam) - rec->rect.left;
  int y = GetHighWord(lParam) - rec->rect.top;
  int32_t p = HitTest(static_cast<LPARAM>(PackPoint(x, y)), nullptr);
  if (p > 0) kit_->SendToControl(windowIndex, p, hwnd, message, wParam, lParam, 0);
}

int32_t SkinWindow::FocusWindowControl(int32_t controlId) {
  int32_t p = kit_->FindControlIndex(windowIndex, controlId);
  if (p <= 0) return 0;
  if (kit_->GetControlField(windowIndex, p, WordDisabled) == 1) return 0;
  ControlRecord* rec = kit_->Control(windowIndex, p);
  if (!rec || rec->tabStop == 0) return 0;
  WindowRecord* wrec = Record();
  HWND hwnd = wrec ? wrec->hwnd : nullptr;
  int32_t old = focusedControl;
  focusedControl = p;
  if (p != old && old != 0) {
    ControlRecord* orec = kit_->Control(windowIndex, old);
    if (orec && (orec->visible & 1)) Send(old, hwnd, WM_PAINT, 0, 2);
  }
  p = PositionOf(controlId);
  if (p == 0) return 0;
  Send(p, hwnd, WM_PAINT, 0, -1);
  hoveredControl = p;
  return p;
}

// ---------------------------------------------------------------------------------------------
// Size, timers, animations

void SkinWindow::HandleWindowSize(HWND hwnd, int32_t w, int32_t h) {
  if (w == 0 && h == 0) return;
  WindowRecord* rec = Record();
  if (!rec) return;
  width = w;
  height = h;
  BuildSurface(w, h, rec->backgroundDc, backgroundBitmap, backgroundPreviousBitmap,
               rec->backgroundGraphics);
  if (rec->alpha != -1 && rec->layeredDc) {
    BuildSurface(w, h, rec->layeredDc, layeredBitmap, layeredPreviousBitmap, rec->layeredGraphics);
  }
  if (sizeHandler) {
    SizeHook hook = sizeHandler;
    hook(hwnd, w, h);
    if (!AttachedTo(hwnd)) return;
  }
  RedrawSkinWindow(std::nullopt, static_cast<int64_t>(themeColour), 0);
}

int32_t SkinWindow::HandleWindowTimer(HWND hwnd, WPARAM id, LPARAM lParam) {
  if (id == kFadeTimerId) {
    WindowRecord* rec = Record();
    if (!rec) return 0;
    HDC target = rec->windowDc;
    if (rec->alpha != -1) {
      target = rec->layeredDc;
      UpdateLayeredSurface(hwnd, rec->layeredDc, width, height);
    }
    FadeTick tick = NextFadeTick(fadeAlpha);
    if (tick.finished) {
      redrawLock = 0;
      KillTimer(hwnd, kFadeTimerId);
      fadeAlpha = 0;
      return 0;
    }
    fadeAlpha = tick.alpha;
    BlendCopy(target, rec->composeDc, 0, 0, width, height, fadeAlpha > 255 ? 255 : fadeAlpha);
    return 0;
  }
  RouteControlTimer(hwnd, id, lParam);
  return 0;
}

void SkinWindow::RouteControlTimer(HWND hwnd, WPARAM id, LPARAM lParam) {
  if (redrawLock & 1) return;  // lost, not delayed
  int32_t w = GetLowWord(static_cast<int64_t>(id));
  int32_t c = GetHighWord(static_cast<int64_t>(id));
  // A tick belongs to the window it arrived on: an id naming another window's index is stale
  // and must not reach that window's control.
  if (w != windowIndex) return;
  if (!kit_->CheckWindowIndex(w, c)) return;
  kit_->SendToControl(w, c, hwnd, WM_TIMER, id, lParam, 1);
}

void SkinWindow::PlayCloseAnimation(int32_t style) {
  WindowRecord* rec = Record();
  if (!rec) return;
  HWND hwnd = rec->hwnd;
  redrawLock = 1;
  int32_t w = rec->Width(), h = rec->Height();
  if (rec->alpha == -1) {
    rec->layeredDc = CreateCompatibleDC(nullptr);
    BuildSurface(w, h, rec->layeredDc, layeredBitmap, layeredPreviousBitmap, rec->layeredGraphics);
    LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    SetWindowLongW(hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    AlphaBlend(rec->layeredDc, 5, 5, w - 10, h - 10, rec->composeDc, 5, 5, w - 10, h - 10,
               Blend(255));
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
  std::vector<ZoomFrame> zoom = style == 2 ? ZoomFrames(w, h) : std::vector<ZoomFrame>{};
  SkinWindowLoops loops = SkinWindowModalLoops();
  for (int32_t j = 1; j <= n; ++j) {
    if (g) gp::GdipGraphicsClear(g, clear);
    int32_t a = CloseFrameAlpha(a0, style, j);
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
      DrawWipeFrame(dc, w, h, a, WipeCut(style, w, h, j), style);
      loops.sleep(8);
    }
  }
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
  if (!(box.width > 1e-7f)) return;
  PixelRect px = ToPixelRect(box);
  if (erase)
    BitBlt(rec->composeDc, px.x, px.y, px.width, px.height, rec->backgroundDc, px.x, px.y, SRCCOPY);
  bool done = false;
  if (kit_->OsMajorVersion == 5) {
    HTHEME theme = OpenThemeData(rec->hwnd, L"TextStyle");
    if (theme) {
      int glow = 4;
      RECT tr{glow, 0, static_cast<LONG>(box.x + box.width), static_cast<LONG>(box.y + box.height)};
      HDC mem = CreateCompatibleDC(rec->composeDc);
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = px.width;
      bi.bmiHeader.biHeight = -px.height;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      void* bits = nullptr;
      HBITMAP dib = CreateDIBSection(rec->composeDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      HGDIOBJ old = dib ? SelectObject(mem, dib) : nullptr;
      BitBlt(mem, 0, 0, px.width, px.height, rec->composeDc, px.x, px.y, SRCCOPY);
      DTTOPTS opts{};
      opts.dwSize = sizeof(opts);
      opts.dwFlags = DTT_GLOWSIZE | DTT_COMPOSITED;
      opts.iGlowSize = glow;
      std::wstring wide = AnsiToWide(text);
      DrawThemeTextEx(theme, mem, 8, 0, wide.c_str(), -1, DT_SINGLELINE, &tr, &opts);
      BitBlt(rec->composeDc, px.x, px.y, px.width, px.height, mem, 0, 0, SRCCOPY);
      if (old) SelectObject(mem, old);
      if (dib) DeleteObject(dib);
      DeleteDC(mem);
      CloseThemeData(theme);
      done = true;
    }
  }
  if (!done) {
    uint32_t colour = kit_->IsAreaDark(windowIndex, box) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    DrawSkinText(box, rec->composeGraphics, text, kit_->DefaultFont, ColorToArgb(colour, 225), 3, 3,
                 0, 0, 3);
  }
  if (present) kit_->RecomposeWindowArea(windowIndex, box, 1, 0);
}

void SkinWindow::LayoutCaptionButtons(int32_t inset) {
  if (captionButtonBits == 0) return;
  std::vector<int> xs = LayoutCaptionButtonXs(
      captionButtonBits, static_cast<int>(captionButtons.size()), width, inset);
  for (std::size_t i = 0; i < captionButtons.size() && i < xs.size(); ++i) {
    captionButtons[i]->MoveControl(xs[i], inset + 1);
  }
}

int32_t SkinWindow::SetCaptionButtonState(int32_t buttonId, int32_t what,
                                          const CaptionButtonValue& value) {
  SkinCaptionButton* button = nullptr;
  for (auto& b : captionButtons) {
    if (b && b->GetCaptionButtonId() == buttonId) {
      button = b.get();
      break;
    }
  }
  if (!button) return 0;
  switch (what) {
    case 1:
      if (const int32_t* flag = std::get_if<int32_t>(&value)) button->ControlDisabled(*flag != 0);
      break;
    case 2:
      if (const std::string* text = std::get_if<std::string>(&value))
        button->ControlTooltip(*text, 0);
      break;
    case 3:
      if (const RectF* r = std::get_if<RectF>(&value)) {
        button->MoveControl(static_cast<int32_t>(r->x), static_cast<int32_t>(r->y),
                            static_cast<int32_t>(r->width), static_cast<int32_t>(r->height), 1);
      }
      break;
    default: break;
  }
  return 0;
}

int32_t SkinWindow::GetCaptionButtonIdByControl(int32_t controlId) const {
  for (const auto& b : captionButtons) {
    if (b && b->GetControlId() == controlId) return b->GetCaptionButtonId();
  }
  return 0;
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
    gp::GdipGraphicsClear(g, ColorToArgb(themeColour, 255));
    if (image && rec.styleValue == 0) {
      gp::GdipDrawImageRect(g, image, static_cast<float>(m), static_cast<float>(m),
                            static_cast<float>(iw), static_cast<float>(ih));
      if (edgeBands != 0) {
        FillGradientRect(g, BottomEdgeBand(m, iw, ih), ColorToArgb(themeColour, 0),
                         ColorToArgb(themeColour, 255), 1);
        FillGradientRect(g, RightEdgeBand(m, iw, ih), ColorToArgb(themeColour, 0),
                         ColorToArgb(themeColour, 255), 0);
      }
    } else if (image) {
      gp::GdipDrawImageRect(g, image, inner.x, inner.y, inner.width, inner.height);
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

void SkinWindow::Present(WindowRecord& rec) {
  if (rec.alpha == -1) {
    BitBlt(rec.windowDc, 0, 0, width, height, rec.composeDc, 0, 0, SRCCOPY);
  } else {
    BitBlt(rec.layeredDc, 0, 0, width, height, rec.composeDc, 0, 0, SRCCOPY);
    UpdateLayeredSurface(rec.hwnd, rec.layeredDc, width, height);
  }
}

int32_t SkinWindow::RedrawSkinWindow(const std::optional<std::string>& imageBytes,
                                     std::optional<int64_t> colour, int32_t fadeIn) {
  WindowRecord* rec = Record();
  if (!rec || !rec->windowDc) return 0;
  HWND hwnd = rec->hwnd;
  redrawLock = 1;
  if (imageBytes) backgroundImage.LoadImageFromBytes(*imageBytes);
  bool hasImage = backgroundImage.GetImageHandle() != nullptr;
  if ((!colour || *colour == -1) && hasImage) {
    IntPoint p = ThemePixel(backgroundImage.GetImageWidth(), backgroundImage.GetImageHeight());
    themeColour = ConvertArgbToColorRef(backgroundImage.GetImagePixel(p.x, p.y), nullptr);
  } else if (colour && *colour != -1) {
    themeColour = static_cast<uint32_t>(*colour);
  }
  int32_t m = Inset(hwnd);

  ComposeBackground(*rec, m);

  if (paintBackgroundHandler) {
    PaintHook hook = paintBackgroundHandler;
    hook(hwnd, rec->backgroundGraphics, rec->backgroundDc, width, height);
    rec = Record();
    if (!rec || !AttachedTo(hwnd)) return 0;
  }
  BitBlt(rec->composeDc, 0, 0, width, height, rec->backgroundDc, 0, 0, SRCCOPY);

  if (cornerRadius != 1) {
    if (captionButtonBits & kCaptionIconBit) {
      SkinImage icon;
      if (GpImage* img = icon.LoadImageFromIcon(GetWindowIcon(hwnd))) {
        if (rec->backgroundGraphics) {
          gp::GdipDrawImageRectRect(rec->backgroundGraphics, img, static_cast<float>(m + 6),
                                    static_cast<float>(m + 6), 16, 16, 0, 0,
                                    static_cast<float>(icon.GetImageWidth()),
                                    static_cast<float>(icon.GetImageHeight()), Gdiplus::UnitPixel,
                                    nullptr, nullptr, nullptr);
        }
        BitBlt(rec->composeDc, m + 6, m + 6, 16, 16, rec->backgroundDc, m + 6, m + 6, SRCCOPY);
      }
      icon.ReleaseImage();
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

  if (cornerRadius != 1) {
    if (rec->alpha == -1) SetRoundWindowRegion(hwnd, width, height, m, cornerRadius);
    kit_->DrawWindowOutline(windowIndex, width, height, m, cornerRadius);
    if (rec->alpha != -1 && m > 0 && rec->composeGraphics) {
      RectF inner{static_cast<float>(m), static_cast<float>(m), static_cast<float>(width - 2 * m),
                  static_cast<float>(height - 2 * m)};
      DrawWindowShadow(rec->composeGraphics, inner, cornerRadius);
    }
  }

  if (fadeIn != 0) {
    kit_->StartControlTimer(hwnd, kFadeTimerId);
    return 1;
  }
  Present(*rec);
  redrawLock = 0;
  return 1;
}

void SkinWindow::RepaintWindowControls(std::optional<int32_t> controlId, bool standalone) {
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
  RectF all{0, 0, static_cast<float>(width), static_cast<float>(height)};
  int32_t n = static_cast<int32_t>(rec->controls.size());
  for (int32_t p = 1; p <= n; ++p) {
    rec = Record();
    if (!rec || p > static_cast<int32_t>(rec->controls.size())) return;
    const ControlRecord& c = rec->controls[static_cast<std::size_t>(p - 1)];
    if (!(c.visible & 1)) continue;
    if (!RectsOverlap(c.rect, all)) continue;
    kit_->SendToControl(windowIndex, p, c.hwnd, WM_PAINT, 0, -1, flag);
  }
}

}  // namespace kelvra
