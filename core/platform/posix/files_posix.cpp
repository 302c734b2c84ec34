// File services on POSIX: GBK paths become UTF-8 with "/" separators.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/platform/files_native.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

// UTF-8 has no 0x5C inside a multi-byte character, so "\" can be replaced after the conversion.
std::string SystemPath(const std::string& gbk) {
  std::string p = GbkToUtf8(gbk);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

}  // namespace

namespace native {

bool RemoveEmptyFolder(const std::string& path) {
  if (LinkKind(path) == 0) return true;
  if (!FileChangeAllowed(FileChange::kRemoveFolder, path)) return false;
  std::string p = SystemPath(path);
  return ::rmdir(p.c_str()) == 0 || errno == ENOENT;
}

int LinkKind(const std::string& path) {
  struct stat st;
  if (::lstat(SystemPath(path).c_str(), &st) != 0) return 0;
  if (S_ISLNK(st.st_mode)) return 3;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}

void SyncFolder(const std::string& folder) {
  if (FileFlushesSkipped()) return;
  const std::string p = folder.empty() ? std::string(".") : SystemPath(folder);
  const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace native

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(SystemPath(path).c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(SystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(SystemPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(SystemPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t FreeSpaceAt(const std::string& path) {
  struct statvfs vfs;
  if (::statvfs(SystemPath(path).c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

bool IsLinkAt(const std::string& path) { return native::LinkKind(path) == 3; }

bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::string base = SystemPath(folder);
  DIR* d = ::opendir(base.c_str());
  if (!d) return false;
  if (!base.empty() && base.back() != '/') base.push_back('/');
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    FolderEntry fe;
    fe.name = Utf8ToGbk(n);
    struct stat st;
    std::string full = base + n;
    if (::lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      fe.isLink = true;
      struct stat target;
      if (::stat(full.c_str(), &target) == 0) st = target;
    }
    fe.isFolder = S_ISDIR(st.st_mode);
    fe.size = fe.isFolder ? 0 : static_cast<int64_t>(st.st_size);
    fe.modified = static_cast<int64_t>(st.st_mtime);
    entries->push_back(std::move(fe));
  }
  ::closedir(d);
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

bool RenamePath(const std::string& from, const std::string& to) {
  if (native::LinkKind(to) != 0) return false;
  if (!FileChangeAllowed(FileChange::kRename, from)) return false;
  return ::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  if (IsDirectory(to)) return false;
  if (!FileChangeAllowed(FileChange::kRename, from)) return false;
  return ::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

bool DeleteFileAt(const std::string& path) {
  std::string p = SystemPath(path);
  int kind = native::LinkKind(path);
  if (kind == 0) return true;
  if (kind == 2) return false;
  if (!FileChangeAllowed(FileChange::kDelete, path)) return false;
  return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  if (mode[0] != 'r' && !FileChangeAllowed(FileChange::kWrite, path)) return nullptr;
  return std::fopen(SystemPath(path).c_str(), mode);
}

bool FlushFileToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
  return FileFlushesSkipped() || ::fsync(::fileno(f)) == 0;
}

}  // namespace kelvra
