// Plain file access for the table store: positioned reads and writes, flush to disk, atomic
// replace. Paths are GBK texts; each platform converts them itself.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

class TableFileHandle {
 public:
  enum class Mode { ReadOnly, ReadWrite, CreateTruncate };
  TableFileHandle() = default;
  ~TableFileHandle();
  TableFileHandle(const TableFileHandle&) = delete;
  TableFileHandle& operator=(const TableFileHandle&) = delete;

  bool Open(const std::string& path, Mode mode);
  void Close();
  bool IsOpen() const { return handle_ != -1; }
  // Current size in bytes, or -1.
  int64_t Size() const;
  // Reads exactly `n` bytes at `offset`; false on a short read or an error.
  bool ReadAt(uint64_t offset, void* buffer, size_t n) const;
  bool WriteAt(uint64_t offset, const void* data, size_t n);
  bool Truncate(uint64_t size);
  bool Sync();

 private:
  intptr_t handle_ = -1;
};

bool TableFileExists(const std::string& path);
bool TableRemoveFile(const std::string& path);  // true also when it did not exist
// Renames `from` over `to`, replacing it.
bool TableRenameReplace(const std::string& from, const std::string& to);
// Flushes the folder entry of `path` (a no-op where the platform journals it).
void TableSyncFolderOf(const std::string& path);
bool TableReadWholeFile(const std::string& path, std::string* bytes, uint64_t limit = 1ull << 31);
// Temporary file in the same folder, flushed, then renamed over `path`.
bool TableWriteFileAtomic(const std::string& path, std::string_view bytes);

// Test seam: after `n` further write or sync calls of the table store, the process ends at once
// (a write may be cut in half first). 0 switches it off.
void TableSetCrashCountdown(uint64_t n);
// Test seam: flushes to disk are skipped (they still count as crash points). A killed process
// loses nothing the system has already been handed, so the crash tests need no real flush.
void TableSetSkipFlushForTests(bool skip);
// Test seam for a full disk: after `n` further write, sync or rename calls every such call fails
// (returns false) until the seam is switched off with 0.
void TableSetFailCountdown(uint64_t n);

}  // namespace kelvra
