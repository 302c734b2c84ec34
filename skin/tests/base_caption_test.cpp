// Caption buttons: cells of the strip per look (maximised included), fades, the recorded last
// message, disabled buttons and the posted commands.
#include "skin/tests/base_fixture.h"

namespace kelvra::test {
namespace {

class BaseCaption : public ::testing::Test {
 protected:
  SkinKit& kit = BaseKit();

  // What the back buffer must hold in the button's rectangle for a strip cell: the background
  // with that cell drawn over it 1:1.
  static std::vector<uint32_t> Expected(const TestWindow& win, const RectF& r, RectF cell) {
    Surface s;
    s.Make(win.background.width, win.background.height);
    BitBlt(s.dc, 0, 0, s.width, s.height, win.background.dc, 0, 0, SRCCOPY);
    DrawImagePart(s.graphics, BaseKit().CaptionSprite.GetImageHandle(), r, cell, 1);
    std::vector<uint32_t> out = Area(s, r);
    s.Release();
    return out;
  }
  static std::vector<uint32_t> Area(const Surface& s, const RectF& r) {
    std::vector<uint32_t> out;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        out.push_back(Rgb(s.Pixel(x, y)));
    return out;
  }
  static int32_t Send(TestWindow& win, SkinCaptionButton& b, UINT msg, WPARAM wp = 0) {
    int32_t c = BaseKit().FindControlIndex(win.Index(), b.GetControlId());
    return BaseKit().SendToControl(win.Index(), c, win.hwnd, msg, wp, 0, 1);
  }
};

TEST_F(BaseCaption, CellsPerLook) {
  TestWindow win;
  SkinCaptionButton close(kit), max(kit), user(kit), odd(kit);
  // Placed clear of the window's frame band, so that only the cell is drawn there.
  ASSERT_EQ(close.CreateCaptionButton(win.hwnd, 253, 50, 39, 19, 4), 1);
  max.CreateCaptionButton(win.hwnd, 225, 50, 28, 19, 8);
  user.CreateCaptionButton(win.hwnd, 197, 50, 28, 19, 64);
  odd.CreateCaptionButton(win.hwnd, 169, 50, 28, 19, 2);
  EXPECT_EQ(close.GetCaptionButtonId(), 4);
  EXPECT_EQ(kit.GetControlField(win.Index(), 1, WordButtonId), 4);
  EXPECT_EQ(win.Record().controls[0].kind, KindCaptionButton);
  struct Case { SkinCaptionButton* b; UINT msg; CaptionLook look; };
  const Case cases[] = {{&close, WM_PAINT, CaptionLook::Normal}, {&close, WM_MOUSEMOVE, CaptionLook::Hover},
                        {&close, WM_LBUTTONDOWN, CaptionLook::Pressed}, {&max, WM_PAINT, CaptionLook::Normal},
                        {&max, WM_MOUSEMOVE, CaptionLook::Hover}, {&max, WM_LBUTTONDOWN, CaptionLook::Pressed},
                        {&user, WM_MOUSEMOVE, CaptionLook::Hover}};
  for (const Case& k : cases) {
    Send(win, *k.b, k.msg);
    RectF r = k.b->GetControlRect();
    RectF cell = CaptionButtonCell(k.b->buttonId, k.look, false);
    EXPECT_EQ(Area(win.back, r), Expected(win, r, cell)) << k.b->buttonId << " " << k.msg;
  }
  // The hover look differs from the normal one (the comparison above is not vacuous).
  RectF r = max.GetControlRect();
  EXPECT_NE(Expected(win, r, CaptionButtonCell(8, CaptionLook::Hover, false)),
            Expected(win, r, CaptionButtonCell(8, CaptionLook::Normal, false)));
  // Maximised: the restore glyph.
  SetWindowLongPtrW(win.hwnd, GWL_STYLE, GetWindowLongPtrW(win.hwnd, GWL_STYLE) | WS_MAXIMIZE);
  for (CaptionLook look : {CaptionLook::Normal, CaptionLook::Hover, CaptionLook::Pressed}) {
    max.lastMessage = 0;
    Send(win, max, look == CaptionLook::Normal ? WM_PAINT
                   : look == CaptionLook::Hover ? WM_MOUSEMOVE : WM_LBUTTONDOWN);
    EXPECT_EQ(Area(win.back, r), Expected(win, r, CaptionButtonCell(8, look, true)));
    EXPECT_NE(Area(win.back, r), Expected(win, r, CaptionButtonCell(8, look, false)));
  }
  // An id outside the strip: background only.
  Send(win, odd, WM_PAINT);
  RectF ro = odd.GetControlRect();
  EXPECT_EQ(Area(win.back, ro), Expected(win, ro, RectF{}));
}

TEST_F(BaseCaption, FadeSequences) {
  TestWindowOptions o;
  o.drawOption = 1;
  TestWindow win(o);
  SkinCaptionButton b(kit);
  b.CreateCaptionButton(win.hwnd, 353, 6, 39, 19, 4);  // its creation paint starts the fade
  const uint32_t id = ControlTimerId(win.Index(), 1);
  EXPECT_EQ(b.fadeAlpha, 102);
  win.screen.FillAll(0xFF000000);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    Send(win, b, WM_TIMER, id);
    seen.push_back(b.fadeAlpha);
  }
  EXPECT_EQ(seen, (std::vector<int>{153, 204, 255, 0}));
  EXPECT_FALSE(KillTimer(win.hwnd, id));  // the fourth tick killed it
  EXPECT_FALSE(kit.ControlTimerInterval(win.hwnd, id).has_value());  // and its interval entry
  EXPECT_EQ(b.lastMessage, WM_TIMER);
  // Pressed: 153, then 204, 255 and the third tick stops.
  Send(win, b, WM_LBUTTONDOWN);
  EXPECT_EQ(b.fadeAlpha, 153);
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    Send(win, b, WM_TIMER, id);
    seen.push_back(b.fadeAlpha);
  }
  EXPECT_EQ(seen, (std::vector<int>{204, 255, 0}));
  // A fade tick blends the back buffer onto the screen at the raised alpha.
  Send(win, b, WM_MOUSEMOVE);
  win.screen.FillAll(0xFF000000);
  win.back.FillAll(0xFFFFFFFF);
  Send(win, b, WM_TIMER, id);
  EXPECT_NEAR(Red(win.screen.Pixel(360, 10)), 153, 2);
  // A repaint during a fade first shows the area at full opacity.
  win.screen.FillAll(0xFF000000);
  Send(win, b, WM_PAINT);
  EXPECT_EQ(Rgb(win.screen.Pixel(360, 10)), 0xFFFFFFu);
  KillTimer(win.hwnd, id);
}

