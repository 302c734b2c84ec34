// The skinned window container on real windows: creation options, attach and detach, the
// dispatch table of the window procedure, size and timers, the full redraw.
#include "skin/base/drawing.h"
#include "skin/tests/window_test_support.h"
#include "skin/window/theme_text.h"

namespace kelvra::wintest {
namespace {

using Creation = WindowTest;

TEST_F(Creation, DefaultBitsFollowTheWindowStyle) {
  HWND h = MakeTestWindow(100, 100, 400, 300, WS_POPUP | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
  SkinWindow& w = Skinned(h);
  EXPECT_EQ(w.captionButtonBits, 31);
  EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & WS_SYSMENU);
  EXPECT_TRUE(GetWindowLongW(h, GWL_STYLE) & WS_THICKFRAME);  // not resize locked
  ASSERT_EQ(w.captionButtons.size(), 3u);
  int ids[] = {4, 8, 16};
  int xs[] = {353, 325, 297};
  for (int i = 0; i < 3; ++i) {
    SkinCaptionButton& b = *w.captionButtons[static_cast<size_t>(i)];
    EXPECT_EQ(b.GetCaptionButtonId(), ids[i]);
    EXPECT_EQ(b.rect.x, xs[i]);
    EXPECT_EQ(b.rect.y, 6);
    EXPECT_EQ(b.rect.width, i == 0 ? 39 : 28);
    EXPECT_EQ(b.rect.height, 19);
    EXPECT_EQ(w.GetCaptionButtonIdByControl(b.GetControlId()), ids[i]);
  }
  // Caption buttons, then the icon area lead the control list.
  WindowRecord* rec = w.Record();
  ASSERT_EQ(rec->controls.size(), 4u);
  EXPECT_EQ(rec->controls[3].kind, KindPicture);
  EXPECT_EQ(rec->controls[3].tabStop, 1);
  EXPECT_EQ(w.IconPicture().rect.x, 11);
  EXPECT_EQ(w.IconPicture().rect.y, 11);
  EXPECT_EQ(w.GetCaptionButtonIdByControl(w.IconPicture().GetControlId()), 0);
  EXPECT_NE(w.systemMenu, nullptr);
  // The tooltip window is made with the first tooltip shown, not with the container.
  EXPECT_EQ(w.tooltipWindow, nullptr);
  w.captionButtons[0]->ControlTooltip(std::string(), 1);
  EXPECT_EQ(w.tooltipWindow, nullptr);
  w.captionButtons[0]->ControlTooltip(std::string("关闭"), 1);
  EXPECT_NE(w.tooltipWindow, nullptr);
  EXPECT_EQ(w.Kit().FindWindowIndex(h), w.windowIndex);
  EXPECT_EQ(GetPropW(h, L"addr_wnd"), static_cast<HANDLE>(&w));
}

TEST_F(Creation, ExplicitBits) {
  struct Case {
    int bits;
    int stored;
    bool sysmenu;
    size_t buttons;
  };
  const Case cases[] = {
      {0, 0, false, 0},
      {4 | 64, 4 | 64, true, 2},
      {1024, 1024 | 7 | 8 | 16, true, 3},
      {32, 32, true, 1},
  };
  for (const Case& c : cases) {
    HWND h = MakeTestWindow(100, 100, 400, 300, WS_POPUP | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
    SkinWindow& w = Skinned(h, {}, {.captionButtonBits = c.bits});
    EXPECT_EQ(w.captionButtonBits, c.stored) << c.bits;
    EXPECT_EQ((GetWindowLongW(h, GWL_STYLE) & WS_SYSMENU) != 0, c.sysmenu) << c.bits;
    EXPECT_EQ(w.captionButtons.size(), c.buttons) << c.bits;
    if (c.bits == 0) {
      EXPECT_TRUE(w.Record()->controls.empty());
      EXPECT_EQ(w.systemMenu, nullptr);
    }
    if (c.bits == 32) EXPECT_EQ(w.captionButtons[0]->rect.x, 400 - 5 - 31);
  }
}

TEST_F(Creation, ResizeLockAndSliceRectangle) {
  HWND locked = MakeTestWindow(100, 100, 300, 200, WS_OVERLAPPEDWINDOW);
  SkinWindow& a = Skinned(locked, {}, {.resizeLocked = 1, .sliceRect = RectI{1, 2, 3, 4}});
  EXPECT_FALSE(GetWindowLongW(locked, GWL_STYLE) & WS_THICKFRAME);
  EXPECT_EQ(a.sliceMargins, RectI{});  // corner value 5 keeps no slice rectangle
  HWND shaped = MakeTestWindow(100, 100, 300, 200, WS_POPUP);
  SkinWindow& b = Skinned(shaped, {}, {.cornerValue = 1, .sliceRect = RectI{1, 2, 3, 4}});
  EXPECT_TRUE(GetWindowLongW(shaped, GWL_STYLE) & WS_THICKFRAME);
  EXPECT_EQ(b.sliceMargins, (RectI{1, 2, 3, 4}));
  EXPECT_EQ(b.WindowResizable(1), 1);
  EXPECT_EQ(b.resizeLocked, 0);
  EXPECT_EQ(b.WindowResizable(0), 0);
  EXPECT_EQ(b.resizeLocked, 1);
}

TEST_F(Creation, ThemeColourComesFromThePixelAt85Percent) {
  // 100 x 40: the pixel (85, 34) decides; its alpha never reaches the theme colour.
  std::string png = MakePng(100, 40, 0xFF101010, {{85, 34, 0x80336699}});
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h, png);
  EXPECT_EQ(w.themeColour, 0x00996633u);
  // A colour given together with an image that decodes: the full redraw takes the image's.
  HWND h2 = MakeTestWindow();
  SkinWindow& w2 = Skinned(h2, png, {.themeColour = 0x00FFFFFF});
  EXPECT_EQ(w2.themeColour, 0x00996633u);
  // Without an image the given colour stays; undecodable bytes leave no image.
  HWND h3 = MakeTestWindow();
  SkinWindow& w3 = Skinned(h3, "not a picture", {.themeColour = 0x00123456});
  EXPECT_EQ(w3.themeColour, 0x00123456u);
  EXPECT_EQ(w3.WindowBackgroundImage(), nullptr);
  EXPECT_EQ(SendMessageW(h, MsgGetThemeColour, 0, 0), 0x00996633);
  EXPECT_EQ(SendMessageW(h, MsgGetBackgroundImage, 0, 0),
            reinterpret_cast<LRESULT>(w.WindowBackgroundImage()));
}

TEST_F(Creation, OpaqueAndLayeredSurfaces) {
  HWND opaque = MakeTestWindow();
  SkinWindow& a = Skinned(opaque);
  EXPECT_FALSE(GetWindowLongW(opaque, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(a.Record()->layeredDc, nullptr);
  EXPECT_NE(a.Record()->composeDc, nullptr);
  EXPECT_NE(a.Record()->backgroundDc, nullptr);
  HWND layered = MakeTestWindow();
  SkinWindow& b = Skinned(layered, {}, {.alpha = 200});
  EXPECT_TRUE(GetWindowLongW(layered, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_NE(b.Record()->layeredDc, nullptr);
  BITMAP bm{};
  GetObjectW(b.layeredBitmap, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 400);
  EXPECT_EQ(bm.bmHeight, 300);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(layered, rgn), ERROR);  // a layered window gets no region
  EXPECT_NE(GetWindowRgn(opaque, rgn), ERROR);
  RECT box{};
  GetRgnBox(rgn, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 5);
  DeleteObject(rgn);
  // Shown, the layered window keeps its whole size: the frame was measured again at attach.
  ShowWindow(layered, SW_SHOWNOACTIVATE);
  Pump();
  EXPECT_EQ(b.width, 400);
  EXPECT_EQ(b.height, 300);
  RECT client{};
  GetClientRect(layered, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
  // Opacity applies to a layered window only.
  EXPECT_EQ(a.WindowOpacity(100), -1);
  EXPECT_EQ(b.WindowOpacity(100), 100);
}

TEST_F(Creation, PropertiesRedrawOnlyWhenTheyShould) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h);
  int paints = 0;
  w.SetPaintBackgroundHandler([&](HWND, GpGraphics*, HDC, int32_t, int32_t) { ++paints; });
  EXPECT_EQ(w.WindowStyleValue(0), 0);  // unchanged: no redraw
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(w.WindowStyleValue(1), 1);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(w.WindowCornerRadius(7, 0), 7);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(w.WindowCornerRadius(5), 5);
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(w.WindowDrawOption(0), 0);
  EXPECT_EQ(w.Record()->drawOption, 0);
  EXPECT_EQ(w.WindowDragLocked(1), 1);
}

TEST_F(Creation, CaptionButtonStates) {
  HWND h = MakeTestWindow(100, 100, 400, 300, WS_POPUP | WS_MINIMIZEBOX);
  SkinWindow& w = Skinned(h, {}, {.captionButtonBits = 1 | 2 | 4 | 16 | 64});
  ASSERT_EQ(w.captionButtons.size(), 3u);
  SkinCaptionButton& user = *w.captionButtons[2];
  EXPECT_EQ(user.GetCaptionButtonId(), 64);
  EXPECT_EQ(w.SetCaptionButtonState(64, 2, std::string("换肤")), 0);
  EXPECT_EQ(user.tooltip.value_or(""), "换肤");
  EXPECT_EQ(w.SetCaptionButtonState(64, 1, 1), 0);
  EXPECT_EQ(user.disabled, 1);
  EXPECT_EQ(w.SetCaptionButtonState(64, 3, RectF{10.7f, 20.2f, 30.9f, 15.0f}), 0);
  EXPECT_EQ(user.rect, (RectF{10, 20, 30, 15}));
  // No button 128, or an unknown what: nothing.
  EXPECT_EQ(w.SetCaptionButtonState(128, 2, std::string("x")), 0);
  EXPECT_EQ(w.SetCaptionButtonState(64, 9, 1), 0);
  EXPECT_EQ(user.tooltip.value_or(""), "换肤");
  EXPECT_EQ(w.GetCaptionButtonIdByControl(w.captionButtons[0]->GetControlId()), 4);
  EXPECT_EQ(w.GetCaptionButtonIdByControl(9999), 0);
}

TEST_F(Creation, CopyKeepsSettingsAndSharesTheImage) {
  std::string png = MakePng(20, 20, 0xFF808080);
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h, png);
  SendMessageW(h, MsgRegisterMnemonic, 7, 'k');
  auto copy = w.CopySkinWindow();
  EXPECT_EQ(copy->captionButtonBits, w.captionButtonBits);
  EXPECT_EQ(copy->themeColour, w.themeColour);
  EXPECT_EQ(copy->WindowBackgroundImage(), w.WindowBackgroundImage());
  EXPECT_EQ(copy->captionButtons.size(), w.captionButtons.size());
  ASSERT_EQ(copy->mnemonics.size(), 1u);
  EXPECT_EQ(copy->mnemonics[0].keyCode, 'k');
  EXPECT_TRUE(static_cast<bool>(copy->clickHandler));
  // Destroying the copy leaves the window, and the image, to the original object.
  copy.reset();
  EXPECT_EQ(GetPropW(h, L"addr_wnd"), static_cast<HANDLE>(&w));
  EXPECT_EQ(w.backgroundImage.GetImageWidth(), 20);
  // The original still draws with it: a stretched background is the image's grey.
  w.WindowStyleValue(1);
  EXPECT_TRUE(NearRgb(DibPixel(w.backgroundBitmap, 200, 150), 0x808080u))
      << std::hex << DibPixel(w.backgroundBitmap, 200, 150);
}

TEST_F(Creation, AnObjectDestroyedWhileAttachedLetsGoOfItsWindow) {
  HWND h = MakeTestWindow();
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
  windows_.push_back(h);
  const size_t records = TestKit().WindowTable.size();
  {
    SkinWindow w(TestKit());
    w.CreateSkinWindow(h, {}, {});
    EXPECT_EQ(TestKit().WindowTable.size(), records + 1);
    TestKit().StartControlTimer(h, ControlTimerId(w.windowIndex, 1), 1000);
  }
  // The window record (DCs, DIB sections, graphics) left the table, and the timer stopped.
  EXPECT_EQ(TestKit().WindowTable.size(), records);
  EXPECT_FALSE(KillTimer(h, ControlTimerId(static_cast<int32_t>(records) + 1, 1)));
  EXPECT_FALSE(
      TestKit().ControlTimerInterval(h, ControlTimerId(static_cast<int32_t>(records) + 1, 1)));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)), original);
  SendMessageW(h, WM_SIZE, 0, MAKELPARAM(100, 100));  // no dangling object is reached
  EXPECT_EQ(PrevCount(WM_SIZE), 1);
}

