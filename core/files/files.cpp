/*
 * Provides path, wildcard, copy and folder-tree services on top of the native calls of each
 * platform. Path splitting and matching step through GBK text by whole characters, because the
 * second byte of a two-byte character can equal a backslash. A copied or linked file is first made
 * under a temporary name beside its target and then put in place by a replace, so a failure before
 * that step leaves the old target as it was. Copying and linking a tree share one recursive
 * routine, which stops at the first failure and keeps what it has made so far.
 */
#include "core/files/files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "core/files/file_seam.h"
#include "core/files/files_native.h"
#include "core/files/spare_pool.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

// The bytes 0x81 0x5C count as one character of length 2, so the 0x5C is not taken for a
// separator. A lead byte at the very end counts as 1, which keeps the callers' loops inside the
// text.
size_t CharLength(std::string_view s, size_t i) {
  return (IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

bool IsSeparatorAt(std::string_view s, size_t i) { return s[i] == '\\' || s[i] == '/'; }

// Byte offset of the last separator at a character start, or npos.
size_t LastSeparator(std::string_view path) {
  // The scan runs from the front: going backward, a trail byte could not be told from a separator.
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); i += CharLength(path, i))
    if (IsSeparatorAt(path, i)) last = i;
  return last;
}

// A local static exists from its first use on, whatever the order in which other globals are set
// up. No lock guards it, so the pump must not be replaced while another thread copies.
std::function<void()>& FolderCopyPump() {
  static std::function<void()> pump;
  return pump;
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool EndsWithSeparator(std::string_view path) {
  bool ends = false;
  for (size_t i = 0; i < path.size(); i += CharLength(path, i)) ends = IsSeparatorAt(path, i);
  return ends;
}

// An empty path stays empty, so JoinPath("", "a") gives "a" and not a path from the root.
void AddTrailingSeparator(std::string* path) {
  if (!path->empty() && !EndsWithSeparator(*path)) path->push_back('\\');
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  AddTrailingSeparator(&out);
  out.append(name);
  return out;
}

std::string PathFileName(std::string_view path) {
  size_t p = LastSeparator(path);
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

// "C:\a\b" gives "C:\a". Both "b" and "\b" give an empty parent; a caller that must tell them
// apart looks at the first byte, as FindFiles does.
std::string PathParent(std::string_view path) {
  size_t p = LastSeparator(path);
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p));
}

bool MakeFolderPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && EndsWithSeparator(p)) p.pop_back();
  if (p.empty()) return false;
  if (IsDirectory(p)) return true;
  std::string parent = PathParent(p);
  // The recursion ends at an empty parent or a bare drive. For "C:\a\b" with nothing there yet,
  // the parent "C:\a" is made first, whose own parent "C:" counts as a root.
  bool isRoot = parent.empty() || (parent.size() == 2 && parent[1] == ':');
  if (!isRoot && !IsDirectory(parent) && !MakeFolderPath(parent)) return false;
  return MakeFolder(p);
}

bool DeleteFolderTree(const std::string& path, int threadLimit) {
  int kind = native::LinkKind(path);
  if (kind == 0) return true;
  // Whatever is not kind 2 is removed as a single entry, first as a file and then as an empty
  // folder, without walking into it.
  if (kind != 2) return DeleteFileAt(path) || native::RemoveEmptyFolder(path);
  // A deletion can wait for the disk (a volume that trims what is freed): the files of a large
  // folder are deleted by several threads, whose waits overlap.
  const size_t limit = threadLimit > 0 ? static_cast<size_t>(threadLimit) : 8;
  // hardware_concurrency() may return 0, hence the floor of 1. With no limit given, 4 hardware
  // threads lead to 4 workers and 16 lead to 8.
  return native::RemoveFolderTree(
      path, std::min<size_t>(limit, std::max(1u, std::thread::hardware_concurrency())));
}

// ---- wildcard matching

