// The message box with its own message loop: the result of every button set for Enter, Esc,
// the close button and clicks, the owner disabled while it is open and enabled afterwards, the
// layout of label and buttons, the box growing for long text, the owner's look, a box opened
// while another is open, a quit message reaching its loop, and its picture with an icon.
#include "skin/controls/message_box.h"
#include "skin/tests/controls_fixture.h"

namespace kelvra::test {
namespace {

// What the routine sees while the box is alive. ShowMessageBox destroys the window before it
// returns, so the rectangles and pixels are copied here for the checks that follow the call.
struct BoxProbe {
  HWND box = nullptr;
  int32_t width = 0, height = 0;
  RectF label;
  std::vector<RectF> buttons;  // in list order
  std::vector<std::string> captions;
  bool ownerEnabledInside = true;
  uint32_t iconPixel = 0;
  uint32_t theme = 0;
};

// Looks the box up afresh on each call. Probe allows for a null result; the lambdas that
// dereference it directly run inside the routine, while the box is still registered.
WindowRecord* BoxRecord(HWND box) { return BaseKit().Window(BaseKit().FindWindowIndex(box)); }

// A routine that records the built box and posts the given input to it.
SkinSubroutine Probe(BoxProbe& p, std::function<void(HWND)> input) {
  // The probe is captured by reference and must outlive the ShowMessageBox call. The input is
  // copied, because this lambda runs after Probe has returned and its parameter is gone.
  return [&p, input](const SubroutineArgs& a) {
    p.box = reinterpret_cast<HWND>(a[0]);
    p.width = static_cast<int32_t>(a[1]);
    p.height = static_cast<int32_t>(a[2]);
    if (WindowRecord* rec = BoxRecord(p.box)) {
      // Buttons are appended and never cleared, so a probe serves one box: a second use would add
      // its buttons to the first ones and break the count and index checks.
      for (const ControlRecord& c : rec->controls) {
        if (c.kind == KindLabel) p.label = c.rect;
        if (c.kind == KindPushButton) p.buttons.push_back(c.rect);
      }
      // The point lies left of x 85, where the label begins in a box with an icon.
      p.iconPixel = BackPixel(*rec, 36, 60);
      if (auto* obj = rec->objectRef) p.theme = obj->themeColour;
    }
    // The input is posted, not sent: it waits in the queue until this routine returns and the
    // box's own loop takes it. An empty function posts nothing.
    if (input) input(p.box);
    return 0;
  };
}

void PostKey(HWND box, WPARAM vk) { PostMessageW(box, WM_KEYDOWN, vk, 1); }
// The move comes first so that the control under the pointer is known when the press arrives.
// Posted messages keep their order, and the coordinates count from the box's top left corner.
void PostClick(HWND box, int x, int y) {
  PostMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Each set is opened once for Enter, once for Esc and once per button. In each row the Enter
// result equals the first click result: Enter answers like button 1, for example 6 in set 4.
TEST(SkinMessageBox, ResultsOfEveryButtonSet) {
  SkinnedWindow owner;
  SkinKit& kit = BaseKit();
  struct Case {
    int set;
    int enterResult;
    std::vector<int> clickResults;  // button 1, 2, 3
  } cases[] = {
      {0, 0, {0}}, {1, 1, {1, 0}}, {2, 2, {2, 3, 4}}, {3, 1, {1, 6, 5}}, {4, 6, {6, 5}}, {5, 1, {1, 3}},
  };
  for (const Case& c : cases) {
    BoxProbe p;
    EXPECT_EQ(ShowMessageBox(kit, owner.hwnd, "继续吗？", c.set, {}, {}, Probe(p, [](HWND b) { PostKey(b, VK_RETURN); })),
              c.enterResult)
        << "set " << c.set;
    EXPECT_EQ(p.buttons.size(), c.clickResults.size());
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    EXPECT_FALSE(IsWindow(p.box));
    // Esc gives the cancel result even in sets 0, 2 and 4, where no button carries that code.
    EXPECT_EQ(ShowMessageBox(kit, owner.hwnd, "继续吗？", c.set, {}, {}, Probe(p, [](HWND b) { PostKey(b, VK_ESCAPE); })),
              ResultCancel);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    for (size_t k = 0; k < c.clickResults.size(); ++k) {
      // The inset runs from the box's right edge to the button's left edge. Button 1 of a 320 by
      // 150 box starts at 320 - 83 = 237, so the click at 267, 126 falls inside its 70 by 24 face
      // at 237, 114.
      const int inset = MessageBoxButtonInset(static_cast<int>(k) + 1, false);
      BoxProbe q;
      const int32_t r = ShowMessageBox(kit, owner.hwnd, "继续吗？", c.set, {}, {},
                                       Probe(q, [inset](HWND b) {
                                         RECT rc;
                                         GetWindowRect(b, &rc);
                                         PostClick(b, rc.right - rc.left - inset + 30, rc.bottom - rc.top - 24);
                                       }));
      EXPECT_EQ(r, c.clickResults[k]) << "set " << c.set << " button " << k + 1;
      EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    }
  }
  // The close button answers 1 whatever the set and gives the owner back.
  BoxProbe closed;
  EXPECT_EQ(ShowMessageBox(kit, owner.hwnd, "x", 3, {}, {}, Probe(closed, [](HWND b) {
                             RECT rc;
                             GetWindowRect(b, &rc);
                             PostClick(b, rc.right - rc.left - 27, 14);
                           })),
            ResultCancel);
  EXPECT_FALSE(IsWindow(closed.box));
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
  // No buttons: only Esc or the close button close it, with 1.
  BoxProbe none;
  // The order matters: Enter has no button to trigger, so Esc must follow it to end the loop.
  EXPECT_EQ(ShowMessageBox(kit, owner.hwnd, "x", 49, {}, {}, Probe(none, [](HWND b) { PostKey(b, VK_RETURN); PostKey(b, VK_ESCAPE); })),
            ResultCancel);
  EXPECT_TRUE(none.buttons.empty());
}

TEST(SkinMessageBox, LayoutGrowthOwnerLookAndIcon) {
  SkinnedWindow owner(420, 300, SkinnedWindow::Plain(), GradientPng(420, 300, 0xFF305070, 0xFFA0C0E0));
  SkinKit& kit = BaseKit();
  BoxProbe p;
  ShowMessageBox(kit, owner.hwnd, "保存成功", 0, {}, {}, Probe(p, [](HWND b) { PostKey(b, VK_RETURN); }));
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 150);
  // At the smallest size the label keeps 30 on both sides (320 - 60 = 260), and the button stands
  // 83 from the right and 36 above the bottom (150 - 36 = 114).
  EXPECT_EQ(p.label, (RectF{30, 47, 260, 50}));
  ASSERT_EQ(p.buttons.size(), 1u);
  EXPECT_EQ(p.buttons[0], (RectF{237, 114, 70, 24}));
  // The owner's look: its theme colour and a copy of its background image.
  EXPECT_EQ(p.theme, owner.skin->themeColour);

  BoxProbe icon;
  ShowMessageBox(kit, owner.hwnd, "你没有操作权限", 0, {}, 16, Probe(icon, [](HWND b) {
                   SaveBackBuffer(*BoxRecord(b), "skin_message_box.png");
                   PostKey(b, VK_RETURN);
                 }),
                 false);
  // The icon moves the label right by 55 and narrows it by 60, while the box stays at its smallest
  // width.
  EXPECT_EQ(icon.label, (RectF{85, 47, 200, 50}));
  EXPECT_GT(Red(icon.iconPixel), Blue(icon.iconPixel) + 60);  // the orange-red disc

  BoxProbe wide;
  std::string line;
  for (int i = 0; i < 40; ++i) line += "工";
  ShowMessageBox(kit, owner.hwnd, line, 1, {}, {}, Probe(wide, [](HWND b) { PostKey(b, VK_ESCAPE); }));
  EXPECT_GT(wide.width, 320);
  // The box is 60 wider than the measured text and the label gets 10 to spare. The tolerance
  // absorbs rounding of the measured width.
  EXPECT_NEAR(wide.label.width, wide.width - 60 + 10, 1.0);
  EXPECT_EQ(wide.buttons[0].x, wide.width - 83);

  BoxProbe tall;
  ShowMessageBox(kit, owner.hwnd, "一\n二\n三\n四\n五\n六\n七", 0, "", {},
                 Probe(tall, [](HWND b) { PostKey(b, VK_RETURN); }));
  EXPECT_GT(tall.height, 150);
  // Once the text makes the box taller, the label starts at 43 instead of 47; the button keeps its
  // distance from the new bottom.
  EXPECT_EQ(tall.label.y, 43);
  EXPECT_EQ(tall.buttons[0].y, tall.height - 36);
}

TEST(SkinMessageBox, RoutineResizeMovesButtons) {
  SkinKit& kit = BaseKit();
  BoxProbe p;
  std::vector<RectF> after;
  const int32_t r = ShowMessageBox(kit, nullptr, "x", 2, {}, {}, [&](const SubroutineArgs& a) {
    HWND b = reinterpret_cast<HWND>(a[0]);
    RECT rc;
    GetWindowRect(b, &rc);
    // MoveWindow delivers the size message before it returns, so the control rectangles can be
    // read right after it, still inside the routine.
    MoveWindow(b, rc.left, rc.top, static_cast<int>(a[1]) + 100, static_cast<int>(a[2]), FALSE);
    for (const ControlRecord& c : BoxRecord(b)->controls)
      if (c.kind == KindPushButton) after.push_back(c.rect);
    PostKey(b, VK_ESCAPE);
    return 0;
  });
  EXPECT_EQ(r, ResultCancel);
  ASSERT_EQ(after.size(), 3u);
  // The width is now 320 + 100 = 420. The buttons keep to the right edge, 80 apart, and the first
  // stands 85 from it rather than the 83 of the boxes above.
  EXPECT_EQ(after[0].x, 420 - 85);
  EXPECT_EQ(after[1].x, 420 - 165);
  EXPECT_EQ(after[2].x, 420 - 245);
}

struct Nested {
  SkinKit* kit = nullptr;
  HWND owner = nullptr;
  int32_t inner = -1;
  bool ownerDisabled = false;
  bool stillDisabled = false;
  HWND outerBox = nullptr;
};
// A timer procedure is a plain function without a context argument, so it shares state with its
// test through this global, which the test resets before use.
Nested g_nested;

void CALLBACK OpenSecondBox(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer goes first: the second box runs a loop of its own, and a timer still alive would
  // fire in it and open yet another box.
  KillTimer(nullptr, id);
  g_nested.ownerDisabled = !IsWindowEnabled(g_nested.owner);
  BoxProbe p;
  g_nested.inner = ShowMessageBox(*g_nested.kit, g_nested.owner, "第二个", 4, {}, {},
                                  Probe(p, [](HWND b) { PostKey(b, VK_ESCAPE); }));
  g_nested.stillDisabled = !IsWindowEnabled(g_nested.owner);  // the first box still holds it
  // The first box is still open and still has its button.
  RECT rc;
  GetWindowRect(g_nested.outerBox, &rc);
  // Button 1 of the outer box, pressed by a posted click. The outer loop handles it once this
  // procedure returns.
  PostClick(g_nested.outerBox, rc.right - rc.left - 83 + 30, rc.bottom - rc.top - 24);
}

TEST(SkinMessageBox, ASecondBoxWhileOneIsOpenKeepsItsOwnState) {
  SkinnedWindow owner;
  g_nested = Nested{&BaseKit(), owner.hwnd, -1, false, false, nullptr};
  const int32_t outer = ShowMessageBox(BaseKit(), owner.hwnd, "第一个", 1, {}, {}, [](const SubroutineArgs& a) {
    g_nested.outerBox = reinterpret_cast<HWND>(a[0]);
    // The box's loop starts only after this routine returns, so the timer opens the second box
    // from within the running first one.
    SetTimer(nullptr, 0, 30, OpenSecondBox);
    return 0;
  });
  // Both flags start false and the inner result starts at -1, so these checks also show that the
  // timer procedure ran.
  EXPECT_TRUE(g_nested.ownerDisabled);
  EXPECT_TRUE(g_nested.stillDisabled);
  EXPECT_EQ(g_nested.inner, ResultCancel);
  EXPECT_EQ(outer, ResultCancel);  // button 1 of set 1 is "取消"
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
  EXPECT_EQ(OpenMessageBoxCount(), 0);
}

TEST(SkinMessageBox, AQuitMessageClosesTheBoxAndGoesOn) {
  SkinnedWindow owner;
  HWND box = nullptr;
  const int32_t r = ShowMessageBox(BaseKit(), owner.hwnd, "x", 3, {}, {}, [&](const SubroutineArgs& a) {
    box = reinterpret_cast<HWND>(a[0]);
    PostQuitMessage(7);
    return 0;
  });
  EXPECT_EQ(r, ResultCancel);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
  MSG msg;
  // The quit message must be back in the queue with its exit code, for the loop outside the box.
  // Removing it here keeps it from ending the loops of later tests.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
}  // namespace kelvra::test
