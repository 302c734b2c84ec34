// Mouse and keyboard input of the skinned window container, driven with real messages.
#include "skin/tests/window_test_support.h"

namespace kelvra::wintest {
namespace {

// A 400 x 300 window at (100, 100) with the default caption (close, maximise, minimise, icon)
// and the controls A, B (push buttons), L (label, no tab stop) and D (disabled push button).
class Mouse : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    hwnd = MakeTestWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW);
    w = &Skinned(hwnd);
    a = &Control(*w, "A", {50, 50, 60, 30});
    b = &Control(*w, "B", {150, 50, 60, 30});
    l = &Control(*w, "L", {50, 120, 60, 30}, KindLabel, 1, 0);
    d = &Control(*w, "D", {150, 120, 60, 30});
    d->ControlDisabled(1);
    Activate(hwnd);
    Log().clear();
  }
  int32_t Pos(LogControl* c) {
    return TestKit().FindControlIndex(w->windowIndex, c->GetControlId());
  }
  void Send(UINT m, int x, int y, WPARAM wp = 0) { SendMessageW(hwnd, m, wp, Pt(x, y)); }
  std::string Lp(int x, int y) { return std::to_string(static_cast<long long>(Pt(x, y))); }

  HWND hwnd = nullptr;
  SkinWindow* w = nullptr;
  LogControl *a = nullptr, *b = nullptr, *l = nullptr, *d = nullptr;
};

TEST_F(Mouse, MoveFromOneControlOntoAnother) {
  Send(WM_MOUSEMOVE, 60, 60);
  Send(WM_MOUSEMOVE, 70, 60);  // still over A: no second enter
  Log().clear();
  Send(WM_MOUSEMOVE, 160, 60);
  EXPECT_EQ(Joined(Log()),
            "A paint 0 1\nhook leave A kind2\nB move 0 " + Lp(160, 60) + "\nhook enter B kind2\n");
  EXPECT_EQ(w->hoveredControl, Pos(b));
  Log().clear();
  Send(WM_MOUSEMOVE, 300, 200);  // background
  EXPECT_EQ(Joined(Log()), "B paint 0 1\nhook leave B kind2\n");
  EXPECT_EQ(w->hoveredControl, 0);
}

