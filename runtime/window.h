// Runtime windows declared in code as a table of controls, and the standard controls in them.
//
// A window is a WindowSpec (caption, size, style) with a list of ControlSpec rows (kind, name,
// position, size, text, options). Window::Load shows it non-modally, Window::LoadModal runs a
// nested message loop with the owner disabled until the window closes. Texts are GBK; they are
// converted with code page 936 at the Win32 boundary and the W functions are used throughout.
//
// Cooperation with the skinned container, which subclasses a runtime window in its creation
// handler: the window class has CS_DBLCLKS; after the creation event the frame is recomputed
// (SWP_FRAMECHANGED) and a WM_SIZE is delivered; WM_SYSCOMMAND goes to DefWindowProcW; the
// runtime's timers use ids whose low 16 bits are 0 (never a container window index); child
// control ids stay below 0xF000.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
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
  ControlSpec(ControlKind k, std::string n, int x_, int y_, int w, int h, std::string t = {},
              uint32_t o = 0)
      : kind(k),
        name(std::move(n)),
        x(x_),
        y(y_),
        width(w),
        height(h),
        text(std::move(t)),
        options(o) {}
  ControlSpec& Items(std::vector<std::string> v) {
    items = std::move(v);
    return *this;
  }
  ControlSpec& Parent(std::string p, int on_page = -1) {
    parent = std::move(p);
    page = on_page;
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

enum class WindowState { Normal, Minimized, Maximized };

enum WindowOption : uint32_t {
  kWindowSizable = 1u << 0,
  kWindowMinimize = 1u << 1,
  kWindowMaximize = 1u << 2,
  kWindowNoCaption = 1u << 3,  // popup without caption or frame (what a skinned window wants)
  kWindowHidden = 1u << 4,     // loaded hidden
  kWindowCentre = 1u << 5,     // centred on the owner (or the screen); else at x, y
  kWindowToolWindow = 1u << 6,
};

// One menu of a window's menu bar: its caption and its items ("-" is a separator).
struct MenuSpec {
  std::string caption;
  std::vector<std::string> items;
};

struct WindowSpec {
  std::string caption;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  int width = 400, height = 300;  // outer size in pixels
  uint32_t options = kWindowCentre;
  std::vector<ControlSpec> controls;
  std::vector<MenuSpec> menu;  // the menu bar; none when empty
};

class Window;
class Control;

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
  COLORREF TextColor() const { return text_color_; }
  COLORREF BackColor() const { return back_color_; }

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
  void SetReadOnly(bool read_only);

  // --- Timer
  // Changes the period of the timer (running or not); 0 or less stops it.
  void SetInterval(int milliseconds);
  // The period as the windows set it: above 0 the timer runs with that period, 0 stops it.
  void SetPeriod(int milliseconds);
  int Interval() const { return spec_.interval; }
  bool Running() const { return timer_running_; }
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
  std::function<bool(Control&, int virtual_key)> onKeyDown;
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
  UINT_PTR TimerId() const { return timer_id_; }
  void SetTimerId(UINT_PTR id) { timer_id_ = id; }
  void PaintPicture(HDC dc, const RECT& rc);
  LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled);
  void ShowForTab();
  void AdoptCustom(std::unique_ptr<CustomControl> custom) { custom_ = std::move(custom); }

 private:
  void ApplyFont();
  void ReleasePicture();
  bool DrawsParentBackground() const;

  Window* window_;
  ControlSpec spec_;
  int id_ = 0;
  HWND hwnd_ = nullptr;
  HWND edit_child_ = nullptr;  // the edit inside an editable combo box
  HWND spin_ = nullptr;        // the arrows of a kSpin edit box
  HFONT font_ = nullptr;
  bool own_font_ = false;
  COLORREF text_color_ = CLR_INVALID;
  COLORREF back_color_ = CLR_INVALID;
  HBRUSH back_brush_ = nullptr;
  UINT_PTR timer_id_ = 0;
  bool timer_running_ = false;
  void* picture_ = nullptr;            // Gdiplus::Bitmap*
  HBITMAP picture_hbitmap_ = nullptr;  // for buttons
  std::unique_ptr<CustomControl> custom_;
  // kept while the window has no handle, applied at creation
  std::vector<std::string> pending_items_;
  std::vector<int> panel_widths_;
  int range_low_ = 0, range_high_ = 100, value_ = 0;
  CivilDate date_{};
  bool date_set_ = false;
  int selected_ = -1;
  std::vector<bool> item_checks_;
  bool checked_ = false;
  bool suppress_events_ = false;
  std::string font_face_;
  int font_points_ = 0;
  bool font_bold_ = false;
};

