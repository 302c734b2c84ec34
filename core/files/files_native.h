// What the portable part of the file services needs of each platform (core/platform/posix/
// files_posix.cpp, core/platform/win/files_win.cpp).
#pragma once
#include <string>
#include <string_view>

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
// The system's Windows folder (on POSIX $KELVRA_WINDOWS_DIR, else ".").
std::string SystemWindowsFolder();

}  // namespace kelvra::native
