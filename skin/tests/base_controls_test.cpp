// Control registration, delivery, geometry, visibility, z-order, focus, tooltip, events and
// removal, with a test control class in real windows under Wine.
#include "skin/tests/base_fixture.h"

#include <commctrl.h>

namespace kelvra::test {
namespace {

// The kit is shared by reference, so a test undoes what it changes on a window, such as the redraw
// lock. Tests that register controls declare the TestWindow before them: locals are destroyed in
// reverse order, so each control goes while its window still exists. Control positions handed to
// the kit count from 1, while Record().controls is an ordinary vector from 0, so position 3 is
// controls[2].
class BaseControls : public ::testing::Test {
 protected:
  SkinKit& kit = BaseKit();
};

// An id is a name that stays with the control, and a position is its place in the window's list;
// the two agree only until something is removed or moved. New ids take the lowest free number.
TEST_F(BaseControls, RegistrationIdsAndReuse) {
  TestWindow win;
  TestControl a(kit), b(kit), c(kit), d(kit);
  EXPECT_EQ(a.Create(win.hwnd, 0, 0, 10, 10), 1);
  EXPECT_EQ(kit.FindControlIndex(win.Index(), 1), 1);
  EXPECT_EQ(b.Create(win.hwnd, 0, 0, 10, 10), 2);
  EXPECT_EQ(c.Create(win.hwnd, 0, 0, 10, 10), 3);
  EXPECT_EQ(b.UnregisterControl(), 1);
  EXPECT_EQ(d.Create(win.hwnd, 5, 5, 10, 10), 2);  // the free id, at the last position
  // After b leaves and d arrives the list holds ids 1, 3, 2, so id 2 is found at position 3.
  EXPECT_EQ(kit.FindControlIndex(win.Index(), 2), 3);
  EXPECT_EQ(win.Record().controls.size(), 3u);
  // A second registration changes nothing, not even the rectangle.
  d.RegisterControl(win.hwnd, RectF{50, 50, 1, 1}, KindPushButton, 1);
  EXPECT_EQ(win.Record().controls.size(), 3u);
  // The rectangle exists twice, in the control and in the window's record, and both must keep the
  // first registration's values.
  EXPECT_EQ(d.GetControlRect(), (RectF{5, 5, 10, 10}));
  EXPECT_EQ(win.Record().controls[2].rect, (RectF{5, 5, 10, 10}));
  EXPECT_EQ(a.IsControlCreated(), 1);
  EXPECT_EQ(a.cursor, CursorArrow);
  EXPECT_EQ(win.Record().controls[0].tabStop, 1);

  // The same registration call leaves a label out of the tab order, whereas the control above got
  // a tab stop of 1.
  TestControl label(kit), edit(kit);
  label.RegisterControl(win.hwnd, RectF{0, 0, 5, 5}, KindLabel, 1);
  edit.RegisterControl(win.hwnd, RectF{0, 0, 5, 5}, KindEditBox, 1, 1, CursorIBeam);
  EXPECT_EQ(label.ControlTabStop(), 0);
  EXPECT_EQ(edit.ControlCursor(), CursorIBeam);
}

// Ids are unique only within one window: both controls get id 1, and the window index tells them
// apart.
TEST_F(BaseControls, TwoWindowsAndForeignWindows) {
  TestWindow w1, w2;
  TestControl a(kit), b(kit);
  EXPECT_EQ(a.Create(w1.hwnd, 0, 0, 10, 10), 1);
  EXPECT_EQ(b.Create(w2.hwnd, 0, 0, 10, 10), 1);
  EXPECT_EQ(a.GetControlWindow(), w1.Index());
  EXPECT_EQ(b.GetControlWindow(), w2.Index());
  // A window that this kit has not attached: nothing is registered, but the defaults are set.
  HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  TestControl lost(kit);
  // Emptying the tooltip first makes the later check meaningful: the empty string found there can
  // only have been set by the failed Create.
  lost.tooltip.reset();
  EXPECT_EQ(lost.Create(foreign, 0, 0, 10, 10), 0);
  EXPECT_EQ(lost.IsControlCreated(), 0);
  EXPECT_EQ(lost.GetControlWindow(), 0);
  ASSERT_TRUE(lost.tooltip.has_value());
  EXPECT_EQ(*lost.tooltip, "");
  EXPECT_EQ(lost.updatesEnabled, 1);
  // Without a record there is nothing to show, so the request answers 0 and the control receives
  // no message.
  EXPECT_EQ(lost.ControlVisible(1), 0);
  EXPECT_TRUE(lost.log.empty());
  // No TestWindow owns this window, so the test has to destroy it itself.
  DestroyWindow(foreign);
}

// Own method 1 is the message handler as a callable. Its seven arguments follow HandleMessage:
// window handle, message, wParam, lParam, window index, control position and the standalone flag.
// Method 2 doubles its argument here (21 gives 42), and a number with no method gives an empty
// subroutine.
TEST_F(BaseControls, OwnMethods) {
  TestWindow win;
  TestControl a(kit);
  a.Create(win.hwnd, 0, 0, 10, 10);
  SkinSubroutine proc = a.GetOwnMethodAddress(1);
  ASSERT_TRUE(proc);
  EXPECT_EQ(CallSubroutine(proc, {reinterpret_cast<intptr_t>(win.hwnd), 1234, 5, 6, 1, 1, 1}), 7);
  ASSERT_EQ(a.log.size(), 1u);
  EXPECT_EQ(a.log[0].message, 1234u);
  EXPECT_TRUE(a.GetOwnMethodAddress(0));
  EXPECT_EQ(CallSubroutine(a.GetOwnMethodAddress(2), {21}), 42);
  EXPECT_FALSE(a.GetOwnMethodAddress(3));
}

TEST_F(BaseControls, DeliveryRules) {
  TestWindow win;
  TestControl a(kit);
  a.Create(win.hwnd, 0, 0, 10, 10);
  const int32_t w = win.Index();
  // Position 0, a position one past the end and window index 0 are all refused with 0 before any
  // control is reached.
  EXPECT_EQ(kit.SendToControl(w, 0, win.hwnd, 1234, 0, 0, 1), 0);
  EXPECT_EQ(kit.SendToControl(w, 2, win.hwnd, 1234, 0, 0, 1), 0);
  EXPECT_EQ(kit.SendToControl(0, 1, win.hwnd, 1234, 0, 0, 1), 0);
  EXPECT_TRUE(a.log.empty());
  // A non-zero answer separates a delivered message from a refused one, which gives 0.
  a.result = -5;
  EXPECT_EQ(kit.SendToControl(w, 1, win.hwnd, 1234, 8, 9, 1), -5);
  ASSERT_EQ(a.log.size(), 1u);
  EXPECT_EQ(a.log[0].wParam, 8u);
  EXPECT_EQ(a.log[0].lParam, 9);
  // Hidden: only forced messages arrive.
  win.Record().controls[0].visible = 0;
  EXPECT_EQ(kit.SendToControl(w, 1, win.hwnd, 1234, 0, 0, 1), 0);
  EXPECT_EQ(kit.SendToControl(w, 1, win.hwnd, 1234, 0, 0, 1, true), -5);
  // Two entries: the first visible delivery and the forced one. The unforced message to the hidden
  // control left no trace.
  EXPECT_EQ(a.log.size(), 2u);
  // Suspended: no paint; a forced MsgControlShown still arrives.
  win.Record().controls[0].visible = 1;
  a.SuspendControlUpdates();
  kit.SendToControl(w, 1, win.hwnd, WM_PAINT, 0, -1, 1);
  EXPECT_EQ(a.Count(WM_PAINT), 0);
  kit.SendToControl(w, 1, win.hwnd, MsgControlShown, 0, 0, 1, true);
  EXPECT_EQ(a.Count(MsgControlShown), 1);
  a.ResumeControlUpdates();
}

TEST_F(BaseControls, EventTable) {
  TestWindow win;
  TestControl a(kit);
  a.Create(win.hwnd, 0, 0, 10, 10);
  std::vector<std::string> calls;
  // Builds a handler that logs its name and first five arguments, then returns a fixed answer. It
  // holds calls by reference, so the vector must outlive every delivery made through the control.
  auto handler = [&calls](const char* name, int32_t result) {
    return [&calls, name, result](const SubroutineArgs& v) {
      calls.push_back(std::string(name) + ":" + std::to_string(v[0]) + "," +
                      std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
                      std::to_string(v[3]) + "," + std::to_string(v[4]));
      return result;
    };
  };
  a.BindControlEvent(512, handler("A", 0));
  a.BindControlEvent(513, handler("B", 0));
  // Binding a message again replaces its handler in place: the table stays at two pairs with 512
  // still first, and A never runs.
  a.BindControlEvent(512, handler("C", -1));
  ASSERT_EQ(a.eventTable.size(), 2u);
  EXPECT_EQ(a.eventTable[0].first, 512u);
  EXPECT_EQ(a.eventTable[1].first, 513u);
  a.result = 3;
  EXPECT_EQ(kit.SendToControl(win.Index(), 1, win.hwnd, 512, 4, 5, 1), 3);  // -1 changes nothing
  ASSERT_EQ(calls.size(), 1u);
  // The handler receives window index, control position, wParam, lParam and the standalone flag,
  // here 1, 4, 5 and 1 after the index.
  EXPECT_EQ(calls[0], "C:" + std::to_string(win.Index()) + ",1,4,5,1");
  // Two pairs for one message: only the first runs.
  a.eventTable.emplace_back(513, handler("D", 0));
  kit.SendToControl(win.Index(), 1, win.hwnd, 513, 0, 0, 1);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].substr(0, 2), "B:");
}

