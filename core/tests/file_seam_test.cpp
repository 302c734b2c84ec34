// The test seam of the file services: which changes each of its settings sees, and what a full
// disk or a kill at one of them leaves on disk.
#include "core/files/file_seam.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#include <sys/wait.h>
#endif

#include "core/files/files.h"
#include "core/tests/test_folder.h"

namespace kelvra {
namespace {

using testing::TempFolder;

struct SeamReset {
  ~SeamReset() {
    SetFileChangeSeam({});
    SetFileFailCountdown(0);
    SetFileKillCountdown(0);
  }
};

// The same few changes, made as the table store makes them or as any other caller does.
void SomeChanges(const TempFolder& dir, bool asStore) {
  std::optional<StoreFileChanges> scope;
  if (asStore) scope.emplace();
  EXPECT_TRUE(WriteWholeFile(dir.File("a"), "old", nullptr));
  EXPECT_TRUE(ReplaceFileWith(dir.File("a"), dir.File("b")));
  EXPECT_TRUE(DeleteFileAt(dir.File("b")));
}

TEST(FileSeam, TheStoresChangesAndTheOthersAreTwoSequences) {
  SeamReset reset;
  TempFolder dir;
  std::vector<FileChange> seen;
  SetFileChangeSeam([&seen](FileChange change, const std::string&) {
    seen.push_back(change);
    return true;
  });
  SomeChanges(dir, false);
  EXPECT_EQ(seen, (std::vector<FileChange>{FileChange::kWrite, FileChange::kRename,
                                           FileChange::kDelete}));
  // Made as the store's, or inside an open file: the change seam sees none of them.
  seen.clear();
  SomeChanges(dir, true);
  {
    FileHandle f;
    ASSERT_TRUE(f.Open(dir.File("c"), FileHandle::Mode::kCreateTruncate));
    EXPECT_TRUE(f.WriteAt(0, "xyz", 3));
    EXPECT_TRUE(f.Truncate(2));
    EXPECT_TRUE(f.Sync());
  }
  EXPECT_EQ(seen, std::vector<FileChange>());
  // The full disk of the countdown: only the store's changes count, and deletions still go.
  SetFileChangeSeam({});
  SetFileFailCountdown(1);
  SomeChanges(dir, false);  // not the store's: untouched by the countdown
  {
    const StoreFileChanges store;
    EXPECT_FALSE(WriteWholeFile(dir.File("d"), "new", nullptr));
    EXPECT_FALSE(IsRegularFile(dir.File("d")));
    EXPECT_EQ(dir.EntryCount(), 1u) << "no temporary file stays";
    EXPECT_TRUE(DeleteFileAt(dir.File("c")));
  }
  FileHandle f;
  ASSERT_TRUE(WriteWholeFile(dir.File("e"), "e", nullptr));
  ASSERT_TRUE(f.Open(dir.File("e"), FileHandle::Mode::kReadWrite));
  EXPECT_FALSE(f.WriteAt(0, "x", 1));
  EXPECT_FALSE(f.Sync());
  SetFileFailCountdown(0);
  EXPECT_TRUE(f.WriteAt(0, "x", 1));
}

#ifndef _WIN32
// A kill at each step of the store's whole-file write (the temporary file's bytes, its flush,
// its replace) leaves the old content or the new one, never a part.
TEST(FileSeam, TheStoresWholeFileWriteIsKilledAtEachStep) {
  SeamReset reset;
  TempFolder dir;
  const std::string path = dir.File("t.edb");
  const std::string before(1000, 'o'), after(1000, 'n');
  SetFileFlushesSkippedForTests(true);
  int completedAt = 0;
  for (int n = 1; n < 10 && !completedAt; ++n) {
    ASSERT_TRUE(WriteWholeFile(path, before, nullptr));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const StoreFileChanges store;
      SetFileKillCountdown(static_cast<uint64_t>(n));
      _exit(WriteWholeFile(path, after, nullptr) ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << "step " << n << ": " << code;
    std::string now;
    ASSERT_TRUE(ReadWholeFile(path, &now, nullptr));
    EXPECT_EQ(now, code == 0 ? after : before) << "killed at step " << n;
    if (code == 0) completedAt = n;
  }
  SetFileFlushesSkippedForTests(false);
  // The write asks once before it starts, then at its bytes, its flush and its replace.
  EXPECT_EQ(completedAt, 5);
}
#endif

}  // namespace
}  // namespace kelvra