using Attach = WindowTest;

TEST_F(Attach, DetachingTheFirstRenumbersTheSecond) {
  HWND first = MakeTestWindow();
  HWND second = MakeTestWindow();
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(first, GWLP_WNDPROC));
  SkinWindow& a = Skinned(first);
  SkinWindow& b = Skinned(second);
  int32_t base = a.windowIndex;
  EXPECT_EQ(b.windowIndex, base + 1);
  LogControl& c = Control(b, "C", {50, 50, 40, 20});
  EXPECT_EQ(c.windowIndex, base + 1);
  // A control timer of the second window runs under its index.
  TestKit().StartControlTimer(second, ControlTimerId(b.windowIndex, 5), 30);

  PrevLog().clear();
  DestroyWindow(first);
  EXPECT_EQ(PrevCount(WM_DESTROY), 1);  // after the detach, once
  EXPECT_EQ(b.windowIndex, base);
  EXPECT_EQ(c.windowIndex, base);
  for (auto& cap : b.captionButtons) EXPECT_EQ(cap->windowIndex, base);
  EXPECT_EQ(TestKit().FindWindowIndex(second), base);
  EXPECT_EQ(a.previousWindowProc, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(first, GWLP_WNDPROC), 0);  // the window is gone
  (void)original;

  // The timer was moved to the new index at the interval it was started with.
  EXPECT_EQ(TestKit().ControlTimerInterval(second, ControlTimerId(base, 5)), 30);
  EXPECT_FALSE(TestKit().ControlTimerInterval(second, ControlTimerId(base + 1, 5)).has_value());
  // Its ticks reach the control.
  Log().clear();
  DWORD until = GetTickCount() + 2000;
  while (Matching("C timer").empty() && GetTickCount() < until) {
    Pump();
    Sleep(10);
  }
  ASSERT_FALSE(Matching("C timer").empty());
  EXPECT_EQ(Matching("C timer")[0],
            "C timer " + std::to_string(ControlTimerId(base, 5)) + " " + "0 s1");
  KillTimer(second, ControlTimerId(base, 5));
}

