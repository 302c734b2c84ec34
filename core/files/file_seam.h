// The test seam of the file services: every change they make on disk asks it first.
//
// Tests set a seam to make one change fail (a locked file, a full disk) or to end the process at
// a chosen change (a kill at every write point). Without a seam every change goes ahead.
#pragma once
#include <functional>
#include <string>

namespace kelvra {

enum class FileChange {
  kWrite,         // a file written whole, opened for writing or appended to
  kRename,        // a file or folder renamed, or a file moved over another
  kDelete,        // a file deleted
  kMakeFolder,    // a folder made
  kRemoveFolder,  // an empty folder removed
};

// Returns false to make the change fail; it may also end the process.
using FileChangeSeam = std::function<bool(FileChange change, const std::string& path)>;

// Replaces the seam for the whole process (empty: none). Not for use while other threads change
// files.
void SetFileChangeSeam(FileChangeSeam seam);

// Asked by the platform files before each change.
bool FileChangeAllowed(FileChange change, const std::string& path);

// Test seam: the file services skip their flushes to the disk. A killed process loses nothing
// the system has already been handed, so the crash sweeps need no real flush, and they run many
// times faster without.
void SetFileFlushesSkippedForTests(bool skip);
bool FileFlushesSkipped();

}  // namespace kelvra
