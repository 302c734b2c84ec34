// Whole-file reads and crash-safe whole-file writes.
//
// Paths are GBK texts as the program builds them ("folder\name.ini"). On Windows they are
// converted with code page 936 and passed to the W functions. Elsewhere they are converted to
// UTF-8 and every "\" becomes "/", so the same path texts work in native builds.
//
// A write goes to a new temporary file in the target's folder, is flushed to the disk and then
// replaces the target in one step: a crash leaves either the old or the new file, never half
// of one.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvra {

// Files larger than this are refused by ReadWholeFile (no reader here needs more).
constexpr size_t kMaxWholeFileSize = size_t{512} << 20;

// Reads the whole file. False with a reason when it is missing, unreadable or too large.
bool ReadWholeFile(const std::string& path, std::string* data, std::string* error);

// Replaces the file's content through a temporary file, a flush and a replace. False with a
// reason when any step fails; the old file is then unchanged and no temporary file stays.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error);

// The file tests of core/files/files.h (one implementation per platform, in files_*.cpp).
bool IsRegularFile(const std::string& path);  // a file (not a folder) exists at the path
bool IsDirectory(const std::string& path);    // the path exists and is a folder
bool DeleteFileAt(
    const std::string& path);  // true when the file is gone afterwards; never a folder

// Older names of the same tests, kept for existing callers.
inline bool FileExists(const std::string& path) { return IsRegularFile(path); }
inline bool FolderExists(const std::string& path) { return IsDirectory(path); }
inline bool RemoveFile(const std::string& path) { return DeleteFileAt(path); }

// Creates the folder (its parent must exist). True when it exists afterwards.
bool MakeFolder(const std::string& path);

// The folder that "a path without \" refers to: by default the Windows folder (the system's
// own on Windows; elsewhere $KELVRA_WINDOWS_DIR, else the current folder), with blanks trimmed.
// SetWindowsFolder replaces it for the rest of the run ("" restores the default); tests use it.
std::string WindowsFolder();
void SetWindowsFolder(std::string_view folder);

// The path rule of the ini services: a path with no "\" names that file in WindowsFolder().
std::string ResolveIniPath(std::string_view path);

}  // namespace kelvra
