// Pure rules of the toolkit base: colours, rectangles, mnemonics, caption cells, text centring.
#include <gtest/gtest.h>

#include "skin/base/caption_button.h"
#include "skin/base/drawing.h"
#include "skin/base/skin_kit.h"
#include "skin/base/skin_types.h"

namespace kelvra {
namespace {

// A COLORREF keeps red in its low byte while ARGB keeps blue there, so the outer colour bytes
// trade places. RGB(86, 52, 18) is 0x00123456 and becomes 0xC8563412 with alpha 200 (0xC8).
TEST(BaseTypes, ColorToArgb) {
  struct Case { uint32_t rgb; int alpha; uint32_t want; };
  const Case cases[] = {
      {0x000000FF, 255, 0xFEFF0000},  // pure red, alpha 255 stored as 254
      {0x00FFFFFF, 254, 0xFEFFFFFF},  // default alpha
      {0x00FFFFFF, 0, 0x00FFFFFF},
      {RGB(86, 52, 18), 200, 0xC8563412},
      {0xAB123456, 10, 0x0A563412},   // top byte of the COLORREF never shows
  };
  for (const Case& c : cases) EXPECT_EQ(ColorToArgb(c.rgb, c.alpha), c.want) << std::hex << c.rgb;
  EXPECT_EQ(ColorToArgb(0x00FFFFFF), 0xFEFFFFFFu);
  uint8_t a = 0;
  // The way back takes alpha as it stands: 255 stays 255, although ColorToArgb stores 254 for it.
  EXPECT_EQ(ConvertArgbToColorRef(0xFF336699, &a), 0x00996633u);
  EXPECT_EQ(a, 255);
}

TEST(BaseTypes, IsColourDark) {
  struct Case { int r, g, b; bool dark; };
  // The cases follow a vote of the channels, not their average: a colour is light when two or more
  // channels reach 126. 126, 126, 0 averages 84 and is light; 125, 125, 255 averages 168 and is
  // dark.
  const Case cases[] = {{126, 126, 0, false}, {125, 125, 255, true}, {200, 30, 200, false},
                        {255, 255, 255, false}, {0, 0, 0, true}, {128, 128, 128, false},
                        {125, 255, 125, true}, {255, 0, 0, true}};
  for (const Case& c : cases) {
    uint32_t argb = 0x80000000u | (c.r << 16) | (c.g << 8) | c.b;
    EXPECT_EQ(IsColourDark(argb), c.dark) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(BaseTypes, RectangleRules) {
  EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {10, 0, 10, 10}));
  EXPECT_TRUE(RectsOverlap({0, 0, 10, 10}, {9.5f, 0, 10, 10}));
  EXPECT_FALSE(RectsOverlap({0, 0, 0, 10}, {0, 0, 10, 10}));
  EXPECT_FALSE(RectsOverlap({0, 0, 10, 10}, {0, 10, 10, 10}));
  EXPECT_TRUE(RectsOverlap({5, 5, 1, 1}, {0, 0, 10, 10}));
  // Right and bottom are summed first and cut afterwards: 10.9 + 5.5 = 16.4 gives 16, and 3.2 +
  // 4.9 = 8.1 gives 8. Cutting the parts first would give 15 and 7.
  EXPECT_EQ(ToWin32Rect({10.9f, 3.2f, 5.5f, 4.9f}), (RectI{10, 3, 16, 8}));
  RectI r = ToWin32Rect({-0.5f, 0, 1, 1});
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 0);
  // Here position and size are cut separately, so the right edge lands at 10 + 20 = 30, where
  // ToWin32Rect would give 31 from 31.6.
  PixelRect p = ToPixelRect({10.9f, 5.5f, 20.7f, 8.2f});
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 5);
  EXPECT_EQ(p.width, 20);
  EXPECT_EQ(p.height, 8);
  RectF v{1, 1, 5, 5};
  AdjustRectF(2, 3, 0, 0, v);
  EXPECT_EQ(v, (RectF{3, 4, 5, 5}));
  RectF target;
  RectF copy = MakeRectF(1, 2, 3, 4, target);
  EXPECT_EQ(target, (RectF{1, 2, 3, 4}));
  EXPECT_EQ(copy, target);
  EXPECT_NE(&copy, &target);
}

TEST(BaseTypes, MnemonicCode) {
  EXPECT_EQ(MnemonicCode("&Save"), 83);
  EXPECT_EQ(MnemonicCode("Save"), std::nullopt);
  EXPECT_EQ(MnemonicCode("Save&"), 0);
  // A doubled ampersand is no escape: the byte after the first one is the second, code 38.
  EXPECT_EQ(MnemonicCode("&&x"), 38);
  int lead = *MnemonicCode("&保存");
  EXPECT_GE(lead, 129);
  EXPECT_LE(lead, 254);
  EXPECT_EQ(lead, static_cast<unsigned char>(std::string("保")[0]));
  EXPECT_EQ(MnemonicCode("保存(&W)"), 'W');
}