TEST_F(Attach, DetachRestoresTheProcedureAndASecondDetachDoesNothing) {
  HWND h = MakeTestWindow();
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
  SkinWindow& w = Skinned(h);
  Control(w, "A", {50, 50, 40, 20});
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)), original);
  size_t before = TestKit().WindowTable.size();
  w.DetachAttachedWindow();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)), original);
  EXPECT_EQ(GetPropW(h, L"addr_wnd"), nullptr);
  EXPECT_EQ(TestKit().WindowTable.size(), before - 1);
  EXPECT_EQ(w.tooltipWindow, nullptr);
  EXPECT_EQ(controls_[0]->windowIndex, 0);
  w.DetachSkinWindow(h);
  EXPECT_EQ(TestKit().WindowTable.size(), before - 1);
  // Messages now go straight to the window's own procedure.
  PrevLog().clear();
  SendMessageW(h, WM_SIZE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(PrevCount(WM_SIZE), 1);
  // The object can skin the window again.
  w.CreateSkinWindow(h, {}, {});
  EXPECT_NE(w.previousWindowProc, nullptr);
  EXPECT_EQ(w.captionButtons.size(), 3u);
}

using Dispatch = WindowTest;

TEST_F(Dispatch, MessagesTheContainerEnds) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h);
  PrevLog().clear();
  EXPECT_EQ(SendMessageW(h, WM_SIZE, 0, MAKELPARAM(300, 200)), 0);
  EXPECT_EQ(w.width, 300);
  MINMAXINFO mmi{};
  EXPECT_EQ(SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi)), 0);
  EXPECT_EQ(mmi.ptMinTrackSize.x, 135);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 40);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(mmi.ptMaxSize.x, work.right - work.left + 1);
  EXPECT_EQ(mmi.ptMaxSize.y, work.bottom - work.top);
  EXPECT_EQ(mmi.ptMaxPosition.x, work.left);
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
  RECT proposed{1, 2, 3, 4};
  EXPECT_EQ(SendMessageW(h, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&proposed)), 1);
  EXPECT_EQ(proposed.left, 1);
  EXPECT_EQ(proposed.bottom, 4);
  EXPECT_EQ(SendMessageW(h, WM_NCACTIVATE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(h, WM_NCACTIVATE, 1, 0), 0);
  EXPECT_EQ(PrevCount(WM_NCACTIVATE), 0);
  SendMessageW(h, WM_LBUTTONDBLCLK, 0, Pt(200, 200));
  for (UINT m : {WM_SIZE, WM_GETMINMAXINFO, WM_PAINT, WM_NCACTIVATE, WM_LBUTTONDBLCLK})
    EXPECT_EQ(PrevCount(m), 0) << m;
  ASSERT_EQ(PrevCount(WM_LBUTTONDOWN), 1);  // the marked press replaces the double click
  EXPECT_EQ(PrevLog().back().wParam, 10086u);
  EXPECT_EQ(PrevCount(WM_NCCALCSIZE), 0);
  SendMessageW(h, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&proposed));
  EXPECT_EQ(PrevCount(WM_NCCALCSIZE), 1);
}

// An opaque window's erase of its own area is left to the paint, which copies the whole area
// from the composed picture; an erase into another device context (a child asking for the
// background under it) and a layered window's erase go on to the window's procedure.
TEST_F(Dispatch, EraseOfItsOwnAreaIsLeftToThePaint) {
  HWND opaque = MakeTestWindow();
  SkinWindow& w = Skinned(opaque);
  HWND layered = MakeTestWindow();
  Skinned(layered, {}, {.alpha = 200});
  HDC other = CreateCompatibleDC(nullptr);
  struct Case {
    HWND hwnd;
    bool ownDc, passedOn;
  };
  for (const Case& c : {Case{opaque, true, false}, Case{opaque, false, true},
                        Case{layered, true, true}}) {
    PrevLog().clear();
    HDC dc = c.ownDc ? GetDC(c.hwnd) : other;
    const LRESULT r = SendMessageW(c.hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (c.ownDc) ReleaseDC(c.hwnd, dc);
    EXPECT_EQ(PrevCount(WM_ERASEBKGND), c.passedOn ? 1 : 0) << c.ownDc;
    if (!c.passedOn) {
      EXPECT_NE(r, 0);
    }
  }
  DeleteDC(other);
  // Shown and painted, the window has its composed picture on the screen.
  ShowWindow(opaque, SW_SHOWNOACTIVATE);
  RedrawWindow(opaque, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Pump();
  HDC screen = GetDC(opaque);
  int differ = 0;
  for (int y = 20; y < 280; y += 13)
    for (int x = 20; x < 380; x += 17) {
      const COLORREF shown = GetPixel(screen, x, y);
      const uint32_t rgb = (GetRValue(shown) << 16) | (GetGValue(shown) << 8) | GetBValue(shown);
      if (rgb != (DibPixel(w.composeBitmap, x, y) & 0xFFFFFFu)) ++differ;
    }
  ReleaseDC(opaque, screen);
  EXPECT_EQ(differ, 0);
}

TEST_F(Dispatch, ActivationOfAMinimisedWindowGoesOn) {
  HWND h = MakeTestWindow();
  Skinned(h);
  ShowWindow(h, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(h));
  PrevLog().clear();
  SendMessageW(h, WM_NCACTIVATE, 1, 0);
  EXPECT_EQ(PrevCount(WM_NCACTIVATE), 1);
}

TEST_F(Dispatch, RawHookRules) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h);
  std::vector<UINT> seen;
  w.SetWindowMessageHook(
      [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        seen.push_back(m);
        if (m == WM_SIZE) return 5;
        if (m == WM_MOVE) return 0;
        return kHookPass;
      },
      true);
  PrevLog().clear();
  EXPECT_EQ(SendMessageW(h, WM_SIZE, 0, MAKELPARAM(320, 240)), 5);
  EXPECT_EQ(w.width, 320);  // the container handled it all the same
  SendMessageW(h, WM_MOVE, 0, 0);
  EXPECT_EQ(PrevCount(WM_MOVE), 0);  // the hook kept it from the window's procedure
  SendMessageW(h, WM_USER + 7, 0, 0);
  EXPECT_EQ(PrevCount(WM_USER + 7), 1);  // -1 lets it through
  // The private questions are answered before the hook.
  w.SetWindowMessageHook([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 77; }, true);
  EXPECT_EQ(SendMessageW(h, MsgGetThemeColour, 0, 0), static_cast<LRESULT>(w.themeColour));
  EXPECT_EQ(SendMessageW(h, MsgRegisterMnemonic, 3, 'a'), 1);
  EXPECT_EQ(SendMessageW(h, WM_USER + 8, 0, 0), 77);
  w.SetWindowMessageHook(nullptr, false);
  EXPECT_EQ(SendMessageW(h, WM_USER + 9, 0, 0), 0);
}

TEST_F(Dispatch, SetTextWithANullTextIsAnEmptyCaption) {
  HWND h = MakeTestWindow();
  Skinned(h);
  PrevLog().clear();
  SendMessageW(h, WM_SETTEXT, 0, 0);
  EXPECT_EQ(PrevCount(WM_SETTEXT), 1);
  SetWindowTextW(h, L"工资管理");
  EXPECT_EQ(GetWindowTitle(h), "工资管理");
  // At most 255 bytes, whole characters only.
  SetWindowTextW(h, std::wstring(300, L'a').c_str());
  EXPECT_EQ(GetWindowTitle(h), std::string(255, 'a'));
  SetWindowTextW(h, std::wstring(200, L'工').c_str());
  std::string gbk = GetWindowTitle(h);
  EXPECT_EQ(gbk.size(), 254u);
  EXPECT_EQ(gbk.substr(0, 2), "工");
}

TEST_F(Dispatch, OnlyMenuCommandsBecomeSystemCommands) {
  HWND h = MakeTestWindow();
  Skinned(h);
  HWND child =
      CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD, 0, 0, 10, 10, h, nullptr, nullptr, nullptr);
  PrevLog().clear();
  // A child control whose id happens to be SC_CLOSE must not close the window.
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(SC_CLOSE, BN_CLICKED), reinterpret_cast<LPARAM>(child));
  EXPECT_EQ(PrevCount(WM_SYSCOMMAND), 0);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(PrevCount(WM_COMMAND), 1);
  // A menu command is carried out.
  SendMessageW(h, WM_COMMAND, SC_MINIMIZE, 0);
  ASSERT_EQ(PrevCount(WM_SYSCOMMAND), 1);
  EXPECT_TRUE(IsIconic(h));
}

