// The journal of changes over several files: a change is wholly done or wholly undone, whatever
// step a kill, a failing rename or a failing delete hits.
#include "core/files/journal.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/tests/test_folder.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kelvra {
namespace {

using testing::TempFolder;
using Tree = std::map<std::string, std::string>;  // relative path -> bytes ("<dir>" for folders)

void Snapshot(const std::string& folder, const std::string& prefix, Tree* tree) {
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(folder, &entries));
  for (const auto& e : entries) {
    const std::string rel = prefix.empty() ? e.name : prefix + "\\" + e.name;
    const std::string full = JoinPath(folder, e.name);
    if (e.isFolder) {
      (*tree)[rel] = "<dir>";
      Snapshot(full, rel, tree);
    } else {
      std::string bytes, error;
      ASSERT_TRUE(ReadWholeFile(full, &bytes, &error)) << error;
      (*tree)[rel] = bytes;
    }
  }
}

Tree TreeOf(const std::string& folder) {
  Tree t;
  Snapshot(folder, "", &t);
  return t;
}

void Put(const std::string& path, const std::string& bytes) {
  MakeFolderPath(PathParent(path));
  std::string error;
  ASSERT_TRUE(WriteWholeFile(path, bytes, &error)) << error;
}

// The data before the change: a folder, a file in another folder, a file the change removes.
void MakeOld(const std::string& root) {
  Put(JoinPath(root, "rsk\\hmc.edb"), "old table");
  Put(JoinPath(root, "rsk\\hmc.edt"), "old memo");
  Put(JoinPath(root, "rsk\\sub\\deep.txt"), "old deep");
  Put(JoinPath(root, "gzk\\gzjl.edb"), "old wages");
  Put(JoinPath(root, "gzk\\keep.edb"), "untouched");
  Put(JoinPath(root, "old.dat"), "to be removed");
}

// The change: rsk replaced whole, one file of gzk replaced, old.dat removed, a new folder added.
bool Change(const std::string& root, std::string* error) {
  FileJournal journal(root, "测试操作");
  std::string staged;
  if (!journal.Begin(error) || !journal.Stage("rsk", &staged, error)) return false;
  std::string deep = JoinPath(staged, "sub");
  std::string from = JoinPath(root, "rsk"), to = staged;
  if (!MakeFolderPath(deep) || !CopyFolderTree(from, to)) {
    *error = "copy failed";
    return false;
  }
  if (!WriteWholeFile(JoinPath(staged, "hmc.edb"), "new table", error) ||
      !WriteWholeFile(JoinPath(staged, "hmc.edt"), "new memo", error))
    return false;
  if (!journal.Stage("gzk\\gzjl.edb", &staged, error) ||
      !WriteWholeFile(staged, "new wages", error))
    return false;
  if (!journal.Remove("old.dat", error)) return false;
  if (!journal.Stage("fresh", &staged, error)) return false;
  if (!MakeFolder(staged)) {
    *error = "folder failed";
    return false;
  }
  if (!WriteWholeFile(JoinPath(staged, "one.txt"), "fresh", error)) return false;
  return journal.Commit(error);
}

Tree NewTree() {
  return {{"rsk", "<dir>"},
          {"rsk\\hmc.edb", "new table"},
          {"rsk\\hmc.edt", "new memo"},
          {"rsk\\sub", "<dir>"},
          {"rsk\\sub\\deep.txt", "old deep"},
          {"gzk", "<dir>"},
          {"gzk\\gzjl.edb", "new wages"},
          {"gzk\\keep.edb", "untouched"},
          {"fresh", "<dir>"},
          {"fresh\\one.txt", "fresh"}};
}

Tree OldTree() {
  return {{"rsk", "<dir>"},
          {"rsk\\hmc.edb", "old table"},
          {"rsk\\hmc.edt", "old memo"},
          {"rsk\\sub", "<dir>"},
          {"rsk\\sub\\deep.txt", "old deep"},
          {"gzk", "<dir>"},
          {"gzk\\gzjl.edb", "old wages"},
          {"gzk\\keep.edb", "untouched"},
          {"old.dat", "to be removed"}};
}

