// A fresh folder in the system's temporary folder for one test, removed afterwards.
#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "core/text_convert.h"

namespace kelvra::testing {

class TestFolder {
 public:
  explicit TestFolder(const std::string& name) {
    static std::atomic<int> n{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvra-" + name + "-" + std::to_string(stamp) + "-" + std::to_string(++n));
    std::filesystem::create_directories(dir_);
    std::u8string u = dir_.u8string();
    path_ = Utf8ToGbk(std::string(u.begin(), u.end()));
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The folder as a GBK path, and a path inside it ("a\b" joined with "\").
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "\\" + rel; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace kelvra::testing
