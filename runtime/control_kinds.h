// The table of control kinds: for every ControlKind, how the runtime makes its window and drives
// it. The Control members look their kind up here instead of asking which kind they are, so a
// new kind is one new row (and its routines) in control_kinds.cpp.
//
// Used only inside runtime/ (the control's own files).
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "runtime/control.h"

namespace kelvra::rt {

// The items of a list kind as its window holds them (combo box, list box, checked list, tabs).
// Only used while the control has a window; before that the control keeps its items itself.
// A routine left null does nothing (count, text and selection then come from the kept items).
struct ItemList {
  int (*count)(const Control& c) = nullptr;
  void (*insert)(Control& c, int index, const std::wstring& text) = nullptr;
  void (*remove)(Control& c, int index) = nullptr;
  void (*clear)(Control& c) = nullptr;
  // The item's text; nothing when the window cannot give it.
  std::optional<std::wstring> (*text)(const Control& c, int index) = nullptr;
  int (*selected)(const Control& c) = nullptr;
  void (*select)(Control& c, int index) = nullptr;
  // Where an item with this text is (a sorted list puts an added item in its place).
  int (*find)(const Control& c, const std::wstring& text) = nullptr;
};

// Progress bar messages: the range, and the position read and set.
struct ValueMessages {
  UINT setRange = 0;
  UINT getValue = 0;
  UINT setValue = 0;
};

// What a control paints under its text.
enum class Background {
  kOwn,          // its own (or the colour set by SetColors)
  kPageBehind,   // on a tab page and with no colour of its own: the page behind it
  kParentAlways  // always what the parent draws (a transparent label)
};

struct ControlKindInfo {
  ControlKind kind;

  // --- the window
  // Its class; nullptr when the kind makes no standard window (createOwn does it).
  const wchar_t* windowClass = nullptr;
  // Styles beyond WS_CHILD and the WS_VISIBLE / WS_DISABLED that kHidden and kDisabled decide.
  DWORD style = 0;
  DWORD exStyle = 0;
  // Styles that follow the row's options and size; may be null.
  void (*optionStyles)(const ControlSpec& spec, DWORD& style, DWORD& exStyle) = nullptr;
  // Non-zero for a combo box: its window is this much taller than the row (the list that drops
  // down), its edit and list are parts of it (their messages stay with it), and Enter while the
  // list is open is left to the list.
  int dropDownHeight = 0;
  // When the control is made (before any window): e.g. a custom control finds its factory.
  void (*prepare)(Control& c) = nullptr;
  // In place of a standard window: makes what the kind has (a timer, a custom control's window).
  void (*createOwn)(Control& c, HWND parent, int id) = nullptr;
  // Once the window exists, events held back: shows what was set before (items, checks, range).
  void (*setUp)(Control& c, HWND parent) = nullptr;
  // Before the window goes: keeps what it shows for the next load.
  void (*keep)(Control& c) = nullptr;

  // --- texts, items, values
  // Text(): null means the window text (the row's text while there is no window).
  std::string (*text)(const Control& c) = nullptr;
  // SetText() while there is a window: null means the window text.
  void (*setText)(Control& c, const std::string& text) = nullptr;
  const ItemList* items = nullptr;
  // The items carry tick boxes kept beside them (a checked list box).
  bool itemTicks = false;
  // Checked(index) and SetItemChecked(index, checked); null: never ticked, nothing to set.
  bool (*checked)(const Control& c, int index) = nullptr;
  void (*setChecked)(Control& c, int index, bool checked) = nullptr;
  const ValueMessages* value = nullptr;
  // SetColors() while there is a window, for kinds whose colours are set by message.
  void (*colors)(Control& c, COLORREF text, COLORREF background) = nullptr;

  // --- behaviour
  Background background = Background::kOwn;
  // With only a text colour set, the background stays the window colour (an entry field).
  bool windowBackground = false;
  // An edit box: kMultiLine keeps Enter for the text, kDecimal filters what is typed, and
  // SetReadOnly applies.
  bool editBox = false;
  // A text entry (edit or combo box): focus comes as command codes, and a double click is
  // reported after the box has handled it (selected a word).
  bool textEntry = false;
  // Clicks and double clicks come from the mouse messages (a picture box).
  bool mouseClicks = false;
  // Fills its background itself (a group box keeps to the colour behind the controls it frames).
  bool fillsBackground = false;
  // Holds pages: controls with this one as parent and page = n show only on tab n.
  bool pages = false;
  // A picture set by SetPicture shows on the button (BM_SETIMAGE).
  bool buttonPicture = false;
  // A timer: no window; Visible() is false and Enabled() means running.
  bool timer = false;
  // WM_COMMAND and WM_NOTIFY from the control's window.
  void (*command)(Control& c, int code) = nullptr;
  void (*notify)(Control& c, NMHDR* header) = nullptr;

  bool DropsDown() const { return dropDownHeight > 0; }
};

// The row of a kind.
const ControlKindInfo& KindInfo(ControlKind kind);

// The subclass procedure every standard control's window runs through (control_events.cpp).
constexpr UINT_PTR kControlSubclassId = 0x4B52;  // 'KR'
LRESULT CALLBACK ControlSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                 DWORD_PTR ref);
// The picture box's window class (registered by RegisterPictureClass).
inline constexpr wchar_t kPictureClass[] = L"KelvraRuntimePicture";

}  // namespace kelvra::rt
