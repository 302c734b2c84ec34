#include "core/files/file_seam.h"

#include <atomic>

namespace kelvra {
namespace {

FileChangeSeam& Seam() {
  static FileChangeSeam seam;
  return seam;
}
std::atomic<bool> g_hasSeam{false};

}  // namespace

void SetFileChangeSeam(FileChangeSeam seam) {
  g_hasSeam = static_cast<bool>(seam);
  Seam() = std::move(seam);
}

bool FileChangeAllowed(FileChange change, const std::string& path) {
  if (!g_hasSeam.load(std::memory_order_relaxed)) return true;
  return Seam()(change, path);
}

}  // namespace kelvra
