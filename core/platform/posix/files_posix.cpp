// File services on POSIX: GBK paths become UTF-8 with "/" separators; a replace is a rename().
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/files_native.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

bool IsAsciiText(std::string_view s) {
  // The unsigned type is needed: where char is signed, bytes from 0x80 up are negative and would
  // pass as ASCII.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// UTF-8 has no 0x5C inside a multi-byte character, so "\" can be replaced after the conversion.
// An ASCII path is the same in both (most paths: the data folders' names are ASCII).
std::string SystemPath(const std::string& gbk) {
  std::string p = IsAsciiText(gbk) ? gbk : GbkToUtf8(gbk);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::string GbkName(const std::string& utf8) {
  return IsAsciiText(utf8) ? utf8 : Utf8ToGbk(utf8);
}

// Takes the reason from errno, so call it right after the failed call, before a close or unlink
// can overwrite the value.
std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + ": " + path + " (" + std::strerror(errno) + ")";
}

// Repeats until everything is written, since write() may stop early and a signal may interrupt it.
// Empty data succeeds without a system call.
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

// Makes new, renamed or removed names in the folder durable. Failures are not reported, as the
// change itself has already taken place.
void SyncFolderAt(const std::string& systemFolder) {
  if (FileFlushesSkipped()) return;
  const int fd = ::open(systemFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The folder part of a system path: "." when there is none, "/" for the root.
std::string SystemFolderOf(const std::string& systemPath) {
  const size_t slash = systemPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : systemPath.substr(0, slash);
}

}  // namespace

// _exit runs no destructors or atexit handlers and flushes no stdio buffers, so the files stay
// just as the last system call left them, as after a crash.
[[noreturn]] void EndProcessAtWritePoint() { _exit(77); }

namespace native {

// Succeeds when the name is already gone, either before the call or between the test and the
// removal (ENOENT). A folder with entries makes rmdir fail and stays as it is.
bool RemoveEmptyFolder(const std::string& path) {
  const int kind = LinkKind(path);
  if (kind == 0) return true;
  if (!FileChangeAllowed(FileChange::kRemoveFolder, path)) return false;
  std::string p = SystemPath(path);
  // A link to a folder is a name of its own here: the link goes, what it points to stays.
  if (kind == 3) return ::unlink(p.c_str()) == 0 || errno == ENOENT;
  return ::rmdir(p.c_str()) == 0 || errno == ENOENT;
}

// Returns 0 when lstat fails, 1 for a file or other object, 2 for a folder and 3 for a symbolic
// link. The link itself is examined, so one with a missing target still gives 3.
int LinkKind(const std::string& path) {
  struct stat st;
  if (::lstat(SystemPath(path).c_str(), &st) != 0) return 0;
  if (S_ISLNK(st.st_mode)) return 3;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}

std::string SystemWindowsFolder() {
  if (const char* env = std::getenv("KELVRA_WINDOWS_DIR")) return env;
  return ".";
}

}  // namespace native

// stat follows links, so a link whose target is missing does not exist here, although LinkKind
// reports 3 for it.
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

// -1 stands for both a missing path and one that is not a regular file, so 0 is left to mean an
// empty file.
int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(SystemPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t FreeSpaceAt(const std::string& path) {
  struct statvfs vfs;
  if (::statvfs(SystemPath(path).c_str(), &vfs) != 0) return -1;
  // f_bavail is what an unprivileged process may still use, counted in units of f_frsize: 1000
  // blocks of 4096 bytes give 4096000.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

bool IsLinkAt(const std::string& path) { return native::LinkKind(path) == 3; }

bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::string base = SystemPath(folder);
  DIR* d = ::opendir(base.c_str());
  if (!d) return false;
  // The names are appended straight to `base`, so it needs a closing slash; the root "/" already
  // has one.
  if (!base.empty() && base.back() != '/') base.push_back('/');
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    FolderEntry fe;
    fe.name = GbkName(n);
    struct stat st;
    std::string full = base + n;
    // A name removed since readdir returned it is left out, and the listing goes on.
    if (::lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      fe.isLink = true;
      struct stat target;
      // For a link the target's kind, size and time are reported. When the target is missing, the
      // link's own values stay, so it shows as a file.
      if (::stat(full.c_str(), &target) == 0) st = target;
    }
    fe.isFolder = S_ISDIR(st.st_mode);
    fe.size = fe.isFolder ? 0 : static_cast<int64_t>(st.st_size);
    fe.modified = static_cast<int64_t>(st.st_mtime);
    entries->push_back(std::move(fe));
  }
  ::closedir(d);
  // readdir gives no useful order. Sorting by the bytes of the GBK names makes the result the same
  // for the same set of names.
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

// A cheaper ListFolder: the kind mostly comes from the directory entry itself, which saves a stat
// for each name. Size and time are not filled in.
bool native::ListFolderKinds(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  DIR* d = ::opendir(SystemPath(folder).c_str());
  if (!d) return false;
  // This descriptor belongs to `d` and is closed by closedir, so it must not be closed separately.
  const int fd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    FolderEntry fe;
    // Some file systems leave the type as DT_UNKNOWN, and DT_LNK does not tell whether the target
    // is a folder.
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      // The listing does not say what the name stands for: ask, and follow a link.
      struct stat st;
      if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        fe.isLink = true;
        struct stat target;
        if (::fstatat(fd, n, &target, 0) == 0) st = target;
      }
      fe.isFolder = S_ISDIR(st.st_mode);
    } else {
      fe.isFolder = e->d_type == DT_DIR;
    }
    fe.name = GbkName(n);
    entries->push_back(std::move(fe));
  }
  ::closedir(d);
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

namespace {

// Names stay unconverted because unlinkat and openat need the exact bytes; a round trip through
// GBK could change characters that GBK lacks.
struct TreeEntry {
  std::string name;  // as the system spells it
  ino_t inode;
  bool isFolder;  // a folder itself, not a link to one
};

// The entries of an open folder without "." and "..", each one's kind from the listing or, where
// the listing does not tell it, from an lstat relative to the folder. False when the folder could
// not be read to its end.
bool ReadTreeEntries(DIR* d, std::vector<TreeEntry>* out) {
  const int fd = ::dirfd(d);
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared in each round because an earlier call may have left a value in it.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) return errno == 0;
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    bool isFolder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // The name vanished after it was listed, so there is nothing left to remove.
        if (errno == ENOENT) continue;
        return false;
      }
      isFolder = S_ISDIR(st.st_mode);
    }
    out->push_back({n, e->d_ino, isFolder});
  }
}