TEST_F(BaseCaption, LastMessageAndDisabled) {
  TestWindow win;
  SkinCaptionButton b(kit);
  b.CreateCaptionButton(win.hwnd, 353, 6, 39, 19, 16);
  const int32_t c = kit.FindControlIndex(win.Index(), b.GetControlId());
  auto marker = [&] { return win.back.Pixel(355, 24); };
  Send(win, b, WM_MOUSEMOVE);
  EXPECT_EQ(b.lastMessage, WM_MOUSEMOVE);
  // The same message again draws nothing.
  win.back.bits[24 * win.back.width + 355] = 0xFFFF00FF;
  Send(win, b, WM_MOUSEMOVE);
  EXPECT_EQ(marker(), 0xFFFF00FFu);
  // After another message was recorded, the next move draws the hover look again.
  Send(win, b, WM_TIMER, 1);
  Send(win, b, WM_MOUSEMOVE);
  EXPECT_NE(marker(), 0xFFFF00FFu);
  // While the window's pressed control is this button, moves do not change its look.
  Send(win, b, WM_PAINT);
  win.object.pressedControl = c;
  win.back.bits[24 * win.back.width + 355] = 0xFFFF00FF;
  Send(win, b, WM_MOUSEMOVE);
  EXPECT_EQ(marker(), 0xFFFF00FFu);
  EXPECT_EQ(b.lastMessage, WM_MOUSEMOVE);
  win.object.pressedControl = 0;
  // Disabled: mouse messages are not even recorded; the first move after enabling draws.
  Send(win, b, WM_PAINT);
  b.disabled = 1;
  Send(win, b, WM_MOUSEMOVE);
  Send(win, b, WM_LBUTTONDOWN);
  EXPECT_EQ(b.lastMessage, WM_PAINT);
  b.disabled = 0;
  win.back.bits[24 * win.back.width + 355] = 0xFFFF00FF;
  Send(win, b, WM_MOUSEMOVE);
  EXPECT_NE(marker(), 0xFFFF00FFu);
  // A second press draws nothing new.
  Send(win, b, WM_LBUTTONDOWN);
  win.back.bits[24 * win.back.width + 355] = 0xFFFF00FF;
  Send(win, b, WM_LBUTTONDOWN);
  EXPECT_EQ(marker(), 0xFFFF00FFu);
}

