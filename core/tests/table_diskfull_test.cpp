// A disk that fills up at any point of a writer's work: the failing operation says so, and the
// table opens afterwards with each record old or new.
#include <gtest/gtest.h>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/tests/table_crash_util.h"

namespace kelvra {
namespace {

using namespace testing_table;

TEST(TableDiskFull, FailsCleanlyAtEveryWritePoint) {
  TempFolder dir;
  std::string path = dir.Path("full.edb");
  SetFileFlushesSkippedForTests(true);
  int completed_at = 0;
  for (int n = 1; n < 20000 && !completed_at; n += 1 + n / 100) {
    MakeBase(path, "");
    TableDatabase db;
    db.SetDirtyPageLimit(1);
    SetFileFailCountdown(uint64_t(n));
    WriterOps(db, path, "");
    bool failed = !db.LastError().empty();
    db.CloseAll();
    SetFileFailCountdown(0);
    if (!failed) completed_at = n;
    Verify(path, "", "full disk at write point " + std::to_string(n));
    if (HasFatalFailure()) break;
  }
  SetFileFailCountdown(0);
  SetFileFlushesSkippedForTests(false);
  EXPECT_GT(completed_at, 10);
}

}  // namespace
}  // namespace kelvra
