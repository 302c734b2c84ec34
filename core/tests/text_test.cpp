/*
 * Pins the rules of the helpers for GBK texts: splitting, searching, trimming, cutting by bytes,
 * number conversion, rounding, random numbers, pinyin initials and capital amounts. Tables of
 * inputs with expected results drive the tests where a rule has many edges. The tests share only
 * two constant sample characters, whose trail bytes equal a separator, so a helper that scanned
 * plain bytes instead of whole characters would fail on them. GBK texts are turned into UTF-8 for
 * many of the failure messages.
 */
#include "core/text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/text/text_convert.h"

namespace kelvra {
namespace {

// The quotes keep an empty list, [], apart from a list with one empty piece, [''], a difference
// the split tests depend on.
std::string Show(const std::vector<std::string>& parts) {
  std::string out = "[";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ",";
    out += "'";
    out += GbkToUtf8(parts[i]);
    out += "'";
  }
  return out + "]";
}

// "\xB1\x7C" is a GBK character whose trail byte is "|"; "\x81\x5C" one whose trail byte is "\".
const std::string kBarTrail = "\xB1\x7C";
const std::string kSlashTrail = "\x81\x5C";

// Only the one empty piece after a final separator is dropped: "a!!" gives "a" and "", "!" gives a
// single "", and an empty text gives no piece at all. An empty separator leaves the text whole.
TEST(Text, SplitRule) {
  struct Case {
    std::string text, sep;
    std::vector<std::string> want;
  } cases[] = {
      {"", "|", {}},
      {"a", "|", {"a"}},
      {"a!b!", "!", {"a", "b"}},
      {"a!!b", "!", {"a", "", "b"}},
      {"!a", "!", {"", "a"}},
      {"!", "!", {""}},
      {"a!!", "!", {"a", ""}},
      {"k=", "=", {"k"}},
      {"k=a=b", "=", {"k", "a", "b"}},
      {"=v", "=", {"", "v"}},
      {"x&y", "&", {"x", "y"}},
      {"ab<>cd<>", "<>", {"ab", "cd"}},
      // A separator byte inside a two-byte character never splits.
      {"a|" + kBarTrail + "|b", "|", {"a", kBarTrail, "b"}},
      {kBarTrail, "|", {kBarTrail}},
      {"c:" + kSlashTrail + "\\d", "\\", {"c:" + kSlashTrail, "d"}},
      {"工资|人事", "|", {"工资", "人事"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.sep), c.want)
        << GbkToUtf8(c.text) << " got " << Show(SplitText(c.text, c.sep));
  }
}

// The byte split keeps every piece, also the empty one after a trailing separator; only the
// copying form gives nothing for an empty text.
TEST(Text, SplitAtByteKeepsEveryPiece) {
  struct Case {
    std::string text;
    char sep;
    std::vector<std::string> want;
  } cases[] = {
      {"", ',', {""}},
      {"a", ',', {"a"}},
      {"a,b,", ',', {"a", "b", ""}},
      {",", ',', {"", ""}},
      {"a|" + kBarTrail + "|b", '|', {"a", kBarTrail, "b"}},
      {"c:" + kSlashTrail + "\\d", '\\', {"c:" + kSlashTrail, "d"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (std::string_view piece : SplitAtByte(c.text, c.sep)) got.emplace_back(piece);
    EXPECT_EQ(got, c.want) << GbkToUtf8(c.text) << " got " << Show(got);
    EXPECT_EQ(SplitAtByteCopy(c.text, c.sep), c.text.empty() ? std::vector<std::string>() : c.want);
  }
}

TEST(Text, FindAndReplaceStayOnCharacterStarts) {
  // Results are byte offsets: byte 1 is the trail byte of the first character, so the real bar is
  // found at 2.
  EXPECT_EQ(FindText(kBarTrail + "|", "|"), 2u);
  // The third argument is the byte to start from; the bar at 2 lies before it.
  EXPECT_EQ(FindText("ab|cd|", "|", 3), 5u);
  EXPECT_EQ(FindText("abc", ""), std::string::npos);
  EXPECT_EQ(FindText("abc", "abcd"), std::string::npos);
  EXPECT_EQ(FindText("工资", "\xA4\xD7"), std::string::npos);  // bytes across two characters
  EXPECT_EQ(FindText("工资", "资"), 2u);
  EXPECT_EQ(FindLastText("a|b|c", "|"), 3u);
  EXPECT_EQ(FindLastText(kBarTrail, "|"), std::string::npos);
  EXPECT_EQ(ReplaceText("a|" + kBarTrail + "|", "|", "!"), "a!" + kBarTrail + "!");
  // Text put in is not searched again, or replacing "a" by "aa" would never end.
  EXPECT_EQ(ReplaceText("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
  EXPECT_EQ(JoinText({"a", "", "b"}, "|"), "a||b");
  EXPECT_EQ(JoinText({}, "|"), "");
}

TEST(Text, TrimAndBlanks) {
  const std::string wide = "\xA1\xA1";  // full-width space
  struct Case {
    std::string in, both, left, right, none;
  } cases[] = {
      {"", "", "", "", ""},
      {"  a b  ", "a b", "a b  ", "  a b", "ab"},
      {"\t\r\na\r\n", "a", "a\r\n", "\t\r\na", "a"},
      {wide + "工 资" + wide, "工 资", "工 资" + wide, wide + "工 资", "工资"},
      {"   ", "", "", "", ""},
      // "\xB0\xA1" is a character; its trail byte A1 with a following A1 is no full-width space.
      {"\xB0\xA1\xA1", "\xB0\xA1\xA1", "\xB0\xA1\xA1", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
  };
  // Tab, CR, LF, space and the full-width space all count as blanks. The trims work only at the
  // ends, while RemoveBlanks also takes out those inside.
  for (const auto& c : cases) {
    EXPECT_EQ(TrimText(c.in), c.both) << GbkToUtf8(c.in);
    EXPECT_EQ(TrimLeftText(c.in), c.left) << GbkToUtf8(c.in);
    EXPECT_EQ(TrimRightText(c.in), c.right) << GbkToUtf8(c.in);
    EXPECT_EQ(RemoveBlanks(c.in), c.none) << GbkToUtf8(c.in);
  }
}

TEST(Text, ByteLengthsAndSubstrings) {
  EXPECT_EQ(GbkCharCount("工资ab"), 4u);
  EXPECT_EQ(GbkCharCount(""), 0u);
  EXPECT_EQ(GbkCharCount("\xB9"), 1u);  // a lone lead byte at the end
  EXPECT_EQ(GbkLeft("工资管理", 8), "工资管理");
  EXPECT_EQ(GbkLeft("工资管理", 5), "工资");  // the cut character is left out
  // The limit is in bytes: 2 would cut the first Chinese character in half, so just the "a" before
  // it is returned.
  EXPECT_EQ(GbkLeft("a工资", 2), "a");
  EXPECT_EQ(GbkLeft("abc", 10), "abc");
  // The start counts from 0. A length past the end is cut to what is there, and a start past the
  // end gives an empty text.
  EXPECT_EQ(ByteMid("abcdef", 2, 3), "cde");
  EXPECT_EQ(ByteMid("abcdef", 4, 10), "ef");
  EXPECT_EQ(ByteMid("abc", 5, 1), "");
  EXPECT_EQ(ByteRight("abcdef", 2), "ef");
  EXPECT_EQ(ByteRight("ab", 5), "ab");
}

TEST(Text, NumbersAsText) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {100, "100"},
               {1.5, "1.5"},
               {-0.25, "-0.25"},
               {0.1 + 0.2, "0.3"},
               {123456789012, "123456789012"},
               {1e20, "1e+20"},
               {2.62, "2.62"}};
  // 0.1 + 0.2 is stored as 0.30000000000000004, so fewer than 17 significant digits are written;
  // 123456789012 shows that at least 12 are. Negative zero loses its sign.
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.v), c.text) << c.v;

  struct Parse {
    const char* text;
    double v;
  } parses[] = {{"", 0},
                {"12abc", 12},
                {"  3.5", 3.5},
                {"-2", -2},
                {"+7", 7},
                {"abc", 0},
                {".5", 0.5},
                {"1e3", 1000},
                {"1e", 1},
                {"inf", 0},
                {"nan", 0},
                {"-", 0},
                {"1,000", 1},
                {"\xA1\xA1"
                 "8",
                 8},
                {"1e999", 0},
                {"0012.50", 12.5}};
  // Leading blanks are skipped and the longest number at the front counts: "1e" gives 1 and
  // "1,000" stops at the comma. No number, "inf", "nan" and an overflow such as "1e999" give 0.
  for (const auto& p : parses) EXPECT_EQ(TextToNumber(p.text), p.v) << p.text;
  EXPECT_EQ(TextToInteger("12.9"), 12);
  EXPECT_EQ(TextToInteger("-12.9"), -12);
  EXPECT_EQ(TextToInteger(""), 0);
  // A value too large is held at the upper limit; a plain cast from double would be undefined
  // here.
  EXPECT_EQ(TextToInteger("99999999999999999999"), INT64_MAX);
}

TEST(Text, RoundingIsHalfAwayFromZero) {
  struct Case {
    double v;
    int decimals;
    double want;
    const char* fixed;
  } cases[] = {
      {2.005, 2, 2.01, "2.01"}, {-2.005, 2, -2.01, "-2.01"},
      {2.5, 0, 3, "3"},         {-2.5, 0, -3, "-3"},
      {1.004, 2, 1, "1.00"},    {0.125, 2, 0.13, "0.13"},
      {9.995, 2, 10, "10.00"},  {0, 2, 0, "0.00"},
      {-0.001, 2, 0, "0.00"},   {1234.5, -1, 1230, "1235"},
      {1235, -1, 1240, "1235"}, {0.0049, 2, 0, "0.00"},
      {0.005, 2, 0.01, "0.01"}, {123456.785, 2, 123456.79, "123456.79"},
      {1e-7, 3, 0, "0.000"},
  };
  // 2.005 is stored slightly below its decimal value, and times 100 it is 200.49999999999997, so
  // plain rounding would give 2.00 instead of 2.01. With -1 decimals RoundTo rounds to tens,
  // 1234.5 to 1230, whereas FormatFixed writes the nearest whole number, "1235".
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(RoundTo(c.v, c.decimals), c.want) << c.v << " " << c.decimals;
    EXPECT_EQ(FormatFixed(c.v, c.decimals), c.fixed) << c.v << " " << c.decimals;
  }
  // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(RoundTo(-0.001, 2)));
}

TEST(Text, RandomStaysInRange) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = RandomInRange(1, 6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    seen.insert(v);
  }
  // Both ends belong to the range. With even draws, the chance that a given value is missing after
  // 2000 of them is about 10^-158.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(RandomInRange(4, 4), 4);
  // Bounds given in the wrong order still yield a value between them.
  const int v = RandomInRange(9, 3);
  EXPECT_TRUE(v >= 3 && v <= 9);
}

