// File services on Windows: GBK paths become UTF-16 (code page 936) for the W functions; a
// replace is MoveFileExW.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <utility>

#include "core/files/file_seam.h"
#include "core/files/files.h"
#include "core/files/files_native.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

// The conversion comes first and the slashes second, so the replacement sees whole characters and
// not the bytes of a GBK pair: "data/a" becomes "data\a". An empty path stays empty.
std::wstring WidePath(const std::string& gbk) {
  bool ascii = true;
  for (unsigned char c : gbk) ascii = ascii && c < 0x80;
  // An ASCII path needs no conversion (most paths: the data folders' names are ASCII).
  std::u16string w = ascii ? std::u16string(gbk.begin(), gbk.end()) : GbkToUtf16(gbk);
  std::wstring out(w.begin(), w.end());
  std::replace(out.begin(), out.end(), L'/', L'\\');
  return out;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(WidePath(path).c_str()); }

// Reads GetLastError itself, so it has to run right after the failed call, before CloseHandle or
// another API call can replace the code.
std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + ": " + path + " (" + std::to_string(GetLastError()) + ")";
}

HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

// TerminateProcess ends the process with exit code 77 at once: no destructors run and no C library
// buffers are written out, so the disk keeps what had been written up to this point. The abort
// keeps the noreturn promise should the call come back.
[[noreturn]] void EndProcessAtWritePoint() {
  TerminateProcess(GetCurrentProcess(), 77);
  std::abort();
}

namespace native {

bool RemoveEmptyFolder(const std::string& path) {
  // A folder that is already gone counts as removed, and FileChangeAllowed is not asked about it.
  if (LinkKind(path) == 0) return true;
  if (!FileChangeAllowed(FileChange::kRemoveFolder, path)) return false;
  std::wstring w = WidePath(path);
  // RemoveDirectoryW refuses a folder that still holds something, and takes away a junction
  // without touching its target.
  if (RemoveDirectoryW(w.c_str())) return true;
  DWORD e = GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

// Gives 0 when no attributes can be read, 1 for a file, 2 for a folder and 3 for a reparse point.
// The reparse bit is tested first because a junction carries the folder bit as well and would
// otherwise come out as 2.
int LinkKind(const std::string& path) {
  DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) return 0;
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return 3;
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

std::string SystemWindowsFolder() {
  wchar_t buf[MAX_PATH + 1];
  const UINT n = GetWindowsDirectoryW(buf, MAX_PATH + 1);
  // On success n is the length without the closing zero, at most MAX_PATH here. A buffer that is
  // too small gives the larger size needed, and a failure gives 0.
  if (n == 0 || n > MAX_PATH) return std::string();
  return Utf16ToGbk(std::u16string(buf, buf + n));
}

}  // namespace native

// The attributes are those of a link itself, so a link whose target is gone still exists here.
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
  // The low half is unsigned and cannot spill its sign into the high half: high 1 and low 5 give
  // 4294967301.
  return (static_cast<int64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

int64_t FreeSpaceAt(const std::string& path) {
  ULARGE_INTEGER available;
  // This figure is what the calling user may still use, which a disk quota can make smaller than
  // the free space of the volume.
  if (!GetDiskFreeSpaceExW(WidePath(path).c_str(), &available, nullptr, nullptr)) return -1;
  return static_cast<int64_t>(available.QuadPart);
}

bool IsLinkAt(const std::string& path) { return native::LinkKind(path) == 3; }

bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::wstring pattern = WidePath(folder);
  // "D:/ys" becomes "D:\ys\*", and "D:/" becomes "D:\*" without a doubled separator.
  if (!pattern.empty() && pattern.back() != L'\\') pattern.push_back(L'\\');
  pattern.push_back(L'*');
  WIN32_FIND_DATAW fd;
  HANDLE h =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
  // The root of an empty drive has no "." entry, so finding nothing there is a success with an
  // empty list. A missing folder gives another error code and so false.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::wstring n = fd.cFileName;
    // Without this skip CollectTree and FlushTreeToDisk would walk into the folder itself and its
    // parent.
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
  // Names are ordered by their GBK bytes, whatever order the file system lists them in.
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

bool native::ListFolderKinds(const std::string& folder, std::vector<FolderEntry>* entries) {
  // The folder listing carries every entry's attributes already.
  return ListFolder(folder, entries);
}

namespace {

// Every file below a folder, and the folders (links to folders as links) with the deepest
// first. False when a folder cannot be read (what stands in it stays).
bool CollectTree(const std::string& path, std::vector<std::string>* files,
                 std::vector<std::string>* folders) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(path, &entries)) return false;
  bool ok = true;
  for (const auto& e : entries) {
    std::string child = JoinPath(path, e.name);
    if (e.isFolder && !e.isLink)
      ok = CollectTree(child, files, folders) && ok;
    else if (e.isFolder)
      folders->push_back(std::move(child));  // a junction or link to a folder: the link only
    else
      files->push_back(std::move(child));
  }
  // A folder is added after what lies below it: "a" holding "a/b" gives "a/b", then "a", so each
  // can be empty when its turn comes.
  folders->push_back(path);
  return ok;
}

}  // namespace