// The answer tells whether anything was sent to the window, and win.mnemonics shows what it then
// holds. No control with id 3 exists here, so registering a mnemonic does not depend on one.
TEST_F(BaseControls, Mnemonics) {
  TestWindow win;
  EXPECT_TRUE(RegisterMnemonic(win.hwnd, 3, "&Save"));
  // 83 is the character code of S, the letter after the ampersand.
  EXPECT_EQ(win.mnemonics[3], 83);
  EXPECT_FALSE(RegisterMnemonic(win.hwnd, 3, "Save"));  // nothing sent: the mnemonic stays
  EXPECT_EQ(win.mnemonics[3], 83);
  EXPECT_FALSE(RegisterMnemonic(win.hwnd, 0, "&A"));
  EXPECT_FALSE(RegisterMnemonic(nullptr, 3, "&A"));
  EXPECT_TRUE(RegisterMnemonic(win.hwnd, 3, "Save&"));  // code 0 removes it
  EXPECT_EQ(win.mnemonics.count(3), 0u);
  EXPECT_FALSE(RegisterMnemonic(win.hwnd, 3, "Save&"));  // nothing left to remove: answer 0
}

// Coordinates are read back truncated toward zero: 10.7 gives 10 where rounding would give 11, and
// -0.5 gives 0 where rounding down would give -1. A negative width becomes 0, but a negative left
// edge is allowed.
TEST_F(BaseControls, GeometryRules) {
  TestWindow win;
  TestControl a(kit);
  a.Create(win.hwnd, 10.7f, -0.5f, 20, 20);
  EXPECT_EQ(a.ControlLeft(), 10);
  EXPECT_EQ(a.ControlTop(), 0);
  EXPECT_EQ(a.ControlWidth(-5), 0);
  EXPECT_EQ(win.Record().controls[0].rect.width, 0);
  EXPECT_EQ(a.ControlLeft(-5), -5);
  EXPECT_EQ(a.GetControlRect(), win.Record().controls[0].rect);
  a.log.clear();
  // The last argument 0 suppresses painting; the new rectangle is still stored.
  a.MoveControl(1, 2, 30, 40, 0);
  EXPECT_EQ(a.Count(WM_PAINT), 0);
  EXPECT_EQ(a.GetControlRect(), (RectF{1, 2, 30, 40}));
  a.MoveControl();  // no coordinate: the area is recomposed and the control painted again
  EXPECT_GE(a.Count(WM_PAINT), 1);
  // While the window's redraw lock is set a move changes the rectangle and paints nothing.
  a.log.clear();
  win.object.redrawLock = 1;
  a.MoveControl(5, 5);
  EXPECT_EQ(a.Count(WM_PAINT), 0);
  EXPECT_EQ(a.ControlLeft(), 5);
  win.object.redrawLock = 0;
  // An unregistered control keeps its rectangle on a move.
  TestControl lone(kit);
  lone.rect = RectF{1, 1, 1, 1};
  lone.MoveControl(9, 9);
  EXPECT_EQ(lone.GetControlRect(), (RectF{1, 1, 1, 1}));
}

