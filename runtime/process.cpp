/*
 * Starts programs by full path and builds the command line they read. SpawnProgram and
 * RunProgramAndWait both go through Start, which checks and quotes the path; on success the two
 * callers own the process and thread handles and close them. ProgramFolder needs no earlier call.
 */
#include "runtime/process.h"

#include <vector>

#include "runtime/window.h"

namespace kelvra::rt {
namespace {

// Accepts "C:\x" and "\\server"; "C:x" and "\x" are refused because they depend on the current
// drive or folder.
bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
      (path[2] == '\\' || path[2] == '/'))
    return true;
  return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';  // UNC
}

bool Start(const std::string& path, const std::string& arguments, PROCESS_INFORMATION* pi) {
  if (!IsAbsolute(path)) return false;
  std::wstring app = Wide(path);
  std::wstring line = Wide(QuoteArgument(path));
  if (!arguments.empty()) line += L" " + Wide(arguments);
  // CreateProcessW may write into the command line, so it gets a writable, null-terminated copy.
  std::vector<wchar_t> buf(line.begin(), line.end());
  buf.push_back(L'\0');
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  return CreateProcessW(app.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != FALSE;
}

}  // namespace

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Before a quote the backslashes are doubled and one more escapes the quote: \" becomes
      // \\\".
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

bool SpawnProgram(const std::string& path, const std::string& arguments) {
  PROCESS_INFORMATION pi = {};
  if (!Start(path, arguments, &pi)) return false;
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  return true;
}

std::optional<unsigned long> RunProgramAndWait(const std::string& path, const std::string& arguments,
                                               unsigned long timeout_ms) {
  PROCESS_INFORMATION pi = {};
  if (!Start(path, arguments, &pi)) return std::nullopt;
  std::optional<unsigned long> result;
  if (WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) result = code;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller count proves the path is
    // complete; otherwise the buffer doubles, 260 to 520 and on.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  path.resize(slash);
  return Narrow(path);
}

}  // namespace kelvra::rt