// The files go first, shared among threads, then the folders on the calling thread in the order of
// CollectTree. One failure does not stop the rest; it turns the result false.
bool native::RemoveFolderTree(const std::string& path, size_t threadLimit) {
  std::vector<std::string> files, folders;
  bool ok = CollectTree(path, &files, &folders);
  // The quotient is rounded down before the 1 is added, so fewer files than kDeletionsPerThread
  // stay on one thread. The outer max keeps one thread even when threadLimit is 0.
  const size_t threads =
      std::max<size_t>(1, std::min(threadLimit, files.size() / kDeletionsPerThread + 1));
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    // The atomic next++ hands an index to one thread only. DeleteFileAt, and FileChangeAllowed
    // inside it, can therefore run on several threads at once.
    for (size_t i; (i = next++) < files.size();)
      if (!DeleteFileAt(files[i])) failed = true;
  };
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread works too.
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  // The folders cannot be removed before the last file is gone, and the threads use this
  // function's locals by reference.
  for (auto& t : pool) t.join();
  if (failed) ok = false;
  // The call stands left of && so that it still runs after an earlier failure.
  for (const auto& folder : folders) ok = RemoveEmptyFolder(folder) && ok;
  return ok;
}

bool native::HardLink(const std::string& from, const std::string& to) {
  // CreateHardLinkW takes the new name first and the existing file second. It fails when `to` is
  // taken or lies on another volume.
  return CreateHardLinkW(WidePath(to).c_str(), WidePath(from).c_str(), nullptr) != 0;
}