TEST_F(BaseControls, VisibilityAndRedraw) {
  TestWindow win;
  TestControl a(kit);
  a.Create(win.hwnd, 10, 10, 20, 20);
  // Creation already sent messages, so the log is emptied to let the counts below start from zero.
  a.log.clear();
  EXPECT_EQ(a.ControlVisible(), 1);
  EXPECT_EQ(a.ControlVisible(1), 1);  // showing a shown control: notice and paint again
  EXPECT_EQ(a.Count(MsgControlShown), 1);
  EXPECT_EQ(a.Count(WM_PAINT), 1);
  EXPECT_EQ(a.ControlVisible(0), 0);
  EXPECT_EQ(a.Count(MsgControlHidden), 1);
  a.log.clear();
  EXPECT_EQ(a.ControlVisible(0), 0);  // hiding a hidden control sends nothing
  EXPECT_TRUE(a.log.empty());
  a.RedrawControl();
  EXPECT_TRUE(a.log.empty());
  // Suspending holds back only the painting: the control still becomes visible and still gets its
  // shown notice.
  a.SuspendControlUpdates();
  EXPECT_EQ(a.ControlVisible(1), 1);
  EXPECT_EQ(a.Count(MsgControlShown), 1);
  EXPECT_EQ(a.Count(WM_PAINT), 0);
  a.log.clear();
  EXPECT_EQ(a.ControlDisabled(1), 1);
  EXPECT_TRUE(a.log.empty());
  a.RedrawControl();
  EXPECT_TRUE(a.log.empty());
  a.ResumeControlUpdates();
  // The control is still disabled at this point, so disabling does not stop a redraw; only the
  // suspension did.
  a.RedrawControl();
  EXPECT_EQ(a.Count(WM_PAINT), 1);
  ASSERT_FALSE(a.log.empty());
  EXPECT_EQ(a.log.back().lParam, -1);
  EXPECT_EQ(a.log.back().standalone, 1);
}

