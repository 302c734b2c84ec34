// The manual backup and the restore of the maintenance window on the demonstration data grown
// to 200 MB, each beside its floor in the same run:
//   backup:  Info-ZIP's `zip -r -6` of the same items, then `unzip -tq` of that archive, then
//            `sync` (one thread);
//   restore: `unzip` of the same archive into a fresh folder, each item swapped in by `mv`, the
//            old folders removed, then `sync` (one thread).
// Ours runs at one thread and at the threads it chooses itself; the counter work_threads says
// how many each side used. The data live in build/bench/maintdata, or $KELVRA_BENCH_MAINT_DATA
// (made on the first run: the demonstration data set, then copies of its tables until the data
// folders hold 200 MB).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "core/files/zip.h"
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

bool Shell(const std::string& command, benchmark::State& state) {
  if (std::system(command.c_str()) == 0) return true;
  state.SkipWithError(("failed: " + command).c_str());
  return false;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

const std::string kArchive = kOut + "/main.kv";
const std::string kFloorArchive = kOut + "/floor.zip";
const std::string kFresh = kRoot + "/fresh";

void BackupOurs(benchmark::State& state, int threads) {
  std::string why;
  if (!MakeData(&why)) return state.SkipWithError(why.c_str());
  MemoryIni ini;
  kelvra::ArchiveHooks hooks;
  hooks.threads = threads;
  for (auto _ : state) {
    std::string time, error;
    if (kelvra::BackUpData(kProgram, kOut, ini, hooks, &time, &error) != kelvra::PackResult::kDone)
      return state.SkipWithError(error.c_str());
  }
  state.counters["work_threads"] = kelvra::PackThreads(threads);
  state.counters["data_MB"] = static_cast<double>(FolderBytes(kProgram)) / (1 << 20);
  state.counters["archive_MB"] = static_cast<double>(kelvra::FileSize(kArchive)) / (1 << 20);
}

void BackupFloor(benchmark::State& state) {
  std::string why;
  if (!MakeData(&why)) return state.SkipWithError(why.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    kelvra::DeleteFileAt(kFloorArchive);
    state.ResumeTiming();
    if (!Shell("cd " + Quoted(kProgram) + " && zip -qr -6 " + Quoted(kFloorArchive) + ItemList() +
                   " && unzip -tq " + Quoted(kFloorArchive) + " >/dev/null && sync",
               state))
      return;
  }
  state.counters["work_threads"] = 1;
  state.counters["archive_MB"] = static_cast<double>(kelvra::FileSize(kFloorArchive)) / (1 << 20);
}

bool HaveArchive(benchmark::State& state) {
  std::string why;
  if (!MakeData(&why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  if (kelvra::IsRegularFile(kArchive)) return true;
  MemoryIni ini;
  std::string time, error;
  if (kelvra::BackUpData(kProgram, kOut, ini, {}, &time, &error) == kelvra::PackResult::kDone)
    return true;
  state.SkipWithError(error.c_str());
  return false;
}

void RestoreOurs(benchmark::State& state, int threads) {
  if (!HaveArchive(state)) return;
  kelvra::ArchiveHooks hooks;
  hooks.threads = threads;
  for (auto _ : state) {
    std::string error;
    if (!kelvra::RestoreArchive(kProgram, kArchive, kelvra::ArchiveKind::kManualBackup, hooks,
                                &error))
      return state.SkipWithError(error.c_str());
  }
  state.counters["work_threads"] = kelvra::UnpackThreads(threads);
}

// The same archive unpacked by Info-ZIP into a fresh folder beside the program folder (the same
// volume), each item the archive holds swapped in with two renames, the old ones removed, and
// everything pushed to the disk.
void RestoreFloor(benchmark::State& state) {
  if (!HaveArchive(state)) return;
  std::string swap, old;
  for (const auto& item : kelvra::ArchiveItems(kelvra::ArchiveKind::kManualBackup)) {
    const std::string live = Quoted(kProgram + "/" + item.name);
    const std::string aside = Quoted(kFresh + "/old." + item.name);
    const std::string fresh = Quoted(kFresh + "/new/" + item.name);
    swap += " && { [ ! -e " + fresh + " ] || { { [ ! -e " + live + " ] || mv " + live + " " +
            aside + "; } && mv " + fresh + " " + live + "; }; }";
  }
  for (auto _ : state) {
    state.PauseTiming();
    kelvra::DeleteFolderTree(kFresh);
    state.ResumeTiming();
    if (!Shell("mkdir " + Quoted(kFresh) + " && unzip -qo " + Quoted(kArchive) + " -d " +
                   Quoted(kFresh + "/new") + swap + " && rm -rf " + Quoted(kFresh) + " && sync",
               state))
      return;
  }
  state.counters["work_threads"] = 1;
}

void Register() {
  auto ms = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  };
  ms(benchmark::RegisterBenchmark("BM_Backup_Floor", BackupFloor));
  ms(benchmark::RegisterBenchmark("BM_Backup_Ours1Thread",
                                  [](benchmark::State& s) { BackupOurs(s, 1); }));
  ms(benchmark::RegisterBenchmark("BM_Backup_OursThreads",
                                  [](benchmark::State& s) { BackupOurs(s, 0); }));
  ms(benchmark::RegisterBenchmark("BM_Restore_Floor", RestoreFloor));
  ms(benchmark::RegisterBenchmark("BM_Restore_Ours1Thread",
                                  [](benchmark::State& s) { RestoreOurs(s, 1); }));
  ms(benchmark::RegisterBenchmark("BM_Restore_OursThreads",
                                  [](benchmark::State& s) { RestoreOurs(s, 0); }));
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