// Makes the n-th change on disk fail; `andAfter` fails every later one too.
struct FailAt {
  int n;
  bool andAfter;
  std::shared_ptr<int> seen = std::make_shared<int>(0);
  bool operator()(FileChange, const std::string&) const {
    ++*seen;
    return andAfter ? *seen < n : *seen != n;
  }
  bool Reached() const { return *seen >= n; }
};

class SeamGuard {
 public:
  ~SeamGuard() { SetFileChangeSeam({}); }
};

TEST(FileJournal, CommitReplacesEveryTargetAndLeavesNothingBehind) {
  TempFolder dir;
  MakeOld(dir.Path());
  std::string error;
  ASSERT_TRUE(Change(dir.Path(), &error)) << error;
  EXPECT_EQ(TreeOf(dir.Path()), NewTree());
  EXPECT_EQ(RecoverJournal(dir.Path()).outcome, JournalRecovery::Outcome::kNothing);
}

TEST(FileJournal, EveryFailingStepLeavesTheOldDataAndNoLeftover) {
  SeamGuard guard;
  bool reachedEnd = false;
  for (int n = 1; !reachedEnd && n < 200; ++n) {
    TempFolder dir;
    MakeOld(dir.Path());
    std::string error;
    FailAt fail{n, false};
    SetFileChangeSeam(fail);
    const bool ok = Change(dir.Path(), &error);
    SetFileChangeSeam({});
    if (ok) {
      reachedEnd = !fail.Reached();
      // Only the removal of the old content can fail after the commit; the recovery ends it.
      EXPECT_NE(RecoverJournal(dir.Path()).outcome, JournalRecovery::Outcome::kFailed);
      EXPECT_EQ(TreeOf(dir.Path()), NewTree()) << "step " << n;
    } else {
      EXPECT_FALSE(error.empty()) << "step " << n;
      // A failure after the commit point can only be the removal of the old content: the
      // next recovery finishes it. Everything else leaves the old data, with no note.
      JournalRecovery r = RecoverJournal(dir.Path());
      EXPECT_NE(r.outcome, JournalRecovery::Outcome::kFailed) << "step " << n << r.message;
      EXPECT_EQ(TreeOf(dir.Path()), OldTree()) << "step " << n << ": " << error;
    }
  }
  EXPECT_TRUE(reachedEnd);
}

TEST(FileJournal, AFailingUndoKeepsTheNoteAndNamesTheFoldersUntilARecoveryPutsThemBack) {
  SeamGuard guard;
  int undoFailures = 0;
  for (int n = 1; n < 200; ++n) {
    TempFolder dir;
    MakeOld(dir.Path());
    std::string error;
    FailAt fail{n, true};  // from step n on the disk refuses every change
    SetFileChangeSeam(fail);
    const bool ok = Change(dir.Path(), &error);
    SetFileChangeSeam({});
    if (ok) {
      EXPECT_NE(RecoverJournal(dir.Path()).outcome, JournalRecovery::Outcome::kFailed);
      EXPECT_EQ(TreeOf(dir.Path()), NewTree()) << "step " << n;
      if (!fail.Reached()) break;
      continue;
    }
    const bool noteStays = PathExists(JoinPath(dir.Path(), kJournalNoteName));
    if (noteStays && error.find("数据在：") != std::string::npos) {
      ++undoFailures;
      // Nothing else may begin while the note stands.
      FileJournal other(dir.Path(), "另一个操作");
      std::string why;
      EXPECT_FALSE(other.Begin(&why));
    }
    JournalRecovery r = RecoverJournal(dir.Path());
    EXPECT_NE(r.outcome, JournalRecovery::Outcome::kFailed) << "step " << n << r.message;
    EXPECT_EQ(TreeOf(dir.Path()), OldTree()) << "step " << n << ": " << error;
  }
  EXPECT_GT(undoFailures, 0) << "no step made the undo itself fail";
}

