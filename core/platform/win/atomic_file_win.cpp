// Windows file access through the W functions; replace by MoveFileExW.
#include <windows.h>

#include <algorithm>
#include <random>

#include "core/files/atomic_file.h"
#include "core/files/file_seam.h"
#include "core/text/text_convert.h"

namespace kelvra {
namespace {

std::wstring WidePath(const std::string& path) {
  const std::u16string w = GbkToUtf16(path);
  // wchar_t has 16 bits on Windows, so the UTF-16 units, surrogates included, are copied one to
  // one.
  return std::wstring(w.begin(), w.end());
}

// GetLastError must be read before another system call replaces it, so messages are built before
// CloseHandle.
std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + ": " + path + " (" + std::to_string(GetLastError()) + ")";
}

}  // namespace

std::string PlatformWindowsFolder() {
  wchar_t buf[MAX_PATH + 1];
  const UINT n = GetWindowsDirectoryW(buf, MAX_PATH + 1);
  // On success `n` is the length without the final zero; for a buffer that is too small it is the
  // size needed, hence the upper test.
  if (n == 0 || n > MAX_PATH) return std::string();
  return Utf16ToGbk(std::u16string(buf, buf + n));
}

bool ReadWholeFile(const std::string& path, std::string* data, std::string* error) {
  data->clear();
  // Sharing read and write lets the file be opened while another program has it open for writing.
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = Reason("无法打开文件", path);
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > kMaxWholeFileSize) {
    if (error) *error = "文件过大或无法读取: " + path;
    CloseHandle(h);
    return false;
  }
  std::string buf(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < buf.size()) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so large files go in pieces of at most 1 MiB: 3000000 bytes
    // are read as 1048576, 1048576 and 902848.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(buf.size() - done, 1u << 20));
    if (!ReadFile(h, buf.data() + done, want, &got, nullptr)) {
      if (error) *error = Reason("读取失败", path);
      CloseHandle(h);
      return false;
    }
    // The file became shorter after its size was taken; the buffer is cut to what was read.
    if (got == 0) break;
    done += got;
  }
  CloseHandle(h);
  buf.resize(done);
  *data = std::move(buf);
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error) {
  if (!FileChangeAllowed(FileChange::kWrite, path)) {
    if (error) *error = Reason("写入失败", path);
    return false;
  }
  const std::wstring target = WidePath(path);
  std::random_device rd;
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 20 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = target + L".tmp" + std::to_wstring(rd() % 100000000u);
    // CREATE_NEW fails on an existing name, and a share mode of 0 keeps others from opening the
    // unfinished file.
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = Reason("无法创建临时文件", path);
    return false;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < data.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
    // A write that puts no bytes counts as a failure, as the loop would otherwise not end.
    ok = WriteFile(h, data.data() + done, want, &put, nullptr) && put > 0;
    done += put;
  }
  // The content is flushed before the move gives it the final name.
  ok = ok && FlushFileBuffers(h);
  if (!ok && error) *error = Reason("写入失败", path);
  // The handle must be closed before the move, because without delete sharing an open handle
  // blocks the rename.
  CloseHandle(h);
  if (ok && !MoveFileExW(temp.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    if (error) *error = Reason("无法替换文件", path);
  }
  // After a failure only the temporary file is removed; the target still has its old content.
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

bool MakeFolder(const std::string& path) {
  if (IsDirectory(path)) return true;
  if (!FileChangeAllowed(FileChange::kMakeFolder, path)) return false;
  if (CreateDirectoryW(WidePath(path).c_str(), nullptr)) return true;
  // CreateDirectoryW also fails if the folder appeared after the first test, which is a success
  // here.
  return IsDirectory(path);
}

}  // namespace kelvra
