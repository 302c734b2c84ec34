// SkinWindow: the skinned window container. Attached to a top-level window it draws the window
// borderless with its background image, theme colour, frame, caption and caption buttons, keeps
// the windowless controls registered in the window, delivers mouse, keyboard, wheel and timer
// input to them and reports what happens through typed hooks. Messages it does not end itself
// go on to the window's previous procedure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "skin/base/caption_button.h"
#include "skin/base/skin_control.h"
#include "skin/base/skin_kit.h"
#include "skin/base/window_record.h"
#include "skin/window/stretched_background.h"
#include "skin/window/window_outline.h"
#include "skin/window/window_rules.h"

namespace kelvra {

// Hook results: kHookPass lets the container's default handling go on; any other value means
// handled (for the raw hook: the window procedure's answer).
constexpr int32_t kHookPass = -1;

using RawMessageHook =
    std::function<LRESULT(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)>;
using PaintHook =
    std::function<void(HWND hwnd, GpGraphics* graphics, HDC dc, int32_t width, int32_t height)>;
using SizeHook = std::function<void(HWND hwnd, int32_t width, int32_t height)>;
using ControlEventHook =
    std::function<void(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind)>;
using KeyHook = std::function<int32_t(HWND hwnd, int32_t controlId, WPARAM code, LPARAM lParam)>;

// Options of CreateSkinWindow; an omitted option takes its default.
struct SkinWindowOptions {
  std::optional<uint32_t> themeColour;       // COLORREF; default: the image pixel at 85 %
  std::optional<int32_t> captionButtonBits;  // default: 1 | 2 | 4 and 8 / 16 from the style
  std::optional<int32_t> alpha;              // default -1: opaque window
  std::optional<int32_t> styleValue;         // default 0
  std::optional<int32_t> cornerValue;        // default 5
  std::optional<int32_t> drawOption;         // default 1
  std::optional<int32_t> resizeLocked;       // default 0
  std::optional<int32_t> dragLocked;         // default 0
  std::optional<int32_t> edgeBands;          // default 1
  std::optional<RectI> sliceRect;            // default empty; kept only for corner value 1
};

// The modal loops and waits the container starts. The defaults run the platform's loops; tests
// replace them to see what would have started.
struct SkinWindowLoops {
  std::function<void(HWND hwnd)> moveLoop;            // drag by the caption
  std::function<void(HWND hwnd, int zone)> sizeLoop;  // size from a border zone
  std::function<void(HWND hwnd, HMENU menu, int x, int y)> systemMenu;
  std::function<void(int milliseconds)> sleep;  // animation frame waits
};
SkinWindowLoops& SkinWindowModalLoops();
void ResetSkinWindowModalLoops();

// The window-icon area of the caption: a picture control without an image, registered with the
// tab stop. It paints nothing itself; the full redraw paints the icon under it.
class WindowIconPicture : public SkinControl {
 public:
  explicit WindowIconPicture(SkinKit& kit) : SkinControl(kit) {}
  ~WindowIconPicture() override;
  std::unique_ptr<SkinControl> Copy() const override;
  int32_t CreateIconPicture(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height);
  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;
};

// The value of SetCaptionButtonState: a disabled flag (what 1), a tooltip text (what 2) or a
// new rectangle (what 3).
using CaptionButtonValue = std::variant<int32_t, std::string, RectF>;

// The object's code lies in three files: skin_window.cpp (creation, attach and detach, the
// window procedure, size changes, properties), skin_window_input.cpp (mouse, hit test, border
// resize, keyboard, Tab, mnemonics, wheel, focus) and skin_window_paint.cpp (surfaces,
// background, full redraw, caption, control repaint, fades and close animations).
class SkinWindow : public SkinWindowObject {
 public:
  explicit SkinWindow(SkinKit& kit);
  ~SkinWindow() override;  // DestroySkinWindow
  std::unique_ptr<SkinWindow> CopySkinWindow() const;

  SkinKit& Kit() const { return *kit_; }

