// The standard controls: each kind's events through real messages, and the common properties.
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/picture.h"
#include "runtime/tests/test_support.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

using test::Click;
using test::Pump;
using test::PumpUntil;

// The result is encoded image bytes held in a string, which is the form SetPicture takes.
std::string MakePng(int w, int h, Gdiplus::Color color) { return test::SolidPng(w, h, color); }

// Reads one pixel in client coordinates. UpdateWindow has a pending WM_PAINT handled at once, so
// the colour read is the current one and not left over from before the last change. The point must
// lie in a visible part of the window, since GetPixel returns CLR_INVALID outside the clipping
// region.
COLORREF PixelOf(HWND h, int x, int y) {
  UpdateWindow(h);
  HDC dc = GetDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

// Fixture shared by the control tests. A test calls Open with its rows, attaches handlers and
// early settings, then calls Show, and only after that uses window handles and messages. The order
// matters because the Control objects exist from Open on, while their windows come with Show.
class ControlsTest : public ::testing::Test {
 protected:
  // Builds the Window object from the rows without loading it, which leaves room to set handlers
  // and values that have to be in place when the real controls are created.
  void Open(std::vector<ControlSpec> rows) {
    WindowSpec spec;
    spec.caption = "控件测试";
    spec.width = 640;
    spec.height = 480;
    spec.controls = std::move(rows);
    window = std::make_unique<Window>(spec);
  }
  // Loads the window and makes it ready for input. ASSERT_TRUE needs a function returning void,
  // and a failed load leaves Show before the window is touched.
  void Show() {
    ASSERT_TRUE(window->Load());
    // The tests below move the keyboard focus and post keys, so the window is brought to the front
    // first. The pump then lets activation and first painting finish before a test starts counting
    // events.
    SetForegroundWindow(window->Hwnd());
    Pump(20);
  }
  // Runs after each test body, also when an ASSERT ended it early, so no window stays in front of
  // the next test's.
  void TearDown() override { window.reset(); }
  // Looks a control up by the name in its row. Open must have run, since window is null until
  // then, and the reference is good only as long as the window object.
  Control& operator[](const char* name) { return (*window)[name]; }
  std::unique_ptr<Window> window;
};

// BM_CLICK makes a button act as if the user had pressed it, so the notification travels through
// the parent window to the handler. It is sent, not posted, so results can be checked without
// pumping. The option boxes form two groups: opt2 has no kGroupStart and joins opt1, while "other"
// starts its own.
TEST_F(ControlsTest, ButtonsCheckAndOptionBoxes) {
  Open({
      {ControlKind::Button, "btn", 10, 10, 80, 24, "登录"},
      {ControlKind::CheckBox, "chk", 10, 40, 160, 22, "隐藏密码"},
      {ControlKind::OptionBox, "opt1", 10, 70, 80, 22, "男", kGroupStart | kChecked},
      {ControlKind::OptionBox, "opt2", 100, 70, 80, 22, "女"},
      {ControlKind::OptionBox, "other", 200, 70, 80, 22, "其他组", kGroupStart},
  });
  int clicks = 0, changes = 0;
  (*this)["btn"].onClick = [&](Control&) { ++clicks; };
  (*this)["chk"].onChange = [&](Control& c) { ++changes; };
  Show();
  SendMessageW((*this)["btn"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ((*this)["btn"].Text(), "登录");

  EXPECT_FALSE((*this)["chk"].Checked());
  SendMessageW((*this)["chk"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_TRUE((*this)["chk"].Checked());
  EXPECT_EQ(changes, 1);
  (*this)["chk"].SetChecked(false);  // set from code: no event
  EXPECT_FALSE((*this)["chk"].Checked());
  EXPECT_EQ(changes, 1);

  EXPECT_TRUE((*this)["opt1"].Checked());
  // Clicking opt2 has to clear opt1, the box that started checked, because both are in one group.
  SendMessageW((*this)["opt2"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_TRUE((*this)["opt2"].Checked());
  EXPECT_FALSE((*this)["opt1"].Checked());
  (*this)["other"].SetChecked(true);  // another group leaves this one alone
  EXPECT_TRUE((*this)["opt2"].Checked());
  (*this)["opt1"].SetChecked(true);
  // BM_SETCHECK by itself leaves the other radio buttons of a group as they were, so this holds
  // SetChecked to clearing the rest of the group just as a click does.
  EXPECT_FALSE((*this)["opt2"].Checked());
}

// Characters and keys are posted to the queue as real typing would be, so each batch needs a Pump
// before its outcome is checked. The double click is sent directly and takes effect at once.
TEST_F(ControlsTest, EditBoxesChangeEnterDoubleClickAndModes) {
  Open({
      {ControlKind::Edit, "single", 10, 10, 200, 22},
      {ControlKind::Edit, "multi", 10, 40, 200, 80, "", kMultiLine},
      {ControlKind::Edit, "pass", 10, 130, 200, 22, "", kPassword},
      {ControlKind::Edit, "ro", 10, 160, 200, 22, "只读", kReadOnly},
  });
  int changes = 0, enters = 0, doubles = 0, multi_enters = 0;
  (*this)["single"].onChange = [&](Control&) { ++changes; };
  (*this)["single"].onEnter = [&](Control&) { ++enters; };
  (*this)["single"].onDoubleClick = [&](Control&) { ++doubles; };
  (*this)["multi"].onEnter = [&](Control&) { ++multi_enters; };
  Show();
  // The handle can be taken only now, because the control's window is created by Show.
  HWND single = (*this)["single"].Hwnd();
  (*this)["single"].Focus();
  test::PostChars(single, "ab工资");
  test::PostKey(single, VK_RETURN);
  Pump(100);
  EXPECT_EQ((*this)["single"].Text(), "ab工资");
  // One change for each character typed: a, b, 工 and 资 make 4. A Chinese character counts once
  // however many bytes it has in the string, and Enter adds no change.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(enters, 1);
  SendMessageW(single, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(doubles, 1);
  (*this)["single"].SetText("设定");
  EXPECT_EQ((*this)["single"].Text(), "设定");

  // a multi-line box takes Enter as a new line
  HWND multi = (*this)["multi"].Hwnd();
  (*this)["multi"].Focus();
  test::PostChars(multi, "1");
  test::PostKey(multi, VK_RETURN);  // its WM_CHAR comes from TranslateMessage
  // Enter's WM_CHAR is posted only when its key-down is translated. Pumping here gets the line
  // break into the box before "2" is posted; queued together, the "2" could overtake it.
  Pump(50);
  test::PostChars(multi, "2");
  Pump(100);
  EXPECT_EQ(multi_enters, 0);
  std::string two_lines = (*this)["multi"].Text();
  // An edit control stores a line break as carriage return plus line feed, hence the two
  // characters between the digits.
  EXPECT_EQ(two_lines, "1\r\n2");

  // EM_GETPASSWORDCHAR returns 0 for a box without a mask character, so any other value shows that
  // kPassword reached the real control.
  EXPECT_NE(SendMessageW((*this)["pass"].Hwnd(), EM_GETPASSWORDCHAR, 0, 0), 0);
  (*this)["ro"].Focus();
  test::PostChars((*this)["ro"].Hwnd(), "x");
  Pump(50);
  EXPECT_EQ((*this)["ro"].Text(), "只读");
}

// The number boxes of the windows: the import window's year and month with their spin ranges,
// the paper sizes of the print settings (decimal, switched between read-only and editable), and
// the payroll year box stepped by the mouse wheel.
TEST_F(ControlsTest, NumberBoxesSpinRangesDecimalsReadOnlyAndWheel) {
  Open({
      ControlSpec(ControlKind::Edit, "年框", 10, 10, 100, 22, "2024", kSpin).Range(2000, 3000),
      ControlSpec(ControlKind::Edit, "月框", 10, 40, 100, 22, "", kSpin).Range(1, 12),
      {ControlKind::Edit, "纸宽", 10, 70, 100, 22, "21.0", kDecimal | kReadOnly},
      {ControlKind::Edit, "编辑框1", 10, 100, 100, 22, "2024", kInteger},
  });
  std::vector<int> steps;
  (*this)["编辑框1"].onWheel = [&](Control& c, int step) {
    // The step arrives in whole wheel notches, positive for a turn up. Recording it apart from the
    // text shows how many calls were made and with what size.
    steps.push_back(step);
    int year = atoi(c.Text().c_str());  // StepNumberBox
    // atoi gives 0 for empty or non-numeric text. Such text, and zero or less, counts as year 1
    // before the step is added, so "0" with one notch up becomes 2.
    if (year <= 0) year = 1;
    c.SetText(std::to_string(year + step));
  };
  Show();
  Control& year = (*this)["年框"];
  EXPECT_EQ(year.Value(), 2024);
  EXPECT_EQ(year.Text(), "2024");
  HWND spin = GetWindow(year.Hwnd(), GW_HWNDNEXT);  // the arrows come right after the box
  wchar_t cls[32] = {};
  GetClassNameW(spin, cls, 32);
  // Makes sure the next sibling really is the up-down control, since the month box's checks below
  // find their arrows the same way.
  ASSERT_EQ(std::wstring(cls), UPDOWN_CLASSW);
  year.Focus();
  test::PostKey(year.Hwnd(), VK_UP);  // the arrow keys step the number
  Pump(60);
  EXPECT_EQ(year.Text(), "2025");
  year.SetValue(3000);
  test::PostKey(year.Hwnd(), VK_UP);  // not beyond the range
  Pump(60);
  EXPECT_EQ(year.Value(), 3000);
  test::PostChars(year.Hwnd(), "x");  // digits only
  Pump(30);
  EXPECT_EQ(year.Text(), "3000");
  Control& month = (*this)["月框"];
  // The row gave no text, and an empty box reads as the low end of its range 1 to 12.
  EXPECT_EQ(month.Value(), 1);
  month.SetText("12");
  EXPECT_EQ(month.Value(), 12);
  month.SetText("40");  // typed beyond the range: the value stays within it
  // 40 lies above the range, so Value() gives the upper end, 12.
  EXPECT_EQ(month.Value(), 12);
  month.Move(120, 40, 80, 22);
  // Both rectangles are in screen coordinates, so they can be compared without converting them.
  RECT box, arrows;
  GetWindowRect(month.Hwnd(), &box);
  GetWindowRect(GetWindow(month.Hwnd(), GW_HWNDNEXT), &arrows);
  // the arrows moved with the box: at its right edge, within the 80 pixels given
  EXPECT_NEAR(arrows.left, box.right, 3);
  // The width passed to Move covers the box and its arrows together. The extra pixel is tolerance
  // for the border.
  EXPECT_LE(arrows.right, box.left + 80 + 1);
  month.SetVisible(false);
  // The arrows are a window of their own, so hiding the box does not hide them unless the runtime
  // passes it on.
  EXPECT_FALSE(IsWindowVisible(GetWindow(month.Hwnd(), GW_HWNDNEXT)));

  Control& width = (*this)["纸宽"];
  width.Focus();
  test::PostChars(width.Hwnd(), "9");
  Pump(30);
  EXPECT_EQ(width.Text(), "21.0");  // read-only
  width.SetReadOnly(false);  // "自定义" chosen
  EXPECT_FALSE(width.ReadOnly());
  // Emptied first, so that the minus sign is typed at the very start and the result holds nothing
  // but the new characters.
  width.SetText("");
  test::PostChars(width.Hwnd(), "-2a5.5.0");
  Pump(60);
  // Of "-2a5.5.0" the box refuses the letter and the second decimal point. What remains is -, 2,
  // 5, point, 5, 0, which reads "-25.50".
  EXPECT_EQ(width.Text(), "-25.50");
  width.SetReadOnly(true);
  EXPECT_TRUE(width.ReadOnly());
  // Checks the style of the real window as well as the runtime's own answer, so the two cannot
  // drift apart.
  EXPECT_TRUE(GetWindowLongW(width.Hwnd(), GWL_STYLE) & ES_READONLY);

  Control& box1 = (*this)["编辑框1"];
  // WHEEL_DELTA is one notch. The first message steps 2024 to 2025; the second carries two notches
  // down in one message and must arrive as a single step of -2, giving 2023.
  SendMessageW(box1.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  SendMessageW(box1.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), 0);
  EXPECT_EQ(steps, (std::vector<int>{1, -2}));
  EXPECT_EQ(box1.Text(), "2023");
  box1.SetText("0");
  SendMessageW(box1.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(box1.Text(), "2");
  test::PostChars(box1.Hwnd(), "-");
  Pump(30);
  // An integer box refuses the minus sign that the decimal box above accepted.
  EXPECT_EQ(box1.Text(), "2");
}

// Covers both kinds of combo box: one that only offers its items, and one with kEditable whose
// text can be typed freely.
TEST_F(ControlsTest, ComboBoxesChosenEditedAndEnter) {
  Open({
      ControlSpec(ControlKind::Combo, "list", 10, 10, 128, 22).Items({"管理员", "营业员", "会计"}),
      ControlSpec(ControlKind::Combo, "edit", 10, 50, 128, 22, "", kEditable).Items({"部门", "职务"}),
  });
  std::vector<std::string> chosen;
  int edited = 0, enters = 0;
  (*this)["list"].onSelect = [&](Control& c) { chosen.push_back(c.Text()); };
  (*this)["edit"].onEdited = [&](Control&) { ++edited; };
  (*this)["edit"].onEnter = [&](Control&) { ++enters; };
  Show();
  Control& list = (*this)["list"];
  EXPECT_EQ(list.ItemCount(), 3);
  // -1 means nothing is chosen, and the text is then empty.
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_EQ(list.Text(), "");
  list.Focus();
  test::PostKey(list.Hwnd(), VK_DOWN);
  test::PostKey(list.Hwnd(), VK_DOWN);
  Pump(100);
  EXPECT_EQ(list.Selected(), 1);
  // From no selection the first Down goes to item 0 and the second to item 1. Each move raises its
  // own event, so both names are recorded.
  EXPECT_EQ(chosen, (std::vector<std::string>{"管理员", "营业员"}));
  list.SetSelected(2);  // from code: no event
  EXPECT_EQ(list.Text(), "会计");
  EXPECT_EQ(chosen.size(), 2u);
  list.SetText("管理员");  // a drop-down list chooses the item with that text
  EXPECT_EQ(list.Selected(), 0);
  list.RemoveItem(0);
  // Removing item 0 moves the later ones up, so the former item 1 now answers to index 0.
  EXPECT_EQ(list.ItemText(0), "营业员");
  list.ClearItems();
  EXPECT_EQ(list.ItemCount(), 0);

  Control& edit = (*this)["edit"];
  edit.Focus();
  COMBOBOXINFO info = {};
  // GetComboBoxInfo fails unless cbSize is filled in before the call.
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(edit.Hwnd(), &info));
  HWND inner = info.hwndItem;  // the edit box inside the combo box
  ASSERT_NE(inner, nullptr);
  // The keyboard focus is really in the inner edit box, so HasFocus has to count that box as part
  // of the combo box.
  EXPECT_TRUE(edit.HasFocus());
  // Typing goes to the inner box because that is the window with the focus. Two characters give
  // two edited events, and Enter there must still reach the combo box's onEnter.
  test::PostChars(inner, "销售");
  test::PostKey(inner, VK_RETURN);
  Pump(100);
  EXPECT_EQ(edit.Text(), "销售");
  EXPECT_EQ(edited, 2);
  EXPECT_EQ(enters, 1);
}

TEST_F(ControlsTest, ListBoxesSelectionDoubleClickAndChecks) {
  Open({
      ControlSpec(ControlKind::ListBox, "list", 10, 10, 200, 120).Items({"一月", "二月", "三月"}),
      ControlSpec(ControlKind::CheckedListBox, "checks", 220, 10, 200, 120).Items({"姓名", "部门", "职务"}),
  });
  std::vector<int> selected;
  int doubles = 0;
  // Each entry is the item's index and its new state.
  std::vector<std::pair<int, bool>> ticks;
  (*this)["list"].onSelect = [&](Control& c) { selected.push_back(c.Selected()); };
  (*this)["list"].onDoubleClick = [&](Control&) { ++doubles; };
  (*this)["checks"].onItemCheck = [&](Control&, int i, bool on) { ticks.emplace_back(i, on); };
  (*this)["checks"].SetItemChecked(2, true);  // before the window exists
  Show();
  Control& list = (*this)["list"];
  RECT item;
  // Asking for the rectangle of item 1 lets the clicks hit the second row whatever height the font
  // gives the rows.
  SendMessageW(list.Hwnd(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  Click(list.Hwnd(), item.left + 5, item.top + 2);
  EXPECT_EQ(selected, std::vector<int>{1});
  EXPECT_EQ(list.Text(), "二月");
  Click(list.Hwnd(), item.left + 5, item.top + 2, true);
  EXPECT_EQ(doubles, 1);
  list.AddItem("四月");
  list.InsertItem(0, "十二月");
  EXPECT_EQ(list.ItemCount(), 5);
  EXPECT_EQ(list.ItemText(0), "十二月");
  // Three items, one appended and one put in front make five, so the appended one ends at index 4.
  EXPECT_EQ(list.ItemText(4), "四月");

  Control& checks = (*this)["checks"];
  // The tick was set before the list box had a window, so it must have been kept and applied when
  // the window was created.
  EXPECT_TRUE(checks.Checked(2));
  EXPECT_FALSE(checks.Checked(0));
  EXPECT_TRUE(ticks.empty());  // ticks set from code raise nothing
  checks.Focus();
  // Space toggles the selected row, so row 0 is selected before the key is posted.
  checks.SetSelected(0);
  test::PostKey(checks.Hwnd(), VK_SPACE);
  Pump(100);
  EXPECT_TRUE(checks.Checked(0));
  // ASSERT and not EXPECT, because the next check reads ticks[0], which an empty vector does not
  // have.
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0], std::make_pair(0, true));
  EXPECT_EQ(checks.ItemText(1), "部门");
  checks.AddItem("工资");
  EXPECT_EQ(checks.ItemCount(), 4);
  // The new item takes index 3 and starts without a tick.
  EXPECT_FALSE(checks.Checked(3));
}

TEST_F(ControlsTest, DateBoxProgressAndTimer) {
  Open({
      {ControlKind::DateBox, "date", 10, 10, 140, 24},
      {ControlKind::Progress, "bar", 10, 50, 200, 18},
      ControlSpec(ControlKind::Timer, "tick", 0, 0, 0, 0).Interval(20),
      ControlSpec(ControlKind::Timer, "stopped", 0, 0, 0, 0, "", kStopped).Interval(20),
  });
  int changes = 0, ticks = 0, stopped_ticks = 0;
  (*this)["date"].onChange = [&](Control&) { ++changes; };
  (*this)["tick"].onTimer = [&](Control&) { ++ticks; };
  (*this)["stopped"].onTimer = [&](Control&) { ++stopped_ticks; };
  // A leap day, set before Show, so the date must survive from the Control object into the date
  // box when it is created.
  CivilDate d;
  d.year = 2024;
  d.month = 2;
  d.day = 29;
  (*this)["date"].SetDate(d);
  Show();
  CivilDate got = (*this)["date"].Date();
  EXPECT_EQ(got.year, 2024);
  EXPECT_EQ(got.month, 2);
  EXPECT_EQ(got.day, 29);
  EXPECT_EQ(changes, 0);
  (*this)["date"].Focus();
  Click((*this)["date"].Hwnd(), 8, 12);  // onto the first field
  test::PostKey((*this)["date"].Hwnd(), VK_UP);
  Pump(100);
  // Only a lower limit is checked, because a date picker may report one step more than once.
  EXPECT_GE(changes, 1);
  got = (*this)["date"].Date();
  // Which field comes first depends on the system's date format, so the test only asks that some
  // part of the date has changed.
  EXPECT_TRUE(got.year != 2024 || got.month != 2 || got.day != 29);

  // the date box as a floating cell editor: moved, shown, in front, Enter hands back
  int enters = 0;
  Control& date = (*this)["date"];
  date.onEnter = [&](Control& c) {
    ++enters;
    // The handler hides the very control whose event is running, as a cell editor does when it
    // closes, so the runtime must cope with that during the call.
    c.SetVisible(false);
  };
  date.Move(200, 100, 120, 24);
  date.BringToFront();
  date.Focus();
  EXPECT_EQ(GetWindow(window->Hwnd(), GW_CHILD), date.Hwnd());  // top of the z-order
  test::PostKey(date.Hwnd(), VK_RETURN);
  Pump(50);
  EXPECT_EQ(enters, 1);
  EXPECT_FALSE(date.Visible());

  Control& bar = (*this)["bar"];
  bar.SetRange(0, 200);
  bar.SetValue(150);
  EXPECT_EQ(bar.Value(), 150);
  // With FALSE, PBM_GETRANGE returns the upper limit, which shows that the range reached the real
  // progress bar.
  EXPECT_EQ(SendMessageW(bar.Hwnd(), PBM_GETRANGE, FALSE, 0), 200);

  EXPECT_TRUE((*this)["tick"].Running());
  EXPECT_FALSE((*this)["stopped"].Running());
  // Waits for the ticks themselves and not for a fixed time, so a slow machine only makes the test
  // take longer. The limit is far above three periods of 20.
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
  (*this)["tick"].Stop();
  // A WM_TIMER already under way when the timer stops may still arrive. It is drained here before
  // the count is taken, and the longer pump after that must add nothing.
  Pump(60);
  int after_stop = ticks;
  Pump(120);
  EXPECT_EQ(ticks, after_stop);
  EXPECT_EQ(stopped_ticks, 0);
  (*this)["stopped"].Start();
  EXPECT_TRUE(PumpUntil([&] { return stopped_ticks >= 1; }, 3000));
}

// The timers of the backup, repair and download windows: "period := 10" starts the progress
// display, "period := 0" stops it.
TEST_F(ControlsTest, TimerPeriodZeroStopsAndAPeriodRunsIt) {
  Open({ControlSpec(ControlKind::Timer, "备份时钟", 0, 0, 0, 0, "", kStopped).Interval(1000)});
  int ticks = 0;
  (*this)["备份时钟"].onTimer = [&](Control&) { ++ticks; };
  Show();
  Control& clock = (*this)["备份时钟"];
  EXPECT_FALSE(clock.Running());
  // SetPeriod sets the interval and starts the timer in one call, replacing the 1000 of the row,
  // although the row began stopped.
  clock.SetPeriod(10);
  EXPECT_TRUE(clock.Running());
  EXPECT_EQ(clock.Interval(), 10);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
  clock.SetPeriod(0);
  EXPECT_FALSE(clock.Running());
  Pump(60);
  int stopped_at = ticks;
  Pump(100);
  EXPECT_EQ(ticks, stopped_at);
  // SetInterval changes the period only; 0 stops as well.
  clock.SetInterval(20);
  // A new interval does not start a stopped timer; that takes Start or a non-zero SetPeriod.
  EXPECT_FALSE(clock.Running());
  clock.Start();
  EXPECT_TRUE(clock.Running());
  clock.SetInterval(0);
  EXPECT_FALSE(clock.Running());
  // The 0 stopped the timer but was not stored, so the last real interval, 20, is still there for
  // a later Start.
  EXPECT_EQ(clock.Interval(), 20);
}

// Pictures go to both a picture box and a button, and the picture box also acts as the parent of
// another control.
TEST_F(ControlsTest, PictureBoxHoldsControlsAndShowsPictures) {
  Open({
      {ControlKind::Picture, "pic", 10, 10, 200, 120, "", kStretch},
      ControlSpec(ControlKind::Button, "inside", 20, 20, 80, 24, "里面").Parent("pic"),
      {ControlKind::GroupBox, "group", 220, 10, 200, 120, "指定时段"},
      {ControlKind::Shape, "line", 220, 140, 200, 2},
      {ControlKind::Button, "按钮2", 10, 140, 40, 32},  // the staff pickers' picture buttons
  });
  int inside = 0, pic_clicks = 0, pic_doubles = 0;
  (*this)["inside"].onClick = [&](Control&) { ++inside; };
  (*this)["pic"].onClick = [&](Control&) { ++pic_clicks; };
  (*this)["pic"].onDoubleClick = [&](Control&) { ++pic_doubles; };
  Show();
  Control& pic = (*this)["pic"];
  // Parent("pic") makes the button a real child window of the picture box, so its notifications go
  // there first and not to the main window.
  EXPECT_EQ(GetParent((*this)["inside"].Hwnd()), pic.Hwnd());
  SendMessageW((*this)["inside"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(inside, 1);  // the picture box hands its child's click on

  // Bytes that cannot be decoded make SetPicture return false, and the box still counts as having
  // no picture.
  EXPECT_FALSE(pic.SetPicture("not a picture"));
  EXPECT_FALSE(pic.HasPicture());
  ASSERT_TRUE(pic.SetPicture(MakePng(4, 4, Gdiplus::Color(255, 200, 0, 0))));
  EXPECT_TRUE(pic.HasPicture());
  Pump(30);
  // The picture is only 4 by 4, so red at this point proves the stretching. The point also keeps
  // clear of the button inside the box.
  COLORREF px = PixelOf(pic.Hwnd(), 150, 100);  // stretched over the whole box
  // Limits are used in place of the exact red of 200, because scaling may blend the colours.
  EXPECT_GT(GetRValue(px), 150);
  EXPECT_LT(GetGValue(px), 120);
  EXPECT_LT(GetBValue(px), 120);
  Click(pic.Hwnd(), 150, 100);
  EXPECT_EQ(pic_clicks, 1);
  SendMessageW(pic.Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 100));
  EXPECT_EQ(pic_doubles, 1);
  Control& picture_button = (*this)["按钮2"];
  int button_clicks = 0;
  picture_button.onClick = [&](Control&) { ++button_clicks; };
  ASSERT_TRUE(picture_button.SetPicture(MakePng(16, 16, Gdiplus::Color(255, 0, 120, 0))));
  // BM_GETIMAGE returns the bitmap the button holds, so a non-zero result shows that the picture
  // was handed to the native button.
  EXPECT_NE(SendMessageW(picture_button.Hwnd(), BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  SendMessageW(picture_button.Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(button_clicks, 1);
  EXPECT_EQ((*this)["group"].Text(), "指定时段");
  EXPECT_NE((*this)["line"].Hwnd(), nullptr);
}

// Both buttons have the same place on different pages, so only the current page's controls may be
// visible. The spin box on page 1 checks that its separate arrows window follows too.
TEST_F(ControlsTest, TabBoxShowsThePageControls) {
  Open({
      ControlSpec(ControlKind::TabBox, "tabs", 10, 10, 300, 200).Items({"导出", "导入"}),
      ControlSpec(ControlKind::Button, "p0", 20, 40, 80, 24, "导出").Parent("tabs", 0),
      ControlSpec(ControlKind::Button, "p1", 20, 40, 80, 24, "导入").Parent("tabs", 1),
      ControlSpec(ControlKind::Edit, "月框", 20, 80, 80, 22, "5", kSpin).Range(1, 12).Parent("tabs", 1),
  });
  std::vector<int> changes;
  (*this)["tabs"].onTabChange = [&](Control&, int i) { changes.push_back(i); };
  Show();
  Control& tabs = (*this)["tabs"];
  EXPECT_EQ(tabs.CurrentTab(), 0);
  EXPECT_TRUE((*this)["p0"].Visible());
  EXPECT_FALSE((*this)["p1"].Visible());
  HWND arrows = GetWindow((*this)["月框"].Hwnd(), GW_HWNDNEXT);
  EXPECT_FALSE(IsWindowVisible(arrows));  // a spin box's arrows go with its page
  RECT r;
  // The tab's own rectangle gives the place to click, so the test does not depend on how wide the
  // captions are drawn.
  SendMessageW(tabs.Hwnd(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  Click(tabs.Hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Pump(30);
  EXPECT_EQ(changes, std::vector<int>{1});
  EXPECT_EQ(tabs.CurrentTab(), 1);
  EXPECT_FALSE((*this)["p0"].Visible());
  EXPECT_TRUE((*this)["p1"].Visible());
  EXPECT_TRUE(IsWindowVisible(arrows));
  int clicks = 0;
  (*this)["p1"].onClick = [&](Control&) { ++clicks; };
  SendMessageW((*this)["p1"].Hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  tabs.SetCurrentTab(0);
  // Changing the tab from code must switch the visible controls just as a click does.
  EXPECT_TRUE((*this)["p0"].Visible());
  // AddTab returns the new tab's index: with two tabs present it is 2, and the count becomes 3.
  EXPECT_EQ(tabs.AddTab("第三页"), 2);
  EXPECT_EQ(tabs.ItemCount(), 3);
}

TEST_F(ControlsTest, ToolbarAndStatusBar) {
  Open({
      ControlSpec(ControlKind::Toolbar, "tools", 0, 0, 600, 28).Items({"总体累计", "单帐套累计", "单人累计", "-", "打印"}),
      ControlSpec(ControlKind::StatusBar, "status", 0, 420, 620, 22).Items({"当前帐套名称", "", "应发栏目"}),
  });
  std::vector<int> clicked;
  (*this)["tools"].onToolClick = [&](Control&, int i) { clicked.push_back(i); };
  Show();
  Control& tools = (*this)["tools"];
  // The "-" entry counts as a button of its own, so there are five, and "打印" has index 4 and not
  // 3.
  EXPECT_EQ(tools.ToolButtonCount(), 5);
  for (int index : {4, 0}) {
    RECT r;
    // TB_GETITEMRECT takes the zero-based position, the same number onToolClick is expected to
    // report. Clicking 4 before 0 shows that the index belongs to the button and is not a running
    // count.
    SendMessageW(tools.Hwnd(), TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    Click(tools.Hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  Pump(30);
  EXPECT_EQ(clicked, (std::vector<int>{4, 0}));

  Control& status = (*this)["status"];
  EXPECT_EQ(status.PanelText(0), "当前帐套名称");
  status.SetPanels({150, 100, -1});
  status.SetPanelText(1, "工资帐套一");
  EXPECT_EQ(status.PanelText(1), "工资帐套一");
  // With a count of 0, SB_GETPARTS just returns the number of parts: three, one for each entry
  // given to SetPanels.
  EXPECT_EQ(SendMessageW(status.Hwnd(), SB_GETPARTS, 0, 0), 3);
}

TEST_F(ControlsTest, CommonProperties) {
  Open({
      {ControlKind::Label, "label", 10, 10, 120, 24, "标签"},
      {ControlKind::Edit, "edit", 10, 40, 120, 22},
      {ControlKind::Button, "btn", 10, 70, 80, 24, "按钮", kHidden},
  });
  int label_clicks = 0;
  (*this)["label"].onClick = [&](Control&) { ++label_clicks; };
  Show();
  Control& label = (*this)["label"];
  Click(label.Hwnd(), 5, 5);
  EXPECT_EQ(label_clicks, 1);
  label.SetText("新文字");
  EXPECT_EQ(label.Text(), "新文字");
  label.Move(30, 50, 150, 30);
  RECT r;
  GetWindowRect(label.Hwnd(), &r);
  // A RECT is laid out as two POINTs, so passing 2 converts both corners from screen to client
  // coordinates, the ones Move uses.
  MapWindowPoints(nullptr, window->Hwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 150);
  EXPECT_EQ(label.X(), 30);
  EXPECT_EQ(label.Height(), 30);

  Control& btn = (*this)["btn"];
  EXPECT_FALSE(btn.Visible());
  btn.SetVisible(true);
  EXPECT_TRUE(btn.Visible());
  btn.SetEnabled(false);
  EXPECT_FALSE(btn.Enabled());
  // Asks Windows as well as the Control, so a flag kept only in the object would not pass.
  EXPECT_FALSE(IsWindowEnabled(btn.Hwnd()));
  btn.SetEnabled(true);
  EXPECT_TRUE(btn.Enabled());

  Control& edit = (*this)["edit"];
  int focus = 0, blur = 0;
  edit.onFocus = [&](Control&) { ++focus; };
  edit.onBlur = [&](Control&) { ++blur; };
  edit.Focus();
  EXPECT_TRUE(edit.HasFocus());
  // The button can take the focus only because it was shown and enabled again above; a hidden or
  // disabled one would not serve here.
  btn.Focus();
  EXPECT_FALSE(edit.HasFocus());
  // Focus changes are sent and not posted, so both handlers have run by the time Focus returns and
  // no Pump is needed.
  EXPECT_EQ(focus, 1);
  EXPECT_EQ(blur, 1);

  // fonts: face and size
  label.SetFont("黑体", 22, true);
  HFONT f = reinterpret_cast<HFONT>(SendMessageW(label.Hwnd(), WM_GETFONT, 0, 0));
  LOGFONTW lf = {};
  ASSERT_TRUE(GetObjectW(f, sizeof(lf), &lf));
  // The escapes spell 黑体, the face set above. GetObjectW reports the face that was asked for, so
  // the check holds even where that font is not installed.
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"\u9ed1\u4f53");
  EXPECT_EQ(lf.lfWeight, FW_BOLD);

  // colours: the label paints its background in the colour given
  label.SetColors(RGB(255, 255, 255), RGB(0, 0, 160));
  Pump(30);
  EXPECT_EQ(label.BackColor(), RGB(0, 0, 160));
  // The label is now 150 by 30, and this point is near its lower right corner, away from the text,
  // so it shows the background alone.
  EXPECT_EQ(PixelOf(label.Hwnd(), 148, 28), RGB(0, 0, 160));
}

// The window paints a solid colour, and the label must let it show through even after its text has
// changed.
TEST_F(ControlsTest, TransparentLabelShowsTheWindowBackground) {
  Open({{ControlKind::TransparentLabel, "title", 10, 10, 200, 30, "数据修复"}});
  window->onPaintBackground = [](Window&, HDC dc, const RECT& rc) {
    HBRUSH b = CreateSolidBrush(RGB(0, 128, 128));
    FillRect(dc, &rc, b);
    // A new brush is made for each paint, so it has to be freed each time or GDI handles would
    // pile up.
    DeleteObject(b);
  };
  Show();
  Control& title = (*this)["title"];
  title.SetColors(RGB(255, 255, 255));
  title.SetText("数据备份");
  Pump(30);
  // Erases and repaints the window with its children before returning, so the pixels read next
  // come from one complete drawing.
  RedrawWindow(window->Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(PixelOf(title.Hwnd(), 195, 27), RGB(0, 128, 128));  // under the label: the background
  EXPECT_EQ(PixelOf(window->Hwnd(), 300, 100), RGB(0, 128, 128));
  EXPECT_EQ(title.Text(), "数据备份");
}

// A custom control as the grid and the tree box are built: parent, id and rectangle from the
// runtime, notifications handed back.
class ProbeControl : public CustomControl {
 public:
  // Keeps what the runtime passed in so the test can compare it, then makes a plain static child
  // and returns its handle. For a child window the menu argument of CreateWindowExW carries the
  // control id, hence the cast.
  HWND Create(HWND parent, int id, const RECT& rect, const ControlSpec& spec) override {
    this->parent = parent;
    this->id = id;
    this->rect = rect;
    return CreateWindowExW(0, WC_STATICW, L"probe", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  void OnCommand(int code) override { codes.push_back(code); }
  // Answers 5 to code 77 and 0 to others, so the test can tell that this reply came back to the
  // sender. The optional is filled in both cases.
  std::optional<LRESULT> OnNotify(NMHDR* h) override { return static_cast<LRESULT>(h->code == 77 ? 5 : 0); }
  // Counts the calls, so the test can see that destroying the window tells each control exactly
  // once.
  void Destroyed() override { ++destroyed; }
  HWND parent = nullptr;
  int id = 0;
  RECT rect{};
  std::vector<int> codes;
  int destroyed = 0;
};

TEST_F(ControlsTest, CustomControlsFromAFactoryOrHandedOver) {
  // Registered before Open, so the name is known by the time the row that uses it needs its
  // control.
  RegisterControlFactory("probe", [](const ControlSpec&) { return std::make_unique<ProbeControl>(); });
  Open({ControlSpec(ControlKind::Custom, "grid", 10, 20, 300, 200).Custom("probe")});
  Show();
  Control& c = (*this)["grid"];
  auto* probe = c.As<ProbeControl>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->parent, window->Hwnd());
  EXPECT_EQ(probe->id, c.Id());
  // Values from 0xF000 up are used by system commands such as SC_SIZE, so control ids must stay
  // below them.
  EXPECT_LT(c.Id(), 0xF000);
  EXPECT_EQ(probe->rect.left, 10);
  // The row gives a position and a size, while Create gets edges: top 20 plus height 200 makes
  // 220.
  EXPECT_EQ(probe->rect.bottom, 220);
  // Imitates a control's notification: the id in the low word, the code in the high word and the
  // control's handle in lParam. The window must find the control and pass on the bare code.
  SendMessageW(window->Hwnd(), WM_COMMAND, MAKEWPARAM(c.Id(), 0x300), reinterpret_cast<LPARAM>(c.Hwnd()));
  EXPECT_EQ(probe->codes, std::vector<int>{0x300});
  NMHDR h = {c.Hwnd(), static_cast<UINT_PTR>(c.Id()), 77};
  // What OnNotify returns has to become the result of the message, since senders of WM_NOTIFY act
  // on it.
  EXPECT_EQ(SendMessageW(window->Hwnd(), WM_NOTIFY, c.Id(), reinterpret_cast<LPARAM>(&h)), 5);
  c.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(c.Hwnd()));

  // handed over directly, after the window exists
  auto own = std::make_unique<ProbeControl>();
  // The pointer is taken before the move, which leaves own empty. From then on the window owns the
  // object, and raw only looks at it.
  ProbeControl* raw = own.get();
  Control& tree = window->AddCustomControl({ControlKind::Custom, "tree", 320, 20, 100, 100}, std::move(own));
  EXPECT_EQ(tree.Custom(), raw);
  // The window is already loaded, so AddCustomControl creates the control at once and does not
  // wait for a load.
  EXPECT_EQ(raw->parent, window->Hwnd());
  EXPECT_NE(tree.Hwnd(), nullptr);
  window->Destroy();
  // Destroy ends the windows but keeps the control objects, which is why both counters can still
  // be read here.
  EXPECT_EQ(raw->destroyed, 1);
  EXPECT_EQ(probe->destroyed, 1);
  // The registration is not tied to this window, so the test's factory is replaced with null and
  // not left for later tests.
  RegisterControlFactory("probe", nullptr);
}

}  // namespace
}  // namespace kelvra::rt