TEST_F(BaseCaption, PostedCommands) {
  TestWindow win;
  SkinCaptionButton close(kit), max(kit), min(kit), user(kit);
  close.CreateCaptionButton(win.hwnd, 353, 6, 39, 19, 4);
  max.CreateCaptionButton(win.hwnd, 325, 6, 28, 19, 8);
  min.CreateCaptionButton(win.hwnd, 297, 6, 28, 19, 16);
  user.CreateCaptionButton(win.hwnd, 269, 6, 28, 19, 128);
  WPARAM wp = 0;
  Send(win, close, MsgControlClick);
  EXPECT_TRUE(TakePosted(win.hwnd, WM_CLOSE));
  EXPECT_FALSE(TakePosted(win.hwnd, WM_SYSCOMMAND));
  Send(win, max, MsgControlClick);
  ASSERT_TRUE(TakePosted(win.hwnd, WM_SYSCOMMAND, &wp));
  EXPECT_EQ(wp, static_cast<WPARAM>(SC_MAXIMIZE));
  SetWindowLongPtrW(win.hwnd, GWL_STYLE, GetWindowLongPtrW(win.hwnd, GWL_STYLE) | WS_MAXIMIZE);
  Send(win, max, MsgControlClick);
  ASSERT_TRUE(TakePosted(win.hwnd, WM_SYSCOMMAND, &wp));
  EXPECT_EQ(wp, static_cast<WPARAM>(SC_RESTORE));
  Send(win, min, MsgControlClick);
  ASSERT_TRUE(TakePosted(win.hwnd, WM_SYSCOMMAND, &wp));
  EXPECT_EQ(wp, static_cast<WPARAM>(SC_MINIMIZE));
  SetWindowLongPtrW(win.hwnd, GWL_STYLE,
                    (GetWindowLongPtrW(win.hwnd, GWL_STYLE) & ~WS_MAXIMIZE) | WS_MINIMIZE);
  ASSERT_TRUE(IsIconic(win.hwnd));
  Send(win, min, MsgControlClick);  // already minimised
  EXPECT_FALSE(TakePosted(win.hwnd, WM_SYSCOMMAND));
  Send(win, user, MsgControlClick);
  EXPECT_FALSE(TakePosted(win.hwnd, WM_SYSCOMMAND));
  EXPECT_FALSE(TakePosted(win.hwnd, WM_CLOSE));
  close.ControlDisabled(1);
  Send(win, close, MsgControlClick);
  EXPECT_FALSE(TakePosted(win.hwnd, WM_CLOSE));
  EXPECT_EQ(close.lastMessage, static_cast<int32_t>(MsgControlClick));
}

TEST_F(BaseCaption, ForeignWindowAndCopy) {
  HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  SkinCaptionButton b(kit);
  EXPECT_EQ(b.CreateCaptionButton(foreign, 0, 0, 39, 19, 4), 0);
  EXPECT_EQ(b.fadeAlpha, 0);  // not drawn
  DestroyWindow(foreign);
  TestWindow win;
  SkinCaptionButton a(kit);
  a.CreateCaptionButton(win.hwnd, 353, 6, 39, 19, 4);
  a.ControlTooltip(std::string("关闭"));
  a.ControlTag(std::string("t"));
  std::unique_ptr<SkinControl> copy = a.Copy();
  auto* c = dynamic_cast<SkinCaptionButton*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->buttonId, 4);
  EXPECT_EQ(*c->tooltip, "关闭");
  EXPECT_NE(c->tooltip->data(), a.tooltip->data());
  copy.reset();  // the copy is not in the list; the original stays registered
  EXPECT_EQ(win.Record().controls.size(), 1u);
  EXPECT_EQ(win.Record().controls[0].control, &a);
}

}  // namespace
}  // namespace kelvra::test