  // ---- creation, attach, detach, window procedure ----
  // Attaches the object to hwnd (letting go of an earlier attachment) with the background
  // image (the bytes of a picture file) and the options, makes the tooltip window and draws
  // the window.
  void CreateSkinWindow(HWND hwnd, const std::string& imageBytes,
                        const SkinWindowOptions& options = {});
  // Enters the window into the kit's table, builds its drawing surfaces, installs the window
  // procedure, makes the caption buttons and draws the window (alpha -1: opaque window).
  void AttachSkinWindow(HWND hwnd, int32_t styleValue, int32_t drawOption, int32_t alpha);
  // Stretches the background picture to the window's present inner size now, for the first
  // full redraw to copy: for a hidden window whose showing should not wait for it.
  void PrepareBackground();
  // Process-wide: whether the full redraw of a hidden window waits until it is shown (off by
  // default; the program turns it on so that nothing is drawn twice before a window appears).
  static void DeferHiddenRedraws(bool on);
  static LRESULT CALLBACK SkinWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Gives the window its previous procedure back, removes its controls and its table entry
  // (the later windows move down one index) and releases the surfaces.
  void DetachSkinWindow(HWND hwnd);
  // Detaches the window the object is attached to, if any.
  void DetachAttachedWindow();
  // WM_SIZE: rebuilds the surfaces at the new size, runs the size hook and redraws.
  void HandleWindowSize(HWND hwnd, int32_t width, int32_t height);

