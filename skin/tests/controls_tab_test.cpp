// The tab control: selection with its veto and changed handlers, Ctrl+Tab wrapping, members
// hidden and shown with their tab, removal, and in a real window a press on a tab, the strip
// overflowing into a scroll bar and fitting again.
#include "skin/controls/label.h"
#include "skin/controls/tab_control.h"
#include "skin/tests/controls_fixture.h"

namespace kelvra::test {
namespace {

struct Handlers {
  std::vector<int32_t> changed;
  int32_t veto = 0;
  int asked = 0;
  void Bind(SkinTabControl& tab) {
    tab.SetTabChangedHandler([this](const SubroutineArgs& a) {
      changed.push_back(static_cast<int32_t>(a[0]));
      return 0;
    });
    tab.SetTabChangingHandler([this](const SubroutineArgs&) {
      ++asked;
      return veto;
    });
  }
};

TEST(TabControl, SelectionVetoWrapAndMembers) {
  SkinnedWindow win(660, 240);
  SkinKit& kit = BaseKit();
  SkinTabControl tab(kit);
  Handlers h;
  h.Bind(tab);  // bound before creation, as the transfer window does
  ASSERT_GT(tab.CreateTabControl(win.hwnd, 16, 56, 614, 120), 0);
  EXPECT_EQ(tab.currentTab, 1);
  EXPECT_EQ(tab.AddTab("数据导入"), 1);
  EXPECT_EQ(tab.AddTab("数据导出"), 2);
  EXPECT_EQ(h.changed, (std::vector<int32_t>{1, 2}));

  SkinLabel a(kit), b(kit);
  a.CreateLabel(win.hwnd, "page one", 30, 100, 100, 20);
  b.CreateLabel(win.hwnd, "page two", 30, 100, 100, 20);
  HWND child = CreateWindowExW(0, L"STATIC", L"x", WS_CHILD | WS_VISIBLE, 200, 100, 50, 20,
                               win.hwnd, nullptr, nullptr, nullptr);
  auto visible = [&](SkinControl& c) {
    return kit.Control(win.Index(), kit.FindControlIndex(win.Index(), c.GetControlId()))->visible;
  };
  tab.AddTabControlMember(1, a.GetControlId());
  tab.AddTabWindowMember(1, child);
  tab.AddTabControlMember(2, b.GetControlId());
  EXPECT_EQ(visible(a), 0);  // added to a tab that is not current
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_EQ(visible(b), 1);

  tab.SelectTab(1);
  EXPECT_EQ(visible(a), 1);
  EXPECT_EQ(visible(b), 0);
  EXPECT_TRUE(IsWindowVisible(child));
  // The same tab again runs the whole selection.
  tab.SelectTab(1);
  EXPECT_EQ(h.changed.back(), 1);
  EXPECT_EQ(h.changed.size(), 4u);

  // A veto keeps everything as it is, for SelectTab and Ctrl+Tab alike.
  h.veto = 1;
  tab.SelectTab(2);
  SendMessageW(win.hwnd, WM_NULL, 0, 0);
  kit.SendToControl(win.Index(), kit.FindControlIndex(win.Index(), tab.GetControlId()), win.hwnd,
                    MsgNextPage, 0, 0, 1);
  EXPECT_EQ(tab.currentTab, 1);
  EXPECT_EQ(visible(a), 1);
  EXPECT_EQ(h.changed.size(), 4u);
  h.veto = 0;

  // Ctrl+Tab through the window: next tab, then back to the first.
  win.Click(tab.stripRect.x + 5, tab.stripRect.y + 5);  // a press on the current tab: nothing
  EXPECT_EQ(h.changed.size(), 4u);
  ASSERT_EQ(tab.IsControlFocused(), 1);
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  win.Key(VK_TAB);
  EXPECT_EQ(tab.currentTab, 2);
  win.Key(VK_TAB);
  EXPECT_EQ(tab.currentTab, 1);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);

  // A press on the second tab selects it.
  const RectF& second = tab.tabRects[1];
  win.Click(static_cast<int>(tab.stripRect.x + second.x + 5), static_cast<int>(tab.stripRect.y + 5));
  EXPECT_EQ(tab.currentTab, 2);
  EXPECT_EQ(h.changed.back(), 2);

  // Removing the current tab without destroying its members shows them; no handler runs.
  const size_t calls = h.changed.size();
  EXPECT_EQ(tab.RemoveTab(2), 1);
  EXPECT_EQ(tab.currentTab, 1);
  EXPECT_EQ(visible(b), 1);
  EXPECT_EQ(h.changed.size(), calls);
  EXPECT_EQ(tab.RemoveTab(5), 0);
  EXPECT_EQ(tab.RemoveTab(1), 1);
  EXPECT_EQ(tab.currentTab, 0);
  const int asked = h.asked;
  kit.SendToControl(win.Index(), kit.FindControlIndex(win.Index(), tab.GetControlId()), win.hwnd,
                    MsgNextPage, 0, 0, 1);
  EXPECT_EQ(h.asked, asked);  // no tabs: nothing happens
  DestroyWindow(child);
}

TEST(TabControl, OverflowGetsAScrollBarAndFitsAgain) {
  SkinnedWindow win(420, 200);
  SkinKit& kit = BaseKit();
  SkinTabControl tab(kit);
  tab.CreateTabControl(win.hwnd, 10, 40, 300, 100);
  for (int i = 1; i <= 3; ++i) tab.AddTab("tab " + std::to_string(i));
  EXPECT_EQ(tab.overflow, 0);
  EXPECT_EQ(tab.StripScrollBar().GetControlId(), 0);
  // Tabs laid end to end with a gap of 1.
  EXPECT_EQ(tab.tabRects[1].x, tab.tabRects[0].width + 1);
  for (int i = 4; i <= 12; ++i) tab.AddTab("long caption " + std::to_string(i));
  EXPECT_EQ(tab.overflow, 1);
  SkinScrollBar& bar = tab.StripScrollBar();
  ASSERT_NE(bar.GetControlId(), 0);
  EXPECT_EQ(bar.GetControlRect(),
            (RectF{static_cast<float>(static_cast<int>(tab.stripRect.x + tab.stripRect.width - 30)),
                   static_cast<float>(static_cast<int>(tab.stripRect.y + 4)), 28, 14}));
  EXPECT_EQ(bar.ScrollMaximum(), tab.totalExtent);
  // Added while overflowing: scrolled to the end.
  EXPECT_EQ(tab.stripOffset, static_cast<int>(tab.totalExtent - tab.stripRect.width));
  tab.ScrollTabStrip(0);
  EXPECT_EQ(tab.stripOffset, 0);
  while (tab.GetTabCount() > 2) tab.RemoveTab(tab.GetTabCount());
  EXPECT_EQ(tab.overflow, 0);
  EXPECT_EQ(tab.StripScrollBar().GetControlId(), 0);
  EXPECT_EQ(tab.stripOffset, 0);
}

}  // namespace
}  // namespace kelvra::test
