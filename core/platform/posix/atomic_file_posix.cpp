// POSIX file access: GBK paths become UTF-8 with "/" separators; replace by rename().
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/files/atomic_file.h"
#include "core/files/file_seam.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

std::string NativePath(const std::string& path) {
  std::string p = GbkToUtf8(path);  // UTF-8 never has 0x5C inside a character
  // The order matters: in GBK, 0x5C can be the second byte of a character, so replacing before the
  // conversion would break such names.
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Reads errno, so it must run before any other call that can change it; callers build the message
// before they close or unlink.
std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + ": " + path + " (" + std::strerror(errno) + ")";
}

// write() may take fewer bytes than asked, so the loop goes on from `done`: 10 bytes with a first
// write of 4 leave 6 to write from offset 4. After a failure a part may already be in the file.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string PlatformWindowsFolder() {
  if (const char* env = std::getenv("KELVRA_WINDOWS_DIR")) return env;
  return ".";
}

bool ReadWholeFile(const std::string& path, std::string* data, std::string* error) {
  data->clear();
  const std::string native = NativePath(path);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = Reason("无法打开文件", path);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "不是文件: " + path;
    ::close(fd);
    return false;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxWholeFileSize) {
    if (error) *error = "文件过大: " + path;
    ::close(fd);
    return false;
  }
  std::string buf;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = Reason("读取失败", path);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    buf.append(chunk, static_cast<size_t>(n));
    // The file can grow after fstat, so the limit is tested again on what was really read; the
    // buffer passes it by at most one chunk.
    if (buf.size() > kMaxWholeFileSize) {
      if (error) *error = "文件过大: " + path;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  *data = std::move(buf);
  return true;
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old content or the whole new one.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error) {
  if (!FileChangeAllowed(FileChange::kWrite, path)) {
    if (error) *error = Reason("写入失败", path);
    return false;
  }
  const std::string native = NativePath(path);
  std::random_device rd;
  std::string temp;
  int fd = -1;
  // O_EXCL makes a taken name fail with EEXIST instead of reusing that file. Only this error is
  // worth another name; the rest end the loop at once.
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    temp = native + ".tmp" + std::to_string(rd() % 100000000u);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (error) *error = Reason("无法创建临时文件", path);
    return false;
  }
  // The data is flushed before the rename; otherwise a power loss could leave the final name on a
  // file with missing content.
  bool ok = WriteAll(fd, data) && (FileFlushesSkipped() || ::fsync(fd) == 0);
  if (!ok && error) *error = Reason("写入失败", path);
  // close() can report a late write error. It counts only when nothing failed before, so the first
  // message is kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    if (error) *error = Reason("写入失败", path);
  }
  if (ok && ::rename(temp.c_str(), native.c_str()) != 0) {
    ok = false;
    if (error) *error = Reason("无法替换文件", path);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const size_t slash = native.find_last_of('/');
  // "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  const int dfd =
      FileFlushesSkipped() ? -1 : ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool MakeFolder(const std::string& path) {
  if (IsDirectory(path)) return true;
  if (!FileChangeAllowed(FileChange::kMakeFolder, path)) return false;
  if (::mkdir(NativePath(path).c_str(), 0755) == 0) return true;
  // mkdir also fails when another process made the folder after the first test, and that still
  // counts as success.
  return IsDirectory(path);
}

}  // namespace kelvra
