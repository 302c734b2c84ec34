#include "core/files/file_seam.h"

#include <atomic>
#include <mutex>

namespace kelvra {
namespace {

FileChangeSeam& Seam() {
  static FileChangeSeam seam;
  return seam;
}
std::atomic<bool> g_hasSeam{false};
std::atomic<bool> g_skipFlushes{false};
// Changes may come from several threads (an archive unpacks on several).
std::mutex g_countMutex;
std::atomic<bool> g_counting{false};
uint64_t g_killCountdown = 0;
uint64_t g_failCountdown = 0;
bool g_failing = false;

thread_local int t_storeDepth = 0;

bool IsWholeFileChange(FileChange change) {
  return change == FileChange::kWrite || change == FileChange::kRename ||
         change == FileChange::kDelete || change == FileChange::kMakeFolder ||
         change == FileChange::kRemoveFolder;
}

bool IsDeletion(FileChange change) {
  return change == FileChange::kDelete || change == FileChange::kRemoveFolder;
}

// The full disk: the n-th change that needs room and every later one fails.
bool RefusedByFullDisk(FileChange change) {
  if (IsDeletion(change)) return false;
  if (g_failing) return true;
  if (g_failCountdown == 0) return false;
  if (--g_failCountdown == 0) g_failing = true;
  return g_failing;
}

// A change of the table store's sequence: the countdowns.
bool CountedChangeAllowed(FileChange change, size_t* bytes) {
  if (!g_counting.load(std::memory_order_relaxed)) return true;
  std::lock_guard<std::mutex> lock(g_countMutex);
  if (RefusedByFullDisk(change)) return false;
  if (g_killCountdown != 0 && --g_killCountdown == 0) {
    // A write is cut in half and the platform ends the process after it; any other change
    // ends it here.
    if (!bytes) EndProcessAtWritePoint();
    *bytes /= 2;
  }
  return true;
}

}  // namespace

void SetFileChangeSeam(FileChangeSeam seam) {
  g_hasSeam = static_cast<bool>(seam);
  Seam() = std::move(seam);
}

void SetFileKillCountdown(uint64_t n) {
  std::lock_guard<std::mutex> lock(g_countMutex);
  g_killCountdown = n;
  g_counting = g_killCountdown != 0 || g_failCountdown != 0 || g_failing;
}

void SetFileFailCountdown(uint64_t n) {
  std::lock_guard<std::mutex> lock(g_countMutex);
  g_failCountdown = n;
  g_failing = false;
  g_counting = g_killCountdown != 0 || g_failCountdown != 0;
}

StoreFileChanges::StoreFileChanges() { ++t_storeDepth; }
StoreFileChanges::~StoreFileChanges() { --t_storeDepth; }

bool FileChangeAllowed(FileChange change, const std::string& path, size_t* bytes) {
  if (!IsWholeFileChange(change) || t_storeDepth > 0) return CountedChangeAllowed(change, bytes);
  if (g_hasSeam.load(std::memory_order_relaxed)) return Seam()(change, path);
  return true;
}

bool FileStepAllowed(FileChange change, const std::string&, size_t* bytes) {
  return t_storeDepth == 0 || CountedChangeAllowed(change, bytes);
}

void SetFileFlushesSkippedForTests(bool skip) { g_skipFlushes = skip; }

bool FileFlushesSkipped() { return g_skipFlushes.load(std::memory_order_relaxed); }

}  // namespace kelvra