TEST_F(Dispatch, StateChangeRuleNeverPutsAShownWindowOffScreen) {
  HWND h = MakeTestWindow(100, 100, 400, 300);
  Skinned(h);
  ShowWindow(h, SW_SHOW);
  // A show that carries the state-change bit without minimising goes on unchanged.
  WINDOWPOS pos{h, nullptr, 100, 100, 400, 300, 0x8000 | SWP_SHOWWINDOW};
  PrevLog().clear();
  SendMessageW(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  EXPECT_EQ(pos.x, 100);
  EXPECT_EQ(pos.y, 100);
  EXPECT_EQ(PrevCount(WM_WINDOWPOSCHANGING), 1);
  // The tray round trip under Wine: minimise, hide, restore.
  ShowWindow(h, SW_MINIMIZE);
  ShowWindow(h, SW_HIDE);
  ShowWindow(h, SW_RESTORE);
  Pump();
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_LT(r.top, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_LT(r.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(r.top, 0);
  // While minimised the rule still applies: right edge on the screen's, below the screen.
  ShowWindow(h, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(h));
  WINDOWPOS min{h, nullptr, -32000, -32000, 400, 300, 0x8000 | SWP_SHOWWINDOW};
  PrevLog().clear();
  EXPECT_EQ(SendMessageW(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&min)), 0);
  EXPECT_EQ(min.x, GetSystemMetrics(SM_CXSCREEN) - 400);
  EXPECT_EQ(min.y, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(PrevCount(WM_WINDOWPOSCHANGING), 0);
  WINDOWPOS nomove{h, nullptr, 7, 7, 400, 300, 0x8000 | SWP_SHOWWINDOW | SWP_NOMOVE};
  SendMessageW(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&nomove));
  EXPECT_EQ(nomove.x, 7);
}

TEST_F(Dispatch, ActivationRepaintsTheFocusedControlAndFiresFocusEvents) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h);
  SendMessageW(h, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_TRUE(Matching("hook").empty());  // no focused control: nothing
  Control(w, "A", {50, 50, 40, 20});
  w.FocusWindowControl(controls_[0]->GetControlId());
  Activate(h);
  Log().clear();
  SendMessageW(h, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageW(h, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(Joined(Log()), "A paint 0 2\nhook lost A kind2\nA paint 0 -1\nhook gained A kind2\n");
  Log().clear();
  SendMessageW(h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);  // deactivated while minimised
  EXPECT_EQ(Joined(Log()), "A paint 0 2\nhook lost A kind2\n");
}

TEST_F(Dispatch, CloseAnimationRunsBeforeTheCloseGoesOn) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h);
  w.SetCloseAnimation(1);
  std::vector<std::string> order;
  w.SetWindowMessageHook(
      [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_CLOSE) {
          order.push_back("hook close after " + std::to_string(Sleeps().size()) + " sleeps");
          return 0;  // keep the window open
        }
        return kHookPass;
      },
      true);
  SendMessageW(h, WM_CLOSE, 0, 0);
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "hook close after 25 sleeps");
  EXPECT_EQ(PrevCount(WM_CLOSE), 0);
  EXPECT_TRUE(IsWindow(h));
  // The opaque window stays layered with alpha 255.
  EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(w.Record()->alpha, 255);
  EXPECT_EQ(w.redrawLock, 0);
  // Zoom: 20 frames, 14 ms down to 1 ms.
  Sleeps().clear();
  w.SetCloseAnimation(2);
  SendMessageW(h, WM_CLOSE, 0, 0);
  ASSERT_EQ(Sleeps().size(), 20u);
  EXPECT_EQ(Sleeps()[0], 14);
  EXPECT_EQ(Sleeps()[13], 1);
  // A wipe of any other value.
  Sleeps().clear();
  w.SetCloseAnimation(-1);
  SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(Sleeps().size(), 25u);
}

using SizeAndTimers = WindowTest;

TEST_F(SizeAndTimers, SizeEventSeesTheNewSizeBeforeTheRedraw) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h);
  LogControl& a = Control(w, "A", {50, 50, 40, 20});
  (void)a;
  w.SetSizeHandler([&](HWND, int32_t cx, int32_t cy) {
    BITMAP bm{};
    GetObjectW(w.backgroundBitmap, sizeof(bm), &bm);
    Note("size " + std::to_string(cx) + "x" + std::to_string(cy) + " surface " +
         std::to_string(bm.bmWidth) + "x" + std::to_string(bm.bmHeight) + " size " +
         std::to_string(w.width));
  });
  Log().clear();
  SendMessageW(h, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(Log().empty());  // 0 x 0: nothing at all
  EXPECT_EQ(w.width, 400);
  SendMessageW(h, WM_SIZE, 0, MAKELPARAM(350, 250));
  ASSERT_GE(Log().size(), 2u);
  EXPECT_EQ(Log()[0], "size 350x250 surface 350x250 size 350");
  EXPECT_EQ(Log()[1], "A paint 0 -1");  // then the redraw
  // The caption buttons follow the new width.
  EXPECT_EQ(w.captionButtons[0]->rect.x, 350 - 5 - 3 - 39);
}

TEST_F(SizeAndTimers, ControlTimersReachTheirControl) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h);
  LogControl& a = Control(w, "A", {50, 50, 40, 20});
  int32_t pos = TestKit().FindControlIndex(w.windowIndex, a.GetControlId());
  WPARAM id = ControlTimerId(w.windowIndex, pos);
  Log().clear();
  SendMessageW(h, WM_TIMER, id, 0);
  EXPECT_EQ(Joined(Log()), "A timer " + std::to_string(id) + " 0 s1\n");
  // Dropped: while the redraw lock is set, an unknown position, another window's index.
  Log().clear();
  w.redrawLock = 1;
  SendMessageW(h, WM_TIMER, id, 0);
  w.redrawLock = 0;
  SendMessageW(h, WM_TIMER, ControlTimerId(w.windowIndex, 99), 0);
  SendMessageW(h, WM_TIMER, ControlTimerId(w.windowIndex + 1, pos), 0);
  EXPECT_TRUE(Log().empty()) << Joined(Log());
  EXPECT_GE(PrevCount(WM_TIMER), 4);  // every tick goes on to the window's procedure
}

TEST_F(SizeAndTimers, FadeInSteps) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h);
  EXPECT_EQ(w.RedrawSkinWindow(std::nullopt, std::nullopt, 1), 1);
  EXPECT_EQ(w.redrawLock, 1);
  std::vector<int> alphas;
  for (int tick = 0; tick < 6; ++tick) {
    SendMessageW(h, WM_TIMER, WindowFadeTimerId, 0);
    alphas.push_back(w.fadeAlpha);
  }
  EXPECT_EQ(alphas, (std::vector<int>{51, 102, 153, 204, 255, 0}));
  EXPECT_EQ(w.redrawLock, 0);
}

