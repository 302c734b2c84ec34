// Runtime windows: creation from the control table, modal and non-modal loading, events.
#include "runtime/window.h"

#include <commctrl.h>

#include <atomic>
#include <stdexcept>

#include "core/text/text_convert.h"
#include "runtime/ui_thread.h"

namespace kelvra::rt {
namespace {

const wchar_t kWindowClass[] = L"KelvraRuntimeWindow";
// Menu-bar items: ids 0xE800 + menu * 64 + item, below the system-command range like the controls'.
constexpr int kMenuIdBase = 0xE800;
constexpr int kMenuItemsEach = 64;
// 32 menus of 64 items take the ids 0xE800 to 0xEFFF (2048 ids), ending just below 0xF000; raising
// either count would run into the system-command range.
constexpr int kMenusAtMost = 32;
const wchar_t kWindowProp[] = L"KelvraRuntimeWindow";
// A count rather than a flag, so nested requests for the wait cursor need as many releases before
// the arrow comes back.
std::atomic<int> g_wait_cursor{0};
// Posted to a window when it is first shown; its handler runs the window's onShown.
constexpr UINT kShownMessage = WM_APP + 0x3F1;

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = nullptr;
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    w = static_cast<Window*>(cs->lpCreateParams);
    SetPropW(hwnd, kWindowProp, w);
    // Bound here because CreateWindowExW sends further messages before it returns, and
    // Window::Proc works with hwnd_. Messages that arrive before WM_NCCREATE find no property and
    // get the default handling.
    if (w) w->BindHandle(hwnd);
  } else {
    w = static_cast<Window*>(GetPropW(hwnd, kWindowProp));
  }
  if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // Proc runs while the property is still there; afterwards only the local hwnd is used, not the
    // Window object.
    LRESULT r = w->Proc(msg, wp, lp);
    RemovePropW(hwnd, kWindowProp);
    return r;
  }
  return w->Proc(msg, wp, lp);
}

}  // namespace

std::string WindowTextOf(HWND hwnd) {
  if (!hwnd) return {};
  int n = GetWindowTextLengthW(hwnd);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(hwnd, buf.data(), n + 1);
  // GetWindowTextLengthW may report more than is really copied, so the buffer is cut to the copied
  // count, which also drops the place kept for the final null.
  buf.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return Narrow(buf);
}

void InitRuntime() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc = {sizeof(INITCOMMONCONTROLSEX),
                              ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_BAR_CLASSES |
                                  ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES |
                                  ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index can stand for a class brush when 1 is added to it, which keeps index 0
  // apart from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  RegisterPictureClass();
  // The thread that gets here first becomes the UI thread, so the first window has to be created
  // on the thread that will run the message loop.
  UiThread::Init();
}

// ---------------------------------------------------------------- window

Window::Window(WindowSpec spec) : spec_(std::move(spec)), alive_(std::make_shared<bool>(true)) {
  // The rows go through AddControl, so an empty or repeated name throws from the constructor and
  // timers get their ids. From then on controls_ holds the table and spec_.controls stays empty.
  std::vector<ControlSpec> rows = std::move(spec_.controls);
  spec_.controls.clear();
  for (auto& row : rows) AddControl(row);
}

Window::~Window() {
  *alive_ = false;
  if (hwnd_) {
    // DestroyWindow still sends WM_DESTROY to Proc, so these handlers are dropped first and do not
    // run on an object that is being destroyed. The weak_ptr guards elsewhere expire when alive_
    // itself is released, after this body.
    onDestroy = nullptr;
    onClose = nullptr;
    DestroyWindow(hwnd_);
  }
}

Window* Window::FromHandle(HWND hwnd) {
  // The property sits on the top-level window, so a handle of any nested child leads to its
  // runtime window; a window without the property gives nullptr.
  HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
  return root ? static_cast<Window*>(GetPropW(root, kWindowProp)) : nullptr;
}

int Window::NewControlId() {
  // Ids stay below 0xF000 (the system-command range); the skinned container turns every
  // WM_COMMAND into a WM_SYSCOMMAND with the same wParam.
  if (next_id_ >= 0xEFFF) throw std::length_error("too many controls in one window");
  // Numbers run from 100 to 0xEFFE and start again at 100 when CreateHandle makes a new window.
  // High ones can equal menu-bar ids; Proc tells them apart by the control handle that WM_COMMAND
  // carries.
  return next_id_++;
}

