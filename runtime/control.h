// The standard controls of runtime windows: the row that declares one in a window's control
// table (ControlSpec) and the control object the runtime window makes from it (Control).
//
// What differs between the kinds (window class, styles, set-up, items, events) is held in one
// table of kinds (control_kinds.h); the Control members below work the same for every kind.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text/datetime.h"
#include "runtime/win_text.h"

namespace kelvra::rt {

enum class ControlKind {
  Button,            // push button; Picture option: shows a picture next to or instead of text
  Label,             // static text
  TransparentLabel,  // static text drawn over the parent's background
  Edit,              // single- or multi-line edit box
  Combo,             // drop-down list (no typing) or, with Editable, an editable combo box
  ListBox,
  CheckedListBox,  // list whose items carry a tick box
  DateBox,         // date picker
  Progress,        // progress bar
  Timer,           // invisible; raises onTimer every interval while running
  Picture,         // picture box; may hold other controls
  GroupBox,
  TabBox,  // tabs; controls with parent = the tab box and page = n show only on tab n
  CheckBox,
  OptionBox,  // radio button; GroupStart begins a new group
  Toolbar,    // buttons from `items` ("-" is a separator); onClick gets the button index
  StatusBar,  // panels from `items` (initial texts); SetPanels sets widths
  Shape,      // a line or frame
  Custom,     // built by a factory registered under ControlSpec::custom (grid, tree box ...)
};

// Options of a control (bit set).
enum ControlOption : uint32_t {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kMultiLine = 1u << 2,   // Edit
  kPassword = 1u << 3,    // Edit: every character shown as "*"
  kReadOnly = 1u << 4,    // Edit
  kEditable = 1u << 5,    // Combo: the user may type
  kChecked = 1u << 6,     // CheckBox, OptionBox
  kGroupStart = 1u << 7,  // OptionBox: first of a group
  kStopped = 1u << 8,     // Timer: stopped at first
  kStretch = 1u << 9,     // Picture: stretch the picture over the box
  kBorder = 1u << 10,     // Picture, Label: sunken border
  kCentre = 1u << 11,     // Label: centred text
  kRight = 1u << 12,      // Label: right-aligned text
  kNoScroll = 1u << 13,   // Edit (multi-line): no scroll bar
  kSorted = 1u << 14,     // ListBox, Combo
  kInteger = 1u << 15,    // Edit: digits only
  kDecimal = 1u << 16,    // Edit: a decimal number (digits, one ".", a leading "-")
  kSpin = 1u << 17,       // Edit: a whole number with up and down arrows within Range()
};

// One row of a window's control table:
//   {ControlKind::Edit, "姓名框", 312, 138, 128, 22, "", kPassword}
// and, for what a row needs beyond that, the chained setters:
//   ControlSpec(ControlKind::Combo, "纸张", 10, 10, 120, 22).Items({"A4", "B5"})
struct ControlSpec {
  ControlSpec() = default;
  ControlSpec(ControlKind k, std::string n, int left, int top, int w, int h, std::string t = {},
              uint32_t o = 0)
      : kind(k),
        name(std::move(n)),
        x(left),
        y(top),
        width(w),
        height(h),
        text(std::move(t)),
        options(o) {}
  ControlSpec& Items(std::vector<std::string> v) {
    items = std::move(v);
    return *this;
  }
  ControlSpec& Parent(std::string p, int onPage = -1) {
    parent = std::move(p);
    page = onPage;
    return *this;
  }
  ControlSpec& Interval(int ms) {
    interval = ms;
    return *this;
  }
  ControlSpec& Custom(std::string factory) {
    custom = std::move(factory);
    kind = ControlKind::Custom;
    return *this;
  }
  // Progress bar and spin edit box: the lowest and highest value.
  ControlSpec& Range(int low, int high) {
    rangeLow = low;
    rangeHigh = high;
    return *this;
  }

