// Packing and unpacking a 200 MB folder of mixed table files: our zip layer against Info-ZIP's
// zip -r / unzip at the same compression level, in the same run. Every figure carries the
// number of threads that compressed or inflated ("threads"; Info-ZIP's tools use one): ours run
// with one thread, as Info-ZIP does, and with one per processor. Our unpacker runs on our own
// archive and on the one Info-ZIP made (the same bytes unzip inflates). The data lives in
// build/bench/zipdata, or $KELVRA_BENCH_DATA (made on the first run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/files/files.h"
#include "core/files/zip.h"

namespace {

// $KELVRA_BENCH_DATA, else zipdata beside the folder of this executable (build/bench/zipdata).
std::string DataRoot() {
  if (const char* env = std::getenv("KELVRA_BENCH_DATA")) return env;
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "build/bench/zipdata";
  return (exe.parent_path().parent_path() / "zipdata").string();
}
const std::string kRoot = DataRoot();
const std::string kSrc = kRoot + "/src";

struct Rng {
  uint64_t s = 88172645463325252ull;
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

// A table-like file: fixed-size records of zero-padded texts and numbers.
std::string TableBytes(size_t size, Rng& rng) {
  static const char* const kWords[] = {"张三", "李四", "王五", "赵六", "管理部", "销售部",
                                       "工资", "应发", "实发", "北京", "上海",   "2024年3月5日"};
  std::string out;
  out.reserve(size);
  while (out.size() < size) {
    std::string rec(160, '\0');
    size_t at = 4;
    for (int f = 0; f < 6; ++f) {
      std::string w = kWords[rng.Next() % 12];
      w += std::to_string(rng.Next() % 100000);
      rec.replace(at, w.size(), w);
      at += 24;
    }
    out += rec;
  }
  out.resize(size);
  return out;
}

std::string RandomBytes(size_t size, Rng& rng) {
  std::string out(size, '\0');
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t v = rng.Next();
    std::memcpy(&out[i], &v, 8);
  }
  return out;
}

void MakeData() {
  if (kelvra::IsRegularFile(kRoot + "/ready")) return;
  kelvra::MakeFolderPath(kRoot);
  kelvra::DeleteFolderTree(kSrc);
  Rng rng;
  uint64_t total = 0;
  int n = 0;
  const char* folders[] = {"rsk", "gzk", "hsk", "tck", "spk", "khk", "gyk", "xsk", "rsk/照片"};
  for (const char* f : folders) kelvra::MakeFolderPath(kSrc + "/" + f);
  while (total < (200ull << 20)) {
    const char* folder = folders[n % 9];
    size_t size;
    std::string bytes;
    if (std::string(folder) == "rsk/照片") {
      size = 20000 + rng.Next() % 300000;  // photos: incompressible
      bytes = RandomBytes(size, rng);
    } else if (n % 7 == 0) {
      size = 4 << 20 | (rng.Next() % (16 << 20));  // a few large tables
      bytes = TableBytes(size, rng);
    } else {
      size = 2000 + rng.Next() % 600000;
      bytes = TableBytes(size, rng);
    }
    std::string name = kSrc + "/" + folder + "/表" + std::to_string(n) + (n % 2 ? ".edb" : ".edt");
    kelvra::WriteWholeFile(name, bytes, nullptr);
    total += size;
    ++n;
  }
  kelvra::WriteWholeFile(kRoot + "/ready", "", nullptr);
}

// The threads our packer and unpacker use for a thread setting (0: one per processor, at most 16).
double OurThreads(int setting) {
  int n =
      setting > 0 ? setting : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return static_cast<double>(std::min(n, 16));
}

void Shell(const std::string& command, benchmark::State& state) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_PackOurs(benchmark::State& state) {
  MakeData();
  kelvra::PackOptions options;
  options.level = 6;
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string error;
    if (!kelvra::PackFolder(kSrc, kRoot + "/our.kv", options, &error))
      state.SkipWithError(error.c_str());
  }
  state.counters["archive_MB"] =
      static_cast<double>(kelvra::FileSize(kRoot + "/our.kv")) / (1 << 20);
  state.counters["threads"] = OurThreads(options.threads);
}
BENCHMARK(BM_PackOurs)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_PackInfoZip(benchmark::State& state) {
  MakeData();
  for (auto _ : state) {
    state.PauseTiming();
    kelvra::DeleteFileAt(kRoot + "/infozip.zip");
    state.ResumeTiming();
    Shell("cd '" + kSrc + "' && zip -qr -6 ../infozip.zip .", state);
  }
  state.counters["archive_MB"] =
      static_cast<double>(kelvra::FileSize(kRoot + "/infozip.zip")) / (1 << 20);
  state.counters["threads"] = 1;
}
BENCHMARK(BM_PackInfoZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UnpackOurs(benchmark::State& state) {
  MakeData();
  std::string error;
  if (!kelvra::IsRegularFile(kRoot + "/our.kv"))
    kelvra::PackFolder(kSrc, kRoot + "/our.kv", {}, &error);
  kelvra::UnpackOptions options;
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    kelvra::DeleteFolderTree(kRoot + "/out-ours");
    state.ResumeTiming();
    if (!kelvra::UnpackArchive(kRoot + "/our.kv", kRoot + "/out-ours", options, &error))
      state.SkipWithError(error.c_str());
  }
  state.counters["threads"] = OurThreads(options.threads);
}
BENCHMARK(BM_UnpackOurs)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_UnpackInfoZip(benchmark::State& state) {
  MakeData();
  if (!kelvra::IsRegularFile(kRoot + "/infozip.zip"))
    Shell("cd '" + kSrc + "' && zip -qr -6 ../infozip.zip .", state);
  for (auto _ : state) {
    state.PauseTiming();
    kelvra::DeleteFolderTree(kRoot + "/out-infozip");
    state.ResumeTiming();
    Shell("unzip -oq '" + kRoot + "/infozip.zip' -d '" + kRoot + "/out-infozip'", state);
  }
  state.counters["threads"] = 1;
}
BENCHMARK(BM_UnpackInfoZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Our unpacker on Info-ZIP's archive too (same bytes to inflate as unzip).
void BM_UnpackOursFromInfoZip(benchmark::State& state) {
  MakeData();
  if (!kelvra::IsRegularFile(kRoot + "/infozip.zip"))
    Shell("cd '" + kSrc + "' && zip -qr -6 ../infozip.zip .", state);
  std::string error;
  kelvra::UnpackOptions options;
  options.threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    kelvra::DeleteFolderTree(kRoot + "/out-ours2");
    state.ResumeTiming();
    if (!kelvra::UnpackArchive(kRoot + "/infozip.zip", kRoot + "/out-ours2", options, &error))
      state.SkipWithError(error.c_str());
  }
  state.counters["threads"] = OurThreads(options.threads);
}
BENCHMARK(BM_UnpackOursFromInfoZip)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
