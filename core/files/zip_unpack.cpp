// The unpack: an archive's entries checked once (paths, links, sizes, the room they need) and
// written into a folder, either through a staging folder beside it or straight into a folder this
// run has just made; and the unpack limits of the program's settings.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/files/zip.h"
#include "core/files/zip_internal.h"
#include "core/text/text.h"
#include "core/text/text_convert.h"

namespace kelvra {

using zip_detail::Fail;
using zip_detail::FilePtr;
using zip_detail::FoldKey;

int UnpackThreads(int requested) {
  const int n = requested > 0 ? requested
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(n, 1, 16);
}

// ---- unpacking

namespace {

// True when a part of `relative` below `base` (the last one included) is a link, a junction or
// another reparse point.
bool RunsThroughLink(const std::string& base, const std::string& relative) {
  std::string path = base;
  for (const std::string& part : SplitText(relative, "\\")) {
    if (part.empty()) continue;
    path = JoinPath(path, part);
    if (IsLinkAt(path)) return true;
    if (!PathExists(path)) return false;  // nothing below a missing part exists yet
  }
  return false;
}

std::string StagingFolderFor(const std::string& target) {
  std::string t = target;
  while (t.size() > 1 && EndsWithSeparator(t)) t.pop_back();
  std::string parent = PathParent(t);
  std::string name = PathFileName(t);
  if (!parent.empty() && !name.empty() && IsDirectory(parent)) {
    std::string s = TemporaryNameBeside(t + ".unpack");
    if (MakeFolder(s)) return s;
  }
  // No writable place beside the folder: stage inside it.
  std::string s = TemporaryNameBeside(JoinPath(t, ".unpack"));
  return MakeFolder(s) ? s : std::string();
}

}  // namespace

namespace {

std::function<int64_t(const std::string&)>& FreeSpaceProbe() {
  static std::function<int64_t(const std::string&)> probe;
  return probe;
}

// "4.3 MB", rounded up to the tenth so that a figure never reads smaller than it is.
std::string MegabyteText(uint64_t bytes) {
  const uint64_t tenths = (bytes * 10 + (1ull << 20) - 1) >> 20;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

void SetFreeSpaceProbeForTesting(std::function<int64_t(const std::string& folder)> probe) {
  FreeSpaceProbe() = std::move(probe);
}

namespace {

struct Planned {
  const ZipEntry* entry;
  std::string rel;
};

struct UnpackPlan {
  std::vector<ZipEntry> entries;
  std::vector<Planned> files;
  std::vector<std::string> folders;
};

// Reads the archive's directory (unless `known` gives it, read already) and checks every entry
// (a safe relative path, no link, no encryption, a known method, no name twice) and that what it
// holds fits in the free space of `folder`, which is made when missing.
bool PlanUnpack(const std::string& archive, const std::string& folder, const UnpackOptions& options,
                UnpackPlan* plan, std::string* error, std::vector<ZipEntry>* known = nullptr) {
  std::vector<ZipEntry>& entries = plan->entries;
  if (known) {
    entries = std::move(*known);
  } else {
    std::unique_ptr<ZipSource> src = OpenZipFile(archive, error);
    if (!src) return false;
    if (!ReadZipDirectory(*src, options.limits, &entries, error)) return false;
  }
  std::vector<Planned>& files = plan->files;
  std::vector<std::string>& folders = plan->folders;
  std::vector<std::pair<std::string, bool>> seen;  // folded key, is folder
  for (const auto& e : entries) {
    std::string rel;
    std::string why;
    if (!SafeEntryPath(e.name, &rel, &why)) return Fail(error, why + ": " + GbkToUtf8(e.name));
    if (e.isLink) return Fail(error, "link entry refused: " + GbkToUtf8(e.name));
    if (!e.isFolder && e.isEncrypted)
      return Fail(error, "encrypted entry refused: " + GbkToUtf8(e.name));
    if (!e.isFolder && e.method != 0 && e.method != 8)
      return Fail(error, "unsupported compression method: " + GbkToUtf8(e.name));
    seen.push_back({FoldKey(rel), e.isFolder});
    if (e.isFolder)
      folders.push_back(rel);
    else
      files.push_back({&e, rel});
  }
  // A name may not be both a file and a folder, nor two files.
  {
    std::vector<std::pair<std::string, bool>> keys = seen;
    // The files of one folder mostly follow each other: the folders a file implies are added
    // when its folder is not the one of the file before (a folder's key twice is allowed).
    std::string lastParent;
    for (const auto& f : files) {
      std::string parent = PathParent(f.rel);
      if (parent.empty() || parent == lastParent) continue;
      lastParent = parent;
      while (!parent.empty()) {
        keys.push_back({FoldKey(parent), true});
        parent = PathParent(parent);
      }
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i) {
      if (keys[i].first != keys[i - 1].first) continue;
      if (keys[i].second != keys[i - 1].second || !keys[i].second)
        return Fail(error, "archive names one path twice: " + GbkToUtf8(keys[i].first));
    }
  }

  if (!MakeFolderPath(folder)) return Fail(error, "cannot make the folder " + GbkToUtf8(folder));
  // What the unpack writes must fit in the volume with the margin left over.
  uint64_t needed = options.limits.freeSpaceMargin;
  for (const auto& f : files) needed += f.entry->size;
  const int64_t freeSpace = FreeSpaceProbe() ? FreeSpaceProbe()(folder) : FreeSpaceAt(folder);
  if (freeSpace < 0) return Fail(error, "cannot tell the free space in " + GbkToUtf8(folder));
  if (static_cast<uint64_t>(freeSpace) < needed)
    return Fail(error, "not enough free space in " + GbkToUtf8(folder) + ": the unpack needs " +
                           MegabyteText(needed) + ", " +
                           MegabyteText(static_cast<uint64_t>(freeSpace)) + " are free");
  return true;
}

}  // namespace

namespace {

// Runs `unpackOne` for every planned file on the threads the options allow (one when an entry
// callback is set: it is not made for several threads), each thread reading the archive through
// a source of its own. Stops at the first failure and tells it with the entry's name.
bool UnpackPlannedFiles(
    const std::string& archive, const std::vector<Planned>& files, const UnpackOptions& options,
    const std::function<bool(size_t, const ZipSource&, std::string*)>& unpackOne,
    std::string* error) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errMu;
  std::string firstError;
  auto work = [&] {
    std::string why;
    std::unique_ptr<ZipSource> mine = OpenZipFile(archive, &why);
    for (size_t i; !failed && (i = next++) < files.size();) {
      bool ok = mine != nullptr;
      if (ok && options.onEntry && !options.onEntry(files[i].entry->name)) {
        ok = false;
        why = "unpacking stopped";
      }
      if (ok) ok = unpackOne(i, *mine, &why);
      if (!ok) {
        std::lock_guard<std::mutex> g(errMu);
        if (!failed) firstError = why + ": " + GbkToUtf8(files[i].entry->name);
        failed = true;
        return;
      }
    }
  };
  int threads = UnpackThreads(options.threads);
  threads = static_cast<int>(std::min<size_t>(threads, std::max<size_t>(1, files.size())));
  if (options.onEntry) threads = 1;
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  if (failed) return Fail(error, firstError);
  return true;
}

}  // namespace

bool UnpackArchive(const std::string& archive, const std::string& folder,
                   const UnpackOptions& options, std::string* error) {
  UnpackPlan plan;
  if (!PlanUnpack(archive, folder, options, &plan, error)) return false;
  const std::vector<Planned>& files = plan.files;
  const std::vector<std::string>& folders = plan.folders;
  // No path of the archive may run through a link in the target folder.
  for (const auto& d : folders)
    if (RunsThroughLink(folder, d)) return Fail(error, "a link stands in " + GbkToUtf8(d));
  for (const auto& f : files)
    if (RunsThroughLink(folder, f.rel)) return Fail(error, "a link stands in " + GbkToUtf8(f.rel));

  std::string staging = StagingFolderFor(folder);
  if (staging.empty()) return Fail(error, "cannot make a staging folder for " + GbkToUtf8(folder));
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      if (!dir.empty()) DeleteFolderTree(dir);
    }
  } cleanup{staging};

