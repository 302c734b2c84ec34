// Runtime windows: loading, events, modal loading and the points the skinned container relies on.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tests/test_support.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

using test::Pump;
using test::PumpUntil;

WindowSpec SmallSpec(const std::string& caption) {
  WindowSpec s;
  s.caption = caption;
  s.width = 320;
  s.height = 200;
  s.options = kWindowCentre | kWindowSizable | kWindowMinimize | kWindowMaximize;
  s.controls = {
      {ControlKind::Button, "ok", 10, 10, 80, 24, "确定"},
      {ControlKind::Edit, "name", 10, 40, 120, 22, "张三"},
  };
  return s;
}

TEST(WindowTest, EventsInOrderFromCreationToDestroy) {
  Window w(SmallSpec("窗口事件"));
  std::vector<std::string> seen;
  w.onCreate = [&](Window& win) {
    // controls exist, with their GBK texts, before the window shows
    seen.push_back("create");
    EXPECT_FALSE(IsWindowVisible(win.Hwnd()));
    EXPECT_EQ(win["name"].Text(), "张三");
    EXPECT_NE(win["ok"].Hwnd(), nullptr);
  };
  w.onResize = [&](Window&, int cx, int cy) { seen.push_back("resize"); };
  bool allow = false;
  w.onMayClose = [&](Window&) {
    seen.push_back("may-close");
    return allow;
  };
  w.onClose = [&](Window&) { seen.push_back("close"); };
  w.onDestroy = [&](Window&) { seen.push_back("destroy"); };
  ASSERT_TRUE(w.Load());
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.Caption(), "窗口事件");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], "create");
  EXPECT_EQ(seen[1], "resize");  // the WM_SIZE after creation

  // a refused close keeps the window
  w.Close();
  Pump();
  EXPECT_TRUE(w.IsLoaded());
  allow = true;
  SendMessageW(w.Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the system menu's close goes through too
  Pump();
  EXPECT_FALSE(w.IsLoaded());
  std::vector<std::string> tail(seen.end() - 4, seen.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"may-close", "may-close", "close", "destroy"}));

  // a closed window can be loaded again; its controls keep their objects and handlers
  int clicks = 0;
  w["ok"].onClick = [&](Control&) { ++clicks; };
  ASSERT_TRUE(w.Load());
  SendMessageW(w["ok"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  w.Destroy();
  EXPECT_FALSE(w.IsLoaded());
}

// The shown event: once per handle, after the window is on the screen, also for a window loaded
// hidden and shown later and for a modal window (from inside its loop).
TEST(WindowTest, ShownComesOnceAfterTheWindowIsOnTheScreen) {
  Window w(SmallSpec("显示事件"));
  int shown = 0;
  bool visibleWhenShown = false;
  w.onCreate = [&](Window&) { EXPECT_FALSE(IsWindowVisible(w.Hwnd())); };
  w.onShown = [&](Window& win) {
    ++shown;
    visibleWhenShown = IsWindowVisible(win.Hwnd()) != 0;
  };
  ASSERT_TRUE(w.Load());
  EXPECT_EQ(shown, 0);  // posted: the handler comes after the window is drawn
  Pump();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(visibleWhenShown);
  w.SetVisible(false);
  w.SetVisible(true);
  ShowWindow(w.Hwnd(), SW_MAXIMIZE);
  Pump();
  EXPECT_EQ(shown, 1);
  w.Destroy();

  // A new handle is shown anew; a hidden one waits until it is shown, however that happens.
  WindowSpec hidden = SmallSpec("隐藏窗口");
  hidden.options |= kWindowHidden;
  Window h(hidden);
  int hiddenShown = 0;
  h.onShown = [&](Window&) { ++hiddenShown; };
  ASSERT_TRUE(h.Load());
  Pump();
  EXPECT_EQ(hiddenShown, 0);
  ShowWindow(h.Hwnd(), SW_SHOWNORMAL);
  Pump();
  EXPECT_EQ(hiddenShown, 1);
  h.Destroy();
  ASSERT_TRUE(w.Load());
  Pump();
  EXPECT_EQ(shown, 2);
  w.Destroy();

  Window m(SmallSpec("模态窗口"));
  int modalShown = 0;
  m.onShown = [&](Window& win) {
    ++modalShown;
    win.Close();
  };
  m.LoadModal(nullptr);
  EXPECT_EQ(modalShown, 1);
}

TEST(WindowTest, CaptionStateBoundsAndMoveEvents) {
  Window w(SmallSpec("状态"));
  int moves = 0, resizes = 0;
  w.onMove = [&](Window&, int, int) { ++moves; };
  w.onResize = [&](Window&, int, int) { ++resizes; };
  ASSERT_TRUE(w.Load());
  w.SetCaption("新标题");
  EXPECT_EQ(w.Caption(), "新标题");
  wchar_t raw[64] = {};
  GetWindowTextW(w.Hwnd(), raw, 63);
  EXPECT_EQ(std::wstring(raw), L"\u65b0\u6807\u9898");  // converted with code page 936

  w.SetBounds(30, 40, 300, 220);
  RECT b = w.Bounds();
  EXPECT_EQ(b.left, 30);
  EXPECT_EQ(b.top, 40);
  EXPECT_EQ(b.right - b.left, 300);
  EXPECT_GT(moves, 0);
  EXPECT_GT(resizes, 1);

  w.SetVisible(false);
  EXPECT_FALSE(w.Visible());
  w.SetVisible(true);
  EXPECT_TRUE(w.Visible());

  w.SetState(WindowState::Minimized);
  Pump();
  EXPECT_EQ(w.State(), WindowState::Minimized);
  w.SetState(WindowState::Normal);
  Pump();
  EXPECT_EQ(w.State(), WindowState::Normal);

  // maximised to the work area, and back
  w.ToggleMaximize();
  Pump();
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  b = w.Bounds();
  EXPECT_EQ(w.State(), WindowState::Maximized);
  EXPECT_EQ(b.left, area.left);
  EXPECT_EQ(b.top, area.top);
  EXPECT_EQ(b.right - b.left, area.right - area.left);
  EXPECT_EQ(b.bottom - b.top, area.bottom - area.top);
  w.ToggleMaximize();
  Pump();
  EXPECT_EQ(w.State(), WindowState::Normal);
  w.Destroy();
}

TEST(WindowTest, ModalLoadDisablesAndReenablesTheOwner) {
  Window owner(SmallSpec("主窗"));
  ASSERT_TRUE(owner.Load());
  ASSERT_TRUE(IsWindowEnabled(owner.Hwnd()));

  Window dialog(SmallSpec("模态窗"));
  bool owner_enabled_inside = true;
  HWND dialog_owner = nullptr;
  dialog.onCreate = [&](Window& d) {
    test::Later(100, [&]() {
      owner_enabled_inside = IsWindowEnabled(owner.Hwnd()) != 0;
      dialog_owner = GetWindow(d.Hwnd(), GW_OWNER);
      EXPECT_TRUE(d.IsModal());
      // a click in the modal window works inside the nested loop
      SendMessageW(d["ok"].Hwnd(), BM_CLICK, 0, 0);
    });
  };
  dialog["ok"].onClick = [&](Control&) { dialog.Close(7); };
  // handed a child of the owner, the runtime disables the owner's top-level window
  int result = dialog.LoadModal(owner["ok"].Hwnd());
  EXPECT_EQ(result, 7);
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_EQ(dialog_owner, owner.Hwnd());
  EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
  EXPECT_FALSE(dialog.IsLoaded());

  // closed by its close box (WM_CLOSE), the result is 0 and the owner comes back too
  dialog.onCreate = [&](Window& d) { test::Later(50, [&]() { PostMessageW(d.Hwnd(), WM_CLOSE, 0, 0); }); };
  EXPECT_EQ(dialog.LoadModal(owner.Hwnd()), 0);
  EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));

  // an owner that was already disabled stays disabled
  EnableWindow(owner.Hwnd(), FALSE);
  EXPECT_EQ(dialog.LoadModal(owner.Hwnd()), 0);
  EXPECT_FALSE(IsWindowEnabled(owner.Hwnd()));
  EnableWindow(owner.Hwnd(), TRUE);
  owner.Destroy();
}

