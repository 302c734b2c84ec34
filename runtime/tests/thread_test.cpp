// Worker threads, the lock and posting results to the user-interface thread.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/tests/test_support.h"
#include "runtime/ui_thread.h"
#include "runtime/window.h"
#include "runtime/worker.h"

namespace kelvra::rt {
namespace {

// Runs routines on real threads and checks what reaches the test thread, which counts as the
// user-interface thread here. A routine hands its result back with PostToUi, and the posted step
// needs that thread to dispatch messages, so a test pumps or runs a modal loop until the step has
// come, and only then joins. Routines write to the test's locals by reference, so a worker must
// have ended before those locals are read as final or go out of scope.
TEST(ThreadTest, ResultsArriveOnTheUiThread) {
  InitRuntime();
  ASSERT_TRUE(UiThread::IsCurrent());
  DWORD ui = GetCurrentThreadId();
  WorkerThread worker;
  DWORD worker_thread = 0, ran_on = 0;
  long long sum = 0;
  ASSERT_TRUE(worker.Start([&](const WorkerContext& ctx) {
    worker_thread = GetCurrentThreadId();
    EXPECT_FALSE(UiThread::IsCurrent());
    long long s = 0;
    for (int i = 1; i <= 1000; ++i) s += i;
    // s is copied because the routine's frame may be gone when the step runs; the other names are
    // locals of the test, which outlive it.
    ctx.PostToUi([&, s]() {
      ran_on = GetCurrentThreadId();
      sum = s;
    });
  }));
  // The posted step writes sum on this same thread while it pumps, so polling needs no lock. A
  // non-zero sum marks the arrival: 1000 * 1001 / 2 = 500500.
  EXPECT_TRUE(test::PumpUntil([&] { return sum != 0; }));
  worker.Join();
  EXPECT_EQ(sum, 500500);
  EXPECT_EQ(ran_on, ui);
  EXPECT_NE(worker_thread, ui);
  EXPECT_FALSE(worker.Running());
}

TEST(ThreadTest, CancelFlagAndJoinNeverForce) {
  WorkerThread worker;
  std::atomic<int> rounds{0};
  std::atomic<bool> saw_cancel{false};
  ASSERT_TRUE(worker.Start([&](const WorkerContext& ctx) {
    while (!ctx.CancelRequested()) {
      ++rounds;
      Sleep(1);
    }
    saw_cancel = true;
  }));
  EXPECT_TRUE(test::PumpUntil([&] { return rounds.load() > 3; }));
  EXPECT_TRUE(worker.Running());
  EXPECT_FALSE(worker.Start([](const WorkerContext&) {}));  // one routine at a time
  worker.Stop();
  // The flag is set after the routine's loop, so seeing it here shows that Stop waited for the
  // routine to finish.
  EXPECT_TRUE(saw_cancel);
  EXPECT_FALSE(worker.Running());
  worker.Join();  // again: nothing happens

  // the same object runs a new routine afterwards, with a fresh cancel flag
  std::atomic<bool> second{false};
  ASSERT_TRUE(worker.Start([&](const WorkerContext& ctx) { second = !ctx.CancelRequested(); }));
  // Join asks for no cancel, so a request left over from the Stop above would show up as second
  // being false.
  worker.Join();
  EXPECT_TRUE(second);

  // the destructor asks to stop and waits
  std::atomic<bool> ended{false};
  {
    WorkerThread scoped;
    scoped.Start([&](const WorkerContext& ctx) {
      while (!ctx.CancelRequested()) Sleep(1);
      ended = true;
    });
  }
  EXPECT_TRUE(ended);
}

TEST(ThreadTest, LockKeepsThreadsApart) {
  Lock lock;
  long counter = 0;
  std::vector<std::unique_ptr<WorkerThread>> workers;
  for (int t = 0; t < 4; ++t) {
    workers.push_back(std::make_unique<WorkerThread>());
    workers.back()->Start([&](const WorkerContext&) {
      for (int i = 0; i < 20000; ++i) {
        LockHolder hold(lock);
        // A plain read and write: without the lock two threads could read the same value and lose
        // a step, and 4 * 20000 would fall short of 80000.
        counter = counter + 1;
      }
    });
  }
  for (auto& w : workers) w->Join();
  EXPECT_EQ(counter, 80000);

  // the owner may enter again; another thread waits
  lock.Enter();
  lock.Enter();
  bool other_got_it = true;
  // The try has to come from another thread, as the owner would simply be let in again. Joining at
  // once makes the plain bool fit to read.
  std::thread([&] { other_got_it = lock.TryEnter(); }).join();
  EXPECT_FALSE(other_got_it);
  lock.Leave();
  lock.Leave();
  std::thread([&] {
    other_got_it = lock.TryEnter();
    if (other_got_it) lock.Leave();
  }).join();
  EXPECT_TRUE(other_got_it);
}

TEST(ThreadTest, PostedWorkRunsInsideAModalLoop) {
  WindowSpec spec;
  spec.caption = "下载";
  spec.width = 300;
  spec.height = 120;
  spec.controls = {
      ControlSpec(ControlKind::Progress, "bar", 10, 10, 270, 20),
      ControlSpec(ControlKind::Timer, "step", 0, 0, 0, 0).Interval(30),
  };
  Window w(spec);
  Lock lock;
  int progress = 0;  // guarded by the lock
  WorkerThread worker;
  int timer_steps = 0;
  w["step"].onTimer = [&](Control&) {
    // the timer only steps the bar from what the worker reports
    LockHolder hold(lock);
    w["bar"].SetValue(progress);
    ++timer_steps;
  };
  w.onCreate = [&](Window& win) {
    worker.Start([&](const WorkerContext& ctx) {
      for (int i = 1; i <= 10 && !ctx.CancelRequested(); ++i) {
        {
          LockHolder hold(lock);
          progress = i * 10;
        }
        // The sleep is outside the lock's scope, so the timer handler can take the lock between
        // two reports.
        Sleep(20);
      }
      // Posted after the last report, so progress is already 100 when 42 becomes LoadModal's
      // result. Ten sleeps of 20 ms leave room for several 30 ms timer steps before that.
      ctx.PostToUi([&]() { win.Close(42); });
    });
  };
  EXPECT_EQ(w.LoadModal(nullptr), 42);
  worker.Join();
  EXPECT_EQ(progress, 100);
  EXPECT_GT(timer_steps, 0);
}

}  // namespace
}  // namespace kelvra::rt
