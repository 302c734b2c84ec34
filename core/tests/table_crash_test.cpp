// A writer killed at many points leaves the table openable, with each record old or new.
#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <random>
#include <set>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/table/table_db.h"
#include "core/tests/table_crash_util.h"

namespace kelvra {
namespace {

using namespace testing_table;

// Runs the writer in this (child) process and ends it.
[[noreturn]] void Writer(const std::string& path, const std::string& password, bool loop) {
  TableDatabase db;
  // A small limit sends changes to the files in many steps, which gives the countdown more places
  // to stop.
  db.SetDirtyPageLimit(1);
  do {
    WriterOps(db, path, password);
    // WriterOps closes the table when it gets through, so a table still current means it stopped
    // early. Exit code 5 makes the sweep fail.
    if (db.HasCurrent()) _exit(5);
  } while (loop);
  _exit(0);
}

void RunCountdownSweep(const std::string& password, int step) {
  TempFolder dir;
  std::string path = dir.Path("crash.edb");
  int completed_at = 0;
  // Data already handed to the system survives the death of a process, so these tests can do
  // without the slow flushes.
  SetFileFlushesSkippedForTests(true);
  // The stride grows with n: with step 1 it is 1 at n = 10 and 3 at n = 400. The sweep ends once a
  // writer finishes before its countdown does.
  for (int n = 1; n < 20000 && !completed_at; n += step + n / 200) {
    MakeBase(path, password);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Set after the fork, so the countdown covers the child's writes and not those of MakeBase
      // or Verify.
      SetFileKillCountdown(uint64_t(n));
      Writer(path, password, false);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 77) << "writer failed with " << code << " at " << n;
    if (code == 0) completed_at = n;
    Verify(path, password, "crash point " + std::to_string(n));
    // A failed ASSERT inside Verify returns from Verify alone, so the sweep has to stop itself.
    if (::testing::Test::HasFatalFailure()) return;
  }
  SetFileFlushesSkippedForTests(false);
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
    // Waits from 2 to just under 42 milliseconds, so the signal lands at different stages of the
    // writer's work.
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
