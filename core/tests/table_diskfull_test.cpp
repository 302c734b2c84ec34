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

// A commit of many pages whose writes to the table fail once its log is on disk: the long log
// is found whole at the next open and replayed, with every record and memo of the commit.
TEST(TableDiskFull, ALongLogLeftByAFailedCommitIsReplayedWhole) {
  TempFolder dir;
  std::string path = dir.Path("long.edb");
  const int kRecords = 3000;  // about 1 MB of log
  auto memo = [](int k) { return "备注" + std::to_string(k) + std::string(size_t(k % 90), 'm'); };
  int replayedAt = 0;
  // The disk fills up at the n-th change of the commit, until a failure leaves the log behind.
  for (int n = 1; n <= 20 && !replayedAt; ++n) {
    {
      TableDatabase db;
      ASSERT_TRUE(db.CreateTable(path, {{"编号", FieldType::Integer, 0, 0},
                                        {"名称", FieldType::Text, 200, 0},
                                        {"备注", FieldType::Memo, 0, 0}}));
      ASSERT_TRUE(db.Open(path));
      for (int k = 1; k <= kRecords; ++k)
        ASSERT_TRUE(db.Append({k, "名称" + std::to_string(k), memo(k)}));
      SetFileFailCountdown(uint64_t(n));
      const bool flushed = db.Flush();
      db.CloseAll();
      SetFileFailCountdown(0);
      ASSERT_FALSE(flushed) << "the commit never reached its writes to the table";
    }
    if (!IsRegularFile(path + ".wal")) continue;  // the log itself was not written
    TableDatabase db;
    ASSERT_TRUE(db.Open(path)) << U8(db.LastError());
    EXPECT_FALSE(IsRegularFile(path + ".wal"));
    ASSERT_EQ(db.RecordCount(), uint32_t(kRecords));
    for (int k : {1, 2, kRecords / 2, kRecords}) {
      ASSERT_TRUE(db.GoTo(uint32_t(k)));
      EXPECT_EQ(db.GetNumber("编号"), k);
      EXPECT_EQ(db.GetText("名称"), "名称" + std::to_string(k));
      EXPECT_EQ(db.GetText("备注"), memo(k));
    }
    replayedAt = n;
  }
  SetFileFailCountdown(0);
  EXPECT_GT(replayedAt, 0);
}

}  // namespace
}  // namespace kelvra