TEST(Text, PinyinInitials) {
  struct Case {
    const char* ch;
    const char* want;
  } cases[] = {{"张", "Z"}, {"王", "W"}, {"李", "L"}, {"陈", "C"}, {"刘", "L"},     {"黄", "H"},
               {"孙", "S"}, {"钱", "Q"}, {"阿", "A"}, {"芭", "B"}, {"座", "Z"},     {"哦", "O"},
               {"啪", "P"}, {"然", "R"}, {"挖", "W"}, {"压", "Y"}, {"期", "Q"},     {"a", "A"},
               {"Q", "Q"},  {"1", ""},   {"", ""},    {"，", ""},  {"\xD8\xA1", ""}};
  // The first-level characters of GB 2312 are sorted by pinyin and yield an initial; D8 A1 opens
  // the second level, sorted by radical, and yields nothing.
  for (const auto& c : cases) EXPECT_EQ(PinyinInitial(c.ch), c.want) << GbkToUtf8(c.ch);
  // Unlike the single-character form, which gives nothing for "1", this one keeps the digit.
  EXPECT_EQ(PinyinInitials("张三丰a1"), "ZSFA1");
}

TEST(Text, ChineseCapitalAmounts) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      {0, "零元整"},
      {123.45, "壹佰贰拾叁元肆角伍分"},
      {1, "壹元整"},
      {10, "壹拾元整"},
      {1001, "壹仟零壹元整"},
      {1010.5, "壹仟零壹拾元伍角"},
      {10000, "壹万元整"},
      {100100, "壹拾万零壹佰元整"},
      {105000, "壹拾万伍仟元整"},
      {100000001, "壹亿零壹元整"},
      {20000.06, "贰万元零陆分"},
      {0.45, "肆角伍分"},
      {0.05, "伍分"},
      {-5.2, "负伍元贰角"},
      {2.005, "贰元零壹分"},
  };
  // A gap between digits gives one 零, as in 1001, but 105000 has none because the thousands are
  // filled. 整 ends an amount without 角 and 分. In 20000.06 the missing 角 becomes 零, while 0.05 has
  // no 元 part and starts at 分. 2.005 is first rounded to 2.01.
  for (const auto& c : cases) {
    EXPECT_EQ(GbkToUtf8(ChineseCapitalAmount(c.v)), GbkToUtf8(c.want)) << c.v;
  }
}

}  // namespace
}  // namespace kelvra