int Window::MenuItemId(int menu, int item) {
  if (menu < 0 || menu >= kMenusAtMost || item < 0 || item >= kMenuItemsEach) return 0;
  // Menu 1, item 2 gives 0xE800 + 64 + 2 = 0xE842; Proc undoes this with a division and a
  // remainder by 64.
  return kMenuIdBase + menu * kMenuItemsEach + item;
}

UINT_PTR Window::NewTimerId() {
  // Low 16 bits 0: the skinned container reads a timer id's low word as its window index
  // (1-based), so these ids never name one of its controls. 444660 is not of this form either.
  ++next_timer_;
  // The first call gives 0x7A01 << 16 = 0x7A010000. The mask keeps ten bits of the counter, so ids
  // are distinct for 1024 calls per window and then repeat.
  return static_cast<UINT_PTR>(0x7A00 + (next_timer_ & 0x3FF)) << 16;
}

Control& Window::AddControl(const ControlSpec& spec) {
  // Both checks come before anything is stored, so a throw leaves the table unchanged.
  if (spec.name.empty()) throw std::invalid_argument("control without a name");
  if (by_name_.count(spec.name))
    throw std::invalid_argument("two controls named " + GbkToUtf8(spec.name));
  controls_.push_back(std::make_unique<Control>(this, spec));
  Control& c = *controls_.back();
  // The map holds plain pointers owned by controls_. They stay valid when the vector grows,
  // because it moves the unique_ptrs and not the controls.
  by_name_[spec.name] = &c;
  if (spec.kind == ControlKind::Timer) c.SetTimerId(NewTimerId());
  // Before the window exists only the row is kept; CreateHandle makes the handle later.
  if (hwnd_) c.CreateHandle(ParentHandleFor(spec), NewControlId());
  return c;
}

Control& Window::AddCustomControl(const ControlSpec& spec, std::unique_ptr<CustomControl> control) {
  ControlSpec s = spec;
  s.kind = ControlKind::Custom;
  if (s.name.empty()) throw std::invalid_argument("control without a name");
  if (by_name_.count(s.name))
    throw std::invalid_argument("two controls named " + GbkToUtf8(s.name));
  controls_.push_back(std::make_unique<Control>(this, s));
  Control& c = *controls_.back();
  by_name_[s.name] = &c;
  // The object is handed over first, so the control already has it when its handle is created.
  c.AdoptCustom(std::move(control));
  if (hwnd_) c.CreateHandle(ParentHandleFor(s), NewControlId());
  return c;
}

Control& Window::Get(const std::string& name) {
  Control* c = Find(name);
  if (!c) throw std::out_of_range("no control named " + GbkToUtf8(name));
  return *c;
}

