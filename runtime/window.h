// Runtime windows declared in code as a table of controls (the controls: runtime/control.h).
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
#include "runtime/control.h"
#include "runtime/win_text.h"

namespace kelvra::rt {

enum class WindowState { Normal, Minimized, Maximized };

enum WindowOption : uint32_t {
  kWindowSizable = 1u << 0,
  kWindowMinimize = 1u << 1,
  kWindowMaximize = 1u << 2,
  kWindowNoCaption = 1u << 3,  // popup without caption or frame (what a skinned window wants)
  kWindowHidden = 1u << 4,     // loaded hidden
  kWindowCentre = 1u << 5,     // centred on the owner (or the screen); else at x, y
  kWindowToolWindow = 1u << 6,
  // Made maximised to the desktop work area: its creation handler already sees the final size,
  // and the window is drawn once, as it is shown. A restore goes to x, y, width, height.
  kWindowMaximized = 1u << 7,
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

  // --- help
  // The window's help: F1 anywhere in the window (or the system's help request) opens `file`, a
  // full path, at the topic `context` through the system's WinHelp call. An empty file: none.
  void SetHelp(const std::string& file, unsigned long context);
  const std::string& HelpFile() const { return help_file_; }
  unsigned long HelpContext() const { return help_context_; }
  // Opens the help now; false when the window has none or the call fails.
  bool ShowHelp();

  // --- events
  std::function<void(Window&)> onCreate;                    // controls exist, window not yet shown
  // The window is on the screen: once a handle, from a message posted when it is first shown,
  // so that what the handler does (a message box, a first read) comes after the window is drawn.
  std::function<void(Window&)> onShown;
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
  void PostShown();

  WindowSpec spec_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::map<std::string, Control*> by_name_;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  bool modal_ = false;
  bool owner_disabled_ = false;
  bool closing_ = false;
  bool shown_posted_ = false;  // the first show of this handle has posted its shown message
  int modal_result_ = 0;
  std::string help_file_;
  unsigned long help_context_ = 0;
  bool help_shown_ = false;  // the window asked for help: it closes that help when it goes
  int next_id_ = 100;
  int next_timer_ = 0;
  std::shared_ptr<bool> alive_;
};

// The system's WinHelp call (file as GBK); tests record the calls through this seam instead
// (nullptr restores the real call).
using WinHelpCall =
    std::function<bool(HWND owner, const std::string& file, UINT command, ULONG_PTR data)>;
void SetWinHelpSeam(WinHelpCall seam);

// Keyboard handling shared by every message loop of the program: Tab / Shift+Tab move the focus
// between controls of a runtime window, F1 opens the window's help. Returns true when the
// message was used.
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