// The window stores its focused and hovered controls as positions, and timer ids are derived from
// positions too. Each reorder must therefore rewrite all of them so that they keep naming the same
// controls. The caption buttons hold positions 1 to 3, and x, y and z start at 4, 5 and 6.
TEST_F(BaseControls, ZOrderKeepsPositionsAndTimers) {
  TestWindow win;
  SkinCaptionButton b1(kit), b2(kit), b3(kit);
  b1.CreateCaptionButton(win.hwnd, 353, 6, 39, 19, 4);
  b2.CreateCaptionButton(win.hwnd, 325, 6, 28, 19, 8);
  b3.CreateCaptionButton(win.hwnd, 297, 6, 28, 19, 16);
  TestControl x(kit), y(kit), z(kit);
  x.Create(win.hwnd, 10, 40, 10, 10);
  y.Create(win.hwnd, 30, 40, 10, 10);
  z.Create(win.hwnd, 50, 40, 10, 10);
  const int32_t w = win.Index();
  auto order = [&] {
    std::vector<int32_t> ids;
    for (auto& r : win.Record().controls) ids.push_back(r.controlId);
    return ids;
  };
  win.object.focusedControl = 4;  // x
  win.object.hoveredControl = 6;  // z
  kit.StartControlTimer(win.hwnd, ControlTimerId(w, 4), 1000);  // x's timer
  // Without an argument the control goes to the end of the list: x moves from 4 to 6, and y and z
  // each move down by one.
  x.SetControlZOrder();
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 5, 6, 4}));
  EXPECT_EQ(win.object.focusedControl, 6);  // still x
  EXPECT_EQ(win.object.hoveredControl, 5);  // still z
  // KillTimer succeeds only if the timer exists, so it serves as a probe: nothing may remain under
  // the old position.
  EXPECT_FALSE(KillTimer(win.hwnd, ControlTimerId(w, 4)));
  EXPECT_TRUE(KillTimer(win.hwnd, ControlTimerId(w, 6)));  // the timer moved with x
  // Position 0 means the first place after the caption buttons, so x returns to position 4.
  x.SetControlZOrder(0);
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(win.object.focusedControl, 4);
  // Position 2 lies among the caption buttons, which keep their places, so z lands at 4, the first
  // position after them.
  z.SetControlZOrder(2);
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 6, 4, 5}));
  EXPECT_EQ(kit.GetControlField(w, 4, WordControlId), 6);
  EXPECT_EQ(win.object.focusedControl, 5);  // x, one place up
  EXPECT_EQ(win.object.hoveredControl, 4);  // z
  // A window without caption buttons: position 0 puts the control first.
  TestWindow plain;
  TestControl p1(kit), p2(kit);
  p1.Create(plain.hwnd, 0, 0, 5, 5);
  p2.Create(plain.hwnd, 0, 0, 5, 5);
  p2.SetControlZOrder(0, 0);
  EXPECT_EQ(plain.Record().controls[0].controlId, 2);
}