TEST(WindowTest, ModalLoopHandsOnQuit) {
  Window dialog(SmallSpec("退出"));
  dialog.onCreate = [&](Window&) { test::Later(50, []() { PostQuitMessage(3); }); };
  dialog.LoadModal(nullptr);
  EXPECT_FALSE(dialog.IsLoaded());
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
}

// What the skinned container does to a runtime window in its creation handler, reduced to the
// points the runtime must meet.
struct FakeContainer {
  static inline WNDPROC previous = nullptr;
  static inline int sizes = 0, sys_commands_passed = 0;
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCALCSIZE && wp) return 0;  // whole window is client area
    if (msg == WM_SIZE) {
      ++sizes;
      return 0;  // ends here
    }
    if (msg == WM_COMMAND) SendMessageW(h, WM_SYSCOMMAND, wp, 0);
    if (msg == WM_SYSCOMMAND) ++sys_commands_passed;
    return CallWindowProcW(previous, h, msg, wp, lp);
  }
};

TEST(WindowTest, CooperatesWithASubclassingContainer) {
  WindowSpec spec = SmallSpec("皮肤窗");
  spec.options = kWindowCentre;
  Window w(spec);
  FakeContainer::sizes = 0;
  w.onCreate = [](Window& win) {
    FakeContainer::previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(win.Hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FakeContainer::Proc)));
  };
  int clicks = 0;
  w["ok"].onClick = [&](Control&) { ++clicks; };
  ASSERT_TRUE(w.Load());
  // the class takes double clicks
  EXPECT_TRUE(GetClassLongPtrW(w.Hwnd(), GCL_STYLE) & CS_DBLCLKS);
  // the frame was computed again after the attach: the client area is the whole window
  RECT wr, cr;
  GetWindowRect(w.Hwnd(), &wr);
  GetClientRect(w.Hwnd(), &cr);
  EXPECT_EQ(cr.right, wr.right - wr.left);
  EXPECT_EQ(cr.bottom, wr.bottom - wr.top);
  // and the container got a WM_SIZE after creation
  EXPECT_GE(FakeContainer::sizes, 1);
  // control notifications turned into WM_SYSCOMMAND by the container do nothing to the window,
  // because control ids stay below the system-command range; the click still arrives
  SendMessageW(w["ok"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_GE(FakeContainer::sys_commands_passed, 1);
  EXPECT_TRUE(w.IsLoaded());
  EXPECT_LT(w["ok"].Id(), 0xF000);
  EXPECT_LT(w["name"].Id(), 0xF000);
  // WM_SYSCOMMAND reaches DefWindowProc: SC_MINIMIZE minimises
  SendMessageW(w.Hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  EXPECT_TRUE(IsIconic(w.Hwnd()));
  w.Destroy();
}

TEST(WindowTest, TimerIdsNeverNameAContainerControl) {
  Window w(SmallSpec("计时"));
  for (int i = 0; i < 5; ++i) {
    UINT_PTR id = w.NewTimerId();
    EXPECT_EQ(id & 0xFFFF, 0u);  // the container reads the low word as its window index (from 1)
    EXPECT_NE(id, 444660u);      // the container's own fade timer
  }
}

TEST(WindowTest, ControlsByNameAddedLaterAndWaitCursor) {
  Window w(SmallSpec("控件"));
  EXPECT_THROW(w.Get("没有"), std::out_of_range);
  EXPECT_THROW(w.AddControl({ControlKind::Label, "ok", 0, 0, 1, 1}), std::invalid_argument);
  ASSERT_TRUE(w.Load());
  Control& late = w.AddControl({ControlKind::Label, "late", 10, 80, 100, 20, "后加"});
  EXPECT_NE(late.Hwnd(), nullptr);
  EXPECT_EQ(w.Find("late"), &late);
  EXPECT_EQ(late.Text(), "后加");

  EXPECT_FALSE(WaitCursorShown());
  {
    WaitCursor busy;
    EXPECT_TRUE(WaitCursorShown());
    // the window answers WM_SETCURSOR with the hourglass
    EXPECT_EQ(SendMessageW(w.Hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(w.Hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  }
  EXPECT_FALSE(WaitCursorShown());
  ShowWaitCursor(true);
  EXPECT_TRUE(WaitCursorShown());
  ShowWaitCursor(false);
  ShowWaitCursor(false);  // one too many does not go below zero
  EXPECT_FALSE(WaitCursorShown());
  w.Destroy();
}

TEST(WindowTest, VisualStylesManifestBringsCommonControlsSix) {
  InitRuntime();
  // the test program carries the same common-controls manifest as the program: the controls'
  // library is the side-by-side version 6
  HMODULE cc = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&InitCommonControlsEx), &cc));
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(cc, path, MAX_PATH);
  std::wstring p(path);
  for (auto& ch : p) ch = towlower(ch);
  EXPECT_NE(p.find(L"common-controls"), std::wstring::npos) << Narrow(path);
  WindowSpec s = SmallSpec("样式");
  Window w(s);
  ASSERT_TRUE(w.Load());
  SIZE ideal = {};
  // BCM_GETIDEALSIZE is answered by version 6 buttons only
  EXPECT_TRUE(SendMessageW(w["ok"].Hwnd(), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  w.Destroy();
}

TEST(WindowTest, TabKeyMovesTheFocus) {
  Window w(SmallSpec("焦点"));
  ASSERT_TRUE(w.Load());
  SetForegroundWindow(w.Hwnd());
  w["ok"].Focus();
  ASSERT_TRUE(w["ok"].HasFocus());
  MSG m = {};
  m.hwnd = w["ok"].Hwnd();
  m.message = WM_KEYDOWN;
  m.wParam = VK_TAB;
  EXPECT_TRUE(PreTranslateMessage(m));
  EXPECT_TRUE(w["name"].HasFocus());
  w.Destroy();
}

// F1 in a window with a help file opens it at its topic through WinHelp, as the program's
// message loop delivers the key; the window closes that help when it goes.
TEST(WindowTest, F1OpensTheWindowsHelpFileAtItsTopic) {
  struct Call {
    HWND owner;
    std::string file;
    UINT command;
    ULONG_PTR data;
  };
  std::vector<Call> calls;
  SetWinHelpSeam([&](HWND owner, const std::string& file, UINT command, ULONG_PTR data) {
    calls.push_back({owner, file, command, data});
    return true;
  });
  Window plain(SmallSpec("无帮助"));
  ASSERT_TRUE(plain.Load());
  Window w(SmallSpec("帮助"));
  w.SetHelp("C:\\程序\\软件说明\\综合说明.hlp", 4);
  ASSERT_TRUE(w.Load());
  HWND hwnd = w.Hwnd();
  // The key goes to the focused edit box of each window; the main loop runs them.
  for (HWND to : {plain["name"].Hwnd(), w["name"].Hwnd(), w.Hwnd()}) {
    PostMessageW(to, WM_KEYDOWN, VK_F1, 0x003B0001);
    PostMessageW(to, WM_KEYUP, VK_F1, 0xC03B0001);
  }
  PostQuitMessage(0);
  EXPECT_EQ(RunMessageLoop(), 0);
  ASSERT_EQ(calls.size(), 2u);
  for (const Call& c : calls) {
    EXPECT_EQ(c.owner, hwnd);
    EXPECT_EQ(c.file, "C:\\程序\\软件说明\\综合说明.hlp");
    EXPECT_EQ(c.command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(c.data, 4u);
  }
  // The system's own help request goes the same way.
  HELPINFO info = {};
  info.cbSize = sizeof info;
  EXPECT_EQ(SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
  ASSERT_EQ(calls.size(), 3u);
  w.Destroy();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].command, static_cast<UINT>(HELP_QUIT));
  plain.Destroy();
  EXPECT_EQ(calls.size(), 4u);
  SetWinHelpSeam(nullptr);
}

// The roster window's menu and the login window's own keys (O logs in, B changes the password,
// C ends), the client size that the layout routines read, and the main message loop's end.
TEST(WindowTest, MenuBarKeysOfTheWindowClientSizeAndTheMainLoop) {
  WindowSpec s = SmallSpec("花名册");
  s.menu = {{"设置项目", {"设置栏目", "设置卡片", "设置部门", "设置选填内容"}},
            {"表格操作", {"上一个", "下一个", "-", "打印编辑表", "-", "保存编辑表"}}};
  Window w(s);
  std::vector<std::pair<int, int>> chosen;
  std::vector<int> keys;
  w.onMenu = [&](Window&, int menu, int item) { chosen.emplace_back(menu, item); };
  w.onKeyDown = [&](Window&, int vk) {
    keys.push_back(vk);
    return vk == 'O' || vk == 'B' || vk == 'C';
  };
  ASSERT_TRUE(w.Load());
  HMENU bar = GetMenu(w.Hwnd());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU table = GetSubMenu(bar, 1);
  EXPECT_EQ(GetMenuItemCount(table), 6);
  wchar_t text[32] = {};
  GetMenuStringW(table, 3, text, 32, MF_BYPOSITION);
  EXPECT_EQ(Narrow(text), "打印编辑表");
  EXPECT_EQ(static_cast<int>(GetMenuItemID(table, 3)), Window::MenuItemId(1, 3));
  EXPECT_LT(Window::MenuItemId(31, 63), 0xF000);
  EXPECT_EQ(Window::MenuItemId(1, 64), 0);
  // chosen as the menu delivers it, and as its accelerator would
  SendMessageW(w.Hwnd(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(table, 3), 0), 0);
  SendMessageW(w.Hwnd(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(GetSubMenu(bar, 0), 1), 1), 0);
  EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{1, 3}, {0, 1}}));

  SetForegroundWindow(w.Hwnd());
  SetFocus(w.Hwnd());
  test::PostKey(w.Hwnd(), 'O');
  test::PostKey(w.Hwnd(), 'X');
  Pump();
  EXPECT_EQ(keys, (std::vector<int>{'O', 'X'}));

  RECT rc;
  GetClientRect(w.Hwnd(), &rc);
  SIZE client = w.ClientSize();
  EXPECT_EQ(client.cx, rc.right);
  EXPECT_EQ(client.cy, rc.bottom);
  EXPECT_LT(client.cy, 200 - GetSystemMetrics(SM_CYCAPTION));  // the menu bar takes its share
  w.Destroy();

  PostQuitMessage(7);
  EXPECT_EQ(RunMessageLoop(), 7);
}

}  // namespace
}  // namespace kelvra::rt
