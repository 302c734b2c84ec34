// SkinControl: the base of every windowless control (caption button, picture, label, buttons,
// edit box, check box, list view, scroll bar, tab control). A control exists on screen only while
// it is registered in the control list of a skinned window of its own module's toolkit.
//
// A few integer fields are also read and written by number, through SkinKit::GetControlField /
// SetControlField (ControlWord below; a class's own numbered fields start at 12). Everything
// else (texts, rectangle, event table, tool record) is reached only as a typed member.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "skin/base/gdiplus_api.h"
#include "skin/base/skin_types.h"
#include "skin/base/subroutine.h"

namespace kelvra {

class SkinKit;

// The numbers under which GetControlField / SetControlField reach a control's integer fields.
enum ControlWord : int {
  WordDisabled = 1,         // `disabled`: 1 while the control takes no input
  WordControlWindow = 2,    // `windowIndex`: the control's window in the kit's table, 0 = none
  WordControlId = 3,        // `controlId`: the control's id within its window, 0 = unregistered
  WordCursor = 5,           // `cursor`: the system cursor id shown over the control
  WordUpdatesEnabled = 10,  // `updatesEnabled`: 0 while repaints are suspended
};

// The control's entry in its window's tooltip window (the fields of a TOOLINFO).
struct ToolRecord {
  uint32_t size = 0;
  uint32_t flags = 0;
  HWND window = nullptr;
  uintptr_t toolId = 0;  // 0 = not yet added to the tooltip window
  RectI rect;
  HINSTANCE instance = nullptr;
  std::string text;
  LPARAM param = 0;
};

// (message number, handler) pairs in binding order; a message number occurs at most once.
// A handler receives (window index, control index, wParam, lParam, standalone).
using ControlEventTable = std::vector<std::pair<uint32_t, SkinSubroutine>>;

class SkinControl {
 public:
  explicit SkinControl(SkinKit& kit) : kit_(&kit) {}
  // A control that goes while still registered takes its record out of the window with it.
  virtual ~SkinControl();
  SkinControl& operator=(const SkinControl&) = delete;

  // A deep copy of the object (nullptr for a class that is never copied).
  virtual std::unique_ptr<SkinControl> Copy() const { return nullptr; }

  // Enters the control into the control list of hwnd's skinned window, on top of every earlier
  // control, with the smallest id the window has free; the control keeps the rectangle, the
  // kind, the visible and tab-stop flags and the cursor id. Does nothing for a registered
  // control; a window the kit does not know leaves the control unregistered.
  void RegisterControl(HWND hwnd, const RectF& rect, int32_t kind, int32_t visible,
                       int32_t tabStop = 0, int32_t cursor = CursorArrow);
  // ---- geometry, visibility, z-order and redraw ----
  // The window index, the rectangle (client coordinates of the window) and the id the control
  // was registered with; 0 and an empty rectangle before registration.
  int32_t GetControlWindow() const { return windowIndex; }
  RectF GetControlRect() const { return rect; }
  int32_t GetControlId() const { return controlId; }
  // The property operations below share one form: called with a value they store it (and
  // repaint where the look changes), then return the current value.
  // Disabled flag (1 = takes no input); a change redraws the control.
  int32_t ControlDisabled(std::optional<int32_t> value = std::nullopt);
  // Left, top, width and height in whole pixels; a change moves the control (MoveControl).
  int32_t ControlLeft(std::optional<int32_t> x = std::nullopt);
  int32_t ControlTop(std::optional<int32_t> y = std::nullopt);
  int32_t ControlWidth(std::optional<int32_t> width = std::nullopt);
  int32_t ControlHeight(std::optional<int32_t> height = std::nullopt);
  // The visible flag of the control's record. Showing sends MsgControlShown and paints the
  // control; hiding sends MsgControlHidden and recomposes the area it covered. 0 for a control
  // that is not registered.
  int32_t ControlVisible(std::optional<int32_t> value = std::nullopt);
  // Changes the given edges (a negative width or height becomes 0), moves the tooltip region
  // along and, unless repaint is 0, recomposes the old area and paints the control at the new
  // one. Does nothing for a control that is not registered.
  void MoveControl(std::optional<int32_t> x = std::nullopt, std::optional<int32_t> y = std::nullopt,
                   std::optional<int32_t> width = std::nullopt,
                   std::optional<int32_t> height = std::nullopt, int32_t repaint = 1);
  // Sends the control a paint (WM_PAINT) unless its updates are suspended.
  void RedrawControl();
  // Moves the control's record in the window's list: position 1 puts it on top; any other
  // value puts it at the bottom, above the leading caption buttons. The window's focused,
  // hovered and pressed positions and the running control timers follow their controls.
  void SetControlZOrder(int32_t position = 1, int32_t redraw = 1);