  for (const auto& d : folders)
    if (!MakeFolderPath(JoinPath(staging, d)) || RunsThroughLink(staging, d))
      return Fail(error, "cannot write the staging folder");
  for (const auto& f : files) {
    std::string parent = PathParent(f.rel);
    if (!parent.empty() && !MakeFolderPath(JoinPath(staging, parent)))
      return Fail(error, "cannot write the staging folder");
    if (RunsThroughLink(staging, f.rel)) return Fail(error, "cannot write the staging folder");
  }

  // Decompress every file into the staging folder, in parallel.
  const bool unpacked = UnpackPlannedFiles(
      archive, files, options,
      [&](size_t i, const ZipSource& source, std::string* why) {
        FilePtr out(OpenFile(JoinPath(staging, files[i].rel), "wb"));
        if (!out) {
          *why = "cannot write the staging folder";
          return false;
        }
        std::FILE* f = out.get();
        const bool ok = ExtractEntry(
            source, *files[i].entry,
            [f](const char* d, size_t n) { return std::fwrite(d, 1, n, f) == n; }, why);
        return (std::fclose(out.release()) == 0) && ok;
      },
      error);
  if (!unpacked) return false;

  // Nothing in the folder may stand in the way of what moves in.
  for (const auto& f : files)
    if (IsDirectory(JoinPath(folder, f.rel)))
      return Fail(error, "a folder stands where the archive has a file: " + GbkToUtf8(f.rel));
  for (const auto& f : files) {
    std::string parent = PathParent(f.rel);
    while (!parent.empty()) {
      std::string p = JoinPath(folder, parent);
      if (PathExists(p) && !IsDirectory(p))
        return Fail(error, "a file stands where the archive has a folder: " + GbkToUtf8(parent));
      parent = PathParent(parent);
    }
  }
  for (const auto& d : folders) {
    std::string p = JoinPath(folder, d);
    if (PathExists(p) && !IsDirectory(p))
      return Fail(error, "a file stands where the archive has a folder: " + GbkToUtf8(d));
  }