TEST(BaseTypes, CaptionButtonCells) {
  struct Case { int id; bool max; float normal, hover, pressed, width; };
  // Each button has three cells side by side, 29 apart (28 wide plus a gap of 1), so a group takes
  // 87: 120, 207, 294 and on. Id 4 differs with cells 39 wide and 40 apart. Id 8 has two groups,
  // and the max flag picks between them.
  const Case cases[] = {{4, false, 0, 40, 80, 39},     {8, false, 120, 149, 178, 28},
                        {8, true, 207, 236, 265, 28},  {16, false, 294, 323, 352, 28},
                        {32, false, 381, 410, 439, 28}, {64, false, 468, 497, 526, 28},
                        {128, false, 555, 584, 613, 28}, {256, true, 642, 671, 700, 28}};
  for (const Case& c : cases) {
    RectF n = CaptionButtonCell(c.id, CaptionLook::Normal, c.max);
    EXPECT_EQ(n, (RectF{c.normal, 2, c.width, 19})) << c.id;
    EXPECT_EQ(CaptionButtonCell(c.id, CaptionLook::Hover, c.max).x, c.hover) << c.id;
    EXPECT_EQ(CaptionButtonCell(c.id, CaptionLook::Pressed, c.max).x, c.pressed) << c.id;
  }
  EXPECT_EQ(CaptionButtonCell(2, CaptionLook::Normal, false).width, 0);
  EXPECT_EQ(CaptionButtonCell(512, CaptionLook::Hover, false).width, 0);
}

TEST(BaseTypes, TextCentringAndGlowSizes) {
  // The text height is cut to 13 before centring, so the top is (40 - 13) / 2 = 13.5; centring
  // with 13.6 would give 13.2.
  EXPECT_EQ(CentredTextRect({0, 0, 100, 40}, 13.6f), (RectF{0, 13.5f, 100, 13}));
  GlowGeometry g = GlowGeometryFor({10, 10, 60, 14});
  EXPECT_EQ(g.bigWidth, 62);
  EXPECT_EQ(g.bigHeight, 16);
  EXPECT_EQ(g.smallWidth, 20);
  EXPECT_EQ(g.smallHeight, 5);
  EXPECT_EQ(g.dest, (RectF{8, 8, 62, 17}));
}

TEST(BaseTypes, TextConversion) {
  std::wstring ascii = AnsiToWide("abc");
  EXPECT_EQ((ascii.size() + 1) * 2, 8u);  // 2 x (k + 1) bytes with the NUL
  std::wstring chinese = AnsiToWide("工资");
  EXPECT_EQ((chinese.size() + 1) * 2, 6u);
  EXPECT_EQ(chinese, L"\u5de5\u8d44");
  EXPECT_EQ(WideToAnsi(chinese.c_str()), "工资");
  EXPECT_EQ(WideToAnsi(AnsiToWide("宋体 Tahoma").c_str()), "宋体 Tahoma");
  EXPECT_TRUE(AnsiToWide("").empty());
  EXPECT_EQ(WideToAnsi(nullptr), "");
}

TEST(BaseTypes, SubroutinesAndTexts) {
  // Each argument fills its own decimal place, so a swapped or shifted one changes the result.
  SkinSubroutine four = [](const SubroutineArgs& a) {
    return static_cast<int32_t>(a[0] * 1000 + a[1] * 100 + a[2] * 10 + a[3]);
  };
  EXPECT_EQ(CallSubroutine(four, {1, 2, 3, 4}), 1234);
  EXPECT_EQ(CallSubroutine(four, {5}), 5000);  // values left out are 0
  EXPECT_EQ(CallSubroutine(SkinSubroutine{}, {1, 2}), 0);

  std::optional<std::string> field = std::string("old");
  AssignText(std::string(), field);
  EXPECT_FALSE(field.has_value());
  std::optional<std::string> source = std::string("保存");
  AssignText(source, field);
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(*field, "保存");
  EXPECT_NE(field->data(), source->data());
  // Assigning a field to itself must keep the text; clearing the target before reading the source
  // would lose it.
  AssignText(field, field);
  EXPECT_EQ(*field, "保存");
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(BaseTypes, ByteSetsAndGuids) {
  EXPECT_EQ(JoinByteArrays({"", std::string_view("\x01\x02\x03\x04", 4)}), std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(JoinByteArrays({"", ""}), "");
  EXPECT_EQ(JoinByteArrays({"ab", "", "c"}), "abc");
  EXPECT_EQ(GetByteArrayLength(""), 0u);
  GUID time = GuidFromText("{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}");
  EXPECT_EQ(time.Data1, 0x6AEDBD6Du);
  EXPECT_EQ(time.Data4[7], 0x72);
  // Text that does not parse is reported through a zero Data1, not an exception.
  GUID bad = GuidFromText("not a guid");
  EXPECT_EQ(bad.Data1, 0u);
}

}  // namespace
}  // namespace kelvra
