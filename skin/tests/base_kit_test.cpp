// Kit start-up, fonts, window class and the window-table lookups, under Wine.
#include <iostream>

#include "core/text/text_convert.h"
#include "skin/tests/base_fixture.h"

namespace kelvra::test {
namespace {

// The GDI+ status is dropped, so the start value matters: if the call fails without writing, the
// result is 0, which matches neither 12 nor 20 in the checks.
float FontSize(GpFont* f) {
  float s = 0;
  gp::GdipGetFontSize(f, &s);
  return s;
}
// Starts at -1 because 0 is a real answer, the regular style. A failed query must not pass for it.
int FontStyle(GpFont* f) {
  INT s = -1;
  gp::GdipGetFontStyle(f, &s);
  return s;
}

TEST(BaseKit, StartUpState) {
  SkinKit& kit = BaseKit();
  EXPECT_NE(kit.GdiplusToken, 0u);
  EXPECT_EQ(kit.DefaultTimerInterval, 80);
  EXPECT_GE(kit.OsMajorVersion, 5);
  ASSERT_NE(kit.DefaultFont, nullptr);
  EXPECT_EQ(FontSize(kit.DefaultFont), 12.0f);
  EXPECT_EQ(FontStyle(kit.DefaultFont), 0);
  EXPECT_FALSE(GetFontFamilyName(kit.DefaultFont).empty());
  std::cout << "default font family: " << GbkToUtf8(GetFontFamilyName(kit.DefaultFont)) << "\n";
  EXPECT_EQ(GetFontFamilyName(nullptr), "");
  // The strip is 3 cells of 39 + 1 columns and 21 cells of 28 + 1 columns: 120 + 609 = 729.
  EXPECT_EQ(kit.CaptionSprite.GetImageWidth(), 729);
  EXPECT_EQ(kit.CaptionSprite.GetImageHeight(), 20);
  EXPECT_TRUE(kit.WindowTable.empty() || kit.WindowTable.size() < 3);
  // The strip's top row is transparent and row 1 carries the faint shadow line.
  EXPECT_EQ(Alpha(kit.CaptionSprite.GetImagePixel(10, 0)), 0);
  EXPECT_GT(Alpha(kit.CaptionSprite.GetImagePixel(10, 1)), 0);
  EXPECT_EQ(Alpha(kit.CaptionSprite.GetImagePixel(39, 10)), 0);  // column between cells
}

TEST(BaseKit, CaptionStripLayout) {
  const SkinImage& strip = BaseKit().CaptionSprite;
  // One transparent column after every cell: 3 close cells 39 wide, then 21 cells 28 wide.
  std::vector<int> gaps = {39, 79, 119};
  // The 28-wide cells repeat every 29 columns from 120, and the gap follows the cell's 28. k = 0
  // gives 148, and k = 20 gives 728, the last column of the strip.
  for (int k = 0; k < 21; ++k) gaps.push_back(120 + 29 * k + 28);
  for (int x : gaps) {
    for (int y = 0; y < 20; ++y) ASSERT_EQ(Alpha(strip.GetImagePixel(x, y)), 0) << x << "," << y;
  }
  for (int x = 0; x < 729; ++x) ASSERT_EQ(Alpha(strip.GetImagePixel(x, 0)), 0) << x;
  EXPECT_NEAR(Alpha(strip.GetImagePixel(2, 1)), 30, 2);
  // Normal cells: a faint white line on row 2; hover and pressed: coloured tiles fading down.
  uint32_t normal = strip.GetImagePixel(2, 2);
  EXPECT_NEAR(Alpha(normal), 80, 3);
  EXPECT_EQ(Rgb(normal), 0xFFFFFFu);
  // Both samples lie 2 columns inside a second cell: the close cells start at 0, 40 and 80, the
  // narrow ones at 120, 149 and so on.
  uint32_t closeHover = strip.GetImagePixel(42, 10), blueHover = strip.GetImagePixel(151, 10);
  EXPECT_GT(Red(closeHover), Blue(closeHover));
  EXPECT_GT(Blue(blueHover), Red(blueHover));
  EXPECT_GT(Alpha(strip.GetImagePixel(42, 4)), Alpha(strip.GetImagePixel(42, 18)));
  EXPECT_EQ(Alpha(strip.GetImagePixel(2, 12)), 0);  // normal ground is transparent
  // A white glyph in the middle of each normal cell's row band.
  for (int x0 : {0, 120, 207, 294, 381, 468, 555, 642}) {
    // The starts after 0 are 87 apart, three cells of 29, so each names the first cell of a group
    // of three.
    int white = 0;
    const int w = x0 == 0 ? 39 : 28;
    for (int y = 4; y < 19; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        uint32_t p = strip.GetImagePixel(x, y);
        // The comparison adds 0 or 1. The alpha limit of 200 keeps faint white, such as the row 2
        // line at about 80, out of the glyph count.
        white += Alpha(p) > 200 && Rgb(p) == 0xFFFFFFu;
      }
    EXPECT_GT(white, 6) << x0;
  }
}

TEST(BaseKit, SecondStartAndWindowClass) {
  SkinKit second;
  second.StartSkinKit();  // its class registration is refused without consequence
  EXPECT_NE(second.DefaultFont, nullptr);
  // Holds even if this test runs alone: the start above has registered the name or found it taken,
  // and a module cannot register one class name twice.
  EXPECT_FALSE(RegisterSkinWindowClass(SkinClassWindowProc));
  HWND box = CreateWindowExW(0, kSkinWindowClassName, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(box, nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), kSkinWindowClassName, &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
  // Win32 takes a system colour plus 1 in place of a brush handle, so that colour 0 is not
  // mistaken for no brush.
  EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(SendMessageW(box, WM_GETTEXTLENGTH, 0, 0), 0);
  DestroyWindow(box);
}

TEST(BaseKit, Fonts) {
  SkinKit& kit = BaseKit();
  // An unknown family falls back to that of the default font, while the requested size and style
  // are kept. The caller owns the font and deletes it.
  GpFont* bold = kit.CreateFontByName("NoSuchFamilyAnywhere", 20, 1);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(FontSize(bold), 20.0f);
  EXPECT_EQ(FontStyle(bold), 1);
  EXPECT_EQ(GetFontFamilyName(bold), GetFontFamilyName(kit.DefaultFont));
  gp::GdipDeleteFont(bold);
  std::string face = kit.GetSystemFontName();
  EXPECT_FALSE(face.empty());
  EXPECT_NE(face, "Tahoma");
  // A kit without a default font yet finds no fallback family.
  SkinKit fresh;
  EXPECT_EQ(fresh.CreateFontByName("NoSuchFamilyAnywhere", 12), nullptr);
}

TEST(BaseKit, Lookups) {
  SkinKit empty;
  // Positions count from 1, which leaves 0 free to mean "not found".
  EXPECT_EQ(empty.FindWindowIndex(reinterpret_cast<HWND>(1)), 0);
  EXPECT_EQ(empty.CheckWindowIndex(1), 0);
  EXPECT_EQ(empty.GetWindowField(1, WordFocusedControl), 0);

  SkinKit& kit = BaseKit();
  TestWindow a, b;
  // b is created after a, so its position is the last one and wb + 1 must be refused below.
  const int32_t wb = b.Index();
  EXPECT_EQ(kit.FindWindowIndex(b.hwnd), wb);
  EXPECT_EQ(kit.CheckWindowIndex(wb), 1);
  EXPECT_EQ(kit.CheckWindowIndex(wb + 1), 0);
  EXPECT_EQ(kit.CheckWindowIndex(0), 0);
  EXPECT_EQ(kit.CheckWindowIndex(-1), 0);
  // An explicit control position of 0 is refused even for a valid window. Leaving the argument out
  // checks the window alone.
  EXPECT_EQ(kit.CheckWindowIndex(wb, 0), 0);
  EXPECT_EQ(kit.CheckWindowIndex(wb, 1), 0);  // empty control list
  EXPECT_EQ(kit.FindControlIndex(wb, 1), 0);

  TestControl c1(kit), c2(kit);
  c1.Create(b.hwnd, 0, 0, 10, 10);
  c2.Create(b.hwnd, 0, 0, 10, 10);
  EXPECT_EQ(kit.CheckWindowIndex(wb, 2), 1);
  EXPECT_EQ(kit.CheckWindowIndex(wb, 3), 0);
  // Two records with the same id: the lower position answers.
  b.Record().controls[1].controlId = 1;
  // controls[1] is position 2, since the vector counts from 0 and the lookups from 1. With both
  // ids equal to 1, the answer is position 1.
  EXPECT_EQ(kit.FindControlIndex(wb, 1), 1);
  // The id goes back to 2 because the WordControlId read further down expects it.
  b.Record().controls[1].controlId = 2;

  b.object.focusedControl = 2;
  // The kit reads and writes the live object: a value stored directly is seen here, and the
  // setter's value shows in the object. Setters return 1, or 0 when the position does not exist.
  EXPECT_EQ(kit.GetWindowField(wb, WordFocusedControl), 2);
  EXPECT_EQ(kit.SetWindowField(wb, WordFocusCues, 1), 1);
  EXPECT_EQ(b.object.focusCues, 1);
  EXPECT_EQ(kit.SetWindowField(wb + 1, WordFocusCues, 1), 0);
  EXPECT_EQ(kit.GetControlField(wb, 2, WordControlId), 2);
  EXPECT_EQ(kit.SetControlField(wb, 2, WordDisabled, 1), 1);
  EXPECT_EQ(c2.disabled, 1);
  EXPECT_EQ(kit.GetControlField(wb, 3, WordControlId), 0);
  EXPECT_EQ(kit.SetControlField(wb, 3, WordDisabled, 1), 0);
  EXPECT_EQ(kit.GetControlField(wb, 1, WordUpdatesEnabled), 1);
}

TEST(BaseKit, WindowIcon) {
  TestWindow w;
  EXPECT_EQ(GetWindowIcon(w.hwnd), nullptr);
  // A stock icon loaded without an instance is shared by the system, so it is not destroyed here.
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  SendMessageW(w.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  EXPECT_EQ(GetWindowIcon(w.hwnd), icon);
}

}  // namespace
}  // namespace kelvra::test