TEST_F(SizeAndTimers, ShowWithFade) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h, {}, {.alpha = 200});
  w.ShowWindowWithFade(0);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_TRUE(Sleeps().empty());
  w.ShowWindowWithFade(1);
  EXPECT_EQ(Sleeps().size(), 25u);
  EXPECT_EQ(w.redrawLock, 0);
  // An opaque window stays opaque.
  HWND o = MakeTestWindow();
  SkinWindow& ow = Skinned(o);
  ow.ShowWindowWithFade(1);
  EXPECT_FALSE(GetWindowLongW(o, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(ow.Record()->layeredDc, nullptr);
}

using Redraw = WindowTest;

// The names a module imports from one DLL, read from its import directory.
std::vector<std::string> ImportedNames(HMODULE module, const char* dll) {
  std::vector<std::string> names;
  auto* base = reinterpret_cast<const BYTE*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return names;
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       d->Name != 0; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    const DWORD thunks = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
    for (auto* t = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + thunks); t->u1.AddressOfData;
         ++t) {
      if (IMAGE_SNAP_BY_ORDINAL(t->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + t->u1.AddressOfData);
      names.push_back(reinterpret_cast<const char*>(byName->Name));
    }
  }
  return names;
}

// A Windows without DrawThemeTextEx starts the program (the function is not imported) and gets
// plain caption text where the glow would be.
TEST_F(Redraw, CaptionTextWithoutTheGlowFunction) {
  const std::vector<std::string> imported = ImportedNames(GetModuleHandleW(nullptr), "uxtheme.dll");
  EXPECT_EQ(std::count(imported.begin(), imported.end(), "DrawThemeTextEx"), 0);
  EXPECT_NE(std::count(imported.begin(), imported.end(), "OpenThemeData"), 0);  // the reader works

  const ThemeTextFunction kept = ThemeTextDrawer();
  const int32_t version = TestKit().OsMajorVersion;
  ThemeTextDrawer() = nullptr;
  TestKit().OsMajorVersion = 5;
  HWND h = MakeTestWindow(100, 100, 400, 300, WS_POPUP, L"工资工资工资");
  SkinWindow& w = Skinned(h, {}, {.themeColour = 0x00202020u});
  RectF box = CaptionTextBox(w.captionButtonBits, 3, 400, 5);
  int light = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x) + 80; ++x)
      if ((Rgb(DibPixel(w.composeBitmap, x, y)) & 0xFF) > 0xD0) ++light;
  ThemeTextDrawer() = kept;
  TestKit().OsMajorVersion = version;
  EXPECT_GT(light, 10) << "plain white text over the dark caption";
}

// The caption text: white with a glow over a dark background, black over a light one.
TEST_F(Redraw, CaptionTextContrast) {
  for (uint32_t theme : {0x00202020u, 0x00F0F0F0u}) {
    HWND h = MakeTestWindow(100, 100, 400, 300, WS_POPUP, L"工资工资工资");
    SkinWindow& w = Skinned(h, {}, {.themeColour = theme});
    RectF box = CaptionTextBox(w.captionButtonBits, 3, 400, 5);
    int light = 0, dark = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
      for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x) + 80; ++x) {
        uint32_t p = Rgb(DibPixel(w.composeBitmap, x, y));
        if ((p & 0xFF) > 0xD0) ++light;
        if ((p & 0xFF) < 0x30) ++dark;
      }
    if (theme == 0x00202020u) {
      EXPECT_GT(light, 10) << "white text over a dark caption";
    } else {
      EXPECT_GT(dark, 10) << "black text over a light caption";
    }
    // A new title replaces the old one: the box is restored first.
    SetWindowTextW(h, L"");
    int left = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
      for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x) + 80; ++x)
        if (!NearRgb(DibPixel(w.composeBitmap, x, y),
                     ((theme & 0xFF) << 16) | (theme & 0xFF00) | ((theme >> 16) & 0xFF)))
          ++left;
    EXPECT_EQ(left, 0);
  }
}

TEST_F(Redraw, HiddenWindowIsDrawnOnceAsItIsShown) {
  // With deferred redraws a hidden window is only marked; its controls wait with it, and the
  // whole picture is composed when the window is shown.
  SkinWindow::DeferHiddenRedraws(true);
  std::string png = MakePng(300, 200, 0xFFFF0000, {{255, 170, 0xFF0000FF}});
  HWND h = MakeTestWindow(50, 50, 500, 400, WS_POPUP);
  SkinWindow& w = Skinned(h, png, {.captionButtonBits = 0});
  SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400));
  ASSERT_TRUE(w.Record()->redrawPending);
  EXPECT_FALSE(NearRgb(DibPixel(w.composeBitmap, 50, 50), 0xFF0000u));
  ShowWindow(h, SW_SHOWNOACTIVATE);
  Pump();
  SkinWindow::DeferHiddenRedraws(false);
  EXPECT_FALSE(w.Record()->redrawPending);
  EXPECT_EQ(w.themeColour, 0x00FF0000u);
  EXPECT_TRUE(NearRgb(DibPixel(w.composeBitmap, 50, 50), 0xFF0000u))
      << std::hex << DibPixel(w.composeBitmap, 50, 50);
  // Shown, a redraw is drawn at once again.
  w.WindowStyleValue(1);
  EXPECT_FALSE(w.Record()->redrawPending);
  EXPECT_TRUE(NearRgb(DibPixel(w.backgroundBitmap, 450, 350), 0xFF0000u));
}

TEST_F(Redraw, KeptOutlineGivesTheFrameOfAWholeDrawing) {
  // The frame blended from the kept small drawing against the frame drawn whole by GDI+, on
  // the same varied opaque surface: every pixel alike (at most a rounding apart), and the frame
  // there.
  struct Case {
    int width, height, inset, corner;
  };
  for (const Case& c : {Case{300, 200, 5, 5}, Case{640, 480, 0, 5}, Case{257, 131, 5, 0},
                        Case{WindowOutline::Side(0), WindowOutline::Side(0) + 3, 0, 9}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " inset " +
                 std::to_string(c.inset) + " corner " + std::to_string(c.corner));
    HDC dcs[2] = {CreateCompatibleDC(nullptr), CreateCompatibleDC(nullptr)};
    HBITMAP dibs[2] = {};
    HGDIOBJ previous[2] = {};
    GpGraphics* gs[2] = {};
    for (int i = 0; i < 2; ++i) {
      BuildSurface(c.width, c.height, dcs[i], dibs[i], previous[i], gs[i]);
      ASSERT_NE(gs[i], nullptr);
      FillGradientRect(gs[i], RectF{0, 0, float(c.width) + 1, float(c.height) + 1}, 0xFF2060A0,
                       0xFFE0C040, 2);
      gp::GdipFlush(gs[i], Gdiplus::FlushIntentionSync);
    }
    DrawOutlineShape(gs[0], c.width, c.height, c.inset, c.corner);
    gp::GdipFlush(gs[0], Gdiplus::FlushIntentionSync);
    WindowOutline kept;
    ASSERT_TRUE(kept.Draw(dibs[1], c.width, c.height, c.inset, c.corner));
    GdiFlush();
    int worst = 0, framed = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint32_t a = DibPixel(dibs[0], x, y), b = DibPixel(dibs[1], x, y);
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
      }
    }
    // The frame changed the surface along each edge: the middle of each side is darker or
    // lighter than the gradient under it was.
    HDC plain = CreateCompatibleDC(nullptr);
    HBITMAP under = nullptr;
    HGDIOBJ old = nullptr;
    GpGraphics* ug = nullptr;
    BuildSurface(c.width, c.height, plain, under, old, ug);
    FillGradientRect(ug, RectF{0, 0, float(c.width) + 1, float(c.height) + 1}, 0xFF2060A0,
                     0xFFE0C040, 2);
    gp::GdipFlush(ug, Gdiplus::FlushIntentionSync);
    GdiFlush();
    for (const auto& [x, y] :
         {std::pair{c.width / 2, c.inset}, std::pair{c.width / 2, c.height - 1 - c.inset},
          std::pair{c.inset, c.height / 2}, std::pair{c.width - 1 - c.inset, c.height / 2}})
      if (Rgb(DibPixel(dibs[1], x, y)) != Rgb(DibPixel(under, x, y))) ++framed;
    EXPECT_LE(worst, 1);
    EXPECT_EQ(framed, 4);
    ReleaseSurface(plain, under, old, ug);
    for (int i = 0; i < 2; ++i) ReleaseSurface(dcs[i], dibs[i], previous[i], gs[i]);
  }
  // Smaller than the kept drawing: the caller draws the frame itself.
  WindowOutline kept;
  EXPECT_FALSE(kept.Draw(nullptr, 10, 10, 0, 5));
}