  // Move into place, looking for links again just before each write (one may have been put there
  // while the archive was unpacking).
  for (const auto& d : folders) {
    if (RunsThroughLink(folder, d)) return Fail(error, "a link stands in " + GbkToUtf8(d));
    if (!MakeFolderPath(JoinPath(folder, d))) return Fail(error, "cannot make " + GbkToUtf8(d));
  }
  for (const auto& f : files) {
    std::string to = JoinPath(folder, f.rel);
    std::string parent = PathParent(f.rel);
    if (RunsThroughLink(folder, f.rel)) return Fail(error, "a link stands in " + GbkToUtf8(f.rel));
    if (!parent.empty() && !MakeFolderPath(JoinPath(folder, parent)))
      return Fail(error, "cannot make " + GbkToUtf8(parent));
    if (RunsThroughLink(folder, f.rel)) return Fail(error, "a link stands in " + GbkToUtf8(f.rel));
    std::string from = JoinPath(staging, f.rel);
    if (RunsThroughLink(staging, f.rel)) return Fail(error, "cannot read the staging folder");
    if (!ReplaceFileWith(from, to) && !CopyFileOver(from, to))
      return Fail(error, "cannot replace " + GbkToUtf8(to));
  }
  return true;
}

namespace {

bool UnpackPlanIntoNewFolder(const std::string& archive, const std::string& folder,
                             const UnpackOptions& options, std::vector<ZipEntry>* known,
                             std::string* error) {
  UnpackPlan plan;
  if (!PlanUnpack(archive, folder, options, &plan, error, known)) return false;
  NewFolderTree tree;
  if (!tree.Open(folder)) return Fail(error, "cannot write the folder " + GbkToUtf8(folder));

  // Every folder the archive names or implies, parents first (a parent's path sorts before its
  // children's); names that differ only in the case of A-Z are one folder, spelt as first met.
  std::vector<std::pair<std::string, std::string>> made;  // folded key, spelling
  auto addFolder = [&](const std::string& rel) { made.push_back({FoldKey(rel), rel}); };
  for (const auto& d : plan.folders)
    for (std::string p = d; !p.empty(); p = PathParent(p)) addFolder(p);
  std::string lastParent;
  for (const auto& f : plan.files) {
    std::string parent = PathParent(f.rel);
    if (parent.empty() || parent == lastParent) continue;  // added for the file before
    lastParent = parent;
    for (std::string p = parent; !p.empty(); p = PathParent(p)) addFolder(p);
  }
  std::stable_sort(made.begin(), made.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  made.erase(std::unique(made.begin(), made.end(),
                         [](const auto& x, const auto& y) { return x.first == y.first; }),
             made.end());
  auto spelling = [&](const std::string& rel) {
    if (rel.empty()) return rel;
    const std::string key = FoldKey(rel);
    auto it = std::lower_bound(made.begin(), made.end(), key,
                               [](const auto& e, const std::string& k) { return e.first < k; });
    return it->second;
  };
  for (auto& m : made) {
    const std::string parent = PathParent(m.second);
    if (!parent.empty()) m.second = JoinPath(spelling(parent), PathFileName(m.second));
    if (!tree.NewSubFolder(m.second)) return Fail(error, "cannot make " + GbkToUtf8(m.second));
  }
  std::vector<std::string> targets;
  targets.reserve(plan.files.size());
  for (const auto& f : plan.files) {
    const std::string parent = PathParent(f.rel);
    targets.push_back(parent.empty() ? f.rel : JoinPath(spelling(parent), PathFileName(f.rel)));
  }

  // Decompress every file straight to its place, on the threads chosen.
  const bool unpacked = UnpackPlannedFiles(
      archive, plan.files, options,
      [&](size_t i, const ZipSource& source, std::string* why) {
        const intptr_t f = tree.NewFile(targets[i]);
        if (f == -1) {
          *why = "cannot write the folder";
          return false;
        }
        const bool ok = ExtractEntry(
            source, *plan.files[i].entry,
            [f](const char* d, size_t n) { return NewFolderTree::WriteToFile(f, d, n); }, why);
        return NewFolderTree::CloseFile(f) && ok;
      },
      error);
  if (!unpacked) return false;
  if (!tree.Flush()) return Fail(error, "cannot flush " + GbkToUtf8(folder));
  return true;
}

}  // namespace

bool UnpackIntoNewFolder(const std::string& archive, const std::string& folder,
                         const UnpackOptions& options, std::string* error) {
  return UnpackPlanIntoNewFolder(archive, folder, options, nullptr, error);
}

bool UnpackIntoNewFolder(const std::string& archive, std::vector<ZipEntry> entries,
                         const std::string& folder, const UnpackOptions& options,
                         std::string* error) {
  return UnpackPlanIntoNewFolder(archive, folder, options, &entries, error);
}

namespace {

// A whole number of MiB of at least 1 from an ini value.
bool ParseMiB(const std::string& text, uint64_t* bytes) {
  if (text.empty() || text.size() > 7) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v == 0) return false;
  *bytes = v << 20;
  return true;
}

}  // namespace

bool UnpackLimitsSetting(const std::string& programFolder, ZipLimits* limits, std::string* error) {
  const std::string path = JoinPath(programFolder, "setup.ini");
  bool ok = true;
  struct Key {
    const char* name;
    uint64_t* value;
    uint64_t fallback;
  } keys[] = {{"单个文件MB", &limits->maxEntrySize, kDefaultMaxEntrySize},
              {"总量MB", &limits->maxTotalSize, kDefaultMaxTotalSize}};
  for (const Key& k : keys) {
    *k.value = k.fallback;
    const std::string text = ReadIniText(path, "解压限制", k.name, "");
    if (text.empty() || ParseMiB(text, k.value)) continue;
    *k.value = k.fallback;
    if (ok && error) *error = path + " [解压限制] " + k.name + "：须为 1 到 9999999 的整数（MB）";
    ok = false;
  }
  return ok;
}

}  // namespace kelvra
