// The test seam of the file services: every change they make on disk asks it first.
//
// Tests use it to make changes fail (a locked file, a full disk), to end the process at a chosen
// change (a kill at every write point) and to skip the flushes to the disk. Without a test
// setting every change goes ahead.
//
// The changes form two sequences, so that a test can sweep the one and then the other:
//   - the table store's: every change inside a FileHandle, and every change made while a
//     StoreFileChanges lives on the thread (the store's whole-file writes, renames and removals,
//     and the steps of its whole-file writes). The countdowns count them: the kill countdown
//     ends the process at the n-th one (a write is cut in half first), the fail countdown
//     refuses the n-th one and every later one, as a full disk does (deletions still go ahead,
//     they need no room).
//   - every other change of a whole file or folder: the change seam is asked before each with
//     its kind and path; it may refuse the change or end the process itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kelvra {

enum class FileChange {
  // whole files and folders
  kWrite,         // a file written whole, opened for writing or appended to
  kRename,        // a file or folder renamed, or a file moved over another
  kDelete,        // a file deleted
  kMakeFolder,    // a folder made
  kRemoveFolder,  // an empty folder removed
  // inside a file opened with FileHandle
  kWriteAt,  // bytes written at an offset
  kResize,   // the file cut or grown to a size
  kFlush,    // the file's data pushed to the disk
};

// While one lives on a thread, that thread's changes are the table store's (see above).
class StoreFileChanges {
 public:
  StoreFileChanges();
  ~StoreFileChanges();
  StoreFileChanges(const StoreFileChanges&) = delete;
  StoreFileChanges& operator=(const StoreFileChanges&) = delete;
};

// Returns false to make the change fail; it may also end the process.
using FileChangeSeam = std::function<bool(FileChange change, const std::string& path)>;

// Replaces the change seam for the whole process (empty: none). Not for use while other threads
// change files.
void SetFileChangeSeam(FileChangeSeam seam);

// After `n` further changes of the table store the process ends at once with exit code 77.
// 0 switches it off.
void SetFileKillCountdown(uint64_t n);
// From the `n`-th further change of the table store on every such change but a deletion fails,
// until the countdown is switched off with 0.
void SetFileFailCountdown(uint64_t n);

// The file services skip their flushes to the disk (a flush still counts as a change). A killed
// process loses nothing the system has already been handed, so the crash sweeps need no real
// flush, and they run many times faster without.
void SetFileFlushesSkippedForTests(bool skip);
bool FileFlushesSkipped();

// ---- for the platform files

// Asked before each change: false when the change must fail. It may end the process. For a
// write of `*bytes` bytes it may lower `*bytes` instead: the platform writes that many, then
// calls EndProcessAtWritePoint().
bool FileChangeAllowed(FileChange change, const std::string& path, size_t* bytes = nullptr);
// The same for a step inside a whole-file write (the temporary file's bytes, its flush, its
// replace): asked only while the change is the table store's, as its whole-file writes have
// always counted each step.
bool FileStepAllowed(FileChange change, const std::string& path, size_t* bytes = nullptr);
// Ends the process at once with exit code 77 (one implementation per platform).
[[noreturn]] void EndProcessAtWritePoint();

}  // namespace kelvra
