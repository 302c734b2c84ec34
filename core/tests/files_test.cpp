#include "core/files/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/file_seam.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

using testing::TestFolder;

std::string Read(const std::string& path) {
  std::string s;
  EXPECT_TRUE(ReadWholeFile(path, &s, nullptr)) << GbkToUtf8(path);
  return s;
}

TEST(Wildcard, WindowsSemantics) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "abc", true},
      {"*.*", "abc.edb", true},
      {"*.*", ".hidden", true},
      {"*", "abc.d.e", true},
      {"*.edb", "hmc.edb", true},
      {"*.edb", "HMC.EDB", true},
      {"*.edb", "hmc.edbx", false},
      {"*.edb", "edb", false},
      {"*.edb", "a.b.edb", true},
      {"*.?", "abc", true},
      {"*.?", "abc.d", true},
      {"*.?", "abc.de", false},
      {"*.?", "a.b.c", true},
      {"*.", "abc", true},
      {"*.", "abc.d", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"ab??", "ab", true},
      {"ab??", "abcde", false},
      {"?.txt", "a.txt", true},
      {"??.txt", "a.txt", true},
      {"gz*", "gzjl.edb", true},
      {"gz*", "hmc.edb", false},
      {"*工资*", "月工资表.edb", true},
      {"?资", "工资", true},
      {"?资", "a资", true},
      {"*.edb", "工资.edb", true},
      {"main?.kv", "main1.kv", true},
      {"main?.kv", "main12.kv", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match)
        << GbkToUtf8(c.pattern) << " vs " << GbkToUtf8(c.name);
}

TEST(PathText, SeparatorsRespectGbkTrailBytes) {
  // 0x5C is a valid trail byte: "\x95\x5C" is one character, not a separator.
  const std::string trail = "dir\\\x95\x5C";
  EXPECT_FALSE(EndsWithSeparator(trail));
  EXPECT_EQ(PathFileName(trail), "\x95\x5C");
  EXPECT_EQ(PathParent(trail), "dir");
  std::string p = trail;
  AddTrailingSeparator(&p);
  EXPECT_EQ(p, trail + "\\");
  AddTrailingSeparator(&p);
  EXPECT_EQ(p, trail + "\\");
  EXPECT_EQ(JoinPath("a\\", "b"), "a\\b");
  EXPECT_EQ(JoinPath("a", "b"), "a\\b");
  EXPECT_EQ(JoinPath("a/", "b"), "a/b");
}

