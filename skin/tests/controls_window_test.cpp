// Labels, push buttons, image buttons, check boxes, pictures and scroll bars in real skinned
// windows with real messages, and the gallery of every control saved as a picture.
#include "skin/controls/check_box.h"
#include "skin/controls/control_assets.h"
#include "skin/controls/edit_box.h"
#include "skin/controls/image_button.h"
#include "skin/controls/label.h"
#include "skin/controls/list_view.h"
#include "skin/controls/picture.h"
#include "skin/controls/push_button.h"
#include "skin/controls/scroll_bar.h"
#include "skin/controls/tab_control.h"
#include "skin/tests/controls_fixture.h"

namespace kelvra::test {
namespace {

struct ClickLog {
  std::vector<std::pair<int32_t, int32_t>> clicks;  // (control id, kind)
  void Bind(SkinnedWindow& win) {
    win.skin->SetClickHandler([this](HWND, int32_t id, SkinControl*, int32_t kind) {
      clicks.emplace_back(id, kind);
    });
  }
};

TEST(ControlsWindow, LabelDefaultsFontsAndContrast) {
  SkinWindowOptions dark = SkinnedWindow::Plain();
  dark.themeColour = RGB(20, 30, 60);
  SkinnedWindow win(300, 120, dark);
  SkinKit& kit = BaseKit();
  SkinLabel label(kit), own(kit);
  ASSERT_GT(label.CreateLabel(win.hwnd, "状态：就绪", 10, 40, 200, 24), 0);
  EXPECT_EQ(label.font, kit.DefaultFont);
  EXPECT_EQ(label.textColour, ColorToArgb(0, 230));
  EXPECT_EQ(label.textFormat, 3);
  EXPECT_EQ(label.formatFlags, 4096);
  EXPECT_EQ(label.ControlTabStop(), 0);
  own.CreateLabel(win.hwnd, "x", 10, 70, 50, 20, {}, {}, {}, {}, {}, 16);
  EXPECT_NE(own.font, kit.DefaultFont);
  EXPECT_NE(own.font, nullptr);
  // Auto contrast over the dark window: white with the alpha the text had; stays white after.
  label.LabelAutoContrast(1);
  label.RedrawControl();
  EXPECT_EQ(label.textColour, ColorToArgb(RGB(255, 255, 255), 230));
  label.LabelAutoContrast(0);
  label.LabelText(std::string("完成"));
  EXPECT_EQ(label.textColour, ColorToArgb(RGB(255, 255, 255), 230));
  // The destroy message deletes the label's own font and leaves the shared one.
  own.UnregisterControl();
  EXPECT_EQ(own.font, nullptr);
  label.UnregisterControl();
  EXPECT_EQ(label.font, nullptr);
  EXPECT_NE(kit.DefaultFont, nullptr);
}

TEST(ControlsWindow, PushButtonLooksClicksAndMnemonic) {
  SkinnedWindow win;
  ClickLog log;
  log.Bind(win);
  SkinKit& kit = BaseKit();
  SkinPushButton ok(kit), other(kit);
  const int32_t id = ok.CreatePushButton(win.hwnd, "保存(&S)", 40, 60, 80, 26);
  other.CreatePushButton(win.hwnd, "关闭", 140, 60, 80, 26, {}, {}, {}, {}, {}, 0);
  EXPECT_EQ(ok.roundedCorners, 1);  // the window's corner radius 5
  EXPECT_EQ(other.roundedCorners, 0);
  win.Mouse(WM_MOUSEMOVE, 50, 70);
  EXPECT_EQ(ok.lastLook, LookHover);
  win.Mouse(WM_LBUTTONDOWN, 50, 70, MK_LBUTTON);
  EXPECT_EQ(ok.lastLook, LookPressed);
  // Pressed: dark at the top, light at the bottom.
  const uint32_t topPx = win.Back(80, 63), bottomPx = win.Back(80, 82);
  EXPECT_LT(Green(topPx), Green(bottomPx));
  win.Mouse(WM_LBUTTONUP, 50, 70);
  ASSERT_EQ(log.clicks.size(), 1u);
  EXPECT_EQ(log.clicks[0], (std::pair<int32_t, int32_t>{id, KindPushButton}));
  win.Mouse(WM_MOUSEMOVE, 300, 250);  // leaving: the focused look
  EXPECT_EQ(ok.lastLook, LookFocused);
  // Alt+S clicks it; Enter clicks the focused button.
  SendMessageW(win.hwnd, WM_SYSKEYDOWN, 'S', 1 << 29);
  win.Key(VK_RETURN);
  EXPECT_EQ(log.clicks.size(), 3u);
  // Disabled: the mouse does nothing, the look is the disabled one.
  ok.ControlDisabled(1);
  EXPECT_EQ(ok.lastLook, LookDisabled);
  win.Click(50, 70);
  EXPECT_EQ(log.clicks.size(), 3u);
}

TEST(ControlsWindow, CheckBoxToggles) {
  SkinnedWindow win;
  ClickLog log;
  int32_t seen = -1;
  SkinKit& kit = BaseKit();
  SkinCheckBox box(kit);
  win.skin->SetClickHandler([&](HWND, int32_t, SkinControl* c, int32_t kind) {
    if (kind == KindCheckBox) seen = static_cast<SkinCheckBox*>(c)->CheckBoxChecked();
  });
  ASSERT_GT(box.CreateCheckBox(win.hwnd, "隐藏密码(&H)", 30, 50, 160, 22), 0);
  EXPECT_TRUE(CheckGlyphSprite(kit).GetImageHandle() != nullptr);
  EXPECT_EQ(CheckGlyphSprite(kit).GetImageWidth(), 68);
  EXPECT_EQ(box.lastCell, 0);
  win.Click(40, 60);
  EXPECT_EQ(box.CheckBoxChecked(), 1);
  EXPECT_EQ(seen, 1);           // the hook sees the new state
  EXPECT_EQ(box.lastCell, 51);  // and it is drawn at once
  // The glyph's tick is drawn where the glyph stands: dark-blue pixels in the cell.
  bool tick = false;
  for (int x = 36; x < 46 && !tick; ++x)
    for (int y = 56; y < 66 && !tick; ++y) {
      const uint32_t p = win.Back(x, y);
      tick = Red(p) < 40 && Green(p) < 90 && Blue(p) < 140;
    }
  EXPECT_TRUE(tick);
  win.Key(VK_SPACE);
  EXPECT_EQ(box.CheckBoxChecked(), 0);
  EXPECT_EQ(box.lastCell, 0);  // the window repaints it after the key
  box.CheckBoxChecked(2);
  win.Click(40, 60);
  EXPECT_EQ(box.CheckBoxChecked(), 1);  // 2 shows as checked; a click makes it 1
  box.ControlDisabled(1);
  win.Click(40, 60);
  EXPECT_EQ(box.CheckBoxChecked(), 1);  // a disabled box keeps its state
}

TEST(ControlsWindow, ImageButtonAndPicture) {
  SkinnedWindow win;
  SkinKit& kit = BaseKit();
  SkinImageButton tile(kit);
  const std::string icon = GradientPng(48, 48, 0xFF2E7BD6, 0xFF1A4E9A, true);
  ASSERT_GT(tile.CreateImageButton(win.hwnd, "工资管理", 20, 40, 80, 92, {}, icon, 1), 0);
  EXPECT_EQ(tile.imageWidth, 48);
  EXPECT_EQ(tile.textFormat, 4);
  EXPECT_EQ(tile.roundedCorners, 7);
  win.Mouse(WM_MOUSEMOVE, 50, 60);
  EXPECT_EQ(tile.lastLook, TileHover);
  win.Mouse(WM_MOUSEMOVE, 52, 62);  // the second move is dropped
  EXPECT_EQ(tile.lastMessage, static_cast<int32_t>(WM_MOUSEMOVE));
  tile.ImageButtonSelected(1);
  EXPECT_EQ(tile.lastLook, TileSelected);

  SkinPicture pic(kit);
  pic.CreatePicture(win.hwnd, 200, 40, 40, 40, TwoFrameGif(5, 0), 1, 1);
  EXPECT_EQ(pic.frameCount, 2);
  EXPECT_EQ(pic.frameDelays, (std::vector<int32_t>{5, 10}));  // zero replaced
  EXPECT_EQ(pic.lastTimerInterval, 50);
  PumpFor(400);
  EXPECT_GE(pic.framesDrawn, 3);  // the timer stepped the frames
  // A still image brings no delays of its own: the old ones must not stay behind.
  const std::vector<uint8_t>& png = CheckGlyphSpritePng();
  pic.SetPictureImage(std::string(png.begin(), png.end()));
  EXPECT_LE(pic.frameCount, 1);
  EXPECT_TRUE(pic.frameDelays.empty());
  EXPECT_EQ(pic.FrameDelay(3), kMissingFrameDelay);
  pic.PictureAnimate(0);
  EXPECT_EQ(pic.animationStarted, 0);
  pic.UnregisterControl();
  EXPECT_EQ(pic.image->GetImageHandle(), nullptr);
}

TEST(ControlsWindow, PictureOfTheWindowBackgroundTakesACopyOfItsDecode) {
  // A module window's top picture shows the window's own background: it is not decoded a second
  // time, and whatever the window then does to its picture (another handle and the old one
  // disposed, a turn, a release) leaves the control's picture whole.
  const std::string ground = GradientPng(160, 90, 0xFF3060C0, 0xFFE0A040);
  SkinnedWindow win(420, 300, SkinnedWindow::Plain(), ground);
  SkinImage& back = win.skin->backgroundImage;
  SkinKit& kit = BaseKit();
  SkinPicture pic(kit);
  ASSERT_GT(pic.CreatePicture(win.hwnd, 0, 32, 420, 90, ground), 0);
  ASSERT_NE(pic.image->GetImageHandle(), nullptr);
  EXPECT_NE(pic.image->GetImageHandle(), back.GetImageHandle());
  EXPECT_EQ(pic.image->StreamMemory(), back.StreamMemory());  // the one decode's bytes
  EXPECT_EQ(pic.image->PictureKey(), back.PictureKey());
  const uint32_t shown = win.Back(210, 100), corner = pic.image->GetImagePixel(3, 80);

  GpImage* old = win.skin->WindowBackgroundImage();
  GpImage* other = nullptr;
  ASSERT_EQ(gp::GdipCloneImage(old, &other), GpOk);
  win.skin->WindowBackgroundImage(other);
  gp::GdipDisposeImage(old);  // the caller's to dispose once replaced
  back.RotateFlipImage(Gdiplus::Rotate90FlipNone);
  pic.RedrawControl();
  EXPECT_EQ(pic.image->GetImageWidth(), 160);
  EXPECT_EQ(pic.image->GetImagePixel(3, 80), corner);
  EXPECT_EQ(win.Back(210, 100), shown);
  back.ReleaseImage();
  pic.RedrawControl();
  EXPECT_EQ(win.Back(210, 100), shown);

  // A picture changed since its decode, other bytes, or frames along time: decoded on its own.
  struct Case {
    const char* what;
    std::string windowBytes, pictureBytes;
    bool turned;
  };
  const std::string gif = TwoFrameGif(5, 7);
  for (const Case& c : {Case{"turned", ground, ground, true},
                        Case{"other bytes", ground, GradientPng(160, 90, 0xFF000000, 0xFFFFFFFF),
                             false},
                        Case{"frames", gif, gif, false}}) {
    SCOPED_TRACE(c.what);
    SkinnedWindow w(300, 200, SkinnedWindow::Plain(), c.windowBytes);
    if (c.turned) w.skin->backgroundImage.RotateFlipImage(Gdiplus::Rotate90FlipNone);
    SkinPicture own(kit);
    own.CreatePicture(w.hwnd, 0, 32, 300, 60, c.pictureBytes);
    ASSERT_NE(own.image->GetImageHandle(), nullptr);
    EXPECT_NE(own.image->StreamMemory(), w.skin->backgroundImage.StreamMemory());
    own.UnregisterControl();
  }
  pic.UnregisterControl();
}

// Window backgrounds of the same bytes are decoded once and copied afterwards; each holder's
// copy is its own, so a turned or released one leaves the next holder the picture as decoded;
// pictures with frames along time, other bytes and bytes that do not decode are decoded anew.
TEST(ControlsWindow, KeptLoadsCopyOneDecodeIntoPicturesOfTheirOwn) {
  BaseKit();
  const std::string png = GradientPng(120, 80, 0xFF3060C0, 0xFFE0A040);
  SkinImage a, b, c;
  ASSERT_NE(a.LoadKeptImageFromBytes(png), nullptr);
  ASSERT_NE(b.LoadKeptImageFromBytes(png), nullptr);
  EXPECT_EQ(a.StreamMemory(), b.StreamMemory());  // one decode
  EXPECT_NE(a.GetImageHandle(), b.GetImageHandle());
  EXPECT_EQ(a.PictureKey(), b.PictureKey());
  const uint32_t pixel = a.GetImagePixel(100, 10);
  a.RotateFlipImage(1);
  EXPECT_EQ(a.GetImageWidth(), 80);
  EXPECT_EQ(b.GetImageWidth(), 120);
  a.ReleaseImage();
  b.ReleaseImage();
  ASSERT_NE(c.LoadKeptImageFromBytes(png), nullptr);
  EXPECT_EQ(c.GetImageWidth(), 120);
  EXPECT_EQ(c.GetImagePixel(100, 10), pixel);

  const std::string gif = TwoFrameGif(5, 7);
  ASSERT_NE(a.LoadKeptImageFromBytes(gif), nullptr);
  ASSERT_NE(b.LoadKeptImageFromBytes(gif), nullptr);
  EXPECT_NE(a.StreamMemory(), b.StreamMemory());
  EXPECT_EQ(b.GetImageFrameCount(), 2);
  const std::string other = GradientPng(30, 20, 0xFF000000, 0xFFFFFFFF);
  ASSERT_NE(a.LoadKeptImageFromBytes(other), nullptr);
  EXPECT_NE(a.StreamMemory(), c.StreamMemory());
  EXPECT_EQ(a.GetImageWidth(), 30);
  EXPECT_EQ(a.LoadKeptImageFromBytes(std::string("not a picture")), nullptr);
  EXPECT_EQ(a.GetImageHandle(), nullptr);
  EXPECT_EQ(a.LoadKeptImageFromBytes(std::string()), nullptr);
}

TEST(ControlsWindow, ScrollBarThumbArrowsWheelAndHiding) {
  SkinnedWindow win;
  SkinKit& kit = BaseKit();
  SkinScrollBar bar(kit);
  std::vector<int32_t> changes;
  intptr_t owner = 0;
  ASSERT_GT(bar.CreateScrollBar(win.hwnd, 20, 200, 200, 14, ScrollHorizontal), 0);
  bar.SetScrollChangeHandler([&](const SubroutineArgs& a) {
    owner = a[0];
    changes.push_back(static_cast<int32_t>(a[1]));
    return 0;
  });
  const int32_t w = win.Index(), c = kit.FindControlIndex(w, bar.GetControlId());
  EXPECT_EQ(bar.track, (RectF{34, 201, 172, 12}));
  EXPECT_EQ(bar.SetScrollRange(w, c, 344), 1);
  EXPECT_EQ(bar.thumbLength, 86.0f);
  EXPECT_EQ(bar.ScrollMinimum(), 0);
  EXPECT_EQ(bar.ScrollMaximum(), 344);
  EXPECT_EQ(bar.SetScrollRange(99, 1, 344), 0);
  bar.ScrollPosition(0);
  // Drag the thumb by 43 px: ratio (172 - 86) / 344 = 0.25, so 172 values.
  win.Mouse(WM_MOUSEMOVE, 40, 207);
  win.Mouse(WM_LBUTTONDOWN, 40, 207, MK_LBUTTON);
  EXPECT_EQ(bar.pressedPart, PartThumb);
  win.Mouse(WM_MOUSEMOVE, 83, 207, MK_LBUTTON);
  EXPECT_EQ(bar.ScrollPosition(), 172);
  EXPECT_EQ(owner, reinterpret_cast<intptr_t>(&bar));
  win.Mouse(WM_MOUSEMOVE, 500, 207, MK_LBUTTON);  // past the end: exactly the maximum
  EXPECT_EQ(bar.ScrollPosition(), 344);
  win.Mouse(WM_LBUTTONUP, 500, 207);
  EXPECT_EQ(bar.pressedPart, PartNone);
  // Holding the first arrow steps once per tick.
  bar.ScrollStep(10);
  win.Mouse(WM_MOUSEMOVE, 26, 207);
  win.Mouse(WM_LBUTTONDOWN, 26, 207, MK_LBUTTON);
  EXPECT_EQ(bar.pressedPart, PartFirstArrow);
  PumpFor(400);
  win.Mouse(WM_LBUTTONUP, 26, 207);
  EXPECT_LT(bar.ScrollPosition(), 344);
  EXPECT_GE(bar.ScrollPosition(), 344 - 10 * 8);
  // The wheel takes one step per message, also at the end of the range.
  bar.ScrollPosition(344);
  changes.clear();
  kit.SendToControl(w, c, win.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0, 0);
  EXPECT_EQ(bar.ScrollPosition(), 344);
  EXPECT_EQ(changes, (std::vector<int32_t>{344}));
  kit.SendToControl(w, c, win.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0, 0);
  EXPECT_EQ(bar.ScrollPosition(), 334);
  // Content shorter than the track hides the bar and keeps the thumb.
  EXPECT_EQ(bar.SetScrollRange(w, c, 100), 1);
  EXPECT_EQ(bar.ControlVisible(), 0);
  EXPECT_EQ(bar.thumbLength, 86.0f);
}

TEST(ControlsWindow, GalleryOfEveryControl) {
  SkinKit& kit = BaseKit();
  SkinWindowOptions o = SkinnedWindow::Plain();
  o.themeColour.reset();
  o.captionButtonBits = 2 | 4;
  SkinnedWindow win(660, 470, o, GradientPng(660, 470, 0xFF3E78B8, 0xFFDCE8F4));
  SetWindowTextW(win.hwnd, L"控件一览");
  SkinLabel title(kit), caption(kit), status(kit);
  SkinPushButton save(kit), cancel(kit), disabled(kit);
  SkinImageButton tile1(kit), tile2(kit);
  SkinEditBox name(kit), password(kit);
  SkinCheckBox check1(kit), check2(kit);
  SkinScrollBar bar(kit);
  SkinListView list(kit);
  SkinTabControl tabs(kit);
  SkinPicture picture(kit);
  title.CreateLabel(win.hwnd, "Kelvra 人事工资管理系统", 20, 36, 300, 26, ColorToArgb(RGB(255, 255, 255), 250),
                    {}, {}, {}, {}, 16, 1, 3, {}, {}, {}, 3);
  tile1.CreateImageButton(win.hwnd, "人事档案", 20, 72, 80, 92, {}, GradientPng(48, 48, 0xFF3C9BE8, 0xFF1F5FA8, true), 1);
  tile2.CreateImageButton(win.hwnd, "工资管理", 106, 72, 80, 92, 1, GradientPng(48, 48, 0xFF53B96A, 0xFF2E7A40, true), 1);
  picture.CreatePicture(win.hwnd, 200, 78, 72, 72, GradientPng(72, 72, 0xFFF6C75A, 0xFFD9822B, true), {}, {}, 3);
  caption.CreateLabel(win.hwnd, "姓  名：", 20, 180, 70, 24);
  name.CreateEditBox(win.hwnd, "张三", 90, 180, 180, 24);
  status.CreateLabel(win.hwnd, "密  码：", 20, 212, 70, 24);
  password.CreateEditBox(win.hwnd, "abc工资", 90, 212, 180, 24, {}, EditPassword);
  check1.CreateCheckBox(win.hwnd, "隐藏密码(&H)", 20, 246, 130, 22, 1);
  check2.CreateCheckBox(win.hwnd, "记住分组", 150, 246, 120, 22);
  save.CreatePushButton(win.hwnd, "保存(&S)", 20, 282, 76, 26);
  cancel.CreatePushButton(win.hwnd, "取消", 104, 282, 76, 26);
  disabled.CreatePushButton(win.hwnd, "打印", 188, 282, 76, 26);
  disabled.ControlDisabled(1);
  bar.CreateScrollBar(win.hwnd, 20, 322, 250, 14, ScrollHorizontal);
  bar.SetScrollRange(win.Index(), kit.FindControlIndex(win.Index(), bar.GetControlId()), 600, 1);
  bar.ScrollPosition(200);
  list.CreateListView(win.hwnd, 300, 72, 340, 170, {}, ColorToArgb(RGB(255, 255, 255), 110), {},
                      {}, ColorToArgb(RGB(255, 255, 255), 160), ColorToArgb(RGB(0, 136, 255), 70));
  list.InsertListColumn(std::nullopt, " 帐套 ", 120);
  list.InsertListColumn(std::nullopt, "月份", 60, 1);
  list.InsertListColumn(std::nullopt, "人数", 60, 2);
  const char* sets[] = {"行政部工资", "生产部工资", "销售部工资", "财务部工资", "后勤部工资",
                        "技术部工资", "质检部工资", "仓储部工资", "采购部工资"};
  for (int i = 0; i < 9; ++i) {
    int r = list.InsertListRow(std::nullopt, sets[i]);
    list.ListCellText(r, 2, std::to_string(i + 1));
    list.ListCellText(r, 3, std::to_string(12 + 3 * i));
  }
  list.ListCurrentRow(2);
  tabs.CreateTabControl(win.hwnd, 300, 256, 340, 110);
  tabs.AddTab("数据导入");
  tabs.AddTab("数据导出");
  SkinLabel page1(kit), page2(kit);
  page1.CreateLabel(win.hwnd, "从备份文件导入全部数据。", 316, 296, 300, 24);
  page2.CreateLabel(win.hwnd, "把全部数据导出为压缩文件。", 316, 296, 300, 24);
  tabs.AddTabControlMember(1, page1.GetControlId());
  tabs.AddTabControlMember(2, page2.GetControlId());
  tabs.SelectTab(1);
  win.skin->RedrawSkinWindow();
  list.RedrawControl();
  PumpFor(50);
  EXPECT_TRUE(win.Save("skin_controls_gallery.png"));
}

}  // namespace
}  // namespace kelvra::test
