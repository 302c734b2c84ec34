// Shared helpers of the table store tests: a fresh folder per test.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "core/table/table_db.h"
#include "core/text/text_convert.h"

namespace kelvra::testing_table {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> n{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter starts at 0 in each process, so the clock count tells processes apart, while the
    // counter tells apart folders made within one clock tick.
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvra_table_" + std::to_string(stamp) + "_" + std::to_string(n++));
    std::filesystem::create_directories(dir_);
  }
  ~TempFolder() {
    // This overload reports a failure in `ec` instead of throwing; an exception leaving the
    // destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

inline std::string U8(const std::string& gbk) { return GbkToUtf8(gbk); }

}  // namespace kelvra::testing_table
