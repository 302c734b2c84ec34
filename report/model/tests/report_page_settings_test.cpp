#include "report/model/report_page_settings.h"

#include <gtest/gtest.h>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

TEST(PageSettings, NormalisesToTenValues) {
  auto d = NormalizePageSettings(kDefaultPageSettingsText);
  ASSERT_EQ(d.size(), 10u);
  EXPECT_EQ(d[7], "A4");
  EXPECT_EQ(d[9], "29.7");

  auto cut = NormalizePageSettings("20,20,15,15,8,5,0,A4");
  ASSERT_EQ(cut.size(), 10u);
  EXPECT_EQ(cut[8], "");
  EXPECT_EQ(cut[9], "");

  auto twelve = NormalizePageSettings("1,2,3,4,5,6,1,B5,17.6,25.0,x,y");
  ASSERT_EQ(twelve.size(), 10u);
  EXPECT_EQ(twelve[9], "25.0");

  auto empty = NormalizePageSettings("");
  EXPECT_EQ(empty, std::vector<std::string>(10));
  EXPECT_EQ(PageSettingsOrDefault("")[7], "A4");

  auto chinese = NormalizePageSettings("1,1,1,1,1,1,0,信纸,10,10");
  EXPECT_EQ(GbkToUtf8(chinese[7]), GbkToUtf8("信纸"));
}

TEST(PageSettings, NumbersOfValues) {
  EXPECT_EQ(PageSettingNumber(""), 0);
  EXPECT_EQ(PageSettingNumber("12abc"), 12);
  EXPECT_EQ(PageSettingNumber(" 1.5"), 1.5);
  EXPECT_EQ(PageSettingNumber("默认"), 0);
  EXPECT_EQ(PageSettingNumber("inf"), 0);
  EXPECT_EQ(PageSettingNumber("0x10"), 0);
}

TEST(PageSettings, DefaultTextOnThePrinter) {
  Report r;
  ApplyPrinterSettings(r, NormalizePageSettings(kDefaultPageSettingsText));
  EXPECT_DOUBLE_EQ(r.printer.leftMargin, 2.0);
  EXPECT_DOUBLE_EQ(r.printer.rightMargin, 2.0);
  EXPECT_DOUBLE_EQ(r.printer.topMargin, 1.5);
  EXPECT_DOUBLE_EQ(r.printer.bottomMargin, 1.5);
  EXPECT_EQ(r.printer.orientation, 1);
  EXPECT_EQ(r.printer.paperName, "A4");
  EXPECT_NE(r.printer.paperKind, kPaperKindCustom);
  EXPECT_DOUBLE_EQ(r.printer.paperWidth, 21.0);
  EXPECT_DOUBLE_EQ(r.printer.paperLength, 29.7);
  EXPECT_DOUBLE_EQ(r.printer.PageWidth(), 21.0);
}

TEST(PageSettings, CustomPaper) {
  Report r;
  ApplyPrinterSettings(r, NormalizePageSettings("10,10,10,10,8,5,1,自定义,25.5,30"));
  EXPECT_DOUBLE_EQ(r.printer.leftMargin, 1.0);
  EXPECT_DOUBLE_EQ(r.printer.bottomMargin, 1.0);
  EXPECT_EQ(r.printer.orientation, 2);
  EXPECT_EQ(r.printer.paperKind, kPaperKindCustom);
  EXPECT_DOUBLE_EQ(r.printer.paperWidth, 25.5);
  EXPECT_DOUBLE_EQ(r.printer.paperLength, 30);
  // Landscape: the page is 30 wide and 25.5 high.
  EXPECT_DOUBLE_EQ(r.printer.PageWidth(), 30);
  EXPECT_DOUBLE_EQ(r.printer.PageHeight(), 25.5);
}