// Removes everything inside the folder open as `fd` (taken over and closed here); `folder` is its
// GBK path, for the test seam. Every name is removed relative to the folder's handle, and a
// sub-folder is entered only through a handle that refuses a link, so nothing outside the tree
// is touched even when a name is swapped for a link meanwhile.
bool RemoveInsideFolder(int fd, const std::string& folder, size_t threadLimit) {
  // On success the stream owns `fd`, and the closedir at the end closes both. Until then `fd`
  // still serves the calls relative to the folder.
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  std::vector<TreeEntry> entries;
  // After an incomplete listing the entries found so far are still removed, but the result stays
  // false.
  bool ok = ReadTreeEntries(d, &entries);
  // In the order of the inodes, as the volume keeps them: neighbours share their blocks.
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.inode < b.inode; });
  // The pointers stay valid because `entries` is not changed after the sort, and the workers only
  // read it.
  std::vector<const TreeEntry*> files;
  for (const auto& e : entries)
    if (!e.isFolder) files.push_back(&e);

  // The workers share just these two values: `next` hands each index to exactly one of them, and
  // `failed` can only go from false to true.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    // The index is taken and advanced in one atomic step. A worker stops when its index reaches
    // the end; a failed deletion does not stop the others.
    for (size_t i; (i = next++) < files.size();) {
      const TreeEntry& e = *files[i];
      // A folder in place of the file fails the unlink: it is not deleted as a file.
      if (!FileChangeAllowed(FileChange::kDelete, JoinPath(folder, GbkName(e.name))) ||
          (::unlinkat(fd, e.name.c_str(), 0) != 0 && errno != ENOENT))
        failed = true;
    }
  };
  // One thread for each started batch of files, at most `threadLimit` and at least one. With
  // batches of N files and a limit of 8, 2N + 5 files get 3 threads, while a limit of 0 still
  // gives 1.
  const size_t threads =
      std::max<size_t>(1, std::min(threadLimit, files.size() / native::kDeletionsPerThread + 1));
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread does a share of the work itself; a folder with
  // few files starts no thread.
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  // The workers use `fd`, `files` and `failed` by reference, so all must have ended before the
  // result is read and the folder is closed.
  for (auto& t : pool) t.join();
  if (failed) ok = false;

  // Sub-folders follow one at a time, after this level's workers have ended, so the levels of the
  // recursion do not add up their threads.
  for (const auto& e : entries) {
    if (!e.isFolder) continue;
    const std::string child = JoinPath(folder, GbkName(e.name));
    // O_NOFOLLOW together with O_DIRECTORY makes the open fail when the name has become a link or
    // a file since the listing; that counts as a failure, and the name is left alone.
    const int childFd =
        ::openat(fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (childFd < 0) {
      if (errno != ENOENT) ok = false;
      continue;
    }
    // The call stands before `&& ok` so that an earlier failure does not skip this sub-folder; as
    // much as possible is removed.
    ok = RemoveInsideFolder(childFd, child, threadLimit) && ok;
    // The folder is empty only after the recursive call, so its own removal comes last. If
    // something was left inside, this fails as well.
    if (!FileChangeAllowed(FileChange::kRemoveFolder, child) ||
        (::unlinkat(fd, e.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT))
      ok = false;
  }
  ::closedir(d);
  return ok;
}

}  // namespace