  // ---- tooltip, focus, tab stop, cursor, tag, updates, events ----
  // The tooltip text; with apply nonzero a new text is shown at once (ApplyControlTooltip).
  std::optional<std::string> ControlTooltip(std::optional<std::string> text = std::nullopt,
                                            int32_t apply = 0);
  // 1 when the control is the window's focused control.
  int32_t IsControlFocused() const;
  // The tab-stop flag of the control's record (1 = takes a left press, the capture and the Tab
  // focus); 0 for a control that is not registered.
  int32_t ControlTabStop(std::optional<int32_t> value = std::nullopt);
  // Takes the control out of its window; 1 when it is no longer registered.
  int32_t UnregisterControl();
  // The system cursor id shown over the control.
  int32_t ControlCursor(std::optional<int32_t> value = std::nullopt);
  // A free text the program keeps with the control.
  std::optional<std::string> ControlTag(std::optional<std::string> text = std::nullopt);
  // 1 while the control is registered in a window.
  int32_t IsControlCreated() const { return windowIndex > 0 && controlId > 0 ? 1 : 0; }
  // Whether the control repaints (0 while its updates are suspended).
  int32_t ControlUpdatesEnabled(std::optional<int32_t> value = std::nullopt);
  void SuspendControlUpdates() { updatesEnabled = 0; }
  void ResumeControlUpdates() { updatesEnabled = 1; }
  // Binds the handler that runs after the control's message procedure for that message,
  // replacing an earlier handler of the same message.
  void BindControlEvent(uint32_t message, SkinSubroutine handler);
  // Shows the text as the control's tooltip in the window's tooltip window, adding the control
  // as a tool the first time; an empty or absent text only hides the tooltip shown now.
  void ApplyControlTooltip(const std::optional<std::string>& text);
  // One of the control's operations as a bound routine, for the handlers that take one:
  // 0 ApplyControlTooltip (argument: the text as a const char*, or 0 for none); 1 the message
  // procedure (arguments: hwnd, message, wParam, lParam, window index, control index,
  // standalone); 2 and up the class's own operations (OwnMethod). Empty when there is none.
  SkinSubroutine GetOwnMethodAddress(int n);

  // The class's message procedure. Every message reaches the control through it
  // (SkinKit::SendToControl). The result is the class's own.
  virtual int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam,
                                int32_t windowIndex, int32_t controlIndex, int32_t standalone) = 0;
  // The class's own operation number n (2 and up) as a bound routine; empty when the class
  // has none under that number.
  virtual SkinSubroutine OwnMethod(int n) { return {}; }

  // The integer field under number n (ControlWord, a class's own fields from 12); 0 / false
  // for a number that names no integer field.
  virtual int32_t GetWord(int n) const;
  virtual bool SetWord(int n, int32_t value);

  SkinKit& Kit() const { return *kit_; }

  // Base fields.
  int32_t disabled = 0;
  int32_t windowIndex = 0;  // 0 = not registered
  int32_t controlId = 0;    // 0 = not registered
  std::optional<std::string> tooltip;
  int32_t cursor = 0;
  std::optional<std::string> tag;
  RectF rect;
  ControlEventTable eventTable;
  int32_t updatesEnabled = 0;
  // A redraw of its own was asked while its window waited for its first showing: a control
  // that lays out its content only in such redraws (the list view) does it at the window's.
  bool redrawMissed = false;
  ToolRecord tool;

 protected:
  SkinControl(const SkinControl&) = default;  // deep copy of the base fields, for Copy()

 private:
  void RepaintMovedControl(int32_t w, int32_t i, const RectF& old);
  SkinKit* kit_;
};

}  // namespace kelvra