  ControlKind kind = ControlKind::Label;
  std::string name;  // unique within the window
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;
  uint32_t options = 0;
  std::vector<std::string> items;  // list, combo, tab, toolbar and status-bar entries
  std::string parent;              // name of a Picture, GroupBox or TabBox holding the control
  int page = -1;                   // with a TabBox parent: the tab on which it shows
  int interval = 1000;             // Timer: milliseconds
  std::string custom;              // Custom: the factory name
  int rangeLow = 0, rangeHigh = 100;
};

class Window;
class Control;
struct ControlKinds;

// A control the runtime does not know (advanced grid, tree box ...). The runtime gives it the
// parent window, an id below 0xF000 and its rectangle; it creates its own child window there.
// Notifications that reach the runtime window for that id are handed back to it.
class CustomControl {
 public:
  virtual ~CustomControl() = default;
  // Creates the child window; returns it, or nullptr on failure.
  virtual HWND Create(HWND parent, int id, const RECT& rect, const ControlSpec& spec) = 0;
  // Called just before the parent window is destroyed (the child window goes with it).
  virtual void Destroyed() {}
  // WM_COMMAND from the control (code = HIWORD(wParam)).
  virtual void OnCommand(int code) {}
  // WM_NOTIFY from the control; a value is the message result.
  virtual std::optional<LRESULT> OnNotify(NMHDR* header) { return std::nullopt; }
};

using CustomControlFactory = std::function<std::unique_ptr<CustomControl>(const ControlSpec&)>;
// Registers a factory for ControlKind::Custom rows whose `custom` field is `name`.
void RegisterControlFactory(const std::string& name, CustomControlFactory factory);

// Makes the controls' default font and has the system lay out a text in it once, so that the
// first control to take it does not wait for the font to be found and loaded. Any thread.
void PrepareControlFont();

class Control {
 public:
  Control(Window* window, ControlSpec spec);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return spec_.name; }
  ControlKind Kind() const { return spec_.kind; }
  int Id() const { return id_; }
  HWND Hwnd() const { return hwnd_; }
  Window& Owner() const { return *window_; }

  // --- properties every kind has
  std::string Text() const;  // Edit/Combo/Label/Button: the text; ListBox: the selected item
  void SetText(const std::string& text);
  int X() const { return spec_.x; }
  int Y() const { return spec_.y; }
  int Width() const { return spec_.width; }
  int Height() const { return spec_.height; }
  void Move(int x, int y, int width, int height);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  void Focus();
  bool HasFocus() const;
  // Puts the control above its siblings (a floating cell editor over a grid).
  void BringToFront();
  // Font face (GBK), size in points, bold; an empty face keeps the current one.
  void SetFont(const std::string& face, int points, bool bold = false);
  // Text and background colours (COLORREF); CLR_INVALID leaves that colour as the system's.
  void SetColors(COLORREF text, COLORREF background = CLR_INVALID);
  COLORREF TextColor() const { return textColor_; }
  COLORREF BackColor() const { return backColor_; }

  // --- lists: Combo, ListBox, CheckedListBox
  int AddItem(const std::string& text);  // returns the new index
  void InsertItem(int index, const std::string& text);
  void RemoveItem(int index);
  void ClearItems();
  int ItemCount() const;
  std::string ItemText(int index) const;
  int Selected() const;  // -1 none
  void SetSelected(int index);
  // CheckedListBox items, CheckBox and OptionBox (index ignored for those two)
  bool Checked(int index = 0) const;
  void SetChecked(bool checked) { SetItemChecked(0, checked); }
  void SetItemChecked(int index, bool checked);

  // --- DateBox
  CivilDate Date() const;
  void SetDate(const CivilDate& date);

  // --- Progress, and an Edit with kSpin (its number)
  void SetRange(int low, int high);
  int Value() const;
  void SetValue(int value);

  // --- Edit: read-only mode switched while the window is open
  bool ReadOnly() const { return (spec_.options & kReadOnly) != 0; }
  void SetReadOnly(bool readOnly);

  // --- Timer
  // Changes the period of the timer (running or not); 0 or less stops it.
  void SetInterval(int milliseconds);
  // The period as the windows set it: above 0 the timer runs with that period, 0 stops it.
  void SetPeriod(int milliseconds);
  int Interval() const { return spec_.interval; }
  bool Running() const { return timerRunning_; }
  void Start();
  void Stop();

  // --- Picture, Button with a picture: encoded image bytes (PNG, JPEG, GIF, BMP); false when
  // they do not decode.
  bool SetPicture(const std::string& bytes);
  bool HasPicture() const { return picture_ != nullptr; }

