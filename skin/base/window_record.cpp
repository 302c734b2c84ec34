/*
 * Offers a window object's integer state by number, so that callers such as SkinKit's
 * GetWindowField and SetWindowField can reach a field without naming it. GetWord and SetWord
 * switch over the same numbers and must be kept in step. The tooltip window is separate and is
 * created on demand.
 */
#include "skin/base/window_record.h"

#include <commctrl.h>

#include "skin/base/caption_button.h"

namespace kelvra {

SkinWindowObject::~SkinWindowObject() = default;

HWND SkinWindowObject::TooltipWindow() {
  // Created at the first request made while tooltipsOn is set, then reused, even if tooltipsOn is
  // cleared later. After a failed creation the handle stays null and the next call tries again.
  if (!tooltipWindow && tooltipsOn)
    tooltipWindow = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr,
                                    nullptr, nullptr, nullptr);
  return tooltipWindow;
}

int32_t SkinWindowObject::GetWord(int n) const {
  switch (n) {
    case WordWindowIndex: return windowIndex;
    case WordFocusedControl: return focusedControl;
    case WordHoveredControl: return hoveredControl;
    case WordPressedControl: return pressedControl;
    case WordRedrawLock: return redrawLock;
    // Colours with the top bit set come back negative; SetWord's opposite cast restores the same
    // 32 bits.
    case WordThemeColour: return static_cast<int32_t>(themeColour);
    case WordMouseCaptured: return mouseCaptured;
    case WordCornerRadius: return cornerRadius;
    case WordFocusCues: return focusCues;
    case WordFadeAlpha: return fadeAlpha;
    case WordCaptionButtonBits: return captionButtonBits;
    case WordCloseAnimation: return closeAnimation;
    case WordResizeLocked: return resizeLocked;
    case WordDragLocked: return dragLocked;
    case WordEdgeBands: return edgeBands;
    case WordLeaveTracking: return leaveTracking;
    // An unknown number reads like a field that holds 0; only SetWord's false tells them apart.
    default: return 0;
  }
}

// Stores the value as given, with no range check and no repaint; whatever must follow a change is
// up to the caller.
bool SkinWindowObject::SetWord(int n, int32_t value) {
  switch (n) {
    case WordWindowIndex: windowIndex = value; return true;
    case WordFocusedControl: focusedControl = value; return true;
    case WordHoveredControl: hoveredControl = value; return true;
    case WordPressedControl: pressedControl = value; return true;
    case WordRedrawLock: redrawLock = value; return true;
    case WordThemeColour: themeColour = static_cast<uint32_t>(value); return true;
    case WordMouseCaptured: mouseCaptured = value; return true;
    case WordCornerRadius: cornerRadius = value; return true;
    case WordFocusCues: focusCues = value; return true;
    case WordFadeAlpha: fadeAlpha = value; return true;
    case WordCaptionButtonBits: captionButtonBits = value; return true;
    case WordCloseAnimation: closeAnimation = value; return true;
    case WordResizeLocked: resizeLocked = value; return true;
    case WordDragLocked: dragLocked = value; return true;
    case WordEdgeBands: edgeBands = value; return true;
    case WordLeaveTracking: leaveTracking = value; return true;
    default: return false;
  }
}

}  // namespace kelvra