bool RenamePath(const std::string& from, const std::string& to) {
  if (!FileChangeAllowed(FileChange::kRename, from)) return false;
  // Without the replace flag an existing `to` makes the rename fail, unlike in ReplaceFileWith.
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  if (IsDirectory(to)) return false;
  if (!FileChangeAllowed(FileChange::kRename, from)) return false;
  std::wstring wt = WidePath(to);
  DWORD a = GetFileAttributesW(wt.c_str());
  // MoveFileExW does not replace a read-only file, so that bit is cleared first and the other
  // attributes are kept.
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(wt.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  return MoveFileExW(WidePath(from).c_str(), wt.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool DeleteFileAt(const std::string& path) {
  std::wstring w = WidePath(path);
  DWORD a = GetFileAttributesW(w.c_str());
  // A missing file is a success and a folder is refused, both before FileChangeAllowed is asked.
  if (a == INVALID_FILE_ATTRIBUTES) return true;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return false;
  if (!FileChangeAllowed(FileChange::kDelete, path)) return false;
  if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(w.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileW(w.c_str())) return true;
  DWORD e = GetLastError();
  // The file may have vanished since its attributes were read, which is the wanted result too.
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  if (mode[0] != 'r' && !FileChangeAllowed(FileChange::kWrite, path)) return nullptr;
  std::wstring m(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(WidePath(path).c_str(), m.c_str());
}

bool FlushFileToDisk(std::FILE* f) {
  // The order matters: fflush hands the C library's buffer to the system, and _commit then sends
  // the system's data to the disk. The first step is done even when flushes are skipped.
  if (std::fflush(f) != 0) return false;
  return FileFlushesSkipped() || _commit(_fileno(f)) == 0;
}

// NTFS journals its folder entries, and the renames are made with MOVEFILE_WRITE_THROUGH.
void SyncFolder(const std::string&) {}

// Windows has no flush of a whole volume for a program without rights: each file on its own.
bool FlushTreeToDisk(const std::string& path) {
  if (!FileChangeAllowed(FileChange::kFlush, path)) return false;
  if (FileFlushesSkipped()) return true;
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(path, &entries)) return false;
    // FileChangeAllowed is asked again for each entry on the way down, and the first failure ends
    // the walk.
    for (const auto& e : entries)
      if (!FlushTreeToDisk(JoinPath(path, e.name))) return false;
    return true;
  }
  // FlushFileBuffers needs a handle with write access, although nothing is written here.
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = FlushFileBuffers(h) != 0;
  CloseHandle(h);
  return ok;
}

// ---- whole files

bool ReadWholeFile(const std::string& path, std::string* data, std::string* error, uint64_t limit) {
  // Emptied first, so that a failure leaves no old content with the caller.
  data->clear();
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = Reason("无法打开文件", path);
    return false;
  }
  LARGE_INTEGER size{};
  // The size is checked before the buffer is allocated. A file of exactly `limit` bytes is still
  // read.
  if (!GetFileSizeEx(h, &size) || size.QuadPart < 0 ||
      static_cast<uint64_t>(size.QuadPart) > limit) {
    if (error) *error = "文件过大或无法读取: " + path;
    CloseHandle(h);
    return false;
  }
  std::string buf(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < buf.size()) {
    DWORD got = 0;
    // Pieces of at most 1 MiB fit a DWORD: 2.5 MiB takes reads of 1, 1 and 0.5 MiB when each is
    // filled.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(buf.size() - done, 1u << 20));
    if (!ReadFile(h, buf.data() + done, want, &got, nullptr)) {
      if (error) *error = Reason("读取失败", path);
      CloseHandle(h);
      return false;
    }
    // The file became shorter after its size was taken; the resize below drops the unfilled tail.
    if (got == 0) break;
    done += got;
  }
  CloseHandle(h);
  buf.resize(done);
  *data = std::move(buf);
  return true;
}

namespace native {

// The data goes to a new file beside the target, is flushed, and then takes the target's name in
// one rename, so a failed write leaves the old content in place. The shared folder keeps the
// rename on one volume.
bool WriteThroughTemporary(const std::string& path, std::string_view data, std::string* error) {
  const std::wstring target = WidePath(path);
  std::random_device rd;
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 20 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = target + L".tmp" + std::to_wstring(rd() % 100000000u);
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    // Only a name already taken is worth another number; a missing folder would fail the same way
    // 20 times.
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = Reason("无法创建临时文件", path);
    return false;
  }
  size_t allowed = data.size();
  // FileStepAllowed can lower `allowed`. With 10 bytes cut to 4, the loop writes 4 and the process
  // ends below, leaving a partial temporary file and an untouched target.
  bool ok = data.empty() || FileStepAllowed(FileChange::kWriteAt, path, &allowed);
  size_t done = 0;
  while (ok && done < allowed) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(allowed - done, 1u << 20));
    ok = WriteFile(h, data.data() + done, want, &put, nullptr) && put > 0;
    done += put;
  }
  if (ok && allowed != data.size()) EndProcessAtWritePoint();
  // The flush comes before the rename; otherwise a power loss could leave the target's name on
  // content that never reached the disk.
  ok = ok && FileStepAllowed(FileChange::kFlush, path) &&
       (FileFlushesSkipped() || FlushFileBuffers(h));
  if (!ok && error) *error = Reason("写入失败", path);
  // The file was opened without sharing, so it could be neither renamed nor deleted while this
  // handle is open.
  CloseHandle(h);
  if (ok && (!FileStepAllowed(FileChange::kRename, path) ||
             !MoveFileExW(temp.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
    ok = false;
    if (error) *error = Reason("无法替换文件", path);
  }
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

}  // namespace native

bool MakeFolder(const std::string& path) {
  if (IsDirectory(path)) return true;
  if (!FileChangeAllowed(FileChange::kMakeFolder, path)) return false;
  if (CreateDirectoryW(WidePath(path).c_str(), nullptr)) return true;
  // The creation also fails when someone else made the folder in the meantime, which is good
  // enough. A missing parent gives false.
  return IsDirectory(path);
}

// ---- NewFolderTree

NewFolderTree::~NewFolderTree() = default;

// No handle is held: root_ goes from -1 to 0 merely to mark the tree as open, and full paths are
// built from folder_. A second Open is refused, and so is a link in place of the folder.
bool NewFolderTree::Open(const std::string& folder) {
  if (root_ != -1) return false;
  const DWORD a = Attributes(folder);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) ||
      (a & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  folder_ = folder;
  root_ = 0;
  return true;
}

// Gives 0 for the open root or a folder made by NewSubFolder, and -1 for others. The binary search
// relies on subFolders_ staying sorted.
intptr_t NewFolderTree::FolderHandle(const std::string& relative) const {
  if (relative.empty()) return root_;
  auto it = std::lower_bound(subFolders_.begin(), subFolders_.end(), relative,
                             [](const auto& e, const std::string& r) { return e.first < r; });
  return (it != subFolders_.end() && it->first == relative) ? it->second : -1;
}

// Windows has no handle-relative create in its W functions: a folder or file is made new by its
// full path, which fails when anything (a link included) already has the name.
bool NewFolderTree::NewSubFolder(const std::string& relative) {
  // The parent must be known already, so "a" has to be made before "a/b".
  if (FolderHandle(PathParent(relative)) == -1 || PathFileName(relative).empty() ||
      FolderHandle(relative) != -1)
    return false;
  const std::string path = JoinPath(folder_, relative);
  if (!FileChangeAllowed(FileChange::kMakeFolder, path)) return false;
  if (!CreateDirectoryW(WidePath(path).c_str(), nullptr)) return false;
  auto it = std::lower_bound(subFolders_.begin(), subFolders_.end(), relative,
                             [](const auto& e, const std::string& r) { return e.first < r; });
  // Inserting at the lower bound keeps the order that FolderHandle searches by.
  subFolders_.insert(it, {relative, 0});
  return true;
}

intptr_t NewFolderTree::NewFile(const std::string& relative) {
  if (FolderHandle(PathParent(relative)) == -1 || PathFileName(relative).empty()) return -1;
  const std::string path = JoinPath(folder_, relative);
  if (!FileChangeAllowed(FileChange::kWrite, path)) return -1;
  // CREATE_NEW fails on an existing name, and without sharing nobody else can open the file until
  // CloseFile, which the caller owes for the returned handle.
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(h);
}

bool NewFolderTree::WriteToFile(intptr_t file, const char* data, size_t n) {
  while (n > 0) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n, 1u << 20));
    DWORD put = 0;
    // A short write goes on after the bytes already put; a write of 0 bytes is a failure, or the
    // loop would not end.
    if (!::WriteFile(H(file), data, want, &put, nullptr) || put == 0) return false;
    data += put;
    n -= put;
  }
  return true;
}

