// The manual backup and the restore of the maintenance window on the demonstration data grown
// to 200 MB, against Info-ZIP's zip -r and unzip of the same folders at the same level, in one
// run. The data lives in build/bench/maintdata, or $KELVRA_BENCH_MAINT_DATA (made on the first
// run: the demonstration data set, then copies of its tables until the data folders hold 200 MB).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "maintenance/rules/backup_rules.h"

namespace {

std::string DataRoot() {
  if (const char* env = std::getenv("KELVRA_BENCH_MAINT_DATA")) return env;
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "build/bench/maintdata";
  return (exe.parent_path().parent_path() / "maintdata").string();
}
const std::string kRoot = DataRoot();
const std::string kProgram = kRoot + "/prog";
const std::string kOut = kRoot + "/out";

class MemoryIni : public kelvra::IniAccess {
 public:
  std::string Read(const std::string& s, const std::string& k, const std::string& d) override {
    auto it = values_.find(s + "/" + k);
    return it == values_.end() ? d : it->second;
  }
  bool Write(const std::string& s, const std::string& k, const std::string& v) override {
    values_[s + "/" + k] = v;
    return true;
  }

 private:
  std::map<std::string, std::string> values_;
};

uint64_t FolderBytes(const std::string& folder) {
  uint64_t total = 0;
  std::error_code ec;
  for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

std::string ItemList() {
  std::string list;
  for (const auto& item : kelvra::ArchiveItems(kelvra::ArchiveKind::kManualBackup))
    list += " '" + item.name + "'";
  return list;
}

bool MakeData(std::string* why) {
  if (kelvra::IsRegularFile(kRoot + "/ready")) return true;
  kelvra::DeleteFolderTree(kProgram);
  kelvra::MakeFolderPath(kProgram);
  const std::string gen = KELVRA_GEN_DEMO_DATA;
  if (gen.empty() || std::system(("'" + gen + "' '" + kProgram + "' >/dev/null").c_str()) != 0) {
    *why = "the demonstration data generator did not run";
    return false;
  }
  // The generator writes the demonstration set into ys; the first run copies it over the data
  // folders.
  std::string ys = kProgram + "/ys", program = kProgram;
  kelvra::CopyFolderTree(ys, program);
  kelvra::DeleteFolderTree(kProgram + "/ys");
  for (const auto& item : kelvra::ArchiveItems(kelvra::ArchiveKind::kManualBackup))
    if (item.isFolder)
      kelvra::MakeFolderPath(kProgram + "/" + item.name);
    else if (!kelvra::IsRegularFile(kProgram + "/" + item.name))
      kelvra::WriteWholeFile(kProgram + "/" + item.name, "[备份目录]\r\n", nullptr);
  // Grow: numbered copies of the demonstration tables beside them until 200 MB.
  std::vector<std::filesystem::path> tables;
  uint64_t total = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(kProgram))
    if (e.is_regular_file() && e.file_size() > 0) {
      tables.push_back(e.path());
      total += e.file_size();
    }
  if (tables.empty() || total == 0) {
    *why = "no demonstration tables";
    return false;
  }
  for (int round = 0; total < (200ull << 20); ++round)
    for (const auto& t : tables) {
      auto copy = t.parent_path() / ("grown" + std::to_string(round) + "_" + t.filename().string());
      std::filesystem::copy_file(t, copy, std::filesystem::copy_options::overwrite_existing);
      total += std::filesystem::file_size(t);
    }
  kelvra::MakeFolderPath(kOut);
  kelvra::WriteWholeFile(kRoot + "/ready", "", nullptr);
  return true;
}

void Shell(const std::string& command, benchmark::State& state) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_Backup_Ours(benchmark::State& state) {
  std::string why;
  if (!MakeData(&why)) return state.SkipWithError(why.c_str());
  MemoryIni ini;
  for (auto _ : state) {
    std::string time, error;
    if (kelvra::BackUpData(kProgram, kOut, ini, {}, &time, &error) != kelvra::PackResult::kDone)
      state.SkipWithError(error.c_str());
  }
  state.counters["data_MB"] = static_cast<double>(FolderBytes(kProgram)) / (1 << 20);
  state.counters["archive_MB"] =
      static_cast<double>(kelvra::FileSize(kOut + "/main.kv")) / (1 << 20);
}
BENCHMARK(BM_Backup_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Backup_InfoZip(benchmark::State& state) {
  std::string why;
  if (!MakeData(&why)) return state.SkipWithError(why.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    kelvra::DeleteFileAt(kOut + "/infozip.zip");
    state.ResumeTiming();
    Shell("cd '" + kProgram + "' && zip -qr -6 '" + kOut + "/infozip.zip'" + ItemList(), state);
  }
  state.counters["archive_MB"] =
      static_cast<double>(kelvra::FileSize(kOut + "/infozip.zip")) / (1 << 20);
}
BENCHMARK(BM_Backup_InfoZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Restore_Ours(benchmark::State& state) {
  std::string why;
  if (!MakeData(&why)) return state.SkipWithError(why.c_str());
  MemoryIni ini;
  std::string time, error;
  if (!kelvra::IsRegularFile(kOut + "/main.kv"))
    kelvra::BackUpData(kProgram, kOut, ini, {}, &time, &error);
  for (auto _ : state) {
    if (!kelvra::RestoreArchive(kProgram, kOut + "/main.kv", kelvra::ArchiveKind::kManualBackup, {},
                                &error))
      state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_Restore_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Restore_InfoZip(benchmark::State& state) {
  std::string why;
  if (!MakeData(&why)) return state.SkipWithError(why.c_str());
  if (!kelvra::IsRegularFile(kOut + "/infozip.zip"))
    Shell("cd '" + kProgram + "' && zip -qr -6 '" + kOut + "/infozip.zip'" + ItemList(), state);
  for (auto _ : state) Shell("unzip -qo '" + kOut + "/infozip.zip' -d '" + kProgram + "'", state);
}
BENCHMARK(BM_Restore_InfoZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
