// A keyed collection: values kept in the order they were added, each under a unique text key.
// Keys are compared byte for byte (GBK texts, case-sensitive). Positions count from 0.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvra {

template <typename T>
class KeyedCollection {
 public:
  // Adds the value under the key; false, with nothing changed, when the key is already there.
  bool Add(std::string_view key, T value) {
    std::string k(key);
    if (index_.count(k)) return false;
    index_.emplace(k, items_.size());
    items_.emplace_back(std::move(k), std::move(value));
    return true;
  }

  bool Contains(std::string_view key) const { return index_.count(std::string(key)) != 0; }

  // The value under the key, or nullptr.
  const T* Find(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  T* Find(std::string_view key) {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }

  // Removes the key; false when it was not there. Later items move up one place.
  bool Remove(std::string_view key) {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return false;
    size_t pos = it->second;
    index_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (size_t i = pos; i < items_.size(); ++i) index_[items_[i].first] = i;
    return true;
  }

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  void Clear() {
    items_.clear();
    index_.clear();
  }

  // Key and value at a position; the position must be below Count().
  const std::string& KeyAt(size_t pos) const { return items_.at(pos).first; }
  const T& At(size_t pos) const { return items_.at(pos).second; }
  T& At(size_t pos) { return items_.at(pos).second; }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::pair<std::string, T>> items_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace kelvra