class Window {
 public:
  explicit Window(WindowSpec spec);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window (if not yet there), runs the creation event and shows it; non-modal.
  // The owner may be nullptr. Returns false when the window could not be created.
  bool Load(HWND owner = nullptr);
  // Creates and shows the window with the owner disabled, runs a nested message loop until the
  // window is closed, re-enables the owner and returns the value given to Close (0 by default).
  // A WM_QUIT met inside the loop ends it and is posted again for the outer loop. Returns -1,
  // doing nothing, when the window is already loaded.
  int LoadModal(HWND owner);
  // Asks the window to close (may-close and close events run); `result` is LoadModal's result.
  void Close(int result = 0);
  // Destroys the window without asking.
  void Destroy();

  HWND Hwnd() const { return hwnd_; }
  bool IsLoaded() const { return hwnd_ != nullptr; }
  bool IsModal() const { return modal_; }
  const WindowSpec& Spec() const { return spec_; }

  // Controls by name (std::out_of_range when there is none) and in table order.
  Control& operator[](const std::string& name) { return Get(name); }
  Control& Get(const std::string& name);
  Control* Find(const std::string& name);
  size_t ControlCount() const { return controls_.size(); }
  Control& ControlAt(size_t i) { return *controls_.at(i); }
  // Adds a control to the table; made at once when the window exists.
  Control& AddControl(const ControlSpec& spec);
  // Adds a custom control object directly (grid, tree box ...).
  Control& AddCustomControl(const ControlSpec& spec, std::unique_ptr<CustomControl> control);
  // The next free child control id (always below 0xF000).
  int NewControlId();
  // A timer id of the runtime's own range (low 16 bits 0).
  UINT_PTR NewTimerId();
  // The command id of a menu-bar item (as WM_COMMAND carries it), 0 for no such item.
  static int MenuItemId(int menu, int item);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Visible() const;
  void SetVisible(bool visible);
  WindowState State() const;
  void SetState(WindowState state);
  // Maximises to the desktop work area (the screen without the task bar); a second call while
  // maximised restores the window.
  void ToggleMaximize();
  RECT Bounds() const;  // screen rectangle
  void SetBounds(int x, int y, int width, int height);
  SIZE ClientSize() const;

  // --- events
  std::function<void(Window&)> onCreate;                    // controls exist, window not yet shown
  std::function<bool(Window&)> onMayClose;                  // false keeps the window open
  std::function<void(Window&)> onClose;                     // it will close
  std::function<void(Window&)> onDestroy;                   // its handle goes away
  std::function<void(Window&, int, int)> onResize;          // client width, height
  std::function<void(Window&, int, int)> onMove;            // screen x, y
  std::function<bool(Window&, int virtual_key)> onKeyDown;  // keys sent to the window itself
  std::function<void(Window&)> onActivate;
  // An item of the menu bar was chosen: the menu's index and the item's (separators count).
  std::function<void(Window&, int menu, int item)> onMenu;
  // Paints the window's background (WM_ERASEBKGND, and WM_PRINTCLIENT, through which transparent
  // labels and tab-page labels draw what lies under them). A skinned window binds it to draw its
  // background picture; unbound, the system's dialog colour is used.
  std::function<void(Window&, HDC, const RECT&)> onPaintBackground;
  // Every message before the runtime handles it; a value ends it with that result.
  std::function<std::optional<LRESULT>(Window&, UINT, WPARAM, LPARAM)> onMessage;

  // --- used by the controls and the message procedure
  LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp);
  Control* ControlById(int id);
  Control* ControlByHwnd(HWND hwnd);
  HWND ParentHandleFor(const ControlSpec& spec);
  static Window* FromHandle(HWND hwnd);
  void BindHandle(HWND hwnd) { hwnd_ = hwnd; }

 private:
  bool CreateHandle(HWND owner);
  void EndModal();

  WindowSpec spec_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::map<std::string, Control*> by_name_;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  bool modal_ = false;
  bool owner_disabled_ = false;
  bool closing_ = false;
  int modal_result_ = 0;
  int next_id_ = 100;
  int next_timer_ = 0;
  std::shared_ptr<bool> alive_;
};

// Keyboard handling shared by every message loop of the program: Tab / Shift+Tab move the focus
// between controls of a runtime window. Returns true when the message was used.
bool PreTranslateMessage(MSG& msg);
// The program's main message loop; returns the WM_QUIT code.
int RunMessageLoop();

// Wait cursor: while at least one WaitCursor lives the runtime's windows show the hourglass.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
// The same as a switch, for handlers that show it in one place and hide it in another.
void ShowWaitCursor(bool on);
bool WaitCursorShown();

// Registers the window classes and common controls (called by the first window; idempotent).
void InitRuntime();

// The picture-box window class (registered by InitRuntime).
void RegisterPictureClass();

// UTF-16 helpers of the runtime (GBK <-> wide through code page 936).
using ::kelvra::Narrow;
using ::kelvra::Wide;
std::string WindowTextOf(HWND hwnd);

}  // namespace kelvra::rt
