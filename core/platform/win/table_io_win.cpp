// Table store file access on Windows (wide-character API, paths converted from GBK).
#include <windows.h>

#include <cstdlib>

#include "core/table/table_io.h"
#include "core/table/table_io_seams.h"
#include "core/text/text_convert.h"

namespace kelvra {

namespace {
using table_io_seams::CrashCheck;
using table_io_seams::Refused;

// Ends the process with exit code 77 without running destructors, so a write stays as far as it
// got; abort is there for the noreturn promise.
[[noreturn]] void CrashNow() {
  TerminateProcess(GetCurrentProcess(), 77);
  std::abort();
}

std::wstring Wide(const std::string& path) {
  std::u16string w = GbkToUtf16(path);
  return std::wstring(w.begin(), w.end());
}
HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

TableFileHandle::~TableFileHandle() { Close(); }

// A failed Open leaves the object closed, because the earlier handle is given up first. Modes
// other than CreateTruncate need an existing file.
bool TableFileHandle::Open(const std::string& path, Mode mode) {
  Close();
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  if (mode != Mode::ReadOnly) access |= GENERIC_WRITE;
  if (mode == Mode::CreateTruncate) disposition = CREATE_ALWAYS;
  HANDLE h = CreateFileW(Wide(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

void TableFileHandle::Close() {
  if (handle_ != -1) CloseHandle(H(handle_));
  // The -1 makes a second Close, such as the destructor's, do nothing.
  handle_ = -1;
}

int64_t TableFileHandle::Size() const {
  LARGE_INTEGER size;
  if (handle_ == -1 || !GetFileSizeEx(H(handle_), &size)) return -1;
  return size.QuadPart;
}

// Gives true only when all n bytes were read; an end of file before that is a failure. Each round
// carries its own offset, so the calls do not depend on the file pointer.
bool TableFileHandle::ReadAt(uint64_t offset, void* buffer, size_t n) const {
  char* p = static_cast<char*>(buffer);
  while (n > 0) {
    OVERLAPPED ov = {};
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

bool TableFileHandle::WriteAt(uint64_t offset, const void* data, size_t n) {
  if (Refused()) return false;
  // CrashCheck says how many bytes may be written. If it gives 3 for 8, the loop writes 3 and
  // CrashNow leaves the record half written.
  size_t allowed = CrashCheck(n);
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
  if (allowed != n) CrashNow();
  return true;
}

bool TableFileHandle::Truncate(uint64_t size) {
  if (Refused()) return false;
  // Truncate has no bytes to split, so it asks for 1 unit: 0 ends the process before the size
  // changes.
  if (CrashCheck(1) == 0) CrashNow();
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(H(handle_), pos, nullptr, FILE_BEGIN) && SetEndOfFile(H(handle_));
}

bool TableFileHandle::Sync() {
  if (Refused()) return false;
  if (CrashCheck(1) == 0) CrashNow();
  // The skip comes after both checks, so a refusal or a crash still takes effect when flushes are
  // left out.
  if (table_io_seams::SkipFlush()) return true;
  return FlushFileBuffers(H(handle_)) != 0;
}

bool TableFileExists(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool TableRemoveFile(const std::string& path) {
  if (CrashCheck(1) == 0) CrashNow();
  if (DeleteFileW(Wide(path).c_str())) return true;
  DWORD e = GetLastError();
  // A file that is already missing counts as removed.
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

bool TableRenameReplace(const std::string& from, const std::string& to) {
  if (Refused()) return false;
  if (CrashCheck(1) == 0) CrashNow();
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void TableSyncFolderOf(const std::string&) {}  // NTFS journals its folder entries

// Writes a temporary file beside the target, syncs it and renames it over the target, so a failed
// write leaves the old content. The process number keeps two processes from sharing a temporary
// name; a leftover with the same name is emptied by CreateTruncate.
bool TableWriteFileAtomic(const std::string& path, std::string_view bytes) {
  std::string tmp = path + ".tmp" + std::to_string(GetCurrentProcessId());
  {
    // The inner block closes the file before the rename.
    TableFileHandle f;
    if (!f.Open(tmp, TableFileHandle::Mode::CreateTruncate)) return false;
    if ((!bytes.empty() && !f.WriteAt(0, bytes.data(), bytes.size())) || !f.Sync()) {
      // The handle is closed first because a deleted file keeps its name while a handle is still
      // open.
      f.Close();
      DeleteFileW(Wide(tmp).c_str());
      return false;
    }
  }
  if (!TableRenameReplace(tmp, path)) {
    DeleteFileW(Wide(tmp).c_str());
    return false;
  }
  return true;
}

}  // namespace kelvra
