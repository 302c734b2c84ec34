// The demonstration data generation (every family) and the cleanup's "空白数据库" and
// "清理库恢复" on the demonstration data grown to KELVRA_BENCH_MB megabytes (default 200), side
// by side with their floor, plain recursive copies of the same folders (one for the emptying, two
// for the restore pair, which swaps the data there and back).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/crypto/keys.h"
#include "core/files/files.h"
#include "core/setup/demo_data_set.h"
#include "core/table/table_db.h"
#include "core/text/text_convert.h"
#include "maintenance/rules/cleanup_rules.h"
#include "maintenance/rules/demo_generation.h"

namespace kelvra {
namespace {

struct Installation {
  Installation() {
    KeyMaterial m = DefaultKeyMaterial();
    std::vector<std::string> stored;
    BuildKeyTable(m.source, &stored, m.selector, &keys.keyText);
    keys.storedTablePassword = stored.at(1);
    password = KeyPasswordText(m.source, m.selector, 2);
  }
  ModuleKeys keys;
  std::string password;
};

std::string MakeProgramFolder(const std::string& name, const Installation& inst) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string prog = dir.string();
  std::string error;
  BuildDemoDataSet(prog + "\\ys", inst.password, MakeDate(2024, 3, 1), &error);
  std::string from = prog + "\\ys", to = prog;
  CopyFolderTree(from, to);
  WriteAccountConfiguration(prog + "\\cspz.ini", &error);
  return prog;
}

DemoDataInputs Inputs(const std::string& prog, const Installation& inst) {
  DemoDataInputs in;
  in.tablePassword = inst.password;
  in.programFolder = prog;
  in.supplierFolder = prog + "\\gyk";
  in.accountingFolder = prog + "\\hsk";
  in.customerFolder = prog + "\\khk";
  in.scope = 31;
  return in;
}

bool Generate(const std::string& prog, const Installation& inst, uint32_t seed) {
  std::mt19937 engine(seed);
  DemoGenerationOptions options;
  options.random = [&engine](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine);
  };
  TableDatabase db;
  std::string error;
  return GenerateDemoData(db, Inputs(prog, inst), StandardDemoWords(), options, nullptr, &error);
}

int64_t FolderBytes(const std::string& folder) {
  int64_t total = 0;
  std::error_code ec;
  for (auto& e : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(folder),
           std::filesystem::directory_options::skip_permission_denied, ec))
    if (e.is_regular_file()) total += static_cast<int64_t>(e.file_size());
  return total;
}

int64_t DataBytes(const std::string& prog) {
  int64_t total = 0;
  for (const char* f :
       {"cgk", "cwk", "gyk", "gzk", "hsk", "khk", "rsk", "spk", "tck", "xsk", "dzk"})
    total += FolderBytes(prog + "/" + f);
  return total;
}

void BM_DemoGeneration_Full(benchmark::State& state) {
  Installation inst;
  const std::string prog = MakeProgramFolder("kelvra-bench-demo", inst);
  const int64_t before = DataBytes(prog);
  uint32_t seed = 1;
  for (auto _ : state)
    if (!Generate(prog, inst, seed++)) state.SkipWithError("generation failed");
  state.counters["data_bytes_before"] = static_cast<double>(before);
  state.counters["data_bytes_after"] = static_cast<double>(DataBytes(prog));
  std::filesystem::remove_all(prog);
}
BENCHMARK(BM_DemoGeneration_Full)->Unit(benchmark::kMillisecond)->Iterations(3);

// The demonstration data with the roster doubled until the data folders hold the target size.
struct GrownData {
  GrownData() {
    const char* mb = std::getenv("KELVRA_BENCH_MB");
    const int64_t target = (mb ? std::atoll(mb) : 200) * 1024 * 1024;
    prog = MakeProgramFolder("kelvra-bench-cleanup", inst);
    Generate(prog, inst, 1);
    const std::string roster = prog + "\\rsk\\hmc.edb", copy = prog + "\\rsk\\hmc2.edb";
    while (DataBytes(prog) < target) {
      TableDatabase db;
      db.Open(roster, inst.password);
      db.CopyInto(copy);
      db.AppendFrom(copy, inst.password);
      db.Close();
      DeleteFileAt(copy);
      DeleteFileAt(MemoPathOf(copy));
    }
    bytes = DataBytes(prog);
    context.programFolder = prog;
    context.keys = inst.keys;
  }
  ~GrownData() { std::filesystem::remove_all(prog); }
  Installation inst;
  std::string prog;
  int64_t bytes = 0;
  CleanupContext context;
};
GrownData& Grown() {
  static GrownData data;
  return data;
}

// The floor: `copies` plain recursive copies of the cleanup's folders per iteration.
void PlainCopies(benchmark::State& state, int copies) {
  GrownData& g = Grown();
  const std::string target = g.prog + "\\bench_copy";
  for (auto _ : state) {
    for (int n = 0; n < copies; ++n) {
      DeleteFolderTree(target);
      MakeFolderPath(target);
      if (!CopySubdirList(kCleanupFolderList, g.prog, target)) state.SkipWithError("copy failed");
    }
  }
  DeleteFolderTree(target);
  state.counters["data_bytes"] = static_cast<double>(g.bytes);
  state.counters["work_threads"] = 1;
}

// Emptying moves the grown data aside once: one copy.
void BM_BlankDatabase_Floor(benchmark::State& state) { PlainCopies(state, 1); }
BENCHMARK(BM_BlankDatabase_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration empties the grown data; the data are put back outside the timing.
void BM_BlankDatabase_Ours(benchmark::State& state) {
  GrownData& g = Grown();
  for (auto _ : state) {
    if (!InitialiseBlankData(g.context).done) state.SkipWithError("blank failed");
    state.PauseTiming();
    RestorePreCleanupState(g.context);
    state.ResumeTiming();
  }
  state.counters["data_bytes"] = static_cast<double>(g.bytes);
  state.counters["work_threads"] = 1;
}
BENCHMARK(BM_BlankDatabase_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

// The restore pair swaps twice (to the copy and back): two copies.
void BM_RestorePair_Floor(benchmark::State& state) { PlainCopies(state, 2); }
BENCHMARK(BM_RestorePair_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration swaps twice (to the copy and back), so it moves the grown data twice.
void BM_RestorePair_Ours(benchmark::State& state) {
  GrownData& g = Grown();
  InitialiseBlankData(g.context);
  for (auto _ : state) {
    if (!RestorePreCleanupState(g.context).done || !RestorePreCleanupState(g.context).done)
      state.SkipWithError("restore failed");
  }
  RestorePreCleanupState(g.context);
  state.counters["data_bytes"] = static_cast<double>(g.bytes);
  state.counters["work_threads"] = 1;
}
BENCHMARK(BM_RestorePair_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvra

BENCHMARK_MAIN();