TEST_F(Mouse, PressAndReleaseOverTheSameControlClicks) {
  w->FocusWindowControl(b->GetControlId());
  Send(WM_MOUSEMOVE, 60, 60);
  Log().clear();
  Send(WM_LBUTTONDOWN, 60, 60, MK_LBUTTON);
  EXPECT_EQ(Joined(Log()), "B paint 0 2\nhook lost B kind2\nhook gained A kind2\nA ldown 1 " +
                               Lp(60, 60) + "\nhook down A kind2\n");
  EXPECT_EQ(w->mouseCaptured, 1);
  EXPECT_EQ(w->pressedControl, Pos(a));
  EXPECT_EQ(w->focusedControl, Pos(a));
  EXPECT_EQ(w->focusCues, 0);
  EXPECT_EQ(GetCapture(), hwnd);
  Log().clear();
  Send(WM_MOUSEMOVE, 300, 200);  // captured: only A sees it, no hover change
  Send(WM_LBUTTONUP, 62, 61);
  EXPECT_EQ(Joined(Log()), "A move 0 " + Lp(300, 200) + "\nA lup 0 " + Lp(62, 61) +
                               "\nA click 0 0\nhook click A kind2\nhook up A kind2\n");
  EXPECT_EQ(w->mouseCaptured, 0);
  EXPECT_EQ(w->pressedControl, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Mouse, PressOnOneReleaseOverAnother) {
  Send(WM_LBUTTONDOWN, 60, 60);
  Log().clear();
  Send(WM_LBUTTONUP, 160, 60);
  EXPECT_EQ(Joined(Log()), "A lup 0 " + Lp(160, 60) + "\nhook up B kind2\n");
}

TEST_F(Mouse, LabelsAndDisabledControlsDragTheWindowAndNeverClick) {
  for (LogControl* c : {l, d}) {
    Send(WM_MOUSEMOVE, 300, 200);
    Log().clear();
    int x = static_cast<int>(c->rect.x) + 5, y = static_cast<int>(c->rect.y) + 5;
    Send(WM_LBUTTONDOWN, x, y);
    Send(WM_LBUTTONUP, x, y);
    EXPECT_EQ(Joined(Log()), "loop move\n" + c->name + " ldown 0 " + Lp(x, y) + "\nhook down " +
                                 c->name + " kind" + std::to_string(c == l ? 3 : 2) + "\n" +
                                 c->name + " lup 0 " + Lp(x, y) + "\nhook up " + c->name + " kind" +
                                 std::to_string(c == l ? 3 : 2) + "\n");
    EXPECT_EQ(w->mouseCaptured, 0);
  }
  w->WindowDragLocked(1);
  Log().clear();
  Send(WM_LBUTTONDOWN, 55, 125);
  EXPECT_TRUE(Matching("loop").empty());
}

TEST_F(Mouse, BackgroundPressKeepsTheFocusAndDrags) {
  w->FocusWindowControl(a->GetControlId());
  Log().clear();
  Send(WM_LBUTTONDOWN, 300, 200);
  // FocusWindowControl made A the hovered control: the press elsewhere leaves it first.
  EXPECT_EQ(Joined(Log()), "A paint 0 1\nhook leave A kind2\nloop move\n");
  EXPECT_EQ(w->focusedControl, Pos(a));
  EXPECT_EQ(GetFocus(), hwnd);
}

TEST_F(Mouse, DoubleClickOnAFocusedControl) {
  w->FocusWindowControl(a->GetControlId());
  Send(WM_MOUSEMOVE, 60, 60);
  Log().clear();
  Send(WM_LBUTTONDOWN, 60, 60);
  Send(WM_LBUTTONUP, 60, 60);
  Send(WM_LBUTTONDBLCLK, 60, 60);
  Send(WM_LBUTTONUP, 60, 60);
  EXPECT_EQ(Joined(Matching("hook")),
            "hook gained A kind2\nhook down A kind2\nhook click A kind2\nhook up A kind2\n"
            "hook gained A kind2\nhook dblclick A kind2\n"
            "hook click A kind2\nhook up A kind2\n");
  auto seen = Matching("A ");
  std::string lp = Lp(60, 60);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "A ldown 10086 " + lp), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "A dblclk 10086 " + lp), seen.end());
}

TEST_F(Mouse, DoubleClickNearTheTopTogglesMaximise) {
  Send(WM_LBUTTONDBLCLK, 200, 25);  // too low: only the press's drag
  EXPECT_EQ(Joined(Log()), "loop move\n");
  Pump();
  EXPECT_FALSE(IsZoomed(hwnd));
  Log().clear();
  Send(WM_LBUTTONDBLCLK, 200, 24);
  EXPECT_EQ(Joined(Log()), "loop move\nloop move\nloop move\n");
  Pump();
  EXPECT_TRUE(IsZoomed(hwnd));
  Send(WM_LBUTTONDBLCLK, 200, 10);
  Pump();
  EXPECT_FALSE(IsZoomed(hwnd));
}

TEST_F(Mouse, BorderZones) {
  Send(WM_MOUSEMOVE, 60, 60);
  Log().clear();
  Send(WM_MOUSEMOVE, 2, 150);  // left zone: the hovered control is repainted and stays hovered
  EXPECT_EQ(Joined(Log()), "A paint 0 0\n");
  EXPECT_EQ(w->hoveredControl, Pos(a));
  Log().clear();
  Send(WM_LBUTTONDOWN, 2, 150);
  Send(WM_RBUTTONDOWN, 398, 150);
  EXPECT_EQ(Joined(Log()), "A paint 0 0\nloop size 1\nA paint 0 0\n");
  // Locked, or maximised: no zones.
  w->WindowResizable(0);
  Log().clear();
  Send(WM_LBUTTONDOWN, 2, 150);
  EXPECT_EQ(Joined(Log()), "A paint 0 1\nhook leave A kind2\nloop move\n");
}