#ifndef _WIN32
TEST(FileJournal, KilledAtEveryWritePointTheRecoveryGivesTheOldOrTheNewData) {
  SeamGuard guard;
  int undone = 0, finished = 0;
  for (int n = 1; n < 200; ++n) {
    TempFolder dir;
    MakeOld(dir.Path());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int seen = 0;
      SetFileChangeSeam([&seen, n](FileChange, const std::string&) {
        if (++seen == n) _exit(77);
        return true;
      });
      std::string error;
      _exit(Change(dir.Path(), &error) ? 0 : 5);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << "change failed at kill point " << n;
    JournalRecovery r = RecoverJournal(dir.Path());
    ASSERT_NE(r.outcome, JournalRecovery::Outcome::kFailed) << r.message;
    const Tree now = TreeOf(dir.Path());
    if (r.outcome == JournalRecovery::Outcome::kUndone) {
      ++undone;
      EXPECT_EQ(now, OldTree()) << "kill point " << n;
      EXPECT_NE(r.message.find("测试操作"), std::string::npos);
    } else if (r.outcome == JournalRecovery::Outcome::kFinished) {
      ++finished;
      EXPECT_EQ(now, NewTree()) << "kill point " << n;
    } else {
      // No note: killed before the first note, or after the last step.
      EXPECT_TRUE(now == OldTree() || now == NewTree()) << "kill point " << n;
    }
    if (code == 0) break;
  }
  EXPECT_GT(undone, 5);
  EXPECT_GT(finished, 0);
}

// A process killed while it writes a staged content leaves what its writer puts beside the
// file (the table store's temporary file, log and marker, a whole-file write's temporary file):
// the recovery removes those with the staged content, and leaves every other name alone.
TEST(FileJournal, WhatAKilledWriterLeftBesideTheStagedContentGoesWithIt) {
  TempFolder dir;
  MakeOld(dir.Path());
  Put(JoinPath(dir.Path(), "gzk\\gzjl.edb.tmp9"), "not the journal's");
  const Tree before = TreeOf(dir.Path());
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FileJournal journal(dir.Path(), "测试操作");
    std::string staged, error;
    if (!journal.Begin(&error) || !journal.Stage("gzk\\gzjl.edb", &staged, &error)) _exit(5);
    for (const char* left : {".tmp32", ".wal", ".swp", ".new", ".swp.tmp32"})
      if (!WriteWholeFile(staged + left, "half", &error)) _exit(6);
    if (!WriteWholeFile(staged, "half", &error)) _exit(6);
    _exit(77);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 77);
  JournalRecovery r = RecoverJournal(dir.Path());
  EXPECT_EQ(r.outcome, JournalRecovery::Outcome::kUndone) << r.message;
  EXPECT_EQ(TreeOf(dir.Path()), before);
}
#endif

