// SkinControl base operations: registration, geometry, visibility, z-order, redraw, focus,
// tooltip, cursor, tag, updates and the event table.
#include "skin/base/skin_control.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "skin/base/skin_kit.h"

namespace kelvra {

namespace {
// Ties a control object to its record in a window's control list and carries changes between the
// two. RegisterControl must come first: it appends the record and stores the window index and
// control id by which the later methods find it again. Positions in the list are one-based, with 0
// for not found, and shift when records are inserted or removed, so the object keeps its id and
// looks the position up per call. Focus, hover and press fields and control timers are held by
// position and must be renumbered with the list. Repaints go out as WM_PAINT through the SkinKit.
int32_t TruncToInt(float v) { return static_cast<int32_t>(std::trunc(static_cast<double>(v))); }

// Tries 1, 2, 3 and so on until the window has no control with that id, so gaps are reused: with
// 1, 2 and 4 taken the result is 3.
int32_t FindFreeControlId(SkinKit& kit, HWND hwnd) {
  int32_t w = kit.FindWindowIndex(hwnd);
  for (int32_t n = 1;; ++n) {
    if (kit.FindControlIndex(w, n) == 0) return n;
  }
}
}  // namespace

SkinControl::~SkinControl() {
  // A control object that goes while still registered takes its record with it, so that the
  // window never keeps a reference to a destroyed object. Nothing is sent: the class part of
  // the object is already gone.
  if (controlId == 0) return;
  SkinKit& kit = *kit_;
  WindowRecord* rec = kit.Window(windowIndex);
  if (!rec) return;
  int32_t p = kit.FindControlIndex(windowIndex, controlId);
  // The id alone is not enough: the record found must also point to this object, or another
  // control's record would be erased.
  if (p < 1 || rec->controls[static_cast<size_t>(p) - 1].control != this) return;
  kit.StopControlTimer(windowIndex, p);
  // These fields hold list positions, so they are adjusted with p, the position the record has
  // before the erase below.
  for (int n : {WordFocusedControl, WordHoveredControl, WordPressedControl}) {
    kit.AdjustWindowPosField(windowIndex, n, p);
  }
  rec->controls.erase(rec->controls.begin() + (p - 1));
  std::vector<std::pair<int32_t, int32_t>> moves;
  // The list is already one shorter here, so the last old position is size + 1. Removing position
  // 2 of 4 gives the moves 3 to 2 and 4 to 3.
  for (int32_t q = p + 1; q <= static_cast<int32_t>(rec->controls.size()) + 1; ++q) {
    moves.emplace_back(q, q - 1);
  }
  kit.MoveControlTimers(windowIndex, moves);
}

// ---- registration ----

void SkinControl::RegisterControl(HWND hwnd, const RectF& r, int32_t kind, int32_t visible,
                                  int32_t tabStop, int32_t cursorId) {
  // An object that already has an id is left untouched, so one object cannot gain two records.
  if (controlId != 0) return;
  SkinKit& kit = *kit_;
  rect = r;
  ControlRecord record;
  record.hwnd = hwnd;
  record.visible = visible;
  record.rect = rect;
  record.kind = kind;
  record.tabStop = tabStop;
  // The record holds a plain pointer without ownership, which is why the destructor has to take
  // the record out.
  record.control = this;
  // AppendControlRecord: the smallest free id, then the window that carries the handle.
  record.controlId = FindFreeControlId(kit, hwnd);
  int32_t w = kit.FindWindowIndex(hwnd);
  if (WindowRecord* win = kit.Window(w)) {
    win->controls.push_back(record);
    // The id is stored only once the record is in a window's list. When no window matches the
    // handle it stays 0, which the destructor and UnregisterControl read as not registered.
    controlId = record.controlId;
    windowIndex = w;
  } else {
    windowIndex = 0;
  }
  updatesEnabled = 1;
  tooltip = std::string();
  // Tool id 0 means that no tooltip tool exists yet, so the first non-empty text adds one.
  tool.toolId = 0;
  cursor = cursorId;
}

// The returned callables capture this object and must not be called after it is gone. Numbers 0
// and 1 are answered here, 2 and above by OwnMethod, and a negative number gives an empty
// callable.
SkinSubroutine SkinControl::GetOwnMethodAddress(int n) {
  if (n == 0) {
    return [this](const SubroutineArgs& a) -> int32_t {
      const char* text = reinterpret_cast<const char*>(a[0]);
      // A null text pointer becomes an absent text, which only pops the tooltip; it must not reach
      // the string constructor.
      ApplyControlTooltip(text ? std::optional<std::string>(text) : std::nullopt);
      return 0;
    };
  }
  if (n == 1) {
    return [this](const SubroutineArgs& a) -> int32_t {
      return HandleMessage(reinterpret_cast<HWND>(a[0]), static_cast<uint32_t>(a[1]),
                           static_cast<WPARAM>(a[2]), static_cast<LPARAM>(a[3]),
                           static_cast<int32_t>(a[4]), static_cast<int32_t>(a[5]),
                           static_cast<int32_t>(a[6]));
    };
  }
  if (n >= 2) return OwnMethod(n);
  return {};
}

int32_t SkinControl::GetWord(int n) const {
  switch (n) {
    case WordDisabled: return disabled;
    case WordControlWindow: return windowIndex;
    case WordControlId: return controlId;
    case WordCursor: return cursor;
    case WordUpdatesEnabled: return updatesEnabled;
    default: return 0;
  }
}

// Stores the raw value with no redraw and no change to the record, unlike ControlDisabled. A new
// window index or control id changes which record later lookups find.
bool SkinControl::SetWord(int n, int32_t value) {
  switch (n) {
    case WordDisabled: disabled = value; return true;
    case WordControlWindow: windowIndex = value; return true;
    case WordControlId: controlId = value; return true;
    case WordCursor: cursor = value; return true;
    case WordUpdatesEnabled: updatesEnabled = value; return true;
    default: return false;
  }
}

// ---- geometry, visibility, z-order, redraw ----

int32_t SkinControl::ControlDisabled(std::optional<int32_t> value) {
  if (value) {
    // The flag is set before the redraw so that the paint handler sees the new state.
    disabled = *value;
    RedrawControl();
  }
  return disabled;
}

// Moves only when a value is given, then reports the resulting edge cut towards zero: 10.9 gives
// 10 and -3.7 gives -3. The three methods below work the same way.
int32_t SkinControl::ControlLeft(std::optional<int32_t> x) {
  if (x) MoveControl(x, std::nullopt, std::nullopt, std::nullopt, 1);
  return TruncToInt(rect.x);
}

int32_t SkinControl::ControlTop(std::optional<int32_t> y) {
  if (y) MoveControl(std::nullopt, y, std::nullopt, std::nullopt, 1);
  return TruncToInt(rect.y);
}

int32_t SkinControl::ControlWidth(std::optional<int32_t> width) {
  if (width) MoveControl(std::nullopt, std::nullopt, width, std::nullopt, 1);
  return TruncToInt(rect.width);
}

int32_t SkinControl::ControlHeight(std::optional<int32_t> height) {
  if (height) MoveControl(std::nullopt, std::nullopt, std::nullopt, height, 1);
  return TruncToInt(rect.height);
}

// Values left out keep what the record holds. The record is changed first and then copied to the
// object's own rectangle, so both agree before the tooltip and the repaint use them.
void SkinControl::MoveControl(std::optional<int32_t> x, std::optional<int32_t> y,
                              std::optional<int32_t> width, std::optional<int32_t> height,
                              int32_t repaint) {
  SkinKit& kit = *kit_;
  RectF old = rect;
  int32_t i = kit.FindControlIndex(windowIndex, controlId);
  if (i == 0) return;
  ControlRecord* rec = kit.Control(windowIndex, i);
  if (x) rec->rect.x = static_cast<float>(*x);
  if (y) rec->rect.y = static_cast<float>(*y);
  if (width) rec->rect.width = static_cast<float>(*width);
  if (height) rec->rect.height = static_cast<float>(*height);
  // A clearly negative size becomes 0, so a width of -5 is stored as 0; a deviation within
  // kRectEpsilon is left as it is.
  if (rec->rect.width < -kRectEpsilon) rec->rect.width = 0;
  if (rec->rect.height < -kRectEpsilon) rec->rect.height = 0;
  rect = rec->rect;
  // The tooltip region follows the control.
  if (tool.toolId != 0) {
    SkinWindowObject* obj = kit.WindowObject(windowIndex);
    if (obj && obj->tooltipWindow) {
      RectI r = ToWin32Rect(rect);
      tool.rect = r;
      TTTOOLINFOW ti{};
      ti.cbSize = TTTOOLINFOW_V2_SIZE;
      ti.hwnd = tool.window;
      // The tooltip window finds the tool by its window handle and id together, so both must equal
      // those given when it was added.
      ti.uId = tool.toolId;
      ti.rect = RECT{r.left, r.top, r.right, r.bottom};
      SendMessageW(obj->tooltipWindow, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
  }
  if (repaint != 0) RepaintMovedControl(windowIndex, i, old);
}

void SkinControl::RepaintMovedControl(int32_t w, int32_t i, const RectF& old) {
  SkinKit& kit = *kit_;
  if (kit.GetWindowField(w, WordRedrawLock) == 1) return;
  ControlRecord* rec = kit.Control(w, i);
  if (!rec) return;
  // The window's full redraw waits for its showing and paints the control where it is then.
  if (WindowRecord* win = kit.Window(w); win && win->redrawPending) {
    if (rec->control) rec->control->redrawMissed = true;
    return;
  }
  int32_t v = rec->visible;
  // The record already has its new rectangle. It is marked hidden while the old area is
  // recomposed, then gets its former value back and one paint of its own.
  if (v) rec->visible = 0;
  kit.RecomposeWindowArea(w, old, 1);
  if (v) {
    // The record is fetched again because recomposing may run code that changes the list, which
    // would leave the earlier pointer dangling.
    rec = kit.Control(w, i);
    if (!rec) return;
    rec->visible = v;
    kit.SendToControl(w, i, rec->hwnd, WM_PAINT, 0, -1, 1);
  }
}

int32_t SkinControl::ControlVisible(std::optional<int32_t> value) {
  SkinKit& kit = *kit_;
  int32_t w = windowIndex;
  int32_t i = kit.FindControlIndex(w, controlId);
  if (i == 0) return 0;
  ControlRecord* rec = kit.Control(w, i);
  if (value) {
    // Hiding a hidden control ends here without messages. Showing a visible one goes on and sends
    // the shown message and the paint again.
    if (*value == 0 && rec->visible == 0) return 0;
    rec->visible = *value;
    HWND hwnd = rec->hwnd;
    if (*value != 0) {
      kit.SendToControl(w, i, hwnd, MsgControlShown, 0, 0, 1, true);
      kit.SendToControl(w, i, hwnd, WM_PAINT, 0, -1, 1);
    } else {
      kit.SendToControl(w, i, hwnd, MsgControlHidden, 0, 0, 1, true);
      kit.RecomposeWindowArea(w, rect, 1);
    }
    // Handlers of the messages above may reorder or remove controls, so the position and the
    // record are looked up anew before the result is read.
    i = kit.FindControlIndex(w, controlId);
    rec = kit.Control(w, i);
    if (!rec) return 0;
  }
  return rec->visible;
}

void SkinControl::RedrawControl() {
  if (updatesEnabled == 0 || windowIndex <= 0) return;
  SkinKit& kit = *kit_;
  int32_t i = kit.FindControlIndex(windowIndex, controlId);
  ControlRecord* rec = kit.Control(windowIndex, i);
  if (!rec) return;
  // The window's full redraw waits for its showing and paints every control then.
  if (WindowRecord* win = kit.Window(windowIndex); win && win->redrawPending) {
    redrawMissed = true;
    return;
  }
  kit.SendToControl(windowIndex, i, rec->hwnd, WM_PAINT, 0, -1, 1);
}

// Position 1 puts the record at the end of the list. Any other value puts it before the first
// record that is not a caption button, so leading caption buttons stay in front; if there are only
// caption buttons, it goes to the end.
void SkinControl::SetControlZOrder(int32_t position, int32_t redraw) {
  SkinKit& kit = *kit_;
  const int32_t w = windowIndex;
  int32_t i = kit.FindControlIndex(w, controlId);
  if (i == 0) return;
  WindowRecord* win = kit.Window(w);
  std::vector<ControlRecord>& list = win->controls;
  const int32_t n = static_cast<int32_t>(list.size());
  ControlRecord moved = list[static_cast<size_t>(i) - 1];
  list.erase(list.begin() + (i - 1));
  size_t at = list.size();
  if (position != 1) {
    for (size_t k = 0; k < list.size(); ++k) {
      if (list[k].kind != KindCaptionButton) {
        at = k;
        break;
      }
    }
  }
  list.insert(list.begin() + static_cast<ptrdiff_t>(at), moved);
  const int32_t j = static_cast<int32_t>(at) + 1;  // the moved record's new position
  // Every remembered position and every running control timer follows its control.
  auto newIndex = [i, j](int32_t k) {
    if (k == i) return j;
    int32_t k1 = k > i ? k - 1 : k;
    return k1 >= j ? k1 + 1 : k1;
  };
  if (SkinWindowObject* obj = kit.WindowObject(w)) {
    for (int32_t* pos : {&obj->focusedControl, &obj->hoveredControl, &obj->pressedControl}) {
      // Values outside 1 to n name no control in the list and are left alone.
      if (*pos >= 1 && *pos <= n) *pos = newIndex(*pos);
    }
  }
  std::vector<std::pair<int32_t, int32_t>> moves;
  for (int32_t k = 1; k <= n; ++k) {
    if (newIndex(k) != k) moves.emplace_back(k, newIndex(k));
  }
  kit.MoveControlTimers(w, moves);
  if (redraw != 0) RedrawControl();
}

// ---- focus, tooltip, cursor, tag, updates, events ----

std::optional<std::string> SkinControl::ControlTooltip(std::optional<std::string> text,
                                                       int32_t apply) {
  if (text) {
    tooltip = *text;
    // With apply 0 the text is only stored, and the tooltip window keeps what it has.
    if (apply != 0) ApplyControlTooltip(tooltip);
  }
  return tooltip;
}

// Works on the tooltip window without touching the stored tooltip text, so method 0 can show a
// text that ControlTooltip does not report.
void SkinControl::ApplyControlTooltip(const std::optional<std::string>& text) {
  SkinKit& kit = *kit_;
  SkinWindowObject* obj = kit.WindowObject(windowIndex);
  WindowRecord* win = kit.Window(windowIndex);
  if (!obj || !win) return;
  // No tooltip shown yet and none to show: nothing to make.
  if (!obj->tooltipWindow && (!text || text->empty())) return;
  HWND tip = obj->TooltipWindow();
  if (!tip) return;
  SendMessageW(tip, TTM_POP, 0, 0);
  if (!text || text->empty()) return;
  std::wstring wide = AnsiToWide(*text);
  TTTOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  // The tool is added once per registration, with the control id as its id; later calls only
  // change its text. TTF_SUBCLASS lets the tooltip window watch the mouse messages itself, so none
  // need relaying.
  if (tool.toolId == 0) {
    RectI r = ToWin32Rect(rect);
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    tool.size = TTTOOLINFOW_V2_SIZE;
    tool.flags = TTF_SUBCLASS;
    tool.window = win->hwnd;
    tool.toolId = static_cast<uintptr_t>(controlId);
    tool.rect = r;
    ti.uFlags = tool.flags;
    ti.hwnd = tool.window;
    ti.uId = tool.toolId;
    ti.rect = RECT{r.left, r.top, r.right, r.bottom};
    ti.lpszText = wide.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 1024);
  }
  tool.text = *text;
  // The fields are filled again because later calls skip the block above and start from an empty
  // structure.
  ti.uFlags = tool.flags;
  ti.hwnd = tool.window;
  ti.uId = tool.toolId;
  ti.rect = RECT{tool.rect.left, tool.rect.top, tool.rect.right, tool.rect.bottom};
  ti.lpszText = wide.data();
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

// The window remembers the focused control by position, so the id in the record at that position
// is compared with this control's id. An unregistered control reports 0.
int32_t SkinControl::IsControlFocused() const {
  SkinKit& kit = *kit_;
  int32_t f = kit.GetWindowField(windowIndex, WordFocusedControl);
  if (f <= 0) return 0;
  ControlRecord* rec = kit.Control(windowIndex, f);
  return rec && controlId != 0 && rec->controlId == controlId ? 1 : 0;
}

int32_t SkinControl::ControlTabStop(std::optional<int32_t> value) {
  SkinKit& kit = *kit_;
  int32_t i = kit.FindControlIndex(windowIndex, controlId);
  ControlRecord* rec = kit.Control(windowIndex, i);
  if (!rec) return 0;
  if (value) rec->tabStop = *value;
  return rec->tabStop;
}

int32_t SkinControl::ControlCursor(std::optional<int32_t> value) {
  if (value) cursor = *value;
  return cursor;
}

std::optional<std::string> SkinControl::ControlTag(std::optional<std::string> text) {
  if (text) tag = *text;
  return tag;
}

int32_t SkinControl::ControlUpdatesEnabled(std::optional<int32_t> value) {
  if (value) updatesEnabled = *value;
  return updatesEnabled;
}

// Keeps one handler per message: binding a message again replaces its handler in place, while a
// new message goes to the end of the table.
void SkinControl::BindControlEvent(uint32_t message, SkinSubroutine handler) {
  for (auto& pair : eventTable) {
    if (pair.first == message) {
      pair.second = std::move(handler);
      return;
    }
  }
  eventTable.emplace_back(message, std::move(handler));
}

int32_t SkinControl::UnregisterControl() {
  // An object that is not registered counts as success, so a repeated call does no harm once the
  // id is 0.
  if (controlId == 0) return 1;
  MakeRectF(0, 0, 0, 0, rect);
  return kit_->RemoveControlRecord(windowIndex, controlId) ? 1 : 0;
}

}  // namespace kelvra
