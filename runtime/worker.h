// Worker threads and locks. A thread is never ended by force: it is asked to stop through its
// cancel flag and then joined. Results reach the user-interface thread through UiThread::Post.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/ui_thread.h"

namespace kelvra::rt {

// What a worker routine sees: whether it was asked to stop, and a way to hand work to the UI.
class WorkerContext {
 public:
  bool CancelRequested() const { return cancel_->load(); }
  const std::atomic<bool>* CancelFlag() const { return cancel_.get(); }
  // Runs the routine on the UI thread (returns at once).
  bool PostToUi(std::function<void()> routine) const { return UiThread::Post(std::move(routine)); }

 private:
  friend class WorkerThread;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();  // asks to stop and joins
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts the routine on a new thread; false when one is still running.
  bool Start(std::function<void(const WorkerContext&)> routine);
  bool Running() const { return running_ && running_->load(); }
  // True from Start until Join (the thread may already have finished its routine).
  bool Started() const { return thread_.joinable(); }
  void RequestCancel();
  // Waits for the routine to return. Safe to call more than once.
  void Join();
  // RequestCancel then Join.
  void Stop();
  std::thread::id Id() const { return thread_.get_id(); }

 private:
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::shared_ptr<std::atomic<bool>> running_;
};

// A lock between threads: create (construct), enter, leave, delete (destroy). The same thread
// may enter again while it holds it.
class Lock {
 public:
  void Enter() { mutex_.lock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  void Leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a Lock for a scope.
class LockHolder {
 public:
  explicit LockHolder(Lock& lock) : lock_(lock) { lock_.Enter(); }
  ~LockHolder() { lock_.Leave(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  Lock& lock_;
};

}  // namespace kelvra::rt
