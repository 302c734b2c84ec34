// Windows: a writer process ended at write points (TerminateProcess, as when the process is
// killed) leaves the table openable with each record old or new.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/table/table_db.h"
#include "core/tests/table_crash_util.h"

namespace kelvra {
namespace {

using namespace testing_table;

TEST(TableCrashWin, WriterEndedAtWritePoints) {
  // The writer runs in a child process that starts this test again from its beginning, so the
  // table lives in a folder named by the test, not by the process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "kelvra_table_crash_win";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "crash.edb").string();
  SetFileFlushesSkippedForTests(true);
  int ended = 0, completed = 0;
  for (int n : {1, 2, 5, 11, 23, 47, 95, 150, 230, 330, 450, 600, 20000}) {
    MakeBase(path, "");
    if (HasFatalFailure()) break;
    int code = -1;
    EXPECT_EXIT(
        {
          SetFileKillCountdown(uint64_t(n));
          TableDatabase db;
          db.SetDirtyPageLimit(1);
          WriterOps(db, path, "");
          std::_Exit(db.HasCurrent() ? 5 : 0);
        },
        [&code](int status) {
          code = status;
          return status == 0 || status == 77;
        },
        "")
        << "write point " << n;
    if (code == 77) ++ended;
    if (code == 0) ++completed;
    Verify(path, "", "write point " + std::to_string(n));
    if (HasFatalFailure()) break;
  }
  SetFileFlushesSkippedForTests(false);
  EXPECT_GE(ended, 10);
  EXPECT_GE(completed, 1);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace kelvra
#endif