// Focus is the window's state, compared with the control's position. An unregistered control is
// never focused here and cannot gain a tab stop. A tag starts with no value at all, unlike the
// tooltip, which registration sets to an empty string.
TEST_F(BaseControls, FocusTabStopCursorTag) {
  TestWindow win;
  TestControl a(kit), b(kit), lone(kit);
  a.Create(win.hwnd, 0, 0, 10, 10);
  b.Create(win.hwnd, 0, 0, 10, 10);
  EXPECT_EQ(a.IsControlFocused(), 0);
  win.object.focusedControl = 2;
  EXPECT_EQ(b.IsControlFocused(), 1);
  EXPECT_EQ(a.IsControlFocused(), 0);
  EXPECT_EQ(lone.IsControlFocused(), 0);
  EXPECT_EQ(a.ControlTabStop(0), 0);
  EXPECT_EQ(win.Record().controls[0].tabStop, 0);
  EXPECT_EQ(lone.ControlTabStop(1), 0);
  EXPECT_EQ(a.ControlCursor(32513), 32513);
  EXPECT_FALSE(a.ControlTag().has_value());
  EXPECT_EQ(*a.ControlTag(std::string("5")), "5");
  EXPECT_EQ(a.ControlUpdatesEnabled(0), 0);
  EXPECT_EQ(a.ControlUpdatesEnabled(), 0);
}

// The count and text are read from the tooltip window itself, so the tests check what it really
// holds and not the control's own copy.
int ToolCount(HWND tip) { return static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0)); }
std::wstring ToolText(HWND tip, HWND hwnd, UINT_PTR id) {
  wchar_t buf[256] = {};
  TTTOOLINFOW ti{};
  // The shorter V2 size leaves out the trailing reserved field, which older common controls do not
  // accept. A tool is identified by window handle and id together, so both must be filled in.
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = hwnd;
  ti.uId = id;
  ti.lpszText = buf;
  SendMessageW(tip, TTM_GETTEXTW, 255, reinterpret_cast<LPARAM>(&ti));
  return buf;
}

