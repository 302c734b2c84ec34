// A writer killed at many points leaves the table openable, with each record old or new.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>

#include "core/table_db.h"
#include "core/table_io.h"
#include "core/tests/table_test_util.h"

namespace kelvra {
namespace {

using testing_table::TempFolder;
using testing_table::U8;

std::string OldMemo(int k) { return "旧备注" + std::to_string(k) + std::string(size_t(100 + k), 'o'); }
std::string NewMemo(int k) { return "新备注" + std::to_string(k) + std::string(size_t(300 + k * 7), 'n'); }

void MakeBase(const std::string& path, const std::string& password) {
  TableDatabase db;
  ASSERT_TRUE(db.CreateTable(path, {{"编号", FieldType::Integer, 0, 0},
                                    {"名称", FieldType::Text, 20, 0},
                                    {"备注", FieldType::Memo, 0, 0}}));
  ASSERT_TRUE(db.Open(path));
  for (int k = 1; k <= 50; ++k) ASSERT_TRUE(db.Append({k, "旧" + std::to_string(k), OldMemo(k)}));
  if (!password.empty()) {
    ASSERT_TRUE(db.SetPassword(password));
  }
  ASSERT_TRUE(db.Close());
}

// The writer's work: rewrite every record, append 20, mark every tenth, purge.
void Writer(const std::string& path, const std::string& password, bool loop) {
  TableDatabase db;
  db.SetDirtyPageLimit(1);
  do {
    if (!db.Open(path, password)) _exit(3);
    for (int k = 1; k <= 50; ++k) {
      if (!db.GoTo(uint32_t(k))) _exit(4);
      int id = int(db.GetNumber("编号"));
      db.SetFields({{"名称", "新" + std::to_string(id)}, {"备注", NewMemo(id)}});
    }
    for (int k = 51; k <= 70; ++k) db.Append({k, "新" + std::to_string(k), NewMemo(k)});
    for (int k = 10; k <= 50; k += 10) {
      db.First();
      if (db.FindNext(TableCondition::Number("编号", k))) db.DeleteCurrent();
    }
    db.Flush();
    db.Purge();
    if (!db.Close()) _exit(5);
  } while (loop);
  _exit(0);
}

// Checks what a crash left.
void Verify(const std::string& path, const std::string& password, const std::string& where) {
  TableDatabase db;
  ASSERT_TRUE(db.Open(path, password)) << where << ": " << U8(db.LastError());
  std::set<int> ids;
  std::vector<int> appended;
  for (db.First(); !db.Eof(); db.Next()) {
    int id = int(db.GetNumber("编号"));
    std::string name = db.GetText("名称"), memo = db.GetText("备注");
    ASSERT_TRUE(db.LastError().empty() || db.LastError().find("损坏") == std::string::npos)
        << where << ": " << U8(db.LastError());
    ASSERT_TRUE(id >= 1 && id <= 70) << where << " id " << id;
    ASSERT_TRUE(ids.insert(id).second) << where << " duplicate " << id;
    bool is_old = name == "旧" + std::to_string(id) && memo == OldMemo(id);
    bool is_new = name == "新" + std::to_string(id) && memo == NewMemo(id);
    ASSERT_TRUE(is_old || is_new) << where << " record " << id << " " << U8(name);
    if (id > 50) appended.push_back(id);
  }
  for (int k = 1; k <= 50; ++k) {
    if (k % 10 == 0) continue;
    ASSERT_TRUE(ids.count(k)) << where << " lost " << k;
  }
  for (size_t i = 0; i < appended.size(); ++i) ASSERT_EQ(appended[i], 51 + int(i)) << where;
}

void RunCountdownSweep(const std::string& password, int step) {
  TempFolder dir;
  std::string path = dir.Path("crash.edb");
  int completed_at = 0;
  TableSetSkipFlushForTests(true);
  for (int n = 1; n < 20000 && !completed_at; n += step + n / 200) {
    MakeBase(path, password);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TableSetCrashCountdown(uint64_t(n));
      Writer(path, password, false);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << "writer failed with " << code << " at " << n;
    if (code == 0) completed_at = n;
    Verify(path, password, "crash point " + std::to_string(n));
    if (::testing::Test::HasFatalFailure()) return;
  }
  TableSetSkipFlushForTests(false);
  EXPECT_GT(completed_at, 10) << "the writer never reached its end";
  std::printf("writer completed at write point %d\n", completed_at);
}

TEST(TableCrash, KilledAtEveryWritePoint) { RunCountdownSweep("", 1); }

TEST(TableCrash, KilledAtWritePointsOfAnEncipheredTable) { RunCountdownSweep("pw", 7); }

TEST(TableCrash, KilledBySignalAtRandomTimes) {
  TempFolder dir;
  std::string path = dir.Path("kill.edb");
  MakeBase(path, "");
  std::mt19937 rng(12345);
  for (int round = 0; round < 12; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) Writer(path, "", true);
    usleep(useconds_t(2000 + rng() % 40000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    Verify(path, "", "kill round " + std::to_string(round));
    if (HasFatalFailure()) return;
    // Put the old content back now and then so both kinds of change get interrupted.
    if (round % 3 == 2) MakeBase(path, "");
  }
}

}  // namespace
}  // namespace kelvra
#endif