TEST_F(Redraw, SurfaceClearedAsGdiplusClearsIt) {
  // The background's clear to the theme colour fills the section's pixels: the same pixels as
  // GDI+'s clear; with a clip set it is GDI+'s clear, which keeps what lies outside the clip.
  HDC dcs[2] = {CreateCompatibleDC(nullptr), CreateCompatibleDC(nullptr)};
  HBITMAP dibs[2] = {};
  HGDIOBJ previous[2] = {};
  GpGraphics* gs[2] = {};
  for (int i = 0; i < 2; ++i) {
    BuildSurface(120, 90, dcs[i], dibs[i], previous[i], gs[i]);
    ASSERT_NE(gs[i], nullptr);
    FillGradientRect(gs[i], RectF{0, 0, 121, 91}, 0x80FFFFFF, 0xFF102030, 2);
  }
  // The theme colour as the windows give it (alpha 254), an opaque and a transparent colour.
  for (uint32_t argb : {ColorToArgb(0x00CC6633, 255), 0xFF3366CCu, 0x00FFFFFFu}) {
    gp::GdipGraphicsClear(gs[0], argb);
    gp::GdipFlush(gs[0], Gdiplus::FlushIntentionSync);
    ClearSurface(gs[1], dibs[1], argb);
    GdiFlush();
    int differing = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x)
        if (DibPixel(dibs[0], x, y) != DibPixel(dibs[1], x, y)) ++differing;
    EXPECT_EQ(differing, 0) << std::hex << argb;
  }
  ClearSurface(gs[1], dibs[1], 0xFF3366CC);
  GdiFlush();
  EXPECT_EQ(Rgb(DibPixel(dibs[1], 60, 45)), 0x3366CCu);
  // Clipped to the left half: the right half keeps the earlier colour.
  SetGraphicsClipRect(gs[1], RectF{0, 0, 60, 90}, 0);
  ClearSurface(gs[1], dibs[1], 0xFF00FF00);
  gp::GdipFlush(gs[1], Gdiplus::FlushIntentionSync);
  ResetGraphicsClip(gs[1]);
  GdiFlush();
  EXPECT_EQ(Rgb(DibPixel(dibs[1], 10, 45)), 0x00FF00u);
  EXPECT_EQ(Rgb(DibPixel(dibs[1], 100, 45)), 0x3366CCu);
  for (int i = 0; i < 2; ++i) ReleaseSurface(dcs[i], dibs[i], previous[i], gs[i]);
}

TEST_F(Redraw, ASurfaceMadeAgainStartsCleared) {
  // The surfaces of a window that went serve the next window of that size: they start as clear
  // as new ones, whatever the last window drew on them, and other sizes get surfaces of their own.
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{160, 120}, Case{161, 37}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = nullptr;
    HGDIOBJ previous = nullptr;
    GpGraphics* g = nullptr;
    BuildSurface(c.width, c.height, dc, dib, previous, g);
    ASSERT_NE(g, nullptr);
    ClearSurface(g, dib, 0xFF3366CC);
    ReleaseSurface(dc, dib, previous, g);
    for (const Case& size : {c, Case{c.width + 1, c.height}}) {
      HDC again = CreateCompatibleDC(nullptr);
      BuildSurface(size.width, size.height, again, dib, previous, g);
      ASSERT_NE(dib, nullptr);
      BITMAP bm{};
      ASSERT_EQ(GetObjectW(dib, sizeof(bm), &bm), int(sizeof(bm)));
      EXPECT_EQ(bm.bmWidth, size.width);
      EXPECT_EQ(bm.bmHeight, size.height);
      int drawn = 0;
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
          if (DibPixel(dib, x, y) != 0) ++drawn;
      EXPECT_EQ(drawn, 0);
      ClearSurface(g, dib, 0xFF102030);
      ReleaseSurface(again, dib, previous, g);
    }
  }
}

TEST_F(Redraw, AreaDrawingReplayedOnlyOverTheSamePixels) {
  // A drawing remembered with the pixels under it is copied in again over the same pixels and
  // the same key; a pixel changed under it or another key draws anew.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
  GpGraphics* g = nullptr;
  BuildSurface(100, 60, dc, dib, previous, g);
  ASSERT_NE(g, nullptr);
  auto ground = [&] {
    FillGradientRect(g, RectF{0, 0, 101, 61}, 0xFF204060, 0xFFC0A080, 0);
    gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  };
  auto drawing = [&] {
    PaintRoundRect(g, RectF{10.5f, 8.5f, 60, 30}, 9, 0x8000FF00, 0xFFFFFFFF, 1.5f);
    gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  };
  const PixelRect area{8, 6, 66, 36};
  AreaDrawingMemo memo;
  ground();
  EXPECT_FALSE(memo.Replay(dib, area, 7));  // nothing remembered yet
  memo.Begin(dib, area, 7);
  drawing();
  memo.End(dib);
  GdiFlush();
  std::vector<uint32_t> drawn;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) drawn.push_back(DibPixel(dib, x, y));
  ground();
  ASSERT_TRUE(memo.Replay(dib, area, 7));
  GdiFlush();
  int differing = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if (DibPixel(dib, x, y) != drawn[static_cast<size_t>(y) * 100 + x]) ++differing;
  EXPECT_EQ(differing, 0);
  ground();
  EXPECT_FALSE(memo.Replay(dib, area, 8));
  FillRectSolid(g, RectF{40, 20, 2, 2}, 0xFF000000);  // one pixel under the drawing changed
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  EXPECT_FALSE(memo.Replay(dib, area, 7));
  ReleaseSurface(dc, dib, previous, g);
}

TEST_F(Redraw, OpaqueCompositionWithImageAndBands) {
  // 300 x 200 image: red, the 85 % pixel blue (the theme colour).
  std::string png = MakePng(300, 200, 0xFFFF0000, {{255, 170, 0xFF0000FF}});
  HWND h = MakeTestWindow(50, 50, 500, 400, WS_POPUP);
  SkinWindow& w = Skinned(h, png, {.captionButtonBits = 0});
  EXPECT_EQ(w.themeColour, 0x00FF0000u);  // COLORREF of blue
  HBITMAP bg = w.backgroundBitmap;
  EXPECT_TRUE(NearRgb(DibPixel(bg, 2, 2), 0x0000FFu))
      << std::hex << DibPixel(bg, 2, 2);  // the margin: theme colour
  EXPECT_TRUE(NearRgb(DibPixel(bg, 50, 50), 0xFF0000u))
      << std::hex << DibPixel(bg, 50, 50);  // the image at (5, 5)
  EXPECT_TRUE(NearRgb(DibPixel(bg, 400, 300), 0x0000FFu))
      << std::hex << DibPixel(bg, 400, 300);  // beyond the image
  // The bottom band fades into the theme colour: its last row is close to blue.
  uint32_t low = DibPixel(bg, 50, 203);
  EXPECT_GT(low & 0xFF, 0xC0u) << std::hex << low;
  // The composition buffer holds the same picture plus the frame.
  EXPECT_TRUE(NearRgb(DibPixel(w.composeBitmap, 50, 50), 0xFF0000u))
      << std::hex << DibPixel(w.composeBitmap, 50, 50);
  // Stretched.
  w.WindowStyleValue(1);
  EXPECT_TRUE(NearRgb(DibPixel(w.backgroundBitmap, 450, 350), 0xFF0000u))
      << std::hex << DibPixel(w.backgroundBitmap, 450, 350);
}

