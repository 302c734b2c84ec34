// Buffers kept for the next user, whichever thread it is on.
//
// A buffer reused across calls (a copy's megabyte, an entry's inflate buffers, the table store's
// pages and commit log) is taken from a pool and given back when the call ends. A pool in place of
// each thread's own buffer: thread-local objects with destructors are not run safely at thread
// exit by every Windows C++ runtime, and the short-lived worker threads of an unpack or a verify
// would otherwise each make their own.
#pragma once
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace kelvra {

template <typename T>
class SparePool {
 public:
  explicit SparePool(size_t limit) : limit_(limit) {}
  SparePool(const SparePool&) = delete;
  SparePool& operator=(const SparePool&) = delete;

  // A kept item moved into `*out`; false (and `*out` untouched) when none is kept.
  bool Take(T* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty()) return false;
    *out = std::move(items_.back());
    items_.pop_back();
    return true;
  }
  // Keeps the item for the next Take, unless the pool holds its limit already.
  void Give(T&& item) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.size() < limit_) items_.push_back(std::move(item));
  }

 private:
  std::mutex mutex_;
  std::vector<T> items_;
  size_t limit_;
};

// An item of a pool for the length of a scope: taken (or made) at the start, given back at the end.
template <typename T>
class SpareHold {
 public:
  explicit SpareHold(SparePool<T>& pool) : pool_(pool) { pool_.Take(&item_); }
  ~SpareHold() { pool_.Give(std::move(item_)); }
  SpareHold(const SpareHold&) = delete;
  SpareHold& operator=(const SpareHold&) = delete;
  T& operator*() { return item_; }
  T* operator->() { return &item_; }

 private:
  SparePool<T>& pool_;
  T item_{};
};

}  // namespace kelvra
