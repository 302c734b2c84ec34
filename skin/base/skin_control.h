// SkinControl: the base of every windowless control (caption button, picture, label, buttons,
// edit box, check box, list view, scroll bar, tab control). A control exists on screen only while
// it is registered in the control list of a skinned window of its own module's toolkit.
//
// Object words (GetControlField / SetControlField numbers): 1 disabled, 2 window index,
// 3 control id, 5 cursor, 10 updates enabled; the texts, the rectangle, the event table and the
// tool record are typed members. A class's own integer words start at 12 (GetWord / SetWord).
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

enum ControlWord : int {
  WordDisabled = 1,
  WordControlWindow = 2,
  WordControlId = 3,
  WordCursor = 5,
  WordUpdatesEnabled = 10,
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
  virtual ~SkinControl();  // slot 0
  SkinControl& operator=(const SkinControl&) = delete;

  // Slot 1: a deep copy of the object (nullptr for a class that is never copied).
  virtual std::unique_ptr<SkinControl> Copy() const { return nullptr; }

  // Slot 2: enters the control into the window's control list on top of every earlier control,
  // with the smallest free id. Does nothing for a registered control.
  void RegisterControl(HWND hwnd, const RectF& rect, int32_t kind, int32_t visible,
                       int32_t tabStop = 0, int32_t cursor = CursorArrow);
  // Slots 3-14: geometry, visibility, z-order and redraw.
  int32_t GetControlWindow() const { return windowIndex; }
  RectF GetControlRect() const { return rect; }
  int32_t GetControlId() const { return controlId; }
  int32_t ControlDisabled(std::optional<int32_t> value = std::nullopt);
  int32_t ControlLeft(std::optional<int32_t> x = std::nullopt);
  int32_t ControlTop(std::optional<int32_t> y = std::nullopt);
  int32_t ControlWidth(std::optional<int32_t> width = std::nullopt);
  int32_t ControlHeight(std::optional<int32_t> height = std::nullopt);
  int32_t ControlVisible(std::optional<int32_t> value = std::nullopt);
  void MoveControl(std::optional<int32_t> x = std::nullopt, std::optional<int32_t> y = std::nullopt,
                   std::optional<int32_t> width = std::nullopt,
                   std::optional<int32_t> height = std::nullopt, int32_t repaint = 1);
  void RedrawControl();
  // position 1: on top; any other value: at the bottom, above the leading caption buttons.
  void SetControlZOrder(int32_t position = 1, int32_t redraw = 1);
  // Slots 15-17, 19, 20, 23, 25-28: tooltip, focus, tab stop, cursor, tag, updates, events.
  std::optional<std::string> ControlTooltip(std::optional<std::string> text = std::nullopt,
                                            int32_t apply = 0);
  int32_t IsControlFocused() const;
  int32_t ControlTabStop(std::optional<int32_t> value = std::nullopt);
  // Slot 18: takes the control out of its window; 1 when it is no longer registered.
  int32_t UnregisterControl();
  int32_t ControlCursor(std::optional<int32_t> value = std::nullopt);
  std::optional<std::string> ControlTag(std::optional<std::string> text = std::nullopt);
  // Slot 21.
  int32_t IsControlCreated() const { return windowIndex > 0 && controlId > 0 ? 1 : 0; }
  int32_t ControlUpdatesEnabled(std::optional<int32_t> value = std::nullopt);
  void SuspendControlUpdates() { updatesEnabled = 0; }
  void ResumeControlUpdates() { updatesEnabled = 1; }
  void BindControlEvent(uint32_t message, SkinSubroutine handler);
  void ApplyControlTooltip(const std::optional<std::string>& text);
  // Slot 24: n = 0 ApplyControlTooltip (args: text pointer as const char* or 0), n = 1 the
  // message procedure (args: hwnd, message, wParam, lParam, window index, control index,
  // standalone), n >= 2 the class's own methods (OwnMethod). Empty when there is none.
  SkinSubroutine GetOwnMethodAddress(int n);

  // Slot 29: the class's message procedure. Every message reaches the control through it
  // (SkinKit::SendToControl). The result is the class's own.
  virtual int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam,
                                int32_t windowIndex, int32_t controlIndex, int32_t standalone) = 0;
  // Slots 30 and up, addressed as own methods 2, 3, ...
  virtual SkinSubroutine OwnMethod(int n) { return {}; }

  // Integer words by number (ControlWord, class words from 12); 0 / false for other numbers.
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
  ToolRecord tool;

 protected:
  SkinControl(const SkinControl&) = default;  // deep copy of the base fields, for Copy()

 private:
  void RepaintMovedControl(int32_t w, int32_t i, const RectF& old);
  SkinKit* kit_;
};

}  // namespace kelvra
