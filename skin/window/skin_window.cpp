// SkinWindow, the window object: creation, attach and detach, the window procedure that routes
// the window's messages, size changes and the properties. The input handlers are in
// skin_window_input.cpp, the drawing and the animations in skin_window_paint.cpp.
#include "skin/window/skin_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "core/text/text_convert.h"

namespace kelvra {

namespace {

constexpr wchar_t kObjectProperty[] = L"addr_wnd";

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
// Routines that need no object

void GetWorkArea(WorkArea& area) {
  RECT r{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) {
    area = WorkAreaFromRect(r.left, r.top, r.right, r.bottom);
  }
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

// ---------------------------------------------------------------------------------------------
// Object

SkinWindow::SkinWindow(SkinKit& kit) : kit_(&kit) {
  iconPicture = std::make_unique<WindowIconPicture>(kit);
}

SkinWindow::~SkinWindow() {
  // DestroySkinWindow: the owned members go; the attachment is the detach's. An object that
  // goes while still attached is detached first, so that the window's procedure never reaches a
  // destroyed object and its window record (DCs, DIB sections, graphics, controls, timers)
  // leaves the table. A copy never owned the attachment and leaves the window alone.
  if (previousWindowProc) {
    if (WindowRecord* rec = Record()) DetachSkinWindow(rec->hwnd);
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
  copy->tooltipsOn = tooltipsOn;
  copy->fadeAlpha = fadeAlpha;
  copy->captionButtonBits = captionButtonBits;
  // Both objects share the one GDI+ image; it goes with the last of them.
  copy->backgroundImage.ShareImageOf(backgroundImage);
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

  // A window opened again from the same picture file copies the picture decoded before.
  backgroundImage.LoadKeptImageFromBytes(imageBytes);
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

  tooltipsOn = true;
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

  // The caption buttons made now wait, like the rest, for the first full redraw.
  DeferRedrawWhileHidden();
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
    // The surfaces go with the attachment: the controls leave without the area under each
    // being composed again.
    const int32_t lock = redrawLock;
    redrawLock = 1;
    while (!live->controls.empty()) {
      int32_t id = live->controls.back().controlId;
      std::size_t before = live->controls.size();
      kit_->RemoveControlRecord(windowIndex, id);
      if (live->controls.size() >= before) live->controls.pop_back();  // never loop forever
    }
    redrawLock = lock;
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

  if (live && live->hwnd == hwnd) kit_->StopTimersOf(hwnd);
  if (tooltipWindow) DestroyWindow(tooltipWindow);
  tooltipWindow = nullptr;
  tooltipsOn = false;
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
    case WM_SHOWWINDOW:
      if (wParam) FlushPendingRedraw();
      return tail();
    case WM_ERASEBKGND: {
      // The paint that follows copies the whole update area from the composed picture: a fill
      // of it first would only be covered again. (A child asking for the background under it
      // passes its own device context and gets it drawn.)
      WindowRecord* rec = Record();
      if (rec && rec->composeDc && rec->alpha == -1 &&
          WindowFromDC(reinterpret_cast<HDC>(wParam)) == hwnd)
        return tail(1, true);
      return tail();
    }
    case WM_PAINT: {
      FlushPendingRedraw();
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
      if (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) FlushPendingRedraw();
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
// Size

void SkinWindow::HandleWindowSize(HWND hwnd, int32_t w, int32_t h) {
  if (w == 0 && h == 0) return;
  WindowRecord* rec = Record();
  if (!rec) return;
  // The first showing of a window made at its final size brings a WM_SIZE of the size it was
  // laid out and drawn at: a shown window whose picture is complete for that size and state
  // keeps it.
  const bool zoomed = IsZoomed(hwnd) != FALSE;
  if (sized_ && sizedWidth_ == w && sizedHeight_ == h && sizedZoomed_ == zoomed && width == w &&
      height == h && !rec->redrawPending && IsWindowVisible(hwnd))
    return;
  sized_ = true;
  sizedWidth_ = w;
  sizedHeight_ = h;
  sizedZoomed_ = zoomed;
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

// ---------------------------------------------------------------------------------------------
// Caption buttons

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

}  // namespace kelvra