TEST(FileJournal, ADamagedNoteIsToldAndNothingIsTouched) {
  TempFolder dir;
  MakeOld(dir.Path());
  // A change cut off in the middle of its swap, then one byte of its note changed.
  Put(JoinPath(dir.Path(), "~jo.old.dat"), "aside");
  std::string note =
      "KELVRA-JOURNAL 1\r\nOP\tx\r\nSTATE\tswap\r\nSTEP\tD\t1\told.dat\r\nEND\t00000000\r\n";
  for (const std::string& text : {note, std::string("garbage"), std::string()}) {
    Put(JoinPath(dir.Path(), kJournalNoteName), text);
    const Tree before = TreeOf(dir.Path());
    JournalRecovery r = RecoverJournal(dir.Path());
    EXPECT_EQ(r.outcome, JournalRecovery::Outcome::kFailed);
    EXPECT_NE(r.message.find("已损坏"), std::string::npos);
    EXPECT_EQ(TreeOf(dir.Path()), before);
    FileJournal next(dir.Path(), "下一个");
    std::string error;
    EXPECT_FALSE(next.Begin(&error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(FileJournal, TheNotesOwnLeftoversGoAtRecovery) {
  TempFolder dir;
  Put(JoinPath(dir.Path(), std::string(kJournalNoteName) + ".tmp1234"), "half a note");
  Put(JoinPath(dir.Path(), "data.txt"), "x");
  EXPECT_EQ(RecoverJournal(dir.Path()).outcome, JournalRecovery::Outcome::kNothing);
  EXPECT_EQ(TreeOf(dir.Path()), (Tree{{"data.txt", "x"}}));
}

#ifndef _WIN32
// A process killed while it copied a file to its staged path leaves the copy's temporary beside
// it; the recovery removes it with the staged content.
TEST(FileJournal, TheTemporariesOfStagedContentGoWithIt) {
  TempFolder dir;
  Put(JoinPath(dir.Path(), "rsk\\hmc.edb"), "old");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FileJournal journal(dir.Path(), "字段设计");
    std::string staged, error;
    if (!journal.Begin(&error) || !journal.Stage("rsk\\hmc.edb", &staged, &error)) _exit(5);
    Put(staged + ".~0123456789ab", "half a copy");
    Put(staged + ".tmp42", "half a write");
    _exit(77);  // killed while it built the new content
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 77);
  EXPECT_EQ(RecoverJournal(dir.Path()).outcome, JournalRecovery::Outcome::kUndone);
  EXPECT_EQ(TreeOf(dir.Path()), (Tree{{"rsk", "<dir>"}, {"rsk\\hmc.edb", "old"}}));
}
#endif

// A folder and a file whose name begins with the folder's ("rgk" and "rgk.ini"), staged one
// after the other: the later stage clears its own leftovers, never the other's built content.
TEST(FileJournal, StagingANameKeepsTheBuiltContentOfALongerNameBesideIt) {
  TempFolder dir;
  Put(JoinPath(dir.Path(), "rgk\\a.edb"), "old a");
  Put(JoinPath(dir.Path(), "rgk.ini"), "old ini");
  FileJournal journal(dir.Path(), "恢复");
  std::string ini, folder, error;
  ASSERT_TRUE(journal.Begin(&error)) << error;
  ASSERT_TRUE(journal.Stage("rgk.ini", &ini, &error)) << error;
  Put(ini, "new ini");
  Put(ini + ".tmp7", "a leftover of the ini's writer");
  ASSERT_TRUE(journal.Stage("rgk", &folder, &error)) << error;
  Put(JoinPath(folder, "a.edb"), "new a");
  ASSERT_TRUE(journal.Commit(&error)) << error;
  EXPECT_EQ(TreeOf(dir.Path()),
            (Tree{{"rgk", "<dir>"}, {"rgk\\a.edb", "new a"}, {"rgk.ini", "new ini"}}));
}

TEST(FileJournal, RefusesPathsOutsideTheProgramFolderAndTargetsNamedTwice) {
  TempFolder dir;
  FileJournal journal(dir.Path(), "路径");
  std::string error, staged;
  ASSERT_TRUE(journal.Begin(&error)) << error;
  for (const char* bad : {"", "..\\x", "a\\..\\b", "C:\\x", "\\x", "\\\\host\\s", "a\\\\b",
                          "a:b", "a\\.\\b", "a\tb"}) {
    EXPECT_FALSE(journal.Stage(bad, &staged, &error)) << bad;
    EXPECT_FALSE(journal.Remove(bad, &error)) << bad;
  }
  ASSERT_TRUE(journal.Stage("rsk", &staged, &error)) << error;
  EXPECT_EQ(staged, JoinPath(dir.Path(), "~jn.rsk"));
  EXPECT_FALSE(journal.Stage("RSK", &staged, &error));
  EXPECT_FALSE(journal.Remove("rsk\\hmc.edb", &error));
  ASSERT_TRUE(journal.Stage("gzk\\工资.edb", &staged, &error)) << error;
  EXPECT_EQ(staged, JoinPath(dir.Path(), "gzk\\~jn.工资.edb"));
  EXPECT_TRUE(journal.Abandon(&error)) << error;
  EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST(FileJournal, AStagedTargetWithoutNewContentFailsTheCommitAndChangesNothing) {
  TempFolder dir;
  MakeOld(dir.Path());
  FileJournal journal(dir.Path(), "缺少");
  std::string error, staged;
  ASSERT_TRUE(journal.Begin(&error));
  ASSERT_TRUE(journal.Stage("rsk", &staged, &error));
  ASSERT_TRUE(journal.Remove("old.dat", &error));
  EXPECT_FALSE(journal.Commit(&error));
  EXPECT_NE(error.find("rsk"), std::string::npos);
  EXPECT_EQ(TreeOf(dir.Path()), OldTree());
}

}  // namespace
}  // namespace kelvra