TEST_F(BaseControls, Tooltips) {
  TestWindowOptions o;
  o.tooltip = true;
  TestWindow win(o);
  HWND tip = win.object.tooltipWindow;
  ASSERT_NE(tip, nullptr);
  TestControl a(kit);
  a.Create(win.hwnd, 10, 10, 40, 20);
  EXPECT_EQ(*a.ControlTooltip(std::string("保存")), "保存");
  EXPECT_EQ(ToolCount(tip), 0);  // stored, nothing sent
  // The second argument 1 also passes the text on to the tooltip window, which adds the tool.
  a.ControlTooltip(std::string("保存"), 1);
  EXPECT_EQ(ToolCount(tip), 1);
  EXPECT_EQ(a.tool.toolId, 1u);
  // The narrow text must arrive as the two UTF-16 characters it encodes.
  EXPECT_EQ(ToolText(tip, win.hwnd, 1), L"\u4fdd\u5b58");
  a.ApplyControlTooltip(std::string());  // only hides
  EXPECT_EQ(ToolCount(tip), 1);
  a.ApplyControlTooltip(std::string("关闭"));
  // Applying a new text updates the existing tool; a count of 2 would mean it had been added
  // twice.
  EXPECT_EQ(ToolCount(tip), 1);
  EXPECT_EQ(ToolText(tip, win.hwnd, 1), L"\u5173\u95ed");
  // Unregister removes the tool; the next registration adds it anew.
  a.UnregisterControl();
  EXPECT_EQ(ToolCount(tip), 0);
  TestControl other(kit);
  // This control takes the freed id 1, which forces a to come back as 2 and its tool to be added
  // under the new number.
  other.Create(win.hwnd, 0, 0, 5, 5);
  a.Create(win.hwnd, 10, 10, 40, 20);
  EXPECT_EQ(a.GetControlId(), 2);
  a.ApplyControlTooltip(std::string("x"));
  EXPECT_EQ(ToolCount(tip), 1);
  EXPECT_EQ(a.tool.toolId, 2u);
  // A window without a tooltip window: the text is still stored.
  TestWindow bare;
  TestControl c(kit);
  c.Create(bare.hwnd, 0, 0, 5, 5);
  EXPECT_EQ(*c.ControlTooltip(std::string("t"), 1), "t");
}

TEST_F(BaseControls, RemovalKeepsPositions) {
  struct Case { int32_t before; int32_t removed; int32_t after; };
  // Each row gives a stored position, the control removed and the position expected afterwards.
  // Positions before the removed one stay, the removed one becomes 0 (none), and later ones drop
  // by one: with 3 stored and 2 removed, 2 remains.
  const Case cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 0}, {3, 2, 2}, {1, 1, 0}, {2, 1, 1}};
  for (const Case& k : cases) {
    // Each row needs a fresh window, since the removal alters the list.
    TestWindow win;
    TestControl a(kit), b(kit), c(kit);
    a.Create(win.hwnd, 0, 0, 5, 5);
    b.Create(win.hwnd, 0, 0, 5, 5);
    c.Create(win.hwnd, 0, 0, 5, 5);
    win.object.focusedControl = k.before;
    win.object.hoveredControl = k.before;
    win.object.pressedControl = k.before;
    EXPECT_TRUE(kit.RemoveControlRecord(win.Index(), k.removed));
    EXPECT_EQ(win.object.focusedControl, k.after) << k.before << " " << k.removed;
    EXPECT_EQ(win.object.hoveredControl, k.after);
    EXPECT_EQ(win.object.pressedControl, k.after);
  }
}

