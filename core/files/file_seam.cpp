#include "core/files/file_seam.h"

#include <atomic>

namespace kelvra {
namespace {

FileChangeSeam& Seam() {
  static FileChangeSeam seam;
  return seam;
}
std::atomic<bool> g_hasSeam{false};
std::atomic<bool> g_skipFlushes{false};

}  // namespace

void SetFileChangeSeam(FileChangeSeam seam) {
  g_hasSeam = static_cast<bool>(seam);
  Seam() = std::move(seam);
}

bool FileChangeAllowed(FileChange change, const std::string& path) {
  if (!g_hasSeam.load(std::memory_order_relaxed)) return true;
  return Seam()(change, path);
}

void SetFileFlushesSkippedForTests(bool skip) { g_skipFlushes = skip; }

bool FileFlushesSkipped() { return g_skipFlushes.load(std::memory_order_relaxed); }

}  // namespace kelvra