TEST_F(Redraw, OwnSizePictureCopiedFromItsKeptDrawingAsDrawnWhole) {
  // The window's background at style 0 (the picture at its own size, the bands fading it into
  // the theme colour) against the same drawing made straight onto a whole surface: every pixel
  // alike, for a framed and a maximised inset, with and without the bands, with a picture
  // smaller and one larger than the window, and again from the kept drawing.
  std::vector<PixelSet> marks;
  for (int i = 0; i < 120; ++i) marks.push_back({i * 2 % 240, i % 130, 0xFF10E040});
  const std::string small = MakePng(240, 130, 0xFFD04020, marks),
                    large = MakePng(520, 330, 0xFF2040D0, marks);
  struct Case {
    bool maximised;
    int32_t bands;
    const std::string* picture;
  };
  for (const Case& c : {Case{false, 1, &small}, Case{false, 0, &small}, Case{true, 1, &small},
                        Case{false, 1, &large}}) {
    SCOPED_TRACE(std::string(c.maximised ? "maximised" : "framed") + " bands " +
                 std::to_string(c.bands) + (c.picture == &large ? " large" : " small"));
    HWND h = MakeTestWindow(40, 40, 400, 300,
                            WS_POPUP | (c.maximised ? WS_MAXIMIZE : 0));
    SkinWindow& w = Skinned(h, *c.picture, {.captionButtonBits = 0, .edgeBands = c.bands});
    const int32_t m = IsZoomed(h) ? 0 : 5;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) w.RedrawSkinWindow();  // from the kept drawing
      HDC dc = CreateCompatibleDC(nullptr);
      HBITMAP dib = nullptr;
      HGDIOBJ old = nullptr;
      GpGraphics* g = nullptr;
      BuildSurface(w.width, w.height, dc, dib, old, g);
      ASSERT_NE(g, nullptr);
      // The picture and the bands drawn straight onto the cleared surface.
      const uint32_t t = w.themeColour;
      const int iw = w.backgroundImage.GetImageWidth(), ih = w.backgroundImage.GetImageHeight();
      ClearSurface(g, dib, ColorToArgb(t, 255));
      gp::GdipDrawImageRect(g, w.backgroundImage.GetImageHandle(), float(m), float(m), float(iw),
                            float(ih));
      if (c.bands) {
        FillGradientRect(g, BottomEdgeBand(m, iw, ih), ColorToArgb(t, 0), ColorToArgb(t, 255), 1);
        FillGradientRect(g, RightEdgeBand(m, iw, ih), ColorToArgb(t, 0), ColorToArgb(t, 255), 0);
      }
      gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
      GdiFlush();
      int differing = 0;
      for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x)
          if (DibPixel(dib, x, y) != DibPixel(w.backgroundBitmap, x, y)) ++differing;
      EXPECT_EQ(differing, 0) << "pass " << pass;
      ReleaseSurface(dc, dib, old, g);
    }
    DestroyWindow(h);
  }
}

TEST_F(Redraw, StretchedCopyKeptForTheSamePictureBytes) {
  // A window opened again decodes its picture file again: the same bytes keep the stretched
  // copy; other bytes or a turned picture do not.
  const std::string red = MakePng(30, 20, 0xFFFF0000), blue = MakePng(30, 20, 0xFF0000FF);
  SkinImage first, again, other;
  ASSERT_NE(first.LoadImageFromBytes(red), nullptr);
  ASSERT_NE(again.LoadImageFromBytes(red), nullptr);
  ASSERT_NE(other.LoadImageFromBytes(blue), nullptr);
  EXPECT_EQ(first.PictureKey(), again.PictureKey());
  EXPECT_NE(first.PictureKey(), other.PictureKey());
  StretchedBackground kept;
  ASSERT_TRUE(kept.Prepare(first.GetImageHandle(), first.PictureKey(), 60, 40, 0xFF000000));
  EXPECT_TRUE(kept.Holds(again.GetImageHandle(), again.PictureKey(), 60, 40, 0xFF000000));
  EXPECT_FALSE(kept.Holds(other.GetImageHandle(), other.PictureKey(), 60, 40, 0xFF000000));
  EXPECT_FALSE(kept.Holds(again.GetImageHandle(), again.PictureKey(), 61, 40, 0xFF000000));
  const uint64_t before = again.PictureKey();
  again.RotateFlipImage(Gdiplus::Rotate90FlipNone);
  EXPECT_NE(again.PictureKey(), before);
  EXPECT_FALSE(kept.Holds(again.GetImageHandle(), again.PictureKey(), 60, 40, 0xFF000000));
  // Generations count per object: another object's equal generation is not the same picture.
  ASSERT_TRUE(kept.Prepare(first.GetImageHandle(), 5, 60, 40, 0xFF000000));
  EXPECT_FALSE(kept.Holds(other.GetImageHandle(), 5, 60, 40, 0xFF000000));
}

TEST_F(Redraw, StretchedBackgroundFollowsTheSizeAndThePicture) {
  // Left half red, right half green: the stretched picture puts the halves at the window's own
  // proportions, at every size and after the picture changed.
  std::vector<PixelSet> green;
  for (int y = 0; y < 200; ++y)
    for (int x = 150; x < 300; ++x) green.push_back({x, y, 0xFF00FF00});
  std::string png = MakePng(300, 200, 0xFFFF0000, green);
  HWND h = MakeTestWindow(50, 50, 500, 400, WS_POPUP);
  SkinWindow& w = Skinned(h, png, {.themeColour = 0x00000000, .captionButtonBits = 0});
  w.WindowStyleValue(1);
  auto at = [&](int x, int y) { return DibPixel(w.backgroundBitmap, x, y); };
  EXPECT_TRUE(NearRgb(at(100, 200), 0xFF0000u)) << std::hex << at(100, 200);
  EXPECT_TRUE(NearRgb(at(400, 200), 0x00FF00u)) << std::hex << at(400, 200);
  // The same size again: the kept copy, the same picture.
  w.PrepareBackground();
  w.RedrawSkinWindow();
  EXPECT_TRUE(NearRgb(at(100, 200), 0xFF0000u)) << std::hex << at(100, 200);
  EXPECT_TRUE(NearRgb(at(400, 200), 0x00FF00u)) << std::hex << at(400, 200);
  // Narrower: x 220 lies in the left half of a 300-wide window no more.
  SetWindowPos(h, nullptr, 0, 0, 300, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 400));
  EXPECT_TRUE(NearRgb(at(100, 150), 0xFF0000u)) << std::hex << at(100, 150);
  EXPECT_TRUE(NearRgb(at(220, 150), 0x00FF00u)) << std::hex << at(220, 150);
  // Another picture of the same size: nothing of the old one stays.
  w.RedrawSkinWindow(MakePng(300, 200, 0xFF0000FF), 0);
  EXPECT_TRUE(NearRgb(at(100, 150), 0x0000FFu)) << std::hex << at(100, 150);
  EXPECT_TRUE(NearRgb(at(220, 150), 0x0000FFu)) << std::hex << at(220, 150);
}

