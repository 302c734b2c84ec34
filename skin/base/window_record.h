// The records through which a module's toolkit finds its skinned windows and their controls:
// `WindowRecord` (one per attached window, in the module's `WindowTable`), `ControlRecord`
// (one per registered control, in z-order: first = bottom, last = top) and the data of the
// window object (`SkinWindowObject`) that the toolkit base reads and writes. The container
// (`SkinWindow`, skin/window) derives from `SkinWindowObject` and owns its behaviour.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skin/base/gdiplus_api.h"
#include "skin/base/skin_image.h"
#include "skin/base/skin_types.h"

namespace kelvra {

class SkinControl;
class SkinCaptionButton;
class SkinKit;

// One entry of a window's control list.
struct ControlRecord {
  HWND hwnd = nullptr;             // the parent window, as passed to RegisterControl
  RectF rect;                      // the window's own copy of the control's rectangle
  int32_t controlId = 0;           // unique within the window
  SkinControl* control = nullptr;  // the control object: message procedure, operations, fields
  int32_t kind = 0;                // SkinControlKind
  int32_t visible = 0;             // bit 0 set = painted, hit-tested and sent ordinary messages
  int32_t tabStop = 0;             // 1 = takes a left press, the capture and the Tab focus
};

// The numbers under which SkinKit::GetWindowField / SetWindowField reach the window object's
// integer fields (the controls and the kit read the window's state this way). Handles, images
// and owned members are reached only as typed members; any other number reads 0 and writes
// nothing.
enum WindowWord : int {
  WordWindowIndex = 2,         // `windowIndex`: the window's 1-based place in the window table
  WordFocusedControl = 3,      // `focusedControl`: position of the focused control, 0 = none
  WordHoveredControl = 4,      // `hoveredControl`: position of the control under the mouse
  WordPressedControl = 5,      // `pressedControl`: position of the control holding the capture
  WordRedrawLock = 6,          // `redrawLock`: 1 while no control repaints or area recomposes
  WordThemeColour = 7,         // `themeColour`: the window's theme colour as a COLORREF
  WordMouseCaptured = 8,       // `mouseCaptured`: 1 while a control holds the mouse capture
  WordCornerRadius = 9,        // `cornerRadius`: 1 no frame, 0 square, other values rounded
  WordFocusCues = 10,          // `focusCues`: 1 after the focus moved by Tab (focus frame shown)
  WordFadeAlpha = 18,          // `fadeAlpha`: the alpha the window's fade-in has reached
  WordCaptionButtonBits = 19,  // `captionButtonBits`: the caption parts (kCaption*Bit)
  WordCloseAnimation = 27,     // `closeAnimation`: the close animation style, 0 = none
  WordResizeLocked = 28,       // `resizeLocked`: 1 when the border does not resize the window
  WordDragLocked = 29,         // `dragLocked`: bit 0 set when the window does not move by drag
  WordEdgeBands = 30,          // `edgeBands`: 1 when the background image fades into the theme
  WordLeaveTracking = 48,      // `leaveTracking`: 1 while the mouse-leave tracking is on
};

// A mnemonic entry of a window: Alt + key clicks the control with that id.
struct MnemonicEntry {
  int32_t keyCode = 0;
  int32_t controlId = 0;
};

// The data of a skinned window object. Positions are 1-based control indexes, 0 = none.
class SkinWindowObject {
 public:
  SkinWindowObject() = default;
  virtual ~SkinWindowObject();
  SkinWindowObject(const SkinWindowObject&) = delete;
  SkinWindowObject& operator=(const SkinWindowObject&) = delete;

  // The integer field under number n (WindowWord); 0 / false for a number that names no
  // integer field.
  int32_t GetWord(int n) const;
  bool SetWord(int n, int32_t value);

  WNDPROC previousWindowProc = nullptr;  // 0 while not attached
  int32_t windowIndex = 0;
  int32_t focusedControl = 0;
  int32_t hoveredControl = 0;
  int32_t pressedControl = 0;
  int32_t redrawLock = 0;    // 1: no control repaint and no area recomposition
  uint32_t themeColour = 0;  // COLORREF
  int32_t mouseCaptured = 0;
  int32_t cornerRadius = 5;  // 1 no frame, 0 square frame, other values rounded
  int32_t focusCues = 0;     // 1 after the focus moved by Tab
  HBITMAP composeBitmap = nullptr;
  HBITMAP backgroundBitmap = nullptr;
  HBITMAP layeredBitmap = nullptr;
  HGDIOBJ composePreviousBitmap = nullptr;
  HGDIOBJ backgroundPreviousBitmap = nullptr;
  HGDIOBJ layeredPreviousBitmap = nullptr;
  HWND tooltipWindow = nullptr;  // "tooltips_class32", TTS_ALWAYSTIP; null when none
  // Set by the container: the tooltip window is made as the first tooltip is set (making it
  // costs a top-level window, which most windows never show).
  bool tooltipsOn = false;
  // The tooltip window; made now when tooltips are on and there is none yet.
  HWND TooltipWindow();
  int32_t fadeAlpha = 0;
  int32_t captionButtonBits = 0;
  SkinImage backgroundImage;
  int32_t width = 0, height = 0;  // the window's size (`size`)
  HMENU systemMenu = nullptr;
  std::vector<std::unique_ptr<SkinCaptionButton>> captionButtons;
  std::vector<MnemonicEntry> mnemonics;
  RectI sliceMargins;
  int32_t closeAnimation = 0;
  int32_t resizeLocked = 0;
  int32_t dragLocked = 0;
  int32_t edgeBands = 1;
  int32_t leaveTracking = 0;
};

// One attached skinned window of a module.
struct WindowRecord {
  RectI rect;                     // screen rectangle from GetWindowRect
  WNDPROC procAddress = nullptr;  // the installed window procedure
  SkinWindowObject* objectRef = nullptr;
  int32_t drawOption = 1;  // control-fade option: nonzero = controls fade their new looks in
  int32_t styleValue = 0;
  int32_t alpha = -1;  // -1 ordinary window, else the layered window's alpha
  HWND hwnd = nullptr;
  HDC windowDc = nullptr;
  HDC layeredDc = nullptr;
  HDC backgroundDc = nullptr;
  HDC composeDc = nullptr;  // the back buffer
  GpGraphics* layeredGraphics = nullptr;
  GpGraphics* backgroundGraphics = nullptr;
  GpGraphics* composeGraphics = nullptr;
  std::vector<ControlRecord> controls;  // z-order: first = bottom, last = top
  // A full redraw of the hidden window waits for its showing; control repaints wait with it.
  bool redrawPending = false;

  int32_t Width() const { return rect.right - rect.left; }
  int32_t Height() const { return rect.bottom - rect.top; }
};

}  // namespace kelvra