TEST_F(Mouse, WindowIconOpensTheSystemMenu) {
  Send(WM_LBUTTONDOWN, 15, 15);
  EXPECT_EQ(Joined(Log()), "hook gained icon kind4\nhook down icon kind4\n");
  Log().clear();
  Send(WM_LBUTTONUP, 15, 15);
  EXPECT_EQ(Joined(Log()),
            "loop move\nloop menu 120 125\nloop move\nhook click icon kind4\n"
            "hook up icon kind4\n");
  Log().clear();
  Send(WM_RBUTTONDOWN, 16, 17);
  EXPECT_EQ(Joined(Log()), "loop move\nloop menu 121 127\nloop move\nhook rdown icon kind4\n");
}

TEST_F(Mouse, TheMoveLoopStartsOnlyWithTheLeftButtonDown) {
  ResetSkinWindowModalLoops();
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  Pump();
  // Should the loop start, a timer ends it after two seconds.
  UINT_PTR t = SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  DWORD start = GetTickCount();
  SkinWindowModalLoops().moveLoop(hwnd);
  DWORD took = GetTickCount() - start;
  KillTimer(nullptr, t);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  EXPECT_LT(took, 1000u);
  ReplaceModalLoops();
}

TEST_F(Mouse, LeavingTheWindowEndsAPressSoTheNextClickCounts) {
  Send(WM_MOUSEMOVE, 60, 60);
  Log().clear();
  SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Joined(Log()), "A paint 0 1\n");
  EXPECT_EQ(w->hoveredControl, 0);
  Log().clear();
  Send(WM_MOUSEMOVE, 60, 60);
  EXPECT_EQ(Joined(Matching("hook")), "hook enter A kind2\n");

  // A press whose capture the leave takes away.
  Send(WM_LBUTTONDOWN, 60, 60);
  ASSERT_EQ(w->mouseCaptured, 1);
  SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(w->mouseCaptured, 0);
  EXPECT_EQ(w->pressedControl, 0);
  Log().clear();
  Send(WM_LBUTTONDOWN, 160, 60);
  Send(WM_LBUTTONUP, 160, 60);
  EXPECT_EQ(Matching("hook click"), (std::vector<std::string>{"hook click B kind2"}));
}

TEST_F(Mouse, NothingHappensWhileARedrawHoldsTheLock) {
  w->redrawLock = 1;
  Send(WM_MOUSEMOVE, 60, 60);
  Send(WM_LBUTTONDOWN, 60, 60);
  Send(WM_LBUTTONUP, 60, 60);
  w->redrawLock = 0;
  EXPECT_TRUE(Log().empty()) << Joined(Log());
  EXPECT_EQ(w->hoveredControl, 0);
  EXPECT_EQ(PrevCount(WM_LBUTTONDOWN), 1);  // the window's own procedure still gets them
}

TEST_F(Mouse, HitTestRules) {
  LogControl& hidden = Control(*w, "H", {50, 50, 60, 30}, KindPushButton, 0);
  int32_t id = 0;
  EXPECT_EQ(w->HitTest(Pt(50, 50), &id), Pos(a));  // left and top edges inside
  EXPECT_EQ(w->HitTest(Pt(110, 60), nullptr), 0);  // right edge outside
  (void)hidden;
  LogControl& over = Control(*w, "O", {50, 50, 60, 30});
  over.ControlDisabled(1);
  EXPECT_EQ(w->HitTest(Pt(60, 60), &id), Pos(&over));  // a disabled control hides what is below
  EXPECT_EQ(id, over.GetControlId());
}

TEST_F(Mouse, EditBoxSetsItsCursor) {
  Control(*w, "E", {250, 200, 60, 20}, KindEditBox, 1, 1, CursorIBeam);
  Send(WM_MOUSEMOVE, 260, 205);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
}

