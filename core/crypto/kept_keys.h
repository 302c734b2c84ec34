// Keys derived in this process, kept in memory only so that a derivation runs once per secret,
// salt and rounds. An entry is found by a 32-byte hash of those (never by the secret itself);
// when the room is full the least recently used entry is wiped and dropped. Safe to use from
// several threads.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace kelvra {

using KeyLookup = std::array<uint8_t, 32>;

template <typename Key>  // a trivially copyable key
class KeptKeys {
 public:
  explicit KeptKeys(size_t room) : room_(room) {}

  // Copies the key kept under `lookup` into `out`; false when none is.
  bool Find(const KeyLookup& lookup, Key* out) {
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!Same(entries_[i].lookup, lookup)) continue;
      *out = entries_[i].key;
      std::rotate(entries_.begin() + static_cast<std::ptrdiff_t>(i),
                  entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries_.end());
      return true;
    }
    return false;
  }

  // Keeps the key under `lookup` (replacing one kept there before).
  void Keep(const KeyLookup& lookup, const Key& key) {
    std::lock_guard<std::mutex> hold(lock_);
    for (Entry& e : entries_) {
      if (Same(e.lookup, lookup)) {
        e.key = key;
        return;
      }
    }
    if (!entries_.empty() && entries_.size() >= room_) {
      std::memset(static_cast<void*>(&entries_.front().key), 0, sizeof(Key));
      entries_.erase(entries_.begin());
    }
    entries_.push_back(Entry{lookup, key});
  }

 private:
  struct Entry {
    KeyLookup lookup;
    Key key;
  };
  // Compared in constant time: how much of a hash matches says nothing.
  static bool Same(const KeyLookup& a, const KeyLookup& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
  }

  size_t room_;
  std::mutex lock_;
  std::vector<Entry> entries_;  // most recently used last
};

}  // namespace kelvra