  // ---- input ----
  // A mouse message after the border-resize check: capture and click of the pressed control,
  // leave and enter of the control under the cursor, focus on a press, the caption drag. *hit
  // receives the position of the control under the cursor (0 for the background).
  void HandleWindowMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int32_t* hit);
  // Keys go to the focused control after the key hooks; Enter and Space click it, Ctrl+Tab
  // turns a tab control's page, Tab (on key up) moves the focus to the next tab stop.
  void HandleWindowKeyDown(HWND hwnd, WPARAM key, LPARAM lParam);
  void HandleWindowKeyUp(HWND hwnd, WPARAM key, LPARAM lParam);
  // A UTF-16 character goes to the focused control as GBK bytes, one message per byte; the
  // result is the control's (or the character hook's) answer to the last byte.
  int32_t HandleWindowChar(HWND hwnd, WPARAM code, LPARAM lParam);
  // Alt + key clicks the visible, enabled control registered for that key.
  void HandleWindowSysKeyDown(HWND hwnd, WPARAM key, LPARAM lParam);
  // MsgRegisterMnemonic: registers (key code nonzero) or removes (0) the control's mnemonic.
  int32_t HandleMnemonicMessage(WPARAM controlId, LPARAM keyCode);
  // The wheel goes to the control under the pointer (lParam in screen coordinates).
  void HandleWindowWheel(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Over a border zone of a resizable, not maximised window: sets the sizing cursor and, on a
  // left press, starts the size loop. 1 when the pointer is over a border zone (the message
  // goes no further), else 0.
  int32_t HandleBorderResize(HWND hwnd, UINT message, LPARAM lParam);
  // Gives the focus to an enabled tab-stop control; its position, 0 when it cannot take it.
  int32_t FocusWindowControl(int32_t controlId);

  // ---- drawing ----
  // Full redraw; a colour of -1 counts as absent. 1 when drawn or the fade-in started. With
  // DeferHiddenRedraws on, a hidden window is only marked and drawn once, as it is shown.
  int32_t RedrawSkinWindow(const std::optional<std::string>& imageBytes = std::nullopt,
                           std::optional<int64_t> colour = std::nullopt, int32_t fadeIn = 0);
  // Replaces the background image handle when one is given; returns the handle held.
  GpImage* WindowBackgroundImage(std::optional<GpImage*> image = std::nullopt);
  // Draws the caption text into the back buffer (erase 1: over the cached background first;
  // present 1: recomposes and shows the caption area).
  void DrawWindowCaption(const std::string& text, int32_t erase = 0, int32_t present = 0);
  // Moves the caption buttons to their places for the current width.
  void LayoutCaptionButtons(int32_t inset);
  // Paints one visible control (by id) or every visible control of the window.
  void RepaintWindowControls(std::optional<int32_t> controlId = std::nullopt,
                             bool standalone = false);
  // WM_TIMER: a tick of the window's fade-in, else a control's timer, which goes to that
  // control unless the window is redrawing. Returns 0.
  int32_t HandleWindowTimer(HWND hwnd, WPARAM id, LPARAM lParam);
  // Shows the window from the back buffer, fading it in when animate is 1.
  void ShowWindowWithFade(int32_t animate);
  // The close animation style played on WM_CLOSE (0 none, 1 fade, 2 zoom, others wipes).
  void SetCloseAnimation(int32_t style);

  // ---- properties ----
  // The operations with an optional value store a given value and return the current one.
  // Layered alpha (-1 for an opaque window, which keeps -1); a change redraws.
  int32_t WindowOpacity(std::optional<int32_t> alpha = std::nullopt);
  // Background style: 0 draws the image at its own size (with the edge bands), 1 stretches it
  // over the window; a change redraws.
  int32_t WindowStyleValue(std::optional<int32_t> value = std::nullopt);
  // 1 no frame, 0 square, other values rounded; a change redraws unless redraw is 0.
  int32_t WindowCornerRadius(std::optional<int32_t> value = std::nullopt,
                             std::optional<int32_t> redraw = std::nullopt);
  // Changes the caption button with that id (4 close, 8 maximise, 16 minimise, 32-256 user):
  // what 1 disables or enables it, what 2 sets its tooltip, what 3 moves it. Returns 0.
  int32_t SetCaptionButtonState(int32_t buttonId, int32_t what, const CaptionButtonValue& value);
  // The button id of the caption button with that control id, 0 when none.
  int32_t GetCaptionButtonIdByControl(int32_t controlId) const;
  // 1 when the border resizes the window.
  int32_t WindowResizable(std::optional<int32_t> resizable = std::nullopt);
  // Bit 0 set: a press on the background does not move the window.
  int32_t WindowDragLocked(std::optional<int32_t> locked = std::nullopt);
  // Whether the controls fade their new looks in (nonzero) or change at once.
  int32_t WindowDrawOption(std::optional<int32_t> value = std::nullopt);

  // ---- hooks ----
  void SetWindowMessageHook(RawMessageHook hook, bool enable);
  void SetPaintBackgroundHandler(PaintHook hook) { paintBackgroundHandler = std::move(hook); }
  void SetPaintFrameHandler(PaintHook hook) { paintFrameHandler = std::move(hook); }
  void SetSizeHandler(SizeHook hook) { sizeHandler = std::move(hook); }
  void SetMouseLeaveHandler(ControlEventHook hook) { mouseLeaveHandler = std::move(hook); }
  void SetMouseEnterHandler(ControlEventHook hook) { mouseEnterHandler = std::move(hook); }
  void SetMouseDownHandler(ControlEventHook hook) { mouseDownHandler = std::move(hook); }
  void SetMouseUpHandler(ControlEventHook hook) { mouseUpHandler = std::move(hook); }
  void SetClickHandler(ControlEventHook hook) { clickHandler = std::move(hook); }
  void SetDoubleClickHandler(ControlEventHook hook) { doubleClickHandler = std::move(hook); }
  void SetRightMouseDownHandler(ControlEventHook hook) { rightMouseDownHandler = std::move(hook); }
  void SetRightMouseUpHandler(ControlEventHook hook) { rightMouseUpHandler = std::move(hook); }
  void SetKeyDownHandler(KeyHook hook) { keyDownHandler = std::move(hook); }
  void SetKeyUpHandler(KeyHook hook) { keyUpHandler = std::move(hook); }
  void SetCharHandler(KeyHook hook) { charHandler = std::move(hook); }
  void SetFocusGainedHandler(ControlEventHook hook) { focusGainedHandler = std::move(hook); }
  void SetFocusLostHandler(ControlEventHook hook) { focusLostHandler = std::move(hook); }

  // Links the window to the object (property "addr_wnd", the record's objectRef); returns the
  // window procedure to install.
  WNDPROC RegisterWindowObject(HWND hwnd);

  // The window's record, or nullptr when the object is not attached.
  WindowRecord* Record() const;
  // The topmost visible control under a client point (lParam form); 0 for the background.
  int32_t HitTest(LPARAM point, int32_t* controlId) const;
  // The window icon area (for tests and the click handlers).
  WindowIconPicture& IconPicture() { return *iconPicture; }

  // Owned members beyond the base data.
  std::unique_ptr<WindowIconPicture> iconPicture;

  // Hooks.
  ControlEventHook mouseEnterHandler, mouseLeaveHandler, mouseDownHandler, mouseUpHandler,
      clickHandler, rightMouseDownHandler, rightMouseUpHandler, doubleClickHandler,
      focusGainedHandler, focusLostHandler;
  SizeHook sizeHandler;
  KeyHook keyDownHandler, keyUpHandler, charHandler;
  PaintHook paintBackgroundHandler, paintFrameHandler;
  RawMessageHook messageHook;

 private:
  LRESULT ForwardWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT result, bool endHere, WNDPROC previous);
  LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void MouseSteps(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void WindowPosChanging(HWND hwnd, WINDOWPOS* pos, bool* ended);
  void MinMaxInfo(MINMAXINFO* info);

  // Whether the object is still attached to hwnd (a hook may have destroyed the window).
  bool AttachedTo(HWND hwnd) const;
  // The current position of the control with that id, 0 when it left the window.
  int32_t PositionOf(int32_t controlId) const;
  int32_t Send(int32_t position, HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam,
               int32_t standalone = 1);
  void Repaint(int32_t position, HWND hwnd, LPARAM occasion);
  // Fires a control event for the control at the position; false when afterwards the window
  // is no longer attached.
  bool Fire(const ControlEventHook& hook, HWND hwnd, int32_t position);
  void TakePlatformFocus(HWND hwnd);
  void OpenSystemMenu(HWND hwnd, LPARAM point);
  void RefreshRect(HWND hwnd);
  int32_t Inset(HWND hwnd) const;

  void BuildCaptionButtons(HWND hwnd, int32_t width);
  void FadeWindowIn(int32_t animate);
  void PlayCloseAnimation(int32_t style);
  void DrawWipeFrame(HDC animation, int32_t width, int32_t height, int32_t alpha, int32_t cut,
                     int32_t style);
  void ComposeBackground(WindowRecord& rec, int32_t inset);
  // Whether the full redraw stretches the background picture to the inner size (an opaque
  // window with a style other than 0).
  bool StretchesBackground(const WindowRecord& rec) const;
  void ReleaseLayeredBuffer(WindowRecord& rec);
  void Present(WindowRecord& rec);
  // Runs the full redraw that waited for the window's showing, if one waits.
  void FlushPendingRedraw();
  // With deferred redraws on and the window hidden: marks its full redraw as waiting, so that
  // what is made in it before it is shown is drawn once, by that redraw.
  void DeferRedrawWhileHidden();
  void RouteControlTimer(HWND hwnd, WPARAM id, LPARAM lParam);

  SkinKit* kit_;
  bool releasingCapture_ = false;
  bool flushingRedraw_ = false;
  // The size and state of the last WM_SIZE handled.
  bool sized_ = false, sizedZoomed_ = false;
  int32_t sizedWidth_ = 0, sizedHeight_ = 0;
  int32_t hitId_ = 0;  // control id of the last mouse hit
  StretchedBackground stretchedBackground_;
  OwnSizeBackground ownSizeBackground_;
  WindowOutline outline_;
};

// ---- routines of the container that need no object ----
// BeginPaint, copy of the update rectangle from the source DC, EndPaint.
void PaintUpdateArea(HWND hwnd, HDC source);
// SPI_GETWORKAREA as left, top, width + 1, height + 1; unchanged on failure.
void GetWorkArea(WorkArea& area);
// TrackMouseEvent; nonzero when tracking is on.
int32_t StartMouseTracking(HWND hwnd, DWORD flags);
// The window's text, GBK, at most 255 bytes (whole characters).
std::string GetWindowTitle(HWND hwnd);
// Builds (or rebuilds) one drawing surface: a 32-bit bottom-up DIB section in the DC with a
// GDI+ graphics on it (anti-alias, anti-alias grid-fit text).
void BuildSurface(int32_t width, int32_t height, HDC dc, HBITMAP& dib, HGDIOBJ& previous,
                  GpGraphics*& graphics);
void ReleaseSurface(HDC& dc, HBITMAP& dib, HGDIOBJ& previous, GpGraphics*& graphics);
void SetRoundWindowRegion(HWND hwnd, int32_t width, int32_t height, int32_t inset, int32_t corner);
// The style bits are written only when none of them is set yet.
void AddWindowStyleBits(HWND hwnd, LONG bits, bool extended);
void DrawNineSliceImage(GpGraphics* g, GpImage* image, const RectF& dest, const RectF& centre);
void DrawBackgroundImage(GpGraphics* g, const SkinImage& image, const RectF& dest, int32_t corner,
                         uint32_t colour, int32_t mode = 0,
                         Gdiplus::GpImageAttributes* attributes = nullptr, int32_t fade = 0);
RectF RectToRectF(const RectI& r);
// After a window moved from oldIndex to newIndex in the window table: the running control
// timers of its controls, whose ids carry the window index, run on under the new index at the
// intervals they were started with (SkinKit::MoveTimer).
void RenumberControlTimers(SkinKit& kit, HWND hwnd, int32_t oldIndex, int32_t newIndex,
                           int32_t controlCount);

}  // namespace kelvra