TEST_F(Redraw, LayeredCompositionCarriesTheAlpha) {
  HWND h = MakeTestWindow(50, 50, 300, 200, WS_POPUP);
  SkinWindow& w = Skinned(h, {}, {.themeColour = 0x00204080, .captionButtonBits = 0, .alpha = 200});
  uint32_t inside = DibPixel(w.backgroundBitmap, 150, 100);
  EXPECT_EQ(inside >> 24, 200u);
  EXPECT_EQ(DibPixel(w.backgroundBitmap, 1, 1) >> 24, 0u);  // the transparent margin
  // The shadow lies in the margin of the composition buffer.
  EXPECT_GT(DibPixel(w.composeBitmap, 150, 3) >> 24, 0u);
  // alpha 255 fills at 254, -5 counts as 0.
  w.WindowOpacity(255);
  EXPECT_EQ(DibPixel(w.backgroundBitmap, 150, 100) >> 24, 254u);
  w.WindowOpacity(-5);
  EXPECT_EQ(DibPixel(w.backgroundBitmap, 150, 100) >> 24, 0u);
}

TEST_F(Redraw, ImageShapedWindowAndPaintHooks) {
  std::string png = MakePng(60, 40, 0xFF00FF00);
  HWND h = MakeTestWindow(50, 50, 120, 80, WS_POPUP);
  std::vector<std::string> order;
  objects_.push_back(std::make_unique<SkinWindow>(TestKit()));
  windows_.push_back(h);
  SkinWindow& w = *objects_.back();
  w.SetPaintBackgroundHandler([&](HWND, GpGraphics* g, HDC, int32_t cx, int32_t cy) {
    order.push_back("background " + std::to_string(cx) + "x" + std::to_string(cy));
  });
  w.SetPaintFrameHandler([&](HWND, GpGraphics* g, HDC, int32_t, int32_t) {
    order.push_back("frame");
    // Drawn into the background cache after it was copied: not in this redraw's picture.
    gp::GdipGraphicsClear(g, 0xFFFFFFFF);
  });
  w.CreateSkinWindow(h, png, {.cornerValue = 1, .sliceRect = RectI{10, 10, 50, 30}});
  EXPECT_EQ(order, (std::vector<std::string>{"background 120x80", "frame"}));
  // Nine parts over the whole window: the image fills it, corners included.
  EXPECT_TRUE(NearRgb(DibPixel(w.composeBitmap, 1, 1), 0x00FF00u))
      << std::hex << DibPixel(w.composeBitmap, 1, 1);
  EXPECT_TRUE(NearRgb(DibPixel(w.composeBitmap, 110, 70), 0x00FF00u))
      << std::hex << DibPixel(w.composeBitmap, 110, 70);
  EXPECT_TRUE(NearRgb(DibPixel(w.backgroundBitmap, 110, 70), 0xFFFFFFu))
      << std::hex << DibPixel(w.backgroundBitmap, 110, 70);
  // The frame hook's drawing shows once an area is recomposed from the cache.
  TestKit().RecomposeWindowArea(w.windowIndex, RectF{100, 60, 10, 10}, 0);
  EXPECT_TRUE(NearRgb(DibPixel(w.composeBitmap, 105, 65), 0xFFFFFFu));
  EXPECT_TRUE(NearRgb(DibPixel(w.composeBitmap, 1, 1), 0x00FF00u));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(h, rgn), ERROR);  // no region for an image-shaped window
  DeleteObject(rgn);
}

TEST_F(Redraw, CornerValues) {
  // Opaque: square region for corner value 0, rounded otherwise; from (5, 5) to (W - 4, H - 4).
  for (int corner : {0, 9}) {
    HWND h = MakeTestWindow(50, 50, 300, 200, WS_POPUP);
    Skinned(h, {}, {.captionButtonBits = 0, .cornerValue = corner});
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(h, rgn), ERROR);
    RECT box{};
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.left, 5);
    // CreateRoundRectRgn to (W - 4, H - 4) covers pixels up to W - 6: box right W - 5.
    EXPECT_EQ(box.right, 300 - 5);
    EXPECT_EQ(box.bottom, 200 - 5);
    EXPECT_EQ(PtInRegion(rgn, 5, 5) != FALSE, corner == 0) << corner;
    EXPECT_TRUE(PtInRegion(rgn, 150, 100));
    DeleteObject(rgn);
  }
  // Layered: a square fill for corner value 0, a rounded one (corner size 7) otherwise.
  for (int corner : {0, 5}) {
    HWND h = MakeTestWindow(50, 50, 300, 200, WS_POPUP);
    SkinWindow& w = Skinned(
        h, {},
        {.themeColour = 0x00204080, .captionButtonBits = 0, .alpha = 200, .cornerValue = corner});
    uint32_t at = DibPixel(w.backgroundBitmap, 5, 5);
    if (corner == 0) {
      EXPECT_EQ(at >> 24, 200u);
    } else {
      EXPECT_LT(at >> 24, 100u);
    }
  }
}

TEST_F(Redraw, MaximisedLayout) {
  HWND h = MakeTestWindow(50, 50, 400, 300, WS_OVERLAPPEDWINDOW);
  SkinWindow& w = Skinned(h);
  ShowWindow(h, SW_MAXIMIZE);
  Pump();
  ASSERT_TRUE(IsZoomed(h));
  int W = w.width;
  EXPECT_EQ(w.captionButtons[0]->rect.x, W - 3 - 39);
  EXPECT_EQ(w.captionButtons[0]->rect.y, 1);
  EXPECT_EQ(w.IconPicture().rect.x, 6);
  ShowWindow(h, SW_RESTORE);
  Pump();
  EXPECT_EQ(w.captionButtons[0]->rect.y, 6);
  EXPECT_EQ(w.IconPicture().rect.x, 11);
}

TEST_F(Redraw, RepaintWindowControls) {
  HWND h = MakeTestWindow();
  SkinWindow& w = Skinned(h, {}, {.captionButtonBits = 0});
  LogControl& a = Control(w, "A", {10, 10, 20, 20});
  LogControl& hidden = Control(w, "H", {10, 10, 20, 20}, KindPushButton, 0);
  LogControl& outside = Control(w, "O", {400, 10, 20, 20});  // touches the right edge only
  (void)outside;
  Log().clear();
  w.RepaintWindowControls();
  EXPECT_EQ(Joined(Log()), "A paint 0 -1\n");
  Log().clear();
  w.RepaintWindowControls(hidden.GetControlId());
  w.RepaintWindowControls(12345);
  EXPECT_TRUE(Log().empty());
  w.RepaintWindowControls(a.GetControlId(), true);
  EXPECT_EQ(Joined(Log()), "A paint 0 -1\n");
}

// Pictures to look at: the composition buffers of an opaque and a layered window.
TEST_F(Redraw, Screenshots) {
  std::string png = MakePng(220, 120, 0xFF3060A0, {{187, 102, 0xFF203050}});
  HWND o = MakeTestWindow(20, 20, 400, 260, WS_OVERLAPPEDWINDOW, L"人事工资管理系统");
  SkinWindow& ow = Skinned(o, png);
  ShowWindow(o, SW_SHOWNOACTIVATE);
  HWND l = MakeTestWindow(440, 20, 400, 260, WS_OVERLAPPEDWINDOW, L"分层窗口");
  SkinWindow& lw = Skinned(l, png, {.alpha = 230});
  ShowWindow(l, SW_SHOWNOACTIVATE);
  Pump();
  ow.RedrawSkinWindow();
  lw.RedrawSkinWindow();
  std::string bin = KELVRA_BINARY_DIR;
  std::wstring dir = L"Z:";
  for (char c : bin) dir.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
  dir += L"\\";
  EXPECT_TRUE(SaveDibPng(ow.composeBitmap, 400, 260, dir + L"window_opaque.png"));
  EXPECT_TRUE(SaveDibPng(lw.composeBitmap, 400, 260, dir + L"window_layered.png"));
  if (const char* wait = getenv("KELVRA_SHOT_WAIT")) {
    DWORD until = GetTickCount() + static_cast<DWORD>(atoi(wait));
    while (GetTickCount() < until) {
      Pump();
      Sleep(20);
    }
  }
}

}  // namespace
}  // namespace kelvra::wintest
