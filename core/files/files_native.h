// What the portable part of the file services needs of each platform (core/platform/posix/
// files_posix.cpp, core/platform/win/files_win.cpp).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/files/files.h"

namespace kelvra::native {

// Removes an empty folder; true when it is gone afterwards.
bool RemoveEmptyFolder(const std::string& path);
// Kind of the entry at a path without following a final link: 0 none, 1 file, 2 folder, 3 link.
int LinkKind(const std::string& path);
// The whole-file write after the change seam let it go: a new temporary file beside `path`,
// its bytes, a flush, then the replace (each step asked of the seam as FileStepAllowed says).
bool WriteThroughTemporary(const std::string& path, std::string_view data, std::string* error);
// A second name for an existing file (a hard link); false where the volume has none.
bool HardLink(const std::string& from, const std::string& to);
// The entries of a folder as ListFolder gives them, sorted by name, but only their names and
// kinds (isFolder, isLink; size and time 0), for a caller that needs no more: where the system's
// listing tells each entry's kind, nothing is asked of each entry.
bool ListFolderKinds(const std::string& folder, std::vector<FolderEntry>* entries);
// Removes everything inside the folder `path` and then the folder itself, on up to `threads`
// threads (a folder with many files is shared among them). A link inside is removed as a name
// and never followed; `path` itself must be a folder, not a link. Each removal asks the test
// seam first. True when nothing is left at `path`.
bool RemoveFolderTree(const std::string& path, size_t threads);
// Deletions a thread of RemoveFolderTree takes on at least: fewer files than this in a folder are
// deleted by one thread.
inline constexpr size_t kDeletionsPerThread = 1024;
// The system's Windows folder (on POSIX $KELVRA_WINDOWS_DIR, else ".").
std::string SystemWindowsFolder();

}  // namespace kelvra::native