Control* Window::Find(const std::string& name) {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

Control* Window::ControlById(int id) {
  for (auto& c : controls_)
    if (c->Id() == id && c->Hwnd()) return c.get();
  return nullptr;
}

Control* Window::ControlByHwnd(HWND hwnd) {
  // Without this test a null handle would match a control that has no handle yet.
  if (!hwnd) return nullptr;
  for (auto& c : controls_)
    if (c->Hwnd() == hwnd) return c.get();
  return nullptr;
}

HWND Window::ParentHandleFor(const ControlSpec& spec) {
  // An unknown parent, or one without a handle, falls back to the window itself. CreateHandle
  // relies on this in its last pass.
  if (!spec.parent.empty()) {
    Control* p = Find(spec.parent);
    if (p && p->Hwnd()) return p->Hwnd();
  }
  return hwnd_;
}

bool Window::CreateHandle(HWND owner) {
  InitRuntime();
  shown_posted_ = false;
  // WS_VISIBLE is left out on purpose of order: the window stays off the screen until the creation
  // handler has run and Load shows it.
  DWORD style = WS_CLIPCHILDREN;
  DWORD ex = WS_EX_CONTROLPARENT;
  if (spec_.options & kWindowNoCaption) {
    style |= WS_POPUP | WS_SYSMENU;
  } else {
    style |= WS_CAPTION | WS_SYSMENU;
    if (spec_.options & kWindowSizable) style |= WS_THICKFRAME;
  }
  if (spec_.options & kWindowMinimize) style |= WS_MINIMIZEBOX;
  if (spec_.options & kWindowMaximize) style |= WS_MAXIMIZEBOX;
  if (spec_.options & kWindowMaximized) style |= WS_MAXIMIZE;
  if (spec_.options & kWindowToolWindow) ex |= WS_EX_TOOLWINDOW;
  int x = spec_.x, y = spec_.y;
  if (spec_.options & kWindowCentre) {
    RECT area;
    // A hidden or minimised owner has no useful rectangle to centre on, so the work area of the
    // screen is taken instead.
    HWND ref = owner && IsWindowVisible(owner) && !IsIconic(owner) ? owner : nullptr;
    if (ref) {
      GetWindowRect(ref, &area);
    } else {
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    // In a work area of 1920 by 1040, a window of 400 by 300 goes to x = (1920 - 400) / 2 = 760
    // and y = (1040 - 300) / 2 = 370. A window larger than the area would get a negative position,
    // which is raised to 0.
    x = area.left + ((area.right - area.left) - spec_.width) / 2;
    y = area.top + ((area.bottom - area.top) - spec_.height) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
  } else if (x == CW_USEDEFAULT) {
    x = y = CW_USEDEFAULT;
  }
  // The owner is kept as a top-level window, the one that EndModal enables and activates again.
  owner_ = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  HMENU bar = nullptr;
  if (!spec_.menu.empty()) {
    bar = CreateMenu();
    // Menus and items past the limits are left out, as MenuItemId has no id for them. Separators
    // use up an index, so an id leads back to the same place in the spec's item list.
    for (size_t m = 0; m < spec_.menu.size() && m < static_cast<size_t>(kMenusAtMost); ++m) {
      HMENU pop = CreatePopupMenu();
      const auto& items = spec_.menu[m].items;
      for (size_t i = 0; i < items.size() && i < static_cast<size_t>(kMenuItemsEach); ++i) {
        if (items[i] == "-")
          AppendMenuW(pop, MF_SEPARATOR, 0, nullptr);
        else
          AppendMenuW(pop, MF_STRING, MenuItemId(static_cast<int>(m), static_cast<int>(i)),
                      Wide(items[i]).c_str());
      }
      AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(pop),
                  Wide(spec_.menu[m].caption).c_str());
    }
  }
  HWND h = CreateWindowExW(ex, kWindowClass, Wide(spec_.caption).c_str(), style, x, y, spec_.width,
                           spec_.height, owner_, bar, GetModuleHandleW(nullptr), this);
  if (!h) {
    // A menu belongs to the window, and is destroyed with it, once creation succeeds; here it
    // still has to be freed. hwnd_ is cleared because WM_NCCREATE may already have set it.
    if (bar) DestroyMenu(bar);
    hwnd_ = nullptr;
    return false;
  }
  hwnd_ = h;
  closing_ = false;
  next_id_ = 100;
  // Controls in table order; a control whose parent comes later in the table waits for it.
  std::vector<Control*> waiting;
  for (auto& c : controls_) waiting.push_back(c.get());
  // With rows C (in B), B (in A) and A, pass 0 makes A, pass 1 makes B and pass 2 makes C. Pass 3
  // no longer waits, so a circle of parents or a deeper reversed chain still gets made, on the
  // window itself where the parent has no handle.
  for (int pass = 0; pass < 4 && !waiting.empty(); ++pass) {
    std::vector<Control*> later;
    for (Control* c : waiting) {
      const std::string& parent = c->Spec().parent;
      Control* p = parent.empty() ? nullptr : Find(parent);
      if (p && !p->Hwnd() && pass < 3) {
        later.push_back(c);
        continue;
      }
      c->CreateHandle(ParentHandleFor(c->Spec()), NewControlId());
    }
    waiting.swap(later);
  }
  // Applied after the passes, because only now has every control in the table had its handle made.
  for (auto& c : controls_)
    if (c->Kind() == ControlKind::TabBox) c->SetCurrentTab(c->CurrentTab());
  return true;
}

bool Window::Load(HWND owner) {
  if (!hwnd_) {
    if (!CreateHandle(owner)) return false;
    std::weak_ptr<bool> alive = alive_;
    HWND h = hwnd_;
    if (onCreate) onCreate(*this);
    // The creation handler may delete this object, destroy the window or load it anew. The guard
    // is tested first, so no member is read after a deletion.
    if (alive.expired() || !IsWindow(h) || hwnd_ != h) return false;
    // The creation handler may have attached the skinned container: let the frame be computed
    // again (its WM_NCCALCSIZE makes the whole window client area) and give it a first WM_SIZE.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // The size has not changed, so the system would send no WM_SIZE by itself; this one gives
    // onResize its first layout.
    SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    // Tests the local handle: the destructor destroys the window too, so this also covers a resize
    // handler that deleted the object.
    if (!IsWindow(h)) return false;
  }
  if (!(spec_.options & kWindowHidden)) {
    ShowWindow(hwnd_, SW_SHOW);
    // WM_PAINT ranks behind posted messages in the queue, so the window is painted directly here,
    // before the loop can reach the shown message.
    UpdateWindow(hwnd_);
    PostShown();
  }
  return true;
}

void Window::PostShown() {
  // Load, SetVisible and Proc all come here; the flag lets the first one post, and CreateHandle
  // clears it for the next handle.
  if (shown_posted_ || !hwnd_ || !IsWindowVisible(hwnd_)) return;
  shown_posted_ = true;
  PostMessageW(hwnd_, kShownMessage, 0, 0);
}

int Window::LoadModal(HWND owner) {
  if (hwnd_) return -1;  // already loaded
  HWND root_owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  modal_ = true;
  modal_result_ = 0;
  owner_disabled_ = false;
  // Only an owner that was enabled is disabled and remembered. With nested modal windows the inner
  // one thus leaves an owner disabled that an outer one had disabled.
  if (root_owner && IsWindowEnabled(root_owner)) {
    EnableWindow(root_owner, FALSE);
    owner_disabled_ = true;
  }
  owner_ = root_owner;
  std::weak_ptr<bool> alive = alive_;
  uint32_t saved = spec_.options;
  // A modal window that stayed hidden would leave the owner disabled with nothing on the screen to
  // close.
  spec_.options &= ~kWindowHidden;
  bool loaded = Load(root_owner);
  spec_.options = saved;
  if (!loaded) {
    if (!alive.expired())
      EndModal();
    else if (root_owner && owner_disabled_)
      EnableWindow(root_owner, TRUE);
    if (!alive.expired()) modal_ = false;
    return alive.expired() ? 0 : modal_result_;
  }
  MSG msg;
  // WM_NCDESTROY clears hwnd_, which ends the loop; the guard comes first in case a handler
  // deleted the object.
  while (!alive.expired() && hwnd_) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) {
      // GetMessageW has taken WM_QUIT out of the queue, so it is posted again with the same code
      // for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      if (!alive.expired() && hwnd_) DestroyWindow(hwnd_);
      break;
    }
    if (r == -1) break;
    if (!PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (alive.expired()) return 0;
  // Usually done already by the closing messages; owner_disabled_ makes a second call do nothing.
  EndModal();
  modal_ = false;
  return modal_result_;
}

void Window::EndModal() {
  if (owner_disabled_ && owner_) {
    // This has to come before the window is destroyed: with its owner still disabled, the system
    // would activate some other window, perhaps of another program.
    EnableWindow(owner_, TRUE);
    owner_disabled_ = false;
    if (hwnd_ && GetActiveWindow() == hwnd_) SetActiveWindow(owner_);
  }
}

void Window::Close(int result) {
  // Stored first because the message is sent, not posted: the window can be gone when SendMessageW
  // returns.
  modal_result_ = result;
  if (hwnd_) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void Window::Destroy() {
  if (hwnd_) {
    // This way skips onMayClose and onClose, but onDestroy still runs from WM_DESTROY.
    if (modal_) EndModal();
    DestroyWindow(hwnd_);
  }
}

std::string Window::Caption() const { return hwnd_ ? WindowTextOf(hwnd_) : spec_.caption; }

void Window::SetCaption(const std::string& caption) {
  spec_.caption = caption;
  if (hwnd_) SetWindowTextW(hwnd_, Wide(caption).c_str());
}

bool Window::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void Window::SetVisible(bool visible) {
  // The option is kept in step so that a later Load follows the last choice, even when there is no
  // handle now.
  if (visible)
    spec_.options &= ~kWindowHidden;
  else
    spec_.options |= kWindowHidden;
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
  if (visible) PostShown();
}

WindowState Window::State() const {
  if (!hwnd_) return WindowState::Normal;
  if (IsIconic(hwnd_)) return WindowState::Minimized;
  if (IsZoomed(hwnd_)) return WindowState::Maximized;
  return WindowState::Normal;
}

void Window::SetState(WindowState state) {
  if (!hwnd_) return;
  int cmd = state == WindowState::Minimized   ? SW_MINIMIZE
            : state == WindowState::Maximized ? SW_MAXIMIZE
                                              : SW_RESTORE;
  ShowWindow(hwnd_, cmd);
}

void Window::ToggleMaximize() {
  if (!hwnd_) return;
  if (IsZoomed(hwnd_)) {
    ShowWindow(hwnd_, SW_RESTORE);
    return;
  }
  // Maximising first lets the system remember the normal position for the restore. The work area
  // is then set explicitly, since a window without a caption would otherwise cover the task bar.
  ShowWindow(hwnd_, SW_MAXIMIZE);
  RECT area;
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
    SetWindowPos(hwnd_, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT Window::Bounds() const {
  // Without a handle this is the rectangle of the spec, whose corner may still be CW_USEDEFAULT.
  RECT rc = {spec_.x, spec_.y, spec_.x + spec_.width, spec_.y + spec_.height};
  if (hwnd_) GetWindowRect(hwnd_, &rc);
  return rc;
}

void Window::SetBounds(int x, int y, int width, int height) {
  // Stored for the next handle as well; with kWindowCentre, CreateHandle uses the size but works
  // out the position again.
  spec_.x = x;
  spec_.y = y;
  spec_.width = width;
  spec_.height = height;
  if (hwnd_) SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Window::ClientSize() const {
  RECT rc = {0, 0, 0, 0};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

namespace {

WinHelpCall& WinHelpSeam() {
  static WinHelpCall seam;
  return seam;
}

bool CallWinHelp(HWND owner, const std::string& file, UINT command, ULONG_PTR data) {
  if (WinHelpSeam()) return WinHelpSeam()(owner, file, command, data);
  return WinHelpW(owner, Wide(file).c_str(), command, data) != FALSE;
}

}  // namespace

void SetWinHelpSeam(WinHelpCall seam) { WinHelpSeam() = std::move(seam); }

void Window::SetHelp(const std::string& file, unsigned long context) {
  help_file_ = file;
  help_context_ = context;
}

bool Window::ShowHelp() {
  if (help_file_.empty() || !hwnd_) return false;
  if (!CallWinHelp(hwnd_, help_file_, HELP_CONTEXT, help_context_)) return false;
  // Set only after a successful call, so that WM_DESTROY sends HELP_QUIT just for help this window
  // opened.
  help_shown_ = true;
  return true;
}

LRESULT Window::Proc(UINT msg, WPARAM wp, LPARAM lp) {
  // A local copy, because handlers may destroy the window or the object and WM_NCDESTROY clears
  // hwnd_. Messages pass the shown check, then onMessage, then the switch; what is left goes to
  // DefWindowProcW.
  HWND h = hwnd_;
  // However the window comes on the screen (a skinned container may show it itself).
  if (msg == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_SHOWWINDOW))
    PostShown();
  if (msg == kShownMessage) {
    if (onShown) onShown(*this);
    return 0;
  }
  if (onMessage) {
    // The handler may delete this object; after that no member may be read, and the result it
    // returned is a local value.
    std::weak_ptr<bool> alive = alive_;
    auto r = onMessage(*this, msg, wp, lp);
    if (r) return *r;
    if (alive.expired()) return 0;
  }
  switch (msg) {
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lp);
      int id = LOWORD(wp);
      // The missing control handle marks a menu command. Id 0xE842 is 66 past the base: 66 / 64 =
      // menu 1, 66 % 64 = item 2.
      if (!from && id >= kMenuIdBase && id < kMenuIdBase + kMenusAtMost * kMenuItemsEach) {
        // a menu-bar item (HIWORD 0) or its accelerator (HIWORD 1)
        if (onMenu)
          onMenu(*this, (id - kMenuIdBase) / kMenuItemsEach, (id - kMenuIdBase) % kMenuItemsEach);
        return 0;
      }
      Control* c = from ? ControlByHwnd(from) : nullptr;
      if (!c && from) c = ControlById(LOWORD(wp));
      if (!c && from) {
        // the edit box inside an editable combo box reports to the combo box
        c = ControlByHwnd(GetParent(from));
      }
      if (c) {
        if (c->Kind() == ControlKind::Toolbar) {
          // A toolbar reports the command id of the button, while onToolClick expects its
          // position; a negative index means no such button.
          int index = static_cast<int>(SendMessageW(c->Hwnd(), TB_COMMANDTOINDEX, LOWORD(wp), 0));
          if (index >= 0 && c->onToolClick) c->onToolClick(*c, index);
        } else {
          c->HandleCommand(HIWORD(wp));
        }
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      Control* c = ControlByHwnd(hdr->hwndFrom);
      if (!c) c = ControlById(static_cast<int>(hdr->idFrom));
      if (c) {
        // A result without a value means the control left the notification to the default
        // handling.
        auto r = c->HandleNotify(hdr);
        if (r) return *r;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: {
      Control* c = ControlByHwnd(reinterpret_cast<HWND>(lp));
      if (!c && msg == WM_CTLCOLORLISTBOX) {
        // the drop-down list of a combo box
        for (auto& k : controls_) {
          if (k->Kind() != ControlKind::Combo || !k->Hwnd()) continue;
          COMBOBOXINFO info = {};
          info.cbSize = sizeof(info);
          if (GetComboBoxInfo(k->Hwnd(), &info) && info.hwndList == reinterpret_cast<HWND>(lp)) {
            c = k.get();
            break;
          }
        }
      }
      // The edit box inside a combo box is its child, so the parent's colours apply.
      if (!c && msg == WM_CTLCOLOREDIT) c = ControlByHwnd(GetParent(reinterpret_cast<HWND>(lp)));
      if (c) {
        HBRUSH b = c->HandleColor(reinterpret_cast<HDC>(wp));
        if (b) return reinterpret_cast<LRESULT>(b);
      }
      break;
    }
    case WM_TIMER: {
      for (auto& c : controls_) {
        if (c->Kind() == ControlKind::Timer && c->TimerId() == wp) {
          c->HandleTimerTick();
          // Returns at once, as the tick handler may have added controls, which invalidates the
          // iteration, or closed the window.
          return 0;
        }
      }
      break;
    }
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
      if (onPaintBackground) {
        RECT rc;
        GetClientRect(h, &rc);
        onPaintBackground(*this, reinterpret_cast<HDC>(wp), rc);
        return msg == WM_ERASEBKGND ? 1 : 0;
      }
      if (msg == WM_PRINTCLIENT) {
        RECT rc;
        GetClientRect(h, &rc);
        // Without a handler WM_ERASEBKGND goes on to the class brush; this gives WM_PRINTCLIENT
        // the same colour.
        FillRect(reinterpret_cast<HDC>(wp), &rc, GetSysColorBrush(COLOR_BTNFACE));
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // Default handling in a child control offers WM_SETCURSOR to its parent first, so TRUE here
      // keeps the hourglass over the controls too.
      if (g_wait_cursor.load() > 0) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
      if (onKeyDown && onKeyDown(*this, static_cast<int>(wp))) return 0;
      break;
    case WM_SIZE:
      // A minimised window has an empty client area, so layout handlers are spared that size.
      if (onResize && wp != SIZE_MINIMIZED) onResize(*this, LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_GETMINMAXINFO:
      // A window made maximised fills the work area (the screen without the task bar), as
      // ToggleMaximize places it.
      if (spec_.options & kWindowMaximized) {
        RECT work;
        if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
          auto* info = reinterpret_cast<MINMAXINFO*>(lp);
          info->ptMaxPosition = {work.left, work.top};
          info->ptMaxSize = {work.right - work.left, work.bottom - work.top};
        }
      }
      break;
    case WM_MOVE: {
      if (onMove) {
        RECT rc;
        // WM_MOVE carries the corner of the client area, while onMove reports the corner of the
        // whole window.
        GetWindowRect(h, &rc);
        onMove(*this, rc.left, rc.top);
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && onActivate) onActivate(*this);
      break;
    case WM_SYSCOMMAND: return DefWindowProcW(h, msg, wp, lp);
    case WM_CLOSE: {
      // Closing again from onClose or onDestroy ends here, so the close handlers do not run twice
      // for one handle.
      if (closing_) return 0;
      std::weak_ptr<bool> alive = alive_;
      if (onMayClose && !onMayClose(*this)) return 0;
      if (alive.expired() || !IsWindow(h)) return 0;
      closing_ = true;
      if (onClose) onClose(*this);
      if (alive.expired() || !IsWindow(h)) return 0;
      // The owner is enabled while this window still exists, so activation can pass to it.
      if (modal_) EndModal();
      DestroyWindow(h);
      return 0;
    }
    case WM_HELP:
      if (!help_file_.empty()) {
        ShowHelp();
        return TRUE;
      }
      break;
    case WM_DESTROY: {
      // Repeated for windows destroyed without WM_CLOSE, for example together with their owner.
      if (modal_) EndModal();
      if (help_shown_) {
        CallWinHelp(h, help_file_, HELP_QUIT, 0);
        help_shown_ = false;
      }
      for (auto& c : controls_) {
        if (c->Kind() == ControlKind::Timer && c->Running()) KillTimer(h, c->TimerId());
      }
      // Child windows still exist during WM_DESTROY, so the handler can read the controls'
      // contents.
      if (onDestroy) onDestroy(*this);
      return 0;
    }
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProcW(h, msg, wp, lp);
      // The last message for this handle: the controls drop theirs, so a later Load can create
      // everything again from the same table.
      for (auto& c : controls_) c->ForgetHandle();
      hwnd_ = nullptr;
      closing_ = false;
      return r;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// ---------------------------------------------------------------- message loop

bool PreTranslateMessage(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    Window* w = root ? Window::FromHandle(root) : nullptr;
    // Without help the key is not used up and goes on to the focused control.
    if (!w || w->HelpFile().empty()) return false;
    w->ShowHelp();
    return true;
  }
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  if (GetKeyState(VK_CONTROL) < 0) return false;
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  Window* w = root ? Window::FromHandle(root) : nullptr;
  // With the focus on the window itself, Tab is left for onKeyDown.
  if (!w || msg.hwnd == root) return false;
  // a control that takes Tab itself (the grid's cell moves, a multi-line edit box) keeps it
  LRESULT wants = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
  if (wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
  HWND next = GetNextDlgTabItem(root, msg.hwnd, GetKeyState(VK_SHIFT) < 0);
  // With a single tab stop the search returns the same control; the key is then passed on.
  if (next && next != msg.hwnd) {
    SetFocus(next);
    return true;
  }
  return false;
}

int RunMessageLoop() {
  MSG msg;
  // The test stops at WM_QUIT (0) and also at a failed call (-1), which a plain truth test would
  // take for a message.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

// ---------------------------------------------------------------- wait cursor

WaitCursor::WaitCursor() { ShowWaitCursor(true); }
WaitCursor::~WaitCursor() { ShowWaitCursor(false); }

void ShowWaitCursor(bool on) {
  if (on) {
    ++g_wait_cursor;
  } else if (g_wait_cursor.load() > 0) {
    --g_wait_cursor;
  }
  // Set directly, because WM_SETCURSOR would change the cursor only at the next mouse movement.
  SetCursor(LoadCursorW(nullptr, g_wait_cursor.load() > 0 ? IDC_WAIT : IDC_ARROW));
}

bool WaitCursorShown() { return g_wait_cursor.load() > 0; }

}  // namespace kelvra::rt