// Windows has no flush of a whole volume for a program without rights: each file is flushed
// as it is closed.
bool NewFolderTree::CloseFile(intptr_t file) {
  const bool ok = FileFlushesSkipped() || FlushFileBuffers(H(file));
  // CloseHandle stands first so that the handle is released even when the flush failed.
  return CloseHandle(H(file)) && ok;
}

// The flushing belongs to CloseFile, so this only tells whether the tree is open.
bool NewFolderTree::Flush() { return root_ != -1; }

// ---- FileHandle

FileHandle::~FileHandle() { Close(); }

// An earlier file is closed first, so a failed Open leaves the object closed. Only kCreateTruncate
// makes a missing file or empties an existing one.
bool FileHandle::Open(const std::string& path, Mode mode) {
  Close();
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  if (mode != Mode::kReadOnly) access |= GENERIC_WRITE;
  if (mode == Mode::kCreateTruncate) disposition = CREATE_ALWAYS;
  HANDLE h = CreateFileW(WidePath(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  // WriteAt, Truncate and Sync name this path when they ask FileChangeAllowed.
  path_ = path;
  return true;
}

void FileHandle::Close() {
  if (handle_ != -1) CloseHandle(H(handle_));
  handle_ = -1;
}

int64_t FileHandle::Size() const {
  LARGE_INTEGER size;
  if (handle_ == -1 || !GetFileSizeEx(H(handle_), &size)) return -1;
  return size.QuadPart;
}

// All or nothing: reaching the end of the file before n bytes gives false, though part of the
// buffer may be filled by then.
bool FileHandle::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  char* p = static_cast<char*>(buffer);
  while (n > 0) {
    OVERLAPPED ov = {};
    // The 64-bit offset is split in halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1. The
    // place comes from here and not from the file pointer.
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD got = 0;
    if (!ReadFile(H(handle_), p, chunk, &got, &ov) || got == 0) return false;
    p += got;
    n -= got;
    offset += got;
  }
  return true;
}

bool FileHandle::WriteAt(uint64_t offset, const void* data, size_t n) {
  size_t allowed = n;
  if (!FileChangeAllowed(FileChange::kWriteAt, path_, &allowed)) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = allowed;
  while (left > 0) {
    OVERLAPPED ov = {};
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!WriteFile(H(handle_), p, chunk, &put, &ov) || put == 0) return false;
    p += put;
    left -= put;
    offset += put;
  }
  // A lowered `allowed` means that the process ends here, after just that many bytes were written.
  if (allowed != n) EndProcessAtWritePoint();
  return true;
}

bool FileHandle::Truncate(uint64_t size) {
  if (!FileChangeAllowed(FileChange::kResize, path_)) return false;
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer has to be moved
  // first.
  return SetFilePointerEx(H(handle_), pos, nullptr, FILE_BEGIN) && SetEndOfFile(H(handle_));
}

bool FileHandle::Sync() {
  if (!FileChangeAllowed(FileChange::kFlush, path_)) return false;
  if (FileFlushesSkipped()) return true;
  return FlushFileBuffers(H(handle_)) != 0;
}

}  // namespace kelvra
