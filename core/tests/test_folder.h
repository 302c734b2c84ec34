// A fresh temporary folder per test, as a GBK path text with "\" separators (which the file
// helpers also take natively), removed afterwards.
#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "core/text/text_convert.h"

namespace kelvra::testing {

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvra_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
#ifdef _WIN32
    const std::wstring w = dir_.wstring();
    path_ = Utf16ToGbk(std::u16string(w.begin(), w.end()));
#else
    path_ = dir_.string();
#endif
    while (!path_.empty() && (path_.back() == '\\' || path_.back() == '/')) path_.pop_back();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Path() const { return path_; }
  // A file in the folder: folder + "\" + name.
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  // Entries of the folder (to check that no temporary file stays).
  size_t EntryCount() const {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir_);
         it != std::filesystem::directory_iterator(); ++it)
      ++n;
    return n;
  }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

// A named variant: path() and folder / "a\\b".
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

// Every file under a folder: relative path ("\" between parts, folders end in "\") -> bytes.
inline std::map<std::string, std::string> Snapshot(const std::string& folder,
                                                   const std::string& prefix = "") {
  std::map<std::string, std::string> out;
  std::vector<FolderEntry> list;
  if (!ListFolder(folder, &list)) return out;
  for (const auto& e : list) {
    std::string path = JoinPath(folder, e.name);
    if (e.isFolder) {
      out[prefix + e.name + "\\"] = "";
      auto sub = Snapshot(path, prefix + e.name + "\\");
      out.insert(sub.begin(), sub.end());
    } else {
      ReadWholeFile(path, &out[prefix + e.name], nullptr);
    }
  }
  return out;
}

}  // namespace kelvra::testing