TEST_F(BaseControls, RemovalDetails) {
  TestWindow win;
  TestControl a(kit), b(kit);
  a.Create(win.hwnd, 0, 0, 5, 5);
  b.Create(win.hwnd, 0, 0, 5, 5);
  const int32_t w = win.Index();
  // An id the window does not hold and a window index without a window both answer false.
  EXPECT_FALSE(kit.RemoveControlRecord(w, 9));
  EXPECT_FALSE(kit.RemoveControlRecord(w + 5, 1));
  // A hidden, suspended control still hears WM_DESTROY; the capture is released.
  win.Record().controls[0].visible = 0;
  a.SuspendControlUpdates();
  win.object.mouseCaptured = 1;
  // The pressed control is b, not the one being removed, so its position must slip from 2 to 1
  // while the capture is still released.
  win.object.pressedControl = 2;
  EXPECT_TRUE(kit.RemoveControlRecord(w, 1));
  EXPECT_EQ(a.Count(WM_DESTROY), 1);
  EXPECT_EQ(win.object.mouseCaptured, 0);
  EXPECT_EQ(win.object.pressedControl, 1);
  EXPECT_EQ(a.GetControlId(), 0);
  EXPECT_EQ(a.GetControlWindow(), 0);
  // UnregisterControl: rectangle zeroed, a second call answers 1 and changes nothing.
  EXPECT_EQ(b.UnregisterControl(), 1);
  EXPECT_EQ(b.GetControlRect(), (RectF{}));
  EXPECT_EQ(b.IsControlCreated(), 0);
  // A non-zero rectangle set by hand shows whether the second call touches it; the zeros left by
  // the first call could not.
  b.rect = RectF{1, 2, 3, 4};
  EXPECT_EQ(b.UnregisterControl(), 1);
  EXPECT_EQ(b.GetControlRect(), (RectF{1, 2, 3, 4}));
  EXPECT_TRUE(win.Record().controls.empty());
  EXPECT_EQ(win.object.focusedControl, 0);
  // An id that the window's list does not hold: 0, the rectangle zeroed, window and id kept.
  TestControl ghost(kit);
  ghost.windowIndex = w;
  ghost.controlId = 42;
  ghost.rect = RectF{1, 1, 1, 1};
  EXPECT_EQ(ghost.UnregisterControl(), 0);
  EXPECT_EQ(ghost.GetControlRect(), (RectF{}));
  EXPECT_EQ(ghost.GetControlId(), 42);
  // An id of 0 marks a control as unregistered, so ghost is destroyed as one that holds no record.
  ghost.controlId = 0;
  // Redraw lock: the record still goes.
  TestControl c(kit);
  c.Create(win.hwnd, 0, 0, 5, 5);
  win.object.redrawLock = 1;
  EXPECT_TRUE(kit.RemoveControlRecord(w, 1));
  EXPECT_TRUE(win.Record().controls.empty());
  win.object.redrawLock = 0;
}

// Timer ids come from positions, so removing a control has to stop its own timer and restart those
// of later controls under their new ids. Otherwise c's ticks would go to a position that no longer
// exists.
TEST_F(BaseControls, RemovalStopsAndCarriesTimers) {
  TestWindowOptions o;
  o.drawOption = 1;
  TestWindow win(o);
  TestControl a(kit), b(kit), c(kit);
  a.Create(win.hwnd, 0, 0, 5, 5);
  b.Create(win.hwnd, 10, 0, 5, 5);
  c.Create(win.hwnd, 20, 0, 5, 5);
  const int32_t w = win.Index();
  b.noFade = 0;
  c.noFade = 0;
  b.RedrawControl();  // the fade timer of position 2 starts
  c.RedrawControl();  // and of position 3
  kit.RemoveControlRecord(w, b.GetControlId());
  // b's timer is gone; c's timer now runs under c's new position 2.
  a.log.clear();
  // Clearing both logs limits the counts to ticks that arrive after the removal.
  c.log.clear();
  Pump(300);
  EXPECT_EQ(a.Count(WM_TIMER), 0);
  EXPECT_GE(c.Count(WM_TIMER), 1);
  EXPECT_EQ(b.Count(WM_TIMER), 0);
  // c keeps its id 3 but now sits at position 2, so its timer must be found under 2 and not under
  // 3.
  EXPECT_TRUE(KillTimer(win.hwnd, ControlTimerId(w, 2)));
  EXPECT_FALSE(KillTimer(win.hwnd, ControlTimerId(w, 3)));
}

// Destroying a control without unregistering it must remove its record, or the window would keep a
// pointer to a dead object. temp dies with the inner block, while keep, declared outside, moves
// from position 2 to 1 and takes the focus along.
TEST_F(BaseControls, DestroyedControlLeavesItsWindow) {
  TestWindow win;
  TestControl keep(kit);
  {
    TestControl temp(kit);
    temp.Create(win.hwnd, 0, 0, 5, 5);
    keep.Create(win.hwnd, 0, 0, 5, 5);
    win.object.focusedControl = 2;
  }
  ASSERT_EQ(win.Record().controls.size(), 1u);
  EXPECT_EQ(win.Record().controls[0].control, &keep);
  EXPECT_EQ(win.object.focusedControl, 1);
}

}  // namespace
}  // namespace kelvra::test