TEST_F(Mouse, HooksThatChangeTheWindowAreSurvived) {
  // A focus hook takes an earlier control out: the press still reaches the pressed control,
  // never the one that moved into its place.
  LogControl& c = Control(*w, "C", {250, 50, 60, 30});
  (void)c;
  w->SetFocusGainedHandler([&](HWND, int32_t, SkinControl* ctl, int32_t) {
    if (ctl == b) a->UnregisterControl();
  });
  Send(WM_LBUTTONDOWN, 160, 60);
  auto seen = Events();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "B ldown 0 " + Lp(160, 60)), seen.end())
      << Joined(seen);
  EXPECT_TRUE(Matching("C ldown").empty());
  // Taking a control out ends the press (the removal releases the capture): no click at all.
  Send(WM_LBUTTONUP, 160, 60);
  EXPECT_TRUE(Matching("hook click").empty());
  EXPECT_EQ(Matching("hook up"), (std::vector<std::string>{"hook up B kind2"}));

  // A click hook destroys the window: nothing more happens to it.
  w->SetClickHandler([&](HWND h, int32_t, SkinControl*, int32_t) { DestroyWindow(h); });
  Log().clear();
  Send(WM_LBUTTONDOWN, 160, 60);
  Send(WM_LBUTTONUP, 160, 60);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(Matching("hook up").empty());
  EXPECT_EQ(w->previousWindowProc, nullptr);
}

// ---------------------------------------------------------------------------------------------

class Keys : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    hwnd = MakeTestWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW);
    w = &Skinned(hwnd);
    Activate(hwnd);
    Log().clear();
  }
  void Key(UINT m, WPARAM k, LPARAM lp = 1) { SendMessageW(hwnd, m, k, lp); }
  HWND hwnd = nullptr;
  SkinWindow* w = nullptr;
};

