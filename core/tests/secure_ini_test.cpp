/*
 * Exercises enciphered settings files at three levels: a buffer that edits lines of text in
 * memory, a file object that deciphers at open and writes back at close, and section and key calls
 * on top of both. The rules for finding and replacing keys are checked on plain text first, so a
 * failure there cannot come from the cipher. The file tests then compare raw bytes, deciphered
 * content and the number of entries in a temporary folder, which shows that refused or failed work
 * leaves the stored file and its folder as they were.
 */
#include "core/crypto/secure_ini.h"

#include <gtest/gtest.h>

#include "core/crypto/cipher.h"
#include "core/crypto/secure_file.h"
#include "core/files/files.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

using testing::TempFolder;

TEST(SecureFile, LineOperations) {
  LineBuffer f("a\r\nbb\r\n\r\nlast");
  std::string line;
  ASSERT_TRUE(f.ReadLine(&line));
  EXPECT_EQ(line, "a");
  // Positions are byte offsets that count the line end: "a" plus CR LF is 3 bytes, so the next
  // line starts at 3.
  EXPECT_EQ(f.Position(), 3u);
  ASSERT_TRUE(f.ReadLine(&line));
  EXPECT_EQ(line, "bb");
  ASSERT_TRUE(f.ReadLine(&line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(f.ReadLine(&line));
  EXPECT_EQ(line, "last");
  EXPECT_TRUE(f.AtEnd());
  EXPECT_FALSE(f.ReadLine(&line));
  f.Seek(3);
  // Deleting leaves the position at 3. InsertLine then writes "cc" plus its own CR LF there and
  // moves past it, which gives 3 + 4 = 7.
  f.DeleteBytes(4);  // "bb\r\n"
  f.InsertLine("cc");
  EXPECT_EQ(f.Content(), "a\r\ncc\r\n\r\nlast");
  EXPECT_EQ(f.Position(), 7u);
  f.SeekEnd();
  // InsertLine ends the new line but does not end the one before it, so "z" joins the unfinished
  // "last" as "lastz".
  f.InsertLine("z");
  EXPECT_EQ(f.Content(), "a\r\ncc\r\n\r\nlastz\r\n");
  // A position beyond the content counts as the end, so the delete that follows has nothing to
  // remove.
  f.Seek(1000);
  EXPECT_TRUE(f.AtEnd());
  f.DeleteBytes(5);  // at the end: nothing
  EXPECT_EQ(f.Content(), "a\r\ncc\r\n\r\nlastz\r\n");
  EXPECT_TRUE(f.Modified());
}

TEST(SecureFile, EnciphersOnDiskAndRefusesWrongPasswordOrDamage) {
  TempFolder dir;
  const std::string path = dir.File("rgk.ini");
  std::string error;
  {
    SecureFile f;
    EXPECT_FALSE(f.Open(path, SecureFile::kRead, "pw", &error));  // missing
    // Read-write access creates a missing file, while the read access tried above fails on it.
    ASSERT_TRUE(f.Open(path, SecureFile::kReadWrite, "pw", &error)) << error;
    EXPECT_TRUE(IsRegularFile(path));  // created, empty, at open
    f.InsertLine("[自动备份]");
    f.InsertLine("备份时间1=2024年3月5日");
    ASSERT_TRUE(f.Close(&error)) << error;
  }
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(path, &raw, nullptr));
  EXPECT_TRUE(LooksEnciphered(raw));
  EXPECT_EQ(raw.find("备份"), std::string::npos);
  std::string content;
  ASSERT_TRUE(ReadSecureFile(path, "pw", &content, &error));
  EXPECT_EQ(content, "[自动备份]\r\n备份时间1=2024年3月5日\r\n");

  SecureFile wrong;
  EXPECT_FALSE(wrong.Open(path, SecureFile::kReadWrite, "other", &error));
  EXPECT_FALSE(error.empty());
  std::string after;
  ASSERT_TRUE(ReadWholeFile(path, &after, nullptr));
  EXPECT_EQ(after, raw);  // a refused open never rewrites the file

  // Flipping a single bit must make the open fail even with the right password, so damage is
  // reported and not handed on as text.
  raw[raw.size() / 2] ^= 0x20;
  ASSERT_TRUE(WriteWholeFile(path, raw, nullptr));
  SecureFile damaged;
  EXPECT_FALSE(damaged.Open(path, SecureFile::kRead, "pw", &error));
  EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(SecureFile, UnchangedFileIsNotRewritten) {
  TempFolder dir;
  const std::string path = dir.File("x.ini");
  ASSERT_TRUE(WriteSecureFile(path, "", "[a]\r\nb=c\r\n", nullptr));
  std::string before, after;
  ASSERT_TRUE(ReadWholeFile(path, &before, nullptr));
  SecureFile f;
  ASSERT_TRUE(f.Open(path, SecureFile::kReadWrite, "", nullptr));
  std::string line;
  // Reading to the end moves the position without changing the content, so closing a file opened
  // for writing must leave its bytes alone.
  while (f.ReadLine(&line)) {
  }
  ASSERT_TRUE(f.Close());
  ASSERT_TRUE(ReadWholeFile(path, &after, nullptr));
  EXPECT_EQ(before, after);
}

TEST(SecureFile, FailedWriteBackIsReportedAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const std::string path = dir.File("rgk.ini");
  SecureFile f;
  ASSERT_TRUE(f.Open(path, SecureFile::kReadWrite, "pw", nullptr));
  f.InsertLine("[s]");
  // Something else takes the file's place before the write-back: the replace cannot succeed.
  ASSERT_TRUE(DeleteFileAt(path));
  ASSERT_TRUE(MakeFolder(path));
  // The file inside keeps the folder from being empty, so it cannot simply be replaced by a file
  // of the same name.
  ASSERT_TRUE(WriteWholeFile(path + "\\inside", "x", nullptr));
  std::string error;
  EXPECT_FALSE(f.Close(&error));
  EXPECT_FALSE(error.empty());
  // A failed close still ends the session. The caller learns of the lost changes from the result
  // and the error text alone.
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(IsDirectory(path));
  EXPECT_EQ(dir.EntryCount(), 1u);
}

// The line work on file contents, without the cipher.
TEST(SecureIni, ReadRules) {
  // Each line here poses one rule. A line splits at its first "=", so "eq=a=b" gives the value
  // "a=b", and " k = v" gives the key "k" with the value " v", its blank kept.
  const std::string content =
      "[ABC]\r\n"
      " k = v\r\n"
      "empty=\r\n"
      "eq=a=b\r\n"
      "=novalue\r\n"
      "plain text\r\n"
      "K=upper\r\n"
      "[next]\r\n"
      "n=1\r\n"
      " [spaced]\r\n"
      "s=inside\r\n"
      "[abc]\r\n"
      "k=second\r\n"
      "late=found\r\n";
  struct Case {
    const char *section, *key, *want;
  } cases[] = {
      {"abc", "k", " v"},       // section case-insensitive, value exactly as stored
      {"ABC", "K", "upper"},    // key case-sensitive
      {"abc", "empty", "DEF"},  // "k=" is no key line
      {"abc", "eq", "a=b"},     // a value with "=" reads back
      {"abc", "", "novalue"},   // the caller's key is not trimmed
      {"abc", " k", "DEF"},    {"abc", "n", "DEF"},  // the next section ends this one
      {"abc", "late", "DEF"},                        // only the first section of a name
      {"spaced", "s", "DEF"},  // a header with a blank before it never starts a section
      {"next", "n", "1"},      {"next", "s", "DEF"},  // ... but it ends the section before it
      {"none", "k", "DEF"},
  };
  for (const auto& c : cases) {
    // Reading moves the position, so each case gets its own buffer and starts at the top.
    LineBuffer f(content);
    EXPECT_EQ(ReadSecureIniLines(&f, c.section, c.key, "DEF"), c.want) << c.section << "/" << c.key;
  }
}

TEST(SecureIni, WriteRules) {
  // A replaced line keeps its text up to the "=", so " k =old" becomes " k =new". A new key goes
  // at the end of its section, just before the next header and after any blank line. Where no
  // header matches, a new section is added at the end of the content.
  struct Case {
    std::string before, section, key, value, after;
  } cases[] = {
      {"", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"[s]\r\n k =old\r\n", "s", "k", "new", "[s]\r\n k =new\r\n"},
      {"[s]\r\na=1\r\n\r\n[t]\r\n", "s", "k", "v", "[s]\r\na=1\r\n\r\nk=v\r\n[t]\r\n"},
      {"[s]\r\na=1\r\n", "s", "k", "v", "[s]\r\na=1\r\nk=v\r\n"},
      {"[s]\r\nk=\r\n", "s", "k", "v", "[s]\r\nk=\r\nk=v\r\n"},
      {"[s]\r\nk=a=b\r\n[t]\r\n", "s", "k", "c", "[s]\r\nk=c\r\n[t]\r\n"},
      {" [abc]\r\nk=1\r\n", "abc", "k", "2", " [abc]\r\nk=1\r\n[abc]\r\nk=2\r\n"},
      {"[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "3", "[s]\r\nk=3\r\n[s]\r\nk=2\r\n"},
      {"[s]\r\nk=old", "s", "k", "x=y", "[s]\r\nk=x=y\r\n"},      // a last line without CR LF
      {"[s]\nk=old\nz=1\n", "s", "k", "n", "[s]\nk=n\r\nz=1\n"},  // a lone LF keeps the next line
  };
  for (const auto& c : cases) {
    LineBuffer f(c.before);
    ASSERT_TRUE(WriteSecureIniLines(&f, c.section, c.key, c.value));
    EXPECT_EQ(f.Content(), c.after) << c.before;
    // Reading back with the same section and key proves that both sides agree on which line holds
    // the value, also where duplicates exist.
    LineBuffer back(f.Content());
    EXPECT_EQ(ReadSecureIniLines(&back, c.section, c.key, "DEF"), c.value) << c.before;
  }
}

TEST(SecureIni, FileRoundTripAndRefusals) {
  TempFolder dir;
  std::string path = dir.File("rgk.ini");
  EXPECT_EQ(ReadSecureIni(&path, "pw", "是否开机备份", "1", "1"), "1");
  EXPECT_FALSE(IsRegularFile(path));  // reading never creates
  ASSERT_TRUE(WriteSecureIni(&path, "pw", "是否开机备份", "1", "0"));
  ASSERT_TRUE(WriteSecureIni(&path, "pw", "自动备份", "备份时间1", "2024年3月5日"));
  ASSERT_TRUE(WriteSecureIni(&path, "pw", "备份", "路径", "d:\\bak=1"));
  EXPECT_EQ(ReadSecureIni(&path, "pw", "是否开机备份", "1", "1"), "0");
  EXPECT_EQ(ReadSecureIni(&path, "pw", "自动备份", "备份时间1"), "2024年3月5日");
  EXPECT_EQ(ReadSecureIni(&path, "pw", "备份", "路径"), "d:\\bak=1");
  // A wrong password gives the caller's default, just as a missing file does, so the result does
  // not tell the two apart.
  EXPECT_EQ(ReadSecureIni(&path, "bad", "是否开机备份", "1", "1"), "1");   // wrong password
  EXPECT_EQ(ReadSecureIni(&path, std::nullopt, "是否开机备份", "1"), "");  // absent default
  std::string content;
  ASSERT_TRUE(ReadSecureFile(path, "pw", &content, nullptr));
  EXPECT_EQ(content,
            "[是否开机备份]\r\n1=0\r\n[自动备份]\r\n备份时间1=2024年3月5日\r\n[备份]\r\n路径=d:"
            "\\bak=1\r\n");

  std::string before;
  ASSERT_TRUE(ReadWholeFile(path, &before, nullptr));
  // These inputs could not be read back as written: "k=" is not taken as a key line, a key "k=1"
  // would split at its first "=", and a line break would turn one value into two lines. The last
  // row has good input but the wrong password.
  const struct {
    const char *section, *key, *value;
    const char* password;
  } refused[] = {{"s", "k", "", "pw"},    {"s", "k", "   ", "pw"},    {"", "k", "v", "pw"},
                 {"s", "", "v", "pw"},    {"s", "k", "a\r\nb", "pw"}, {"s", "k=1", "v", "pw"},
                 {"s", "k", "v", "wrong"}};
  for (const auto& r : refused) {
    EXPECT_FALSE(WriteSecureIni(&path, r.password, r.section, r.key, r.value)) << r.key;
  }
  std::string blankPath = "  ";
  EXPECT_FALSE(WriteSecureIni(&blankPath, "pw", "s", "k", "v"));
  std::string after;
  ASSERT_TRUE(ReadWholeFile(path, &after, nullptr));
  // Comparing the enciphered bytes shows that no refusal touched the file, and the entry count
  // shows that none left another file beside it.
  EXPECT_EQ(after, before);
  EXPECT_EQ(dir.EntryCount(), 1u);

  // The empty password (first-run mark) works like any other.
  std::string mark = dir.File("mark.ini");
  ASSERT_TRUE(WriteSecureIni(&mark, std::nullopt, "初始", "完成", "1"));
  EXPECT_EQ(ReadSecureIni(&mark, "", "初始", "完成"), "1");
}

TEST(SecureIni, PathWithoutBackslashIsInTheWindowsFolder) {
  TempFolder dir;
  SetWindowsFolder(dir.Path());
  std::string path = "rgk.ini";
  ASSERT_TRUE(WriteSecureIni(&path, "pw", "s", "k", "v"));
  EXPECT_EQ(path, dir.Path() + "\\rgk.ini");  // the caller's path becomes the full path
  EXPECT_TRUE(IsRegularFile(dir.File("rgk.ini")));
  // The write replaced the first string with the full path, so a fresh bare name is needed to test
  // the lookup on reading.
  std::string again = "rgk.ini";
  EXPECT_EQ(ReadSecureIni(&again, "pw", "s", "k"), "v");
  EXPECT_EQ(again, dir.Path() + "\\rgk.ini");
  // The folder is set outside any object and would outlive this test, sending bare names in later
  // tests to this test's folder.
  SetWindowsFolder("");
}

}  // namespace
}  // namespace kelvra