namespace {

// kStar runs over anything; the kDos kinds also look at the dots or the end of the name, as the
// matching loop below shows.
enum class Tok { kChar, kStar, kDosStar, kDosQm, kDosDot };
struct Token {
  Tok kind;
  std::string_view ch;  // the character for kChar
};

unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool SameChar(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() == 1) return FoldAscii(a[0]) == FoldAscii(b[0]);
  // Two-byte characters must match exactly: their second byte can lie in the range of ASCII
  // letters, and folding it would make different characters equal.
  return a == b;
}

}  // namespace

// Turns the pattern into tokens, then carries the set of reachable name positions from token to
// token. Keeping all positions at once replaces backtracking, so a pattern with many stars does
// not blow up.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::vector<Token> toks;
  // As a single star this also matches names without a dot, such as "README".
  if (pattern == "*.*") {
    toks.push_back({Tok::kStar, {}});
  } else {
    for (size_t i = 0; i < pattern.size();) {
      size_t len = CharLength(pattern, i);
      char c = pattern[i];
      char next = i + len < pattern.size() ? pattern[i + len] : '\0';
      bool atEnd = i + len >= pattern.size();
      if (len == 1 && c == '*') {
        toks.push_back({next == '.' ? Tok::kDosStar : Tok::kStar, {}});
      } else if (len == 1 && c == '?') {
        toks.push_back({Tok::kDosQm, {}});
      } else if (len == 1 && c == '.' && (next == '?' || next == '*' || atEnd)) {
        // This dot may also match the end of the name, so "*." finds "README" but not "a.txt".
        toks.push_back({Tok::kDosDot, {}});
      } else {
        toks.push_back({Tok::kChar, pattern.substr(i, len)});
      }
      i += len;
    }
  }
  std::vector<std::string_view> chars;
  // Counted in characters, like the positions in reach, not in bytes.
  size_t lastDot = std::string_view::npos;
  for (size_t i = 0; i < name.size();) {
    size_t len = CharLength(name, i);
    if (len == 1 && name[i] == '.') lastDot = chars.size();
    chars.push_back(name.substr(i, len));
    i += len;
  }
  const size_t P = toks.size(), N = chars.size();
  // reach[n] for the current token index: the name positions reachable before token p.
  std::vector<char> reach(N + 1, 0), nextReach(N + 1, 0);
  // Position n means n characters are used up, so N + 1 slots are needed and a match must end in
  // slot N. An empty pattern matches only an empty name.
  reach[0] = 1;
  for (size_t p = 0; p < P; ++p) {
    std::fill(nextReach.begin(), nextReach.end(), 0);
    const Token& t = toks[p];
    for (size_t n = 0; n <= N; ++n) {
      if (!reach[n]) continue;
      bool isDot = n < N && chars[n] == ".";
      switch (t.kind) {
        case Tok::kChar:
          if (n < N && SameChar(t.ch, chars[n])) nextReach[n + 1] = 1;
          break;
        case Tok::kStar:
          for (size_t m = n; m <= N; ++m) nextReach[m] = 1;
          break;
        case Tok::kDosStar:
          // Any run that does not pass the name's last ".".
          for (size_t m = n; m <= N; ++m) {
            nextReach[m] = 1;
            // For "*.txt" on "a.b.txt" the last dot is character 3, so positions 0 to 3 are
            // reached; the dot token then goes on from 3 and "txt" ends at 7, the full length.
            if (m < N && m == lastDot) break;
          }
          break;
        case Tok::kDosQm:
          if (n == N || isDot)
            nextReach[n] = 1;
          else
            nextReach[n + 1] = 1;
          break;
        case Tok::kDosDot:
          if (isDot) nextReach[n + 1] = 1;
          if (n == N) nextReach[n] = 1;
          break;
      }
    }
    reach.swap(nextReach);
  }
  return reach[N] != 0;
}

