// File services on Windows: GBK paths become UTF-16 (code page 936) for the W functions.
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdio>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/platform/files_native.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

std::wstring WidePath(const std::string& gbk) {
  std::u16string w = GbkToUtf16(gbk);
  std::wstring out(w.begin(), w.end());
  std::replace(out.begin(), out.end(), L'/', L'\\');
  return out;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(WidePath(path).c_str()); }

}  // namespace

namespace native {

bool RemoveEmptyFolder(const std::string& path) {
  if (LinkKind(path) == 0) return true;
  if (!FileChangeAllowed(FileChange::kRemoveFolder, path)) return false;
  std::wstring w = WidePath(path);
  if (RemoveDirectoryW(w.c_str())) return true;
  DWORD e = GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

int LinkKind(const std::string& path) {
  DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) return 0;
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return 3;
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

// NTFS journals its folder entries, and the renames are made with MOVEFILE_WRITE_THROUGH.
void SyncFolder(const std::string&) {}

}  // namespace native

bool PathExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRegularFile(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &d)) return -1;
  if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return (static_cast<int64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

int64_t FreeSpaceAt(const std::string& path) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(WidePath(path).c_str(), &available, nullptr, nullptr)) return -1;
  return static_cast<int64_t>(available.QuadPart);
}

bool IsLinkAt(const std::string& path) { return native::LinkKind(path) == 3; }

bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::wstring pattern = WidePath(folder);
  if (!pattern.empty() && pattern.back() != L'\\') pattern.push_back(L'\\');
  pattern.push_back(L'*');
  WIN32_FIND_DATAW fd;
  HANDLE h =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::wstring n = fd.cFileName;
    if (n == L"." || n == L"..") continue;
    FolderEntry e;
    e.name = Utf16ToGbk(std::u16string(n.begin(), n.end()));
    e.isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    e.isLink = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    e.size = e.isFolder ? 0 : ((static_cast<int64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    int64_t ticks = (static_cast<int64_t>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                    fd.ftLastWriteTime.dwLowDateTime;
    e.modified = ticks / 10000000 - 11644473600LL;  // 100 ns since 1601 to seconds since 1970
    entries->push_back(std::move(e));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

bool RenamePath(const std::string& from, const std::string& to) {
  if (!FileChangeAllowed(FileChange::kRename, from)) return false;
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  if (IsDirectory(to)) return false;
  if (!FileChangeAllowed(FileChange::kRename, from)) return false;
  std::wstring wt = WidePath(to);
  DWORD a = GetFileAttributesW(wt.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(wt.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  return MoveFileExW(WidePath(from).c_str(), wt.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool DeleteFileAt(const std::string& path) {
  std::wstring w = WidePath(path);
  DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return true;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return false;
  if (!FileChangeAllowed(FileChange::kDelete, path)) return false;
  if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(w.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileW(w.c_str())) return true;
  DWORD e = GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  if (mode[0] != 'r' && !FileChangeAllowed(FileChange::kWrite, path)) return nullptr;
  std::wstring m(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(WidePath(path).c_str(), m.c_str());
}

bool FlushFileToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
  return _commit(_fileno(f)) == 0;
}

}  // namespace kelvra