  // --- TabBox
  int AddTab(const std::string& caption);
  int CurrentTab() const;
  void SetCurrentTab(int index);

  // --- StatusBar
  void SetPanels(const std::vector<int>& widths);  // right edges are computed; -1 = to the end
  std::string PanelText(int index) const;
  void SetPanelText(int index, const std::string& text);

  // --- Toolbar
  int ToolButtonCount() const;

  // --- Custom
  CustomControl* Custom() const { return custom_.get(); }
  template <typename T>
  T* As() const {
    return dynamic_cast<T*>(custom_.get());
  }

  // --- events (all run on the UI thread)
  std::function<void(Control&)> onClick;        // Button, CheckBox, OptionBox, Label, Picture
  std::function<void(Control&)> onDoubleClick;  // Edit, ListBox, CheckedListBox, Picture, Label
  std::function<void(Control&)> onChange;       // Edit text changed, Check toggled, DateBox, Tab
  std::function<void(Control&)> onSelect;       // Combo item chosen, ListBox selection changed
  std::function<void(Control&)> onEdited;       // editable Combo: the text was typed
  std::function<void(Control&)> onEnter;  // Enter pressed (every kind but a multi-line edit box)
  std::function<void(Control&, int index, bool checked)> onItemCheck;  // CheckedListBox
  std::function<void(Control&, int index)> onToolClick;                // Toolbar
  std::function<void(Control&)> onTimer;                               // Timer
  std::function<void(Control&, int index)> onTabChange;                // TabBox
  // The mouse wheel turned over the focused control: +1 a notch away from the user, -1 towards.
  std::function<void(Control&, int step)> onWheel;
  // Any key pressed while the control has the focus; return true to swallow it.
  std::function<bool(Control&, int virtualKey)> onKeyDown;
  std::function<void(Control&)> onFocus;
  std::function<void(Control&)> onBlur;

  // --- used by the runtime window
  const ControlSpec& Spec() const { return spec_; }
  void CreateHandle(HWND parent, int id);
  void ForgetHandle();
  void HandleCommand(int code);
  std::optional<LRESULT> HandleNotify(NMHDR* header);
  HBRUSH HandleColor(HDC dc);
  void HandleTimerTick();
  UINT_PTR TimerId() const { return timerId_; }
  void SetTimerId(UINT_PTR id) { timerId_ = id; }
  void PaintPicture(HDC dc, const RECT& rc);
  LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled);
  void ShowForTab();
  void AdoptCustom(std::unique_ptr<CustomControl> custom) { custom_ = std::move(custom); }

 private:
  // The per-kind routines of the kind table (control_kinds.cpp) work on the members below.
  friend struct ControlKinds;

  void ApplyFont();
  void ReleasePicture();
  bool DrawsParentBackground() const;

  Window* window_;
  ControlSpec spec_;
  int id_ = 0;
  HWND hwnd_ = nullptr;
  HWND editChild_ = nullptr;  // the edit inside an editable combo box
  HWND spin_ = nullptr;       // the arrows of a kSpin edit box
  HFONT font_ = nullptr;
  bool ownFont_ = false;
  COLORREF textColor_ = CLR_INVALID;
  COLORREF backColor_ = CLR_INVALID;
  HBRUSH backBrush_ = nullptr;
  UINT_PTR timerId_ = 0;
  bool timerRunning_ = false;
  void* picture_ = nullptr;          // Gdiplus::Bitmap*
  HBITMAP pictureBitmap_ = nullptr;  // for buttons
  std::unique_ptr<CustomControl> custom_;
  // kept while the window has no handle, applied at creation
  std::vector<std::string> pendingItems_;
  std::vector<int> panelWidths_;
  int rangeLow_ = 0, rangeHigh_ = 100, value_ = 0;
  CivilDate date_{};
  bool dateSet_ = false;
  int selected_ = -1;
  std::vector<bool> itemChecks_;
  bool checked_ = false;
  bool suppressEvents_ = false;
  std::string fontFace_;
  int fontPoints_ = 0;
  bool fontBold_ = false;
};

}  // namespace kelvra::rt
