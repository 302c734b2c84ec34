/*
 * Checks whole-file writes, the plain INI reader and updater, and two small helpers. IniLookup and
 * IniUpdate work on text in memory and are driven by tables of cases, while ReadIniText and
 * WriteIniText go through files in a TempFolder that each such test makes for itself. The folder
 * given to SetWindowsFolder outlives the call, so the tests that set it finish by passing an empty
 * string.
 */
#include "core/files/ini.h"

#include <gtest/gtest.h>

#include "core/files/files.h"
#include "core/tests/test_folder.h"
#include "core/text/small_helpers.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

using testing::TempFolder;

TEST(AtomicFile, WritesReplacesAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const std::string path = dir.File("a.ini");
  std::string data, error;
  EXPECT_FALSE(ReadWholeFile(path, &data, &error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(WriteWholeFile(path, "first", &error)) << error;
  // The explicit length 7 keeps the bytes after the embedded NUL; built from the bare literal, the
  // string would stop at "se". This second write also has to replace an existing file.
  ASSERT_TRUE(WriteWholeFile(path, std::string("se\0cond", 7), &error)) << error;
  ASSERT_TRUE(ReadWholeFile(path, &data, &error));
  EXPECT_EQ(data, std::string("se\0cond", 7));
  // A temporary file left by either write would raise the count to 2.
  EXPECT_EQ(dir.EntryCount(), 1u);
  EXPECT_TRUE(IsRegularFile(path));
  EXPECT_FALSE(IsRegularFile(dir.Path()));
  EXPECT_TRUE(IsDirectory(dir.Path()));
  // Chinese file names survive the path conversion.
  const std::string cn = dir.File("皮肤.ini");
  ASSERT_TRUE(WriteWholeFile(cn, "x", &error)) << error;
  EXPECT_TRUE(IsRegularFile(cn));
  EXPECT_TRUE(DeleteFileAt(cn));
  EXPECT_FALSE(IsRegularFile(cn));
  // A folder that does not exist: failure, nothing created.
  EXPECT_FALSE(WriteWholeFile(dir.File("missing\\a.ini"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.EntryCount(), 1u);
  ASSERT_TRUE(MakeFolder(dir.File("sub")));
  EXPECT_TRUE(MakeFolder(dir.File("sub")));
  EXPECT_FALSE(WriteWholeFile(dir.File("sub"), "x", &error));  // a folder is not replaced
  EXPECT_TRUE(IsDirectory(dir.File("sub")));
}

TEST(AtomicFile, PathWithoutBackslashMeansWindowsFolder) {
  TempFolder dir;
  SetWindowsFolder(" " + dir.Path() + " ");
  EXPECT_EQ(WindowsFolder(), dir.Path());
  EXPECT_EQ(ResolveIniPath("rgk.ini"), dir.Path() + "\\rgk.ini");
  EXPECT_EQ(ResolveIniPath("c:\\x\\rgk.ini"), "c:\\x\\rgk.ini");
  // A "\" that is the trail byte of a character is no folder separator.
  EXPECT_EQ(ResolveIniPath("\x81\x5C.ini"), dir.Path() + "\\\x81\x5C.ini");
  SetWindowsFolder("");
  EXPECT_FALSE(WindowsFolder().empty());
}

TEST(PlainIni, ReadsByTheFirstEquals) {
  const std::string content =
      "[皮肤]\r\n"
      "子窗=c:\\kelvra\\skin\\bk\\3.jpg\r\n"
      "公式 = a=b+c \r\n"
      "\r\n"
      "[配置]\n"
      "一级=4\n"
      "明细=2=3\n"
      "ABC=upper\n"
      "空=\n"
      "[Empty]\r\n"
      "[配置]\r\n"
      "一级=later\r\n"
      "last=no line end";
  // An absent key or section gives the default, but a key with nothing after its equals sign gives
  // an empty string. The second [配置] is not merged into the first, so "last" is not found there
  // although the content holds it.
  struct Case {
    const char *section, *key, *want;
  } cases[] = {
      {"皮肤", "子窗", "c:\\kelvra\\skin\\bk\\3.jpg"},
      {"皮肤", "公式", "a=b+c"},
      {"配置", "一级", "4"},  // the first section of a name only
      {"配置", "明细", "2=3"},
      {"配置", "abc", "upper"},
      {"配置", "空", ""},
      {"配置", "none", "DEF"},
      {"missing", "一级", "DEF"},
      {"EMPTY", "x", "DEF"},
      {"配置", "last", "DEF"},
      {"皮肤", "一级", "DEF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniLookup(content, c.section, c.key, "DEF"), c.want) << GbkToUtf8(c.key);
  EXPECT_EQ(IniLookup("[a]\r\nlast=no line end", "a", "last", ""), "no line end");
}

TEST(PlainIni, UpdatesInPlaceAndKeepsOtherLines) {
  // Row 2 matches S and K without regard to case, keeps the header as [s] but writes the key as K.
  // Row 3 puts the new key after a=1 and before the blank line, so the gap ahead of [t] stays. Row
  // 5 trims the value and turns both LF line ends into CRLF.
  struct Case {
    std::string before, section, key, value, after;
  } cases[] = {
      {"", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"[s]\r\nk=old\r\n; note\r\n", "S", "K", "new", "[s]\r\nK=new\r\n; note\r\n"},
      {"[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n", "s", "k", "x=y",
       "[s]\r\na=1\r\nk=x=y\r\n\r\n[t]\r\nb=2\r\n"},
      {"[s]\r\n", "t", "k", "v", "[s]\r\n[t]\r\nk=v\r\n"},
      {"[s]\n a = 1 \n", "s", "a", " 2 ", "[s]\r\na=2\r\n"},
      {"[s]\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
  };
  for (const auto& c : cases) {
    std::string content = c.before;
    ASSERT_TRUE(IniUpdate(&content, c.section, c.key, c.value)) << c.before;
    EXPECT_EQ(content, c.after) << c.before;
  }
  // Arguments that cannot be one line are refused and change nothing.
  const struct {
    // A line break in the value would add a second entry, here b=c. An equals sign in the key
    // would move the split: k=x with value v would read back as key k with value x=v.
    const char *section, *key, *value;
  } refused[] = {{"", "k", "v"},    {"s", "", "v"},   {" ", "k", "v"},   {"s", "k", "a\r\nb=c"},
                 {"s", "k=x", "v"}, {"s]", "k", "v"}, {"s", "[k]", "v"}, {"s\n", "k", "v"}};
  for (const auto& r : refused) {
    std::string content = "[s]\r\nk=v\r\n";
    EXPECT_FALSE(IniUpdate(&content, r.section, r.key, r.value)) << r.section << "/" << r.key;
    EXPECT_EQ(content, "[s]\r\nk=v\r\n");
  }
}

TEST(PlainIni, FileRoundTrip) {
  TempFolder dir;
  const std::string path = dir.File("cspz.ini");
  EXPECT_EQ(ReadIniText(path, "配置", "一级", "4"), "4");
  ASSERT_TRUE(WriteIniText(path, "配置", "一级", "3"));
  ASSERT_TRUE(WriteIniText(path, "配置", "明细", "a=b"));
  // Rewrites the first key where it stands: the raw bytes checked below still have 一级 ahead of 明细.
  ASSERT_TRUE(WriteIniText(path, "配置", "一级", "5"));
  EXPECT_EQ(ReadIniText(path, "配置", "一级"), "5");
  EXPECT_EQ(ReadIniText(path, "配置", "明细"), "a=b");
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(path, &raw, nullptr));
  EXPECT_EQ(raw, "[配置]\r\n一级=5\r\n明细=a=b\r\n");
  EXPECT_EQ(dir.EntryCount(), 1u);
  EXPECT_FALSE(WriteIniText(dir.File("no\\such.ini"), "s", "k", "v"));
  // Path without "\": the Windows folder.
  SetWindowsFolder(dir.Path());
  ASSERT_TRUE(WriteIniText("tc.ini", "s", "k", "v"));
  EXPECT_EQ(ReadIniText(dir.File("tc.ini"), "s", "k"), "v");
  SetWindowsFolder("");
}

TEST(SmallHelpers, DigitsToLetters) {
  // Digits 1 to 9 become a to i, while 0 and the non-digit bytes here become j, so 2023 gives
  // bjbc. 年 is two bytes in GBK, hence two j's before the a: the output has one letter per input
  // byte, not per character.
  struct Case {
    std::string in, out;
  } cases[] = {{"2023", "bjbc"},           {"10", "aj"},   {"2023.x", "bjbcjj"}, {"", ""},
               {"123456789", "abcdefghi"}, {"年1", "jja"}, {"-0 ", "jjj"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DigitsToLetters(c.in), c.out) << GbkToUtf8(c.in);
    EXPECT_EQ(DigitsToLetters(c.in).size(), c.in.size());
  }
}

TEST(SmallHelpers, ReadSkinChoice) {
  TempFolder dir;
  const std::string def = dir.Path() + "\\skin\\bk\\3.jpg";
  EXPECT_EQ(ReadSkinChoice(dir.Path(), def), def);  // no dycc.ini
  ASSERT_TRUE(WriteIniText(dir.File("dycc.ini"), "皮肤", "人事工资", "c:\\main.jpg"));
  EXPECT_EQ(ReadSkinChoice(dir.Path(), def), def);  // no key
  // Adds 子窗 to the section that already holds 人事工资; only this key makes the stored path replace
  // the default.
  ASSERT_TRUE(WriteIniText(dir.File("dycc.ini"), "皮肤", "子窗", dir.Path() + "\\skin\\bk\\5.jpg"));
  EXPECT_EQ(ReadSkinChoice(dir.Path(), def), dir.Path() + "\\skin\\bk\\5.jpg");
}

}  // namespace
}  // namespace kelvra
