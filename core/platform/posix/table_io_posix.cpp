// Table store file access on POSIX systems.
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/table/table_io.h"
#include "core/table/table_io_seams.h"
#include "core/text/text_convert.h"

namespace kelvra {

namespace {
using table_io_seams::CrashCheck;
using table_io_seams::Refused;

// Paths are GBK texts with "\" separators, as on Windows: the system gets UTF-8 with "/"
// (UTF-8 has no 0x5C inside a character, so the replacement follows the conversion).
std::string Sys(const std::string& path) {
  std::string p = GbkToUtf8(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Ends at once, without destructors or buffer flushing, so the files keep the state a crash would
// leave.
[[noreturn]] void CrashNow() { _exit(77); }
}  // namespace

TableFileHandle::~TableFileHandle() { Close(); }

// Closes an earlier file first; the handle is stored only for a regular file, so after a failure
// the object is closed.
bool TableFileHandle::Open(const std::string& path, Mode mode) {
  Close();
  int flags = O_RDONLY;
  if (mode == Mode::ReadWrite) flags = O_RDWR;
  if (mode == Mode::CreateTruncate) flags = O_RDWR | O_CREAT | O_TRUNC;
  int fd = ::open(Sys(path).c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

void TableFileHandle::Close() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

int64_t TableFileHandle::Size() const {
  struct stat st;
  if (handle_ == -1 || fstat(static_cast<int>(handle_), &st) != 0) return -1;
  return st.st_size;
}

// Running into the end of the file before `n` bytes are read gives false, though the buffer may
// already be partly filled.
bool TableFileHandle::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  char* p = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t r = ::pread(static_cast<int>(handle_), p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

bool TableFileHandle::WriteAt(uint64_t offset, const void* data, size_t n) {
  if (Refused()) return false;
  // CrashCheck tells how many of the bytes may still go out. With 4096 asked and 1000 returned,
  // 1000 are written and the process then ends, leaving a torn write.
  size_t allowed = CrashCheck(n);
  const char* p = static_cast<const char*>(data);
  size_t left = allowed;
  while (left > 0) {
    ssize_t r = ::pwrite(static_cast<int>(handle_), p, left, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    left -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  if (allowed != n) CrashNow();
  return true;
}

bool TableFileHandle::Truncate(uint64_t size) {
  if (Refused()) return false;
  // The step counts as one unit: 0 ends the process before the file is changed.
  if (CrashCheck(1) == 0) CrashNow();
  return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

bool TableFileHandle::Sync() {
  if (Refused()) return false;
  // This stands before the SkipFlush test, so a stop at this point is possible even when flushes
  // are skipped.
  if (CrashCheck(1) == 0) CrashNow();
  if (table_io_seams::SkipFlush()) return true;
  return ::fdatasync(static_cast<int>(handle_)) == 0;
}

bool TableFileExists(const std::string& path) {
  struct stat st;
  return ::stat(Sys(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool TableRemoveFile(const std::string& path) {
  if (CrashCheck(1) == 0) CrashNow();
  // A file that is already gone counts as removed.
  return ::unlink(Sys(path).c_str()) == 0 || errno == ENOENT;
}

bool TableRenameReplace(const std::string& from, const std::string& to) {
  if (Refused()) return false;
  if (CrashCheck(1) == 0) CrashNow();
  return ::rename(Sys(from).c_str(), Sys(to).c_str()) == 0;
}

void TableSyncFolderOf(const std::string& path) {
  const std::string sys = Sys(path);
  size_t slash = sys.find_last_of('/');
  // "d/t.db" gives "d", "t.db" gives "." and "/t.db" gives "/", where one character is kept
  // because the slash is the folder.
  std::string dir = slash == std::string::npos ? "." : sys.substr(0, slash == 0 ? 1 : slash);
  if (table_io_seams::SkipFlush()) return;
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes and flushes a temporary file, renames it over the target and then syncs the folder. This
// order lets a crash leave the old or the new content, not a mix.
bool TableWriteFileAtomic(const std::string& path, std::string_view bytes) {
  // The process id keeps processes apart: in process 4211 "t.db" uses "t.db.tmp4211".
  // CreateTruncate empties a leftover of the same name.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    // The handle lives in this inner block, so it is closed before the rename.
    TableFileHandle f;
    if (!f.Open(tmp, TableFileHandle::Mode::CreateTruncate)) return false;
    // WriteAt is skipped for empty data, but Sync still runs, so an empty file is flushed too.
    if ((!bytes.empty() && !f.WriteAt(0, bytes.data(), bytes.size())) || !f.Sync()) {
      f.Close();
      ::unlink(Sys(tmp).c_str());
      return false;
    }
  }
  if (!TableRenameReplace(tmp, path)) {
    ::unlink(Sys(tmp).c_str());
    return false;
  }
  TableSyncFolderOf(path);
  return true;
}

}  // namespace kelvra
