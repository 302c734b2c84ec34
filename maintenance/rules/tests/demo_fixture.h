// A small program folder for the maintenance rules: the demonstration data set in ys, copied
// over the program folder as the first-run setup does, with the installation's keys.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/setup/demo_data_set.h"
#include "core/table/table_db.h"
#include "core/tests/test_folder.h"
#include "core/text/text_convert.h"

namespace kelvra::testing {

struct InstallationKeys {
  InstallationKeys() {
    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> stored;
    EXPECT_TRUE(BuildKeyTable(m.source, &stored, m.selector, &module.keyText));
    module.storedTablePassword = stored.at(1);
    password = KeyPasswordText(m.source, m.selector, 2);
  }
  ModuleKeys module;
  std::string password;
};

// Every record of a table, each as its fields' texts.
inline std::vector<std::vector<std::string>> TableRows(const std::string& path,
                                                       const std::string& password) {
  std::vector<std::vector<std::string>> rows;
  TableDatabase db;
  EXPECT_TRUE(db.Open(path, password)) << GbkToUtf8(path) << ": " << GbkToUtf8(db.LastError());
  for (db.First(); !db.Eof(); db.Next()) {
    std::vector<std::string> r;
    for (int f = 1; f <= db.FieldCount(); ++f) r.push_back(db.GetText(f));
    rows.push_back(r);
  }
  db.Close();
  return rows;
}

// The paths whose contents differ between a snapshot and an earlier one (readable where a byte dump
// is not).
inline std::vector<std::string> ChangedPaths(const std::map<std::string, std::string>& a,
                                             const std::map<std::string, std::string>& b) {
  // a: now, b: before
  std::vector<std::string> out;
  for (const auto& [path, bytes] : a) {
    auto it = b.find(path);
    if (it == b.end())
      out.push_back(GbkToUtf8(path) + " (new)");
    else if (it->second != bytes)
      out.push_back(GbkToUtf8(path));
  }
  for (const auto& [path, bytes] : b)
    if (!a.count(path)) out.push_back(GbkToUtf8(path) + " (gone)");
  return out;
}
using Paths = std::vector<std::string>;

// A repeatable random source for the generator.
struct SeededRandom {
  explicit SeededRandom(uint32_t seed) : engine(seed) {}
  int operator()(int low, int high) {
    if (low > high) std::swap(low, high);
    return std::uniform_int_distribution<int>(low, high)(engine);
  }
  std::mt19937 engine;
};

class DemoProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(BuildDemoDataSet(prog / "ys", keys.password, MakeDate(2024, 3, 1), &error))
        << error;
    std::string from = prog / "ys";
    std::string to = prog.path();
    ASSERT_TRUE(CopyFolderTree(from, to));
    ASSERT_TRUE(WriteAccountConfiguration(prog / "cspz.ini", &error)) << error;
  }
  TestFolder prog{"maint"};
  InstallationKeys keys;
};

}  // namespace kelvra::testing
