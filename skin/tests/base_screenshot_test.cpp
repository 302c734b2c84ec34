// Composes a layered test window from the toolkit base alone (background, caption buttons in
// their looks, caption text with glow, a label text, the rounded frame and the shadow) and
// saves its back buffer as build/win/skin_base_screenshot.png, laid over a light ground so that
// the shadow shows. Look at that file after a change to the drawing.
#include "skin/tests/base_fixture.h"

namespace kelvra::test {
namespace {

const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3,
                           {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

TEST(BaseScreenshot, CaptionButtonsFrameShadowAndText) {
  SkinKit& kit = BaseKit();
  TestWindowOptions o;
  o.width = 420;
  o.height = 260;
  o.alpha = 255;
  o.drawOption = 0;
  TestWindow win(o);
  const int32_t w = win.Index();
  // Background cache: theme gradient with a lighter band, as a skin would paint it.
  FillGradientRect(win.background.graphics, RectF{0, 0, 421, 261},
                   ColorToArgb(RGB(38, 92, 160), 255), ColorToArgb(RGB(150, 196, 236), 255), 1);
  FillGradientRect(win.background.graphics, RectF{0, 150, 421, 111},
                   ColorToArgb(RGB(150, 196, 236), 255), ColorToArgb(RGB(236, 244, 252), 255), 1);
  gp::GdipFlush(win.background.graphics, Gdiplus::FlushIntentionSync);
  // Caption buttons where the container places them on a 420-pixel window.
  SkinCaptionButton close(kit), max(kit), min(kit), shirt(kit);
  close.CreateCaptionButton(win.hwnd, 373, 6, 39, 19, 4);
  max.CreateCaptionButton(win.hwnd, 345, 6, 28, 19, 8);
  min.CreateCaptionButton(win.hwnd, 317, 6, 28, 19, 16);
  shirt.CreateCaptionButton(win.hwnd, 289, 6, 28, 19, 64);
  TestControl panel(kit, ColorToArgb(RGB(255, 255, 255), 150));
  panel.Create(win.hwnd, 30, 60, 360, 150);
  // Compose the whole window, then the frame and its shadow.
  RectF all{0, 0, 420, 260};
  kit.RecomposeWindowArea(w, all, 0);
  kit.SendToControl(w, kit.FindControlIndex(w, close.GetControlId()), win.hwnd, WM_MOUSEMOVE, 0, 0, 1);
  kit.SendToControl(w, kit.FindControlIndex(w, max.GetControlId()), win.hwnd, WM_LBUTTONDOWN, 0, 0, 1);
  GpGraphics* g = win.back.graphics;
  RectF caption{30, 6, 250, 20};
  const bool dark = kit.IsAreaDark(w, caption);
  EXPECT_TRUE(dark);
  DrawSkinText(caption, g, "Kelvra 人事工资管理系统", kit.DefaultFont,
               ColorToArgb(dark ? RGB(255, 255, 255) : 0, 225), 3, 3, 0, 0, 3);
  DrawSkinText(RectF{30, 60, 360, 150}, g, "职工工资表  2026年12月", kit.DefaultFont,
               ColorToArgb(RGB(20, 40, 80), 255), 4, 0, 0, 0, 3);
  DrawSkinText(RectF{40, 180, 340, 20}, g, "保存(&S)  打印(&P)", kit.DefaultFont,
               ColorToArgb(RGB(20, 40, 80), 255), 4, 0, 1, 0x1000, 1);
  kit.DrawWindowBorder(w, all, 1);
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  GdiFlush();
  // What a layered window shows: the shadow is partly transparent, the content opaque.
  EXPECT_GT(Alpha(win.back.Pixel(3, 130)), 0);
  EXPECT_LT(Alpha(win.back.Pixel(3, 130)), 128);
  EXPECT_EQ(Alpha(win.back.Pixel(0, 130)), 0);
  EXPECT_GT(Alpha(win.back.Pixel(200, 130)), 200);

  // Save it over a light ground.
  GpBitmap* view = nullptr;
  gp::GdipCreateBitmapFromScan0(o.width, o.height, win.back.width * 4, PixelFormat32bppARGB,
                                reinterpret_cast<BYTE*>(win.back.bits), &view);
  GpBitmap* out = nullptr;
  gp::GdipCreateBitmapFromScan0(o.width, o.height, 0, PixelFormat32bppARGB, nullptr, &out);
  GpGraphics* og = nullptr;
  gp::GdipGetImageGraphicsContext(out, &og);
  gp::GdipGraphicsClear(og, 0xFFE8E8E8);
  gp::GdipDrawImageRectI(og, view, 0, 0, o.width, o.height);
  gp::GdipDeleteGraphics(og);
  const std::wstring path = AnsiToWide(std::string(KELVRA_BINARY_DIR) + "/skin_base_screenshot.png");
  EXPECT_EQ(gp::GdipSaveImageToFile(out, path.c_str(), &kPngEncoder, nullptr), GpOk);
  gp::GdipDisposeImage(out);
  gp::GdipDisposeImage(view);
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace kelvra::test