std::vector<std::string> FindFiles(const std::string& patternPath, FindWhat what) {
  std::vector<std::string> out;
  std::string folder = PathParent(patternPath);
  std::string pattern = PathFileName(patternPath);
  // "*.txt" searches "." and "\*.txt" searches the root. The results are bare names without the
  // folder.
  if (folder.empty())
    folder.assign(1, (!patternPath.empty() && IsSeparatorAt(patternPath, 0)) ? '\\' : '.');
  std::vector<FolderEntry> entries;
  if (!native::ListFolderKinds(folder, &entries)) return out;
  for (const auto& e : entries) {
    if (what == FindWhat::kFiles && e.isFolder) continue;
    if (what == FindWhat::kFolders && !e.isFolder) continue;
    if (WildcardMatch(pattern, e.name)) out.push_back(e.name);
  }
  return out;
}

// ---- whole files

bool WriteWholeFile(const std::string& path, std::string_view data, std::string* error) {
  // Asked before the temporary file is begun, so a refused write leaves nothing to clear away.
  if (!FileChangeAllowed(FileChange::kWrite, path)) {
    if (error) *error = "写入失败: " + path;
    return false;
  }
  return native::WriteThroughTemporary(path, data, error);
}

// ---- files

std::string TemporaryNameBeside(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = [] {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  for (;;) {
    // The multiplier is odd, so the low 48 bits differ from call to call until the counter has run
    // through all 2^48 values; the seed sets separate runs apart. The name is only tested, not
    // reserved.
    uint64_t v = seed + 0x9E3779B97F4A7C15ull * (++counter);
    char buf[24];
    std::snprintf(buf, sizeof buf, ".~%012llx",
                  static_cast<unsigned long long>(v & 0xFFFFFFFFFFFFull));
    std::string candidate = path + buf;
    if (native::LinkKind(candidate) == 0) return candidate;
  }
}

bool CopyFileOver(const std::string& from, const std::string& to) {
  if (!IsRegularFile(from)) return false;
  FilePtr in(OpenFile(from, "rb"));
  if (!in) return false;
  std::string temp = TemporaryNameBeside(to);
  bool ok = true;
  {
    // This block closes the output before the replace below.
    FilePtr out(OpenFile(temp, "wb"));
    if (!out) return false;
    // Buffers reused from copy to copy: a folder copy of many small files allocates one.
    constexpr size_t kCopyChunk = size_t{1} << 20;
    static SparePool<std::unique_ptr<char[]>> spare(8);
    SpareHold<std::unique_ptr<char[]>> buf(spare);
    if (!*buf) *buf = std::make_unique_for_overwrite<char[]>(kCopyChunk);
    char* const chunk = buf->get();
    for (;;) {
      size_t n = std::fread(chunk, 1, kCopyChunk, in.get());
      if (n > 0 && std::fwrite(chunk, 1, n, out.get()) != n) {
        ok = false;
        break;
      }
      // A short read means the end or an error, and ferror tells which. A file of exactly 1 MiB
      // takes one full read and then one of 0 bytes.
      if (n < kCopyChunk) {
        if (std::ferror(in.get())) ok = false;
        break;
      }
    }
    if (std::fflush(out.get()) != 0) ok = false;
    // Buffered bytes may fail to reach the disk only at the flush or close, so both results count.
    // release() keeps the deleter from closing the file a second time.
    if (std::fclose(out.release()) != 0) ok = false;
  }
  if (ok) ok = ReplaceFileWith(temp, to);
  if (!ok) DeleteFileAt(temp);
  return ok;
}

bool AppendTextToFile(const std::string& path, std::string_view text) {
  FilePtr f(OpenFile(path, "ab"));
  if (!f) return false;
  bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
  // The call stands before "&& ok" so that the flush, and the close after it, run even when the
  // write has failed.
  ok = (std::fflush(f.get()) == 0) && ok;
  return (std::fclose(f.release()) == 0) && ok;
}

// ---- folder copy

void SetFolderCopyPump(std::function<void()> pump) { FolderCopyPump() = std::move(pump); }

namespace {

// A hard link of `from` at `to` (an existing `to` replaced), or a copy where links are not to be
// had on the volume.
bool LinkOrCopyFile(const std::string& from, const std::string& to) {
  if (!IsRegularFile(from)) return false;
  if (!FileChangeAllowed(FileChange::kWrite, to)) return false;
  const std::string temp = TemporaryNameBeside(to);
  // A link cannot be made over an existing name, hence the temporary one. Both names then share
  // one content: an append through either shows in both, while a replace separates them.
  if (native::HardLink(from, temp)) {
    if (ReplaceFileWith(temp, to)) return true;
    DeleteFileAt(temp);
    return false;
  }
  return CopyFileOver(from, to);
}

bool CopyTree(std::string& source, std::string& target, bool link);

}  // namespace

bool CopyFolderTree(std::string& source, std::string& target) {
  return CopyTree(source, target, false);
}

bool LinkFolderTree(std::string& source, std::string& target) {
  return CopyTree(source, target, true);
}

namespace {

bool CopyTree(std::string& source, std::string& target, bool link) {
  if (FolderCopyPump()) FolderCopyPump()();
  // The caller's own strings get the trailing separator, here and for the target below.
  AddTrailingSeparator(&source);
  std::vector<FolderEntry> entries;
  // Listed before the target is made, so a new target directly inside the source is not copied
  // into itself. A source that is no folder yields an empty target and success.
  if (IsDirectory(source) && !ListFolder(source, &entries)) return false;
  if (!MakeFolderPath(target)) return false;
  AddTrailingSeparator(&target);
  for (const auto& e : entries) {
    if (e.isFolder) continue;
    if (FolderCopyPump()) FolderCopyPump()();
    const bool copied = link ? LinkOrCopyFile(source + e.name, target + e.name)
                             : CopyFileOver(source + e.name, target + e.name);
    if (!copied) return false;
  }
  for (const auto& e : entries) {
    // Folder links are left out, so the recursion does not follow them out of the tree or round in
    // a circle.
    if (!e.isFolder || e.isLink) continue;
    std::string childTarget = target + e.name;
    // A folder whose name begins with a dot is made in the target but stays empty; its content is
    // not copied.
    if (e.name[0] != '.') {
      std::string childSource = source + e.name;
      if (!CopyTree(childSource, childTarget, link)) return false;
    } else if (!MakeFolder(childTarget)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A missing, an unreadable and an empty file all give the same empty result.
std::string FileBytesOrEmpty(const std::string& path) {
  std::string bytes;
  if (!IsRegularFile(path) || !ReadWholeFile(path, &bytes, nullptr)) return {};
  return bytes;
}

// ---- the Windows folder

namespace {
std::mutex g_windowsFolderMutex;
std::string g_windowsFolderOverride;
bool g_hasWindowsFolderOverride = false;
}  // namespace

std::string WindowsFolder() {
  {
    std::lock_guard<std::mutex> lock(g_windowsFolderMutex);
    if (g_hasWindowsFolderOverride) return g_windowsFolderOverride;
  }
  return TrimText(native::SystemWindowsFolder());
}

void SetWindowsFolder(std::string_view folder) {
  std::lock_guard<std::mutex> lock(g_windowsFolderMutex);
  g_windowsFolderOverride = TrimText(folder);
  g_hasWindowsFolderOverride = !folder.empty();
}

// Only a backslash counts here: "a/b.ini" is still placed under the Windows folder.
std::string ResolveIniPath(std::string_view path) {
  if (FindText(path, "\\") != std::string::npos) return std::string(path);
  std::string folder = WindowsFolder();
  return folder + "\\" + std::string(path);
}

}  // namespace kelvra
