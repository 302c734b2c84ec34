// What the portable part of the file services needs of each platform (core/platform/posix/
// files_posix.cpp, core/platform/win/files_win.cpp).
#pragma once
#include <string>

namespace kelvra::native {

// Removes an empty folder; true when it is gone afterwards.
bool RemoveEmptyFolder(const std::string& path);
// Kind of the entry at a path without following a final link: 0 none, 1 file, 2 folder, 3 link.
int LinkKind(const std::string& path);
// The system's Windows folder (on POSIX $KELVRA_WINDOWS_DIR, else ".").
std::string SystemWindowsFolder();

}  // namespace kelvra::native