// Empties the folder through its handle, then removes the folder by its path. A missing folder is
// a success; a link in its place is refused by O_NOFOLLOW.
bool native::RemoveFolderTree(const std::string& path, size_t threads) {
  const int fd = ::open(SystemPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool ok = RemoveInsideFolder(fd, path, threads);
  // The folder's removal is tried even when something inside failed; the result is true only if
  // both parts succeeded.
  return RemoveEmptyFolder(path) && ok;
}

// link() fails when `to` exists, so an existing file is not replaced.
bool native::HardLink(const std::string& from, const std::string& to) {
  return ::link(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

bool RenamePath(const std::string& from, const std::string& to) {
  // rename() would silently replace an existing file. LinkKind is used for the test rather than
  // PathExists so that a link with a missing target also counts as taken.
  if (native::LinkKind(to) != 0) return false;
  if (!FileChangeAllowed(FileChange::kRename, from)) return false;
  return ::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

// Here an existing file at `to` is meant to be replaced, in one step. IsDirectory follows links,
// so a link to a folder is refused as well.
bool ReplaceFileWith(const std::string& from, const std::string& to) {
  if (IsDirectory(to)) return false;
  if (!FileChangeAllowed(FileChange::kRename, from)) return false;
  return ::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

// A missing name counts as deleted and a real folder is refused. For a link only the link goes,
// even when it points to a folder.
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
  // fflush first hands the stdio buffer to the system; fsync alone would not see those bytes.
  if (std::fflush(f) != 0) return false;
  return FileFlushesSkipped() || ::fsync(::fileno(f)) == 0;
}

// The path mainly serves to find the volume, so the cost depends on everything waiting to be
// written there, not just on this tree.
bool FlushTreeToDisk(const std::string& path) {
  if (!FileChangeAllowed(FileChange::kFlush, path)) return false;
  if (FileFlushesSkipped()) return true;
  const int fd = ::open(SystemPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
#ifdef __linux__
  // One flush of the volume: the data of every file below the path and the folders' entries.
  const bool ok = ::syncfs(fd) == 0;
#else
  ::sync();
  // sync() returns no result, so there is no failure to pass on here.
  const bool ok = true;
#endif
  ::close(fd);
  return ok;
}

// ---- whole files

bool ReadWholeFile(const std::string& path, std::string* data, std::string* error, uint64_t limit) {
  // Cleared first and filled only at the end, so after a failure the caller holds an empty string
  // and no partial content.
  data->clear();
  const std::string native = SystemPath(path);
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
  if (static_cast<uint64_t>(st.st_size) > limit) {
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
    // The size from fstat is only a first test; a file that grows while it is read is stopped
    // here, at most one chunk past the limit.
    if (buf.size() > limit) {
      if (error) *error = "文件过大: " + path;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  *data = std::move(buf);
  return true;
}

namespace native {

// The target keeps its old content until the rename. Write, flush and rename each ask
// FileStepAllowed first, so the operation can be refused at each of these steps.
bool WriteThroughTemporary(const std::string& path, std::string_view data, std::string* error) {
  const std::string native = SystemPath(path);
  std::random_device rd;
  std::string temp;
  int fd = -1;
  // Another random suffix is tried only when the name is taken, at most 20 times; an error such as
  // a missing folder would be the same for each name.
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    temp = native + ".tmp" + std::to_string(rd() % 100000000u);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (error) *error = Reason("无法创建临时文件", path);
    return false;
  }
  // FileStepAllowed may lower this through the pointer. With 100 bytes and 40 allowed, 40 go to
  // the temporary file and the process then ends, leaving the target untouched. Empty data skips
  // this step.
  size_t allowed = data.size();
  bool ok = data.empty() || FileStepAllowed(FileChange::kWriteAt, path, &allowed);
  ok = ok && WriteAll(fd, data.substr(0, allowed));
  if (ok && allowed != data.size()) EndProcessAtWritePoint();
  // The flush precedes the rename so that the new name cannot reach the disk ahead of the data.
  ok =
      ok && FileStepAllowed(FileChange::kFlush, path) && (FileFlushesSkipped() || ::fsync(fd) == 0);
  if (!ok && error) *error = Reason("写入失败", path);
  // A late write error may show up only at close; it is reported unless an earlier message is
  // already set.
  if (::close(fd) != 0 && ok) {
    ok = false;
    if (error) *error = Reason("写入失败", path);
  }
  if (ok && (!FileStepAllowed(FileChange::kRename, path) ||
             ::rename(temp.c_str(), native.c_str()) != 0)) {
    ok = false;
    if (error) *error = Reason("无法替换文件", path);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  SyncFolderAt(SystemFolderOf(native));
  return true;
}

}  // namespace native

// Makes one level only, so the parent must exist. The closing test accepts a folder that someone
// else made in the meantime.
bool MakeFolder(const std::string& path) {
  if (IsDirectory(path)) return true;
  if (!FileChangeAllowed(FileChange::kMakeFolder, path)) return false;
  if (::mkdir(SystemPath(path).c_str(), 0755) == 0) return true;
  return IsDirectory(path);
}

void SyncFolder(const std::string& folder) {
  SyncFolderAt(folder.empty() ? std::string(".") : SystemPath(folder));
}

// ---- NewFolderTree

NewFolderTree::~NewFolderTree() {
  // Only folder handles are kept here; handles from NewFile belong to the caller and must go
  // through CloseFile.
  for (auto& f : subFolders_) ::close(static_cast<int>(f.second));
  if (root_ != -1) ::close(static_cast<int>(root_));
}

bool NewFolderTree::Open(const std::string& folder) {
  // One object serves one tree: a second Open would lose the first root handle and mix up the
  // sub-folders.
  if (root_ != -1) return false;
  const int fd = ::open(SystemPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  folder_ = folder;
  root_ = fd;
  return true;
}

// An empty path means the root. The rest is a binary search, which relies on `subFolders_` staying
// sorted by relative path; -1 means the folder is unknown or the tree is not open.
intptr_t NewFolderTree::FolderHandle(const std::string& relative) const {
  if (relative.empty()) return root_;
  auto it = std::lower_bound(subFolders_.begin(), subFolders_.end(), relative,
                             [](const auto& e, const std::string& r) { return e.first < r; });
  return (it != subFolders_.end() && it->first == relative) ? it->second : -1;
}

// The parent must be the root or a folder made earlier by this method, so callers go from the top
// down. A path already made is refused.
bool NewFolderTree::NewSubFolder(const std::string& relative) {
  const intptr_t parent = FolderHandle(PathParent(relative));
  const std::string name = SystemPath(PathFileName(relative));
  if (parent == -1 || name.empty() || FolderHandle(relative) != -1) return false;
  if (!FileChangeAllowed(FileChange::kMakeFolder, JoinPath(folder_, relative))) return false;
  const int p = static_cast<int>(parent);
  // mkdirat fails on an existing name, so the tree does not take over a folder that was there
  // before.
  if (::mkdirat(p, name.c_str(), 0755) != 0) return false;
  const int fd = ::openat(p, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // Inserted at its sorted place, as the search in FolderHandle needs.
  auto it = std::lower_bound(subFolders_.begin(), subFolders_.end(), relative,
                             [](const auto& e, const std::string& r) { return e.first < r; });
  subFolders_.insert(it, {relative, fd});
  return true;
}

intptr_t NewFolderTree::NewFile(const std::string& relative) {
  const intptr_t parent = FolderHandle(PathParent(relative));
  const std::string name = SystemPath(PathFileName(relative));
  if (parent == -1 || name.empty()) return -1;
  if (!FileChangeAllowed(FileChange::kWrite, JoinPath(folder_, relative))) return -1;
  // The name is resolved relative to the parent's handle, and O_EXCL refuses an existing file or
  // link instead of writing into it.
  const int fd = ::openat(static_cast<int>(parent), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  return fd < 0 ? -1 : fd;
}

bool NewFolderTree::WriteToFile(intptr_t file, const char* data, size_t n) {
  return WriteAll(static_cast<int>(file), std::string_view(data, n));
}

bool NewFolderTree::CloseFile(intptr_t file) { return ::close(static_cast<int>(file)) == 0; }

// Called once after the files are written, this replaces a separate flush for each file and
// folder.
bool NewFolderTree::Flush() {
  if (root_ == -1) return false;
  if (FileFlushesSkipped()) return true;
#ifdef __linux__
  // One flush of the volume: the files' data and the folders' entries together.
  return ::syncfs(static_cast<int>(root_)) == 0;
#else
  ::sync();
  return true;
#endif
}

// ---- FileHandle

FileHandle::~FileHandle() { Close(); }

bool FileHandle::Open(const std::string& path, Mode mode) {
  // The previous file is closed first, so a failed Open leaves the object closed and not on the
  // old file.
  Close();
  int flags = O_RDONLY;
  if (mode == Mode::kReadWrite) flags = O_RDWR;
  if (mode == Mode::kCreateTruncate) flags = O_RDWR | O_CREAT | O_TRUNC;
  int fd = ::open(SystemPath(path).c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st;
  // A folder can be opened for reading too, so the kind is tested on the descriptor itself before
  // it is kept.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  path_ = path;
  return true;
}

void FileHandle::Close() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  // Reset so that a second Close, or the destructor after it, does not close a descriptor number
  // that may have been reused.
  handle_ = -1;
}

int64_t FileHandle::Size() const {
  struct stat st;
  if (handle_ == -1 || fstat(static_cast<int>(handle_), &st) != 0) return -1;
  return st.st_size;
}

// True only when all `n` bytes were read. In a file of 100 bytes, 20 bytes from offset 90 put 10
// into the buffer and then return false. pread leaves the file position alone.
bool FileHandle::ReadAt(uint64_t offset, void* buffer, size_t n) const {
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

bool FileHandle::WriteAt(uint64_t offset, const void* data, size_t n) {
  size_t allowed = n;
  if (!FileChangeAllowed(FileChange::kWriteAt, path_, &allowed)) return false;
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
  // When fewer bytes were allowed than asked for, the process ends after writing just those, which
  // leaves a torn write in the file.
  if (allowed != n) EndProcessAtWritePoint();
  return true;
}

bool FileHandle::Truncate(uint64_t size) {
  if (!FileChangeAllowed(FileChange::kResize, path_)) return false;
  // Growing the file fills the new part with zeros.
  return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

bool FileHandle::Sync() {
  if (!FileChangeAllowed(FileChange::kFlush, path_)) return false;
  if (FileFlushesSkipped()) return true;
  // fdatasync may leave out times but still writes a changed size, which is needed to read the
  // data back.
  return ::fdatasync(static_cast<int>(handle_)) == 0;
}

}  // namespace kelvra
