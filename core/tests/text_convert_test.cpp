#include "core/text/text_convert.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(TextConvert, GbkLiteralsAreGbkBytes) {
  // Narrow literals are compiled to GBK.
  EXPECT_EQ(std::string("工资"), std::string("\xB9\xA4\xD7\xCA"));
}

TEST(TextConvert, RoundTripsThroughUtf16) {
  const std::string samples[] = {"",       "abc",         "工资管理", "系统正在运行！不能重复启动",
                                 "a|b\\c", "2024年3月5日"};
  for (const auto& s : samples) {
    EXPECT_EQ(Utf16ToGbk(GbkToUtf16(s)), s) << GbkToUtf8(s);
  }
  EXPECT_EQ(GbkToUtf16("工资"), u"工资");
  EXPECT_EQ(GbkToUtf8("工资"), "\xE5\xB7\xA5\xE8\xB5\x84");
}

TEST(TextConvert, BadBytesDoNotThrowOrLoop) {
  std::string bad = "\xB9";  // a lead byte alone
  EXPECT_FALSE(GbkToUtf16(bad).empty());
  // A byte that starts no character becomes U+FFFD; the ASCII byte after it is kept.
  struct Case {
    std::string gbk;
    std::u16string want;
  } cases[] = {
      {"\xB9", u"\uFFFD"},
      {"a\xB9", u"a\uFFFD"},
      {"\xB9 x", u"\uFFFD x"},
      {"\xB9\x7F", u"\uFFFD\x7F"},  // 7F is no trail byte
      {"\xB9\r\n\xB9\xA4", u"\uFFFD\r\n\u5DE5"},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf16(c.gbk), c.want) << GbkToUtf8(c.gbk);
  EXPECT_EQ(Utf16ToGbk(u"\U0001F600"), Utf16ToGbk(u"\U0001F600"));  // no crash
  // Cut or damaged UTF-8 sequences: U+FFFD, and the bytes after them are kept.
  struct Utf8Case {
    std::string utf8;
    std::u16string want;
  } utf8Cases[] = {
      {"\xC3", u"\uFFFD"},
      {"\xC3"
       "A",
       u"\uFFFD"
       "A"},
      {"\xE5\xB7"
       "x",
       u"\uFFFD\uFFFD"
       "x"},
      {"\xE5\xB7\xA5", u"\u5DE5"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\x80"
       "b",
       u"\uFFFD"
       "b"},
  };
  for (const auto& c : utf8Cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.want);
}

}  // namespace
}  // namespace kelvra