TEST(PageSettings, NamedPaperKeepsItsOwnSize) {
  struct Case {
    const char* text;
    double pageWidth, pageHeight;
  } cases[] = {
      // "默认" stored by the dialog for a paper it did not know: never a 0 x 0 page.
      {"20,20,15,15,8,5,0,A3,默认,默认", 29.7, 42.0},
      // The default text cut after its paper name: sizes empty, the paper's own size holds.
      {"20,20,15,15,8,5,0,A4", 21.0, 29.7},
      // Sizes of another paper left in the boxes do not change a named paper.
      {"20,20,15,15,8,5,0,B5,21.0,29.7", 17.6, 25.0},
      {"20,20,15,15,8,5,1,Letter,0,0", 27.94, 21.59},
      // A name the engine does not know takes the stored size when it is a real one...
      {"20,20,15,15,8,5,0,Executive,18.4,26.7", 18.4, 26.7},
      // ...and A4 when it is not.
      {"20,20,15,15,8,5,0,Executive,默认,默认", 21.0, 29.7},
      // The custom paper with sizes that are no numbers keeps the printer's size.
      {"20,20,15,15,8,5,0,自定义,abc,0", 21.0, 29.7},
      // Orientation out of range is portrait; negative margins are 0.
      {"-5,20,15,15,8,5,7,A5,,", 14.8, 21.0},
  };
  for (const auto& c : cases) {
    Report r;
    ApplyPrinterSettings(r, NormalizePageSettings(c.text));
    EXPECT_NEAR(r.printer.PageWidth(), c.pageWidth, 1e-9) << GbkToUtf8(c.text);
    EXPECT_NEAR(r.printer.PageHeight(), c.pageHeight, 1e-9) << GbkToUtf8(c.text);
    EXPECT_GE(r.printer.leftMargin, 0);
  }
}

TEST(PageSettings, PaperTableLookUps) {
  std::string w, h;
  EXPECT_TRUE(PaperSizeTexts("Letter", true, &w, &h));
  EXPECT_EQ(w, "27.94");
  EXPECT_EQ(h, "21.59");
  EXPECT_TRUE(PaperSizeTexts("Ledger", false, &w, &h));
  EXPECT_EQ(w, "43.18");
  EXPECT_EQ(h, "27.94");
  EXPECT_TRUE(PaperSizeTexts("A4 Small", false, &w, &h));
  EXPECT_EQ(w, "20.99");
  EXPECT_TRUE(PaperSizeTexts("自定义", false, &w, &h));
  EXPECT_EQ(w, "21.0");
  EXPECT_EQ(h, "29.7");
  EXPECT_TRUE(PaperSizeTexts("8K", false, &w, &h));
  EXPECT_EQ(h, "42.2");
  // Exact comparison: case and blanks count.
  EXPECT_FALSE(PaperSizeTexts("a4", false, &w, &h));
  EXPECT_EQ(GbkToUtf8(w), GbkToUtf8("默认"));
  EXPECT_FALSE(PaperSizeTexts(" A4", false, &w, &h));
  double pw, pl;
  EXPECT_TRUE(LookUpPaperSize("B4", &pw, &pl));
  EXPECT_DOUBLE_EQ(pw, 25.0);
  EXPECT_DOUBLE_EQ(pl, 35.3);
}

TEST(PageSettings, JoinAndBlanks) {
  EXPECT_EQ(JoinTexts({"80", "60", "100"}, ","), "80,60,100");
  EXPECT_EQ(JoinTexts({"80", ""}, ","), "80, ");
  EXPECT_EQ(JoinTexts({}, ","), "");
  EXPECT_EQ(RemoveAllBlanks("1 5,2\t0"), "15,20");
  EXPECT_EQ(GbkToUtf8(RemoveAllBlanks("职工　花名册 ")), GbkToUtf8("职工花名册"));
}

TEST(PageSettings, ValidationBeforeStoring) {
  std::string msg;
  EXPECT_TRUE(ValidatePageSettings(NormalizePageSettings(kDefaultPageSettingsText), &msg));
  EXPECT_TRUE(ValidatePageSettings(NormalizePageSettings("20,20,15,15,8,5,0,A3,默认,默认"), &msg));
  EXPECT_FALSE(ValidatePageSettings(NormalizePageSettings("2a,20,15,15,8,5,0,A4,21,29.7"), &msg));
  EXPECT_FALSE(msg.empty());
  EXPECT_FALSE(ValidatePageSettings(NormalizePageSettings("-1,20,15,15,8,5,0,A4,21,29.7"), &msg));
  EXPECT_FALSE(
      ValidatePageSettings(NormalizePageSettings("20,20,15,15,8,5,0,自定义,0,29.7"), &msg));
  EXPECT_FALSE(
      ValidatePageSettings(NormalizePageSettings("20,20,15,15,8,5,0,自定义,默认,默认"), &msg));
  EXPECT_TRUE(
      ValidatePageSettings(NormalizePageSettings("20,20,15,15,8,5,0,自定义,25.5,30"), &msg));
}

}  // namespace
}  // namespace kelvra