TEST_F(Keys, EnterClicksTheFocusedButton) {
  LogControl& a = Control(*w, "A", {50, 50, 60, 30});
  w->FocusWindowControl(a.GetControlId());
  Log().clear();
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(Joined(Log()), "A click 0 0\nhook click A kind2\nA paint 0 -1\nA keydown 13 1\n");
  Log().clear();
  Key(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(Matching("hook click").size(), 1u);
  // A key hook that answers 0 takes the key away from the container.
  w->SetKeyDownHandler([](HWND, int32_t, WPARAM, LPARAM) { return 0; });
  Log().clear();
  PrevLog().clear();
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(PrevCount(WM_KEYDOWN), 1);  // the window's own procedure still gets it
  w->SetKeyDownHandler([](HWND, int32_t, WPARAM, LPARAM) { return kHookPass; });
  Log().clear();
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(Matching("hook click").size(), 1u);
  // Disabled: no click, the key still goes to it.
  a.ControlDisabled(1);
  Log().clear();
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(Joined(Events()), "A keydown 13 1\n");
}

TEST_F(Keys, NoFocusedControlNoKeys) {
  Control(*w, "A", {50, 50, 60, 30});
  w->SetKeyDownHandler([](HWND, int32_t, WPARAM, LPARAM) {
    Note("hook key");
    return kHookPass;
  });
  Key(WM_KEYDOWN, VK_RETURN);
  Key(WM_KEYUP, VK_RETURN);
  EXPECT_EQ(w->HandleWindowChar(hwnd, 'a', 1), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(Keys, TabMovesThroughQualifyingControls) {
  Control(*w, "L", {10, 40, 30, 20}, KindLabel, 1, 0);
  LogControl& a = Control(*w, "A", {50, 40, 30, 20});
  Control(*w, "H", {90, 40, 30, 20}, KindPushButton, 0);
  LogControl& b = Control(*w, "B", {130, 40, 30, 20}, KindEditBox);
  w->FocusWindowControl(a.GetControlId());
  Log().clear();
  Key(WM_KEYUP, VK_TAB);
  EXPECT_EQ(Joined(Log()), "A paint 0 2\nhook lost A kind2\nB paint 0 -1\nhook gained B kind9\n");
  EXPECT_EQ(w->focusCues, 1);
  // Other code reads the flag by its word number, 10; word 11 is a bitmap handle, no integer.
  EXPECT_EQ(TestKit().GetWindowField(w->windowIndex, 10), 1);
  EXPECT_EQ(TestKit().GetWindowField(w->windowIndex, 11), 0);
  EXPECT_EQ(GetFocus(), hwnd);
  Hold(VK_SHIFT, true);  // Shift+Tab moves the same way
  Key(WM_KEYUP, VK_TAB);
  Hold(VK_SHIFT, false);
  EXPECT_EQ(w->focusedControl, TestKit().FindControlIndex(w->windowIndex, a.GetControlId()));
  (void)b;
  Hold(VK_CONTROL, true);  // Ctrl+Tab's key-up does nothing
  Log().clear();
  Key(WM_KEYUP, VK_TAB);
  EXPECT_TRUE(Log().empty());
}

TEST_F(Keys, TabWithOneQualifyingControlAndWithNone) {
  LogControl& a = Control(*w, "A", {50, 40, 30, 20});
  // No focus yet: the search starts at the first position and passes the caption buttons.
  Key(WM_KEYUP, VK_TAB);
  EXPECT_EQ(w->focusedControl, TestKit().FindControlIndex(w->windowIndex, a.GetControlId()));
  Log().clear();
  Key(WM_KEYUP, VK_TAB);
  EXPECT_EQ(Joined(Log()), "A paint 0 2\nhook lost A kind2\nA paint 0 -1\nhook gained A kind2\n");
  a.ControlDisabled(1);
  int32_t before = w->focusedControl;
  Log().clear();
  Key(WM_KEYUP, VK_TAB);  // nothing qualifies: the focus stays, nothing fires
  EXPECT_EQ(w->focusedControl, before);
  EXPECT_TRUE(Matching("hook").empty());
}

TEST_F(Keys, EditBoxGetsClipboardAndCaretKeys) {
  LogControl& e = Control(*w, "E", {50, 40, 80, 20}, KindEditBox);
  w->FocusWindowControl(e.GetControlId());
  Log().clear();
  Hold(VK_CONTROL, true);
  Key(WM_KEYDOWN, 'V');
  Key(WM_CHAR, 22);
  Hold(VK_CONTROL, false);
  Key(WM_KEYDOWN, VK_UP);
  Key(WM_KEYDOWN, VK_HOME);
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(Joined(Log()),
            "E char 86 10086\nE keydown 86 1\nE char 22 1\nE keydown 38 1\n"
            "E char 36 10086\nE keydown 36 1\nE keydown 13 1\n");
}

TEST_F(Keys, CtrlTabGoesToATabControl) {
  LogControl& t = Control(*w, "T", {50, 40, 80, 20}, KindScrollOrTab);
  w->FocusWindowControl(t.GetControlId());
  Log().clear();
  Hold(VK_CONTROL, true);
  Key(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(Joined(Log()), "T nextpage 0 0\nT keydown 9 1\n");
}

TEST_F(Keys, CharactersReachTheFocusedControlAsGbkBytes) {
  LogControl& e = Control(*w, "E", {50, 40, 80, 20}, KindEditBox);
  w->FocusWindowControl(e.GetControlId());
  Log().clear();
  Key(WM_CHAR, 'a');
  Key(WM_CHAR, 0x5DE5);  // 工 = B9 A4
  EXPECT_EQ(Joined(Log()), "E char 97 1\nE char 185 1\nE char 164 1\n");
  w->SetCharHandler([](HWND, int32_t, WPARAM, LPARAM) { return 0; });
  Log().clear();
  PrevLog().clear();
  Key(WM_CHAR, 'b');
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(PrevCount(WM_CHAR), 1);
}

TEST_F(Keys, MnemonicsNeedAlt) {
  LogControl& a = Control(*w, "A", {50, 40, 30, 20});
  LogControl& b = Control(*w, "B", {90, 40, 30, 20});
  const LPARAM alt = 1 << 29;
  EXPECT_TRUE(RegisterMnemonic(hwnd, a.GetControlId(), "&open"));  // code 111
  Key(WM_SYSKEYDOWN, 'O', alt);
  EXPECT_EQ(Joined(Log()), "A click 0 0\nhook click A kind2\nA paint 0 -1\n");
  // Replaced in place, then removed.
  EXPECT_EQ(SendMessageW(hwnd, MsgRegisterMnemonic, a.GetControlId(), 'p'), 1);
  Log().clear();
  Key(WM_SYSKEYDOWN, 'O', alt);
  EXPECT_TRUE(Log().empty());
  Key(WM_SYSKEYDOWN, 'P', alt);
  EXPECT_EQ(Matching("hook click"), (std::vector<std::string>{"hook click A kind2"}));
  EXPECT_EQ(SendMessageW(hwnd, MsgRegisterMnemonic, a.GetControlId(), 0), 1);
  EXPECT_EQ(SendMessageW(hwnd, MsgRegisterMnemonic, a.GetControlId(), 0), 0);
  EXPECT_TRUE(w->mnemonics.empty());
  // F10 comes as a system key without Alt: it clicks nothing although its code is 'y'.
  SendMessageW(hwnd, MsgRegisterMnemonic, a.GetControlId(), 'y');
  Log().clear();
  Key(WM_SYSKEYDOWN, VK_F10, 0x00440001);
  EXPECT_TRUE(Log().empty());
  Key(WM_SYSKEYDOWN, VK_F10, alt);
  EXPECT_EQ(Matching("hook click").size(), 1u);
  // Two controls with the same key, the first disabled: the second takes the click.
  SendMessageW(hwnd, MsgRegisterMnemonic, b.GetControlId(), 'y');
  a.ControlDisabled(1);
  Log().clear();
  Key(WM_SYSKEYDOWN, 'Y', alt);
  EXPECT_EQ(Matching("hook click"), (std::vector<std::string>{"hook click B kind2"}));
  // An entry whose control left the window is passed over.
  b.UnregisterControl();
  Log().clear();
  Key(WM_SYSKEYDOWN, 'Y', alt);
  EXPECT_TRUE(Matching("hook").empty());
}

TEST_F(Keys, WheelGoesToTheControlUnderTheCursor) {
  LogControl& a = Control(*w, "A", {50, 30, 60, 30});
  (void)a;
  RECT r{};
  GetWindowRect(hwnd, &r);
  LPARAM screen = Pt(r.left + 60, r.top + 40);
  WPARAM delta = MAKEWPARAM(0, static_cast<WORD>(-120));
  Log().clear();
  SendMessageW(hwnd, WM_MOUSEWHEEL, delta, screen);
  EXPECT_EQ(Joined(Log()), "A wheel " + std::to_string(static_cast<long long>(delta)) + " " +
                               std::to_string(static_cast<long long>(screen)) + "\n");
  Log().clear();
  SendMessageW(hwnd, WM_MOUSEWHEEL, delta, Pt(r.left + 300, r.top + 200));
  EXPECT_TRUE(Log().empty());
}

TEST_F(Keys, FocusWindowControlRules) {
  LogControl& a = Control(*w, "A", {50, 30, 60, 30});
  LogControl& h = Control(*w, "H", {150, 30, 60, 30}, KindPushButton, 0);
  LogControl& l = Control(*w, "L", {250, 30, 60, 30}, KindLabel, 1, 0);
  EXPECT_EQ(w->FocusWindowControl(l.GetControlId()), 0);  // no tab stop
  EXPECT_EQ(w->FocusWindowControl(9999), 0);
  EXPECT_GT(w->FocusWindowControl(a.GetControlId()), 0);
  Log().clear();
  int32_t p = w->FocusWindowControl(h.GetControlId());  // hidden, tab stop: takes the focus
  EXPECT_EQ(w->focusedControl, p);
  EXPECT_EQ(w->hoveredControl, p);
  EXPECT_EQ(Joined(Log()), "A paint 0 2\n");  // no events; the hidden one paints nothing
  Log().clear();
  Key(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(Log().empty());
}

TEST_F(Keys, LosingThePlatformFocusInsideTheActiveWindow) {
  Activate(hwnd);
  if (GetActiveWindow() != hwnd) GTEST_SKIP() << "the window could not be activated";
  LogControl& a = Control(*w, "A", {50, 30, 60, 30});
  w->FocusWindowControl(a.GetControlId());
  Log().clear();
  SendMessageW(hwnd, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(w->focusedControl, 0);
  EXPECT_EQ(Joined(Log()), "A paint 0 2\n");
  // While another window is the active one the focused control stays.
  w->FocusWindowControl(a.GetControlId());
  HWND other = MakeTestWindow();
  windows_.push_back(other);
  Activate(other);
  ASSERT_EQ(GetActiveWindow(), other);
  SendMessageW(hwnd, WM_KILLFOCUS, 0, 0);
  EXPECT_NE(w->focusedControl, 0);
}

}  // namespace
}  // namespace kelvra::wintest