TEST(Files, WholeFileWriteReadAppendAndDelete) {
  TestFolder t("files");
  const std::string f = t / "工资表.txt";
  EXPECT_FALSE(PathExists(f));
  ASSERT_TRUE(WriteWholeFile(f, std::string("\0ab\xFF", 4), nullptr));
  EXPECT_EQ(Read(f), std::string("\0ab\xFF", 4));
  EXPECT_EQ(FileSize(f), 4);
  EXPECT_EQ(FileBytesOrEmpty(f), std::string("\0ab\xFF", 4));
  EXPECT_EQ(FileBytesOrEmpty(t / "none.bin"), "");
  EXPECT_EQ(FileBytesOrEmpty(t.path()), "");    // a folder is no file
  ASSERT_TRUE(WriteWholeFile(f, "", nullptr));  // zero bytes make an empty file
  EXPECT_TRUE(IsRegularFile(f));
  EXPECT_EQ(FileSize(f), 0);
  EXPECT_TRUE(AppendTextToFile(f, "一行\r\n"));
  EXPECT_TRUE(AppendTextToFile(f, "二行\r\n"));
  EXPECT_EQ(Read(f), "一行\r\n二行\r\n");
  EXPECT_TRUE(AppendTextToFile(t / "新.log", "x"));
  EXPECT_EQ(Read(t / "新.log"), "x");
  EXPECT_TRUE(DeleteFileAt(f));
  EXPECT_FALSE(PathExists(f));
  EXPECT_TRUE(DeleteFileAt(f));  // already gone
  std::string bytes = "keep";
  std::string error;
  EXPECT_FALSE(ReadWholeFile(t / "none.bin", &bytes, &error));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(error.empty());
  // Writing into a missing folder fails and leaves nothing behind.
  EXPECT_FALSE(WriteWholeFile(t / "missing\\a.bin", "x", nullptr));
  // No temporary files are left by the writes above.
  std::vector<FolderEntry> list;
  ASSERT_TRUE(ListFolder(t.path(), &list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "新.log");
}

TEST(Files, FoldersCopyRenameAndFind) {
  TestFolder t("folders");
  EXPECT_TRUE(MakeFolderPath(t / "a\\b\\人事"));
  EXPECT_TRUE(IsDirectory(t / "a\\b\\人事"));
  EXPECT_TRUE(MakeFolder(t / "a"));  // existing: fine
  EXPECT_FALSE(IsDirectory(t / "a\\x"));
  ASSERT_TRUE(WriteWholeFile(t / "a\\hmc.edb", "old", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "a\\gzjl.edb", "g", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "a\\readme", "r", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "a\\x.y.z", "z", nullptr));
  EXPECT_FALSE(MakeFolder(t / "a\\hmc.edb"));  // a file of that name
  EXPECT_FALSE(IsDirectory(t / "a\\hmc.edb"));

  EXPECT_EQ(FindFiles(t / "a\\*.edb"), (std::vector<std::string>{"gzjl.edb", "hmc.edb"}));
  EXPECT_EQ(FindFiles(t / "a\\*.*"),
            (std::vector<std::string>{"gzjl.edb", "hmc.edb", "readme", "x.y.z"}));
  EXPECT_EQ(FindFiles(t / "a\\*.?"), (std::vector<std::string>{"readme", "x.y.z"}));
  EXPECT_EQ(FindFiles(t / "a\\*", FindWhat::kFolders), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(FindFiles(t / "none\\*.*").empty());

  ASSERT_TRUE(WriteWholeFile(t / "new.edb", "new", nullptr));
  EXPECT_TRUE(CopyFileOver(t / "new.edb", t / "a\\hmc.edb"));
  EXPECT_EQ(Read(t / "a\\hmc.edb"), "new");
  EXPECT_FALSE(CopyFileOver(t / "none.edb", t / "a\\hmc.edb"));
  EXPECT_EQ(Read(t / "a\\hmc.edb"), "new");
  EXPECT_FALSE(CopyFileOver(t / "new.edb", t / "a\\b"));  // a folder stands there

  EXPECT_FALSE(RenamePath(t / "new.edb", t / "a\\hmc.edb"));  // exists already
  EXPECT_TRUE(RenamePath(t / "new.edb", t / "改名.edb"));
  EXPECT_FALSE(PathExists(t / "new.edb"));
  EXPECT_EQ(Read(t / "改名.edb"), "new");
  EXPECT_TRUE(RenamePath(t / "a\\b", t / "a\\c"));
  EXPECT_TRUE(IsDirectory(t / "a\\c\\人事"));

  EXPECT_FALSE(DeleteFileAt(t / "a\\c"));  // folders are not deleted as files
  EXPECT_TRUE(DeleteFolderTree(t / "a"));
  EXPECT_FALSE(PathExists(t / "a"));
  EXPECT_TRUE(DeleteFolderTree(t / "a"));
}

// A tree large enough to be deleted by several threads goes whole; what a link inside it
// points to stays, and a file that cannot be deleted leaves its folders and a false. One folder
// holds more files than one thread of the deletion takes on.
TEST(DeleteFolderTree, ALargeTreeGoesWholeAndALinkOnlyAsALink) {
  TestFolder t("big-tree");
  ASSERT_TRUE(MakeFolderPath(t / "outside"));
  ASSERT_TRUE(WriteWholeFile(t / "outside\\kept.txt", "kept", nullptr));
  auto fill = [](const std::string& folder, int files) {
    ASSERT_TRUE(MakeFolderPath(folder));
    for (int f = 0; f < files; ++f) {
      std::FILE* out = OpenFile(JoinPath(folder, "f" + std::to_string(f)), "wb");
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(std::fwrite("x", 1, 1, out), 1u);
      EXPECT_EQ(std::fclose(out), 0);
    }
  };
  for (int d = 0; d < 5; ++d) fill(t / ("big\\d" + std::to_string(d) + "\\sub"), 450);
  fill(t / "big\\d5", 2600);
  std::error_code ec;  // where links cannot be made, the rest still holds
  const std::filesystem::path root(t.path());
  std::filesystem::create_directory_symlink(root / "outside", root / "big" / "d0" / "link", ec);
  std::filesystem::create_symlink(root / "outside" / "kept.txt", root / "big" / "d5" / "flink", ec);
  SetFileChangeSeam([](FileChange change, const std::string& path) {
    return !(change == FileChange::kDelete && (path.find("d3") != std::string::npos ||
                                               path.find("d5") != std::string::npos) &&
             path.find("f449") != std::string::npos);
  });
  EXPECT_FALSE(DeleteFolderTree(t / "big"));
  SetFileChangeSeam({});
  EXPECT_TRUE(IsRegularFile(t / "big\\d3\\sub\\f449"));
  EXPECT_TRUE(IsRegularFile(t / "big\\d5\\f449"));
  EXPECT_FALSE(PathExists(t / "big\\d5\\f450"));
  EXPECT_FALSE(PathExists(t / "big\\d2"));
  EXPECT_TRUE(DeleteFolderTree(t / "big"));
  EXPECT_FALSE(PathExists(t / "big"));
  EXPECT_EQ(Read(t / "outside\\kept.txt"), "kept");
}

// A folder is deleted as the name it is: a link to a folder goes as a link, its target stays.
TEST(DeleteFolderTree, ALinkGivenAsTheFolderGoesAsALink) {
  TestFolder t("tree-link");
  ASSERT_TRUE(MakeFolderPath(t / "outside\\sub"));
  ASSERT_TRUE(WriteWholeFile(t / "outside\\sub\\kept.txt", "kept", nullptr));
  std::error_code ec;
  const std::filesystem::path root(t.path());
  std::filesystem::create_directory_symlink(root / "outside", root / "link", ec);
  if (ec || !IsLinkAt(t / "link")) GTEST_SKIP() << "this system makes no folder links here";
  EXPECT_TRUE(DeleteFolderTree(t / "link"));
  EXPECT_FALSE(PathExists(t / "link"));
  EXPECT_EQ(Read(t / "outside\\sub\\kept.txt"), "kept");
}

// The kinds FindFiles goes by: a link counts as what it points to, a link to nothing as a file.
TEST(Files, FindFilesTakesALinkForWhatItPointsTo) {
  TestFolder t("find-links");
  ASSERT_TRUE(MakeFolderPath(t / "a\\dir"));
  ASSERT_TRUE(WriteWholeFile(t / "a\\file", "f", nullptr));
  std::error_code ec;
  const std::filesystem::path a = std::filesystem::path(t.path()) / "a";
  std::filesystem::create_directory_symlink(a / "dir", a / "dirlink", ec);
  if (ec) GTEST_SKIP() << "this system makes no links here";
  std::filesystem::create_symlink(a / "file", a / "filelink", ec);
  std::filesystem::create_symlink(a / "none", a / "nothing", ec);
  EXPECT_EQ(FindFiles(t / "a\\*", FindWhat::kFolders),
            (std::vector<std::string>{"dir", "dirlink"}));
  EXPECT_EQ(FindFiles(t / "a\\*", FindWhat::kFiles),
            (std::vector<std::string>{"file", "filelink", "nothing"}));
  EXPECT_EQ(FindFiles(t / "a\\*link", FindWhat::kBoth),
            (std::vector<std::string>{"dirlink", "filelink"}));
}

TEST(CopyFolderTree, CopiesTheTreeAndAddsSeparators) {
  TestFolder t("tree");
  ASSERT_TRUE(MakeFolderPath(t / "src\\sub\\深"));
  ASSERT_TRUE(MakeFolderPath(t / "src\\.svn\\inner"));
  ASSERT_TRUE(MakeFolderPath(t / "src\\空"));
  ASSERT_TRUE(WriteWholeFile(t / "src\\a.edb", "A", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "src\\.dotfile", "D", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "src\\sub\\深\\b.edt", "B", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "src\\.svn\\inner\\x", "X", nullptr));
  ASSERT_TRUE(MakeFolderPath(t / "dst"));
  ASSERT_TRUE(WriteWholeFile(t / "dst\\a.edb", "old", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "dst\\own", "mine", nullptr));

  std::string src = t / "src", dst = t / "dst";
  EXPECT_TRUE(CopyFolderTree(src, dst));
  EXPECT_EQ(src, t / "src\\");
  EXPECT_EQ(dst, t / "dst\\");
  EXPECT_EQ(Read(t / "dst\\a.edb"), "A");
  EXPECT_EQ(Read(t / "dst\\.dotfile"), "D");  // files beginning with "." are copied
  EXPECT_EQ(Read(t / "dst\\sub\\深\\b.edt"), "B");
  EXPECT_EQ(Read(t / "dst\\own"), "mine");
  EXPECT_TRUE(IsDirectory(t / "dst\\空"));
  EXPECT_TRUE(IsDirectory(t / "dst\\.svn"));  // made empty, not copied
  EXPECT_FALSE(PathExists(t / "dst\\.svn\\inner"));

  // A missing source gives an empty target folder.
  std::string none = t / "none", empty = t / "empty\\deeper";
  EXPECT_TRUE(CopyFolderTree(none, empty));
  EXPECT_TRUE(IsDirectory(t / "empty\\deeper"));

  int pumped = 0;
  SetFolderCopyPump([&] { ++pumped; });
  std::string src2 = t / "src", dst2 = t / "dst2";
  EXPECT_TRUE(CopyFolderTree(src2, dst2));
  SetFolderCopyPump(nullptr);
  EXPECT_EQ(pumped, 7);  // the folders src, sub, sub\深, 空 and the files a.edb, .dotfile, b.edt
}

TEST(CopyFolderTree, ReportsFailures) {
  TestFolder t("treefail");
  ASSERT_TRUE(MakeFolderPath(t / "src\\sub"));
  ASSERT_TRUE(WriteWholeFile(t / "src\\a", "A", nullptr));
  ASSERT_TRUE(WriteWholeFile(t / "src\\sub\\b", "B", nullptr));
  // The target is a file: the target folder cannot be made.
  ASSERT_TRUE(WriteWholeFile(t / "file", "f", nullptr));
  std::string src = t / "src", dst = t / "file";
  EXPECT_FALSE(CopyFolderTree(src, dst));
  // A folder stands where a file must go, at the top and inside a sub-folder (the failure comes
  // up from the recursion).
  for (const char* blocked : {"dst\\a", "dst\\sub\\b"}) {
    ASSERT_TRUE(DeleteFolderTree(t / "dst"));
    ASSERT_TRUE(MakeFolderPath(t / blocked));
    std::string s = t / "src", d = t / "dst";
    EXPECT_FALSE(CopyFolderTree(s, d)) << blocked;
  }
}

}  // namespace
}  // namespace kelvra
