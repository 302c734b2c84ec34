#include "maintenance/rules/backup_rules.h"

#include <algorithm>
#include <set>

#include "core/files/files.h"
#include "core/files/journal.h"
#include "core/files/zip.h"
#include "core/text/text.h"
#include "core/text/text_convert.h"

namespace kelvra {

namespace {

// Path parts after lexical normalisation ("." dropped, ".." taking one part back); false when
// ".." climbs above the start.
bool PathParts(const std::string& path, std::vector<std::string>* parts) {
  std::string unified;
  unified.reserve(path.size());
  // A "\" that is the trail byte of a two-byte character is no separator.
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
      unified += path[i];
      unified += path[++i];
      continue;
    }
    unified += (c == '\\') ? '/' : path[i];
  }
  parts->clear();
  bool leading = !unified.empty() && unified[0] == '/';
  for (const std::string& p : SplitAtByteCopy(unified, '/')) {
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (parts->empty()) return false;
      parts->pop_back();
      continue;
    }
    parts->push_back(p);
  }
  if (leading) parts->insert(parts->begin(), "/");
  return true;
}

std::string LowerExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

bool IsProgramFile(const std::string& name) {
  static const std::set<std::string> kProgram = {"exe", "dll", "com", "bat", "cmd",
                                                 "scr", "msi", "ps1", "vbs", "js"};
  return kProgram.count(LowerExtension(name)) > 0;
}

// Every file below a folder as an archive name ("rsk/hmc.edb").
bool ListFilesBelow(const std::string& folder, const std::string& prefix,
                    std::vector<std::string>* out) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, &entries)) return false;
  for (const auto& e : entries) {
    if (e.isFolder) {
      if (!ListFilesBelow(JoinPath(folder, e.name), prefix + e.name + "/", out)) return false;
    } else {
      out->push_back(prefix + e.name);
    }
  }
  return true;
}

// A folder beside `base` that did not exist before (the staging and keep folders of one run).
bool MakeFreshFolder(const std::string& base, std::string* made) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::string name = TemporaryNameBeside(base);
    if (PathExists(name)) continue;
    if (MakeFolder(name) && IsDirectory(name)) {
      *made = name;
      return true;
    }
  }
  return false;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The zip service words its failures in UTF-8; the windows show GBK. `what` says which step
// failed.
void ZipReason(std::string* error, const char* what) {
  if (error) *error = what + Utf8ToGbk(*error);
}

}  // namespace

const std::vector<std::string>& TransferFolders() {
  static const std::vector<std::string> folders = {"rgk", "rsk", "gzk", "hsk", "tck", "spk",
                                                   "jgk", "khk", "gyk", "xsk", "cgk", "cwk"};
  return folders;
}

std::vector<ArchiveItem> ArchiveItems(ArchiveKind kind, const std::string& baseName) {
  std::vector<ArchiveItem> items;
  if (kind == ArchiveKind::kTransfer) {
    for (const auto& f : TransferFolders()) items.push_back({f == "rgk" ? baseName : f, true});
    return items;
  }
  for (const auto& f : BackupDataFolders()) items.push_back({f, true});
  if (kind == ArchiveKind::kManualBackup) {
    items.push_back({baseName + ".ini", false, true});
    items.push_back({baseName, true});
  }
  return items;
}

bool PathIsInside(const std::string& path, const std::string& folder) {
  std::vector<std::string> p, f;
  if (!PathParts(path, &p) || !PathParts(folder, &f)) return false;
  if (f.empty() || p.size() < f.size()) return false;
  for (size_t i = 0; i < f.size(); ++i)
    if (!SameTextIgnoreCase(p[i], f[i])) return false;
  return true;
}

bool FolderInsidePackedData(const std::string& programFolder, const std::string& folder,
                            ArchiveKind kind, const std::string& baseName) {
  for (const auto& item : ArchiveItems(kind, baseName))
    if (item.isFolder && PathIsInside(folder, JoinPath(programFolder, item.name))) return true;
  return false;
}

bool VerifyArchive(const std::string& archive, const std::vector<std::string>* expectedFiles,
                   std::string* error) {
  std::unique_ptr<ZipSource> source = OpenZipFile(archive, error);
  if (!source) return false;
  std::vector<ZipEntry> entries;
  if (!ReadZipDirectory(*source, ZipLimits{}, &entries, error)) return false;
  std::vector<std::string> files;
  for (const auto& e : entries) {
    if (e.isFolder) continue;
    files.push_back(e.name);
    if (!ExtractEntry(
            *source, e, [](const char*, size_t) { return true; }, error))
      return false;
  }
  if (expectedFiles) {
    std::vector<std::string> want = *expectedFiles;
    std::sort(want.begin(), want.end());
    std::sort(files.begin(), files.end());
    if (want != files) {
      SetError(error, "压缩文件内容不完整");
      return false;
    }
  }
  return true;
}

bool PackVerifiedArchive(const std::string& programFolder, const std::string& folder,
                         ArchiveKind kind, const std::string& archiveName,
                         const ArchiveHooks& hooks, PackResult* result, std::string* error,
                         const std::string& baseName) {
  auto fail = [&](PackResult r, std::string text) {
    *result = r;
    SetError(error, std::move(text));
    return false;
  };
  if (TrimText(folder).empty()) return fail(PackResult::kNoFolder, "没有备份路径，请选择路径");
  if (FolderInsidePackedData(programFolder, folder, kind, baseName))
    return fail(PackResult::kInsideData, "备份目录不能在要备份的数据目录之内");
  if (!IsDirectory(folder) && !MakeFolderPath(folder))
    return fail(PackResult::kCopyFailed, "无法创建目录 " + folder);

  std::string staging;
  if (!MakeFreshFolder(JoinPath(folder, kind == ArchiveKind::kTransfer ? "zc" : "bf"), &staging))
    return fail(PackResult::kCopyFailed, "无法创建暂存目录");

  bool ok = true;
  std::string text;
  for (const auto& item : ArchiveItems(kind, baseName)) {
    std::string from = JoinPath(programFolder, item.name);
    std::string to = JoinPath(staging, item.name);
    if (item.isFolder) {
      if (!CopyFolderTree(from, to)) {
        ok = false;
        text = "复制失败：" + item.name;
      }
    } else if (item.optional && !PathExists(from)) {
      continue;
    } else if (!IsRegularFile(from) || !CopyFileOver(from, to)) {
      ok = false;
      text = "复制失败：" + item.name;
    }
    if (!ok) break;
  }
  if (!ok) {
    DeleteFolderTree(staging);
    return fail(PackResult::kCopyFailed, text);
  }

  std::vector<std::string> files;
  const std::string archive = JoinPath(folder, archiveName);
  const std::string temporary = TemporaryNameBeside(archive);
  PackOptions options;
  options.onEntry = hooks.onEntry;
  std::string packError;
  PackResult r = PackResult::kDone;
  if (!ListFilesBelow(staging, "", &files)) {
    r = PackResult::kCopyFailed;
    text = "暂存目录无法读取";
  } else if (!PackFolder(staging, temporary, options, &packError)) {
    r = PackResult::kPackFailed;
    text = "压缩失败：" + Utf8ToGbk(packError);
  } else if (!VerifyArchive(temporary, &files, &packError)) {
    r = PackResult::kVerifyFailed;
    text = "压缩文件校验失败：" + Utf8ToGbk(packError);
  } else if (!ReplaceFileWith(temporary, archive)) {
    r = PackResult::kPackFailed;
    text = "无法写入 " + archive;
  }
  DeleteFileAt(temporary);
  DeleteFolderTree(staging);
  if (r != PackResult::kDone) return fail(r, text);
  *result = PackResult::kDone;
  return true;
}

PackResult BackUpData(const std::string& programFolder, const std::string& backupFolder,
                      IniAccess& ini, const ArchiveHooks& hooks, std::string* timeText,
                      std::string* error, const std::string& baseName) {
  PackResult result = PackResult::kDone;
  if (!PackVerifiedArchive(programFolder, backupFolder, ArchiveKind::kManualBackup,
                           kManualArchiveName, hooks, &result, error, baseName))
    return result;
  const std::string when = DateToText(hooks.now ? hooks.now() : Now(), true);
  if (timeText) *timeText = when;
  if (!ini.Write(kBackupFolderSection, kBackupFolderKey, backupFolder) ||
      !ini.Write(kBackupFolderSection, kBackupTimeKey, when)) {
    SetError(error, "备份目录和时间无法写入设置文件");
    return PackResult::kIniFailed;
  }
  return PackResult::kDone;
}

PackResult ExportData(const std::string& programFolder, const std::string& exportFolder,
                      const ArchiveHooks& hooks, std::string* error) {
  PackResult result = PackResult::kDone;
  PackVerifiedArchive(programFolder, exportFolder, ArchiveKind::kTransfer, kTransferArchiveName,
                      hooks, &result, error);
  return result;
}

bool CheckArchiveEntries(const std::string& archive, ArchiveKind kind,
                         std::vector<std::string>* items, std::string* error,
                         const std::string& baseName) {
  std::unique_ptr<ZipSource> source = OpenZipFile(archive, error);
  std::vector<ZipEntry> entries;
  if (!source || !ReadZipDirectory(*source, ZipLimits{}, &entries, error)) {
    ZipReason(error, "压缩文件无法读取：");
    return false;
  }
  const std::vector<ArchiveItem> accepted = ArchiveItems(kind, baseName);
  std::set<std::string> found;
  items->clear();
  for (const auto& e : entries) {
    std::string relative;
    if (!SafeEntryPath(e.name, &relative, error)) {
      ZipReason(error, ("压缩文件含有不允许的路径：" + e.name + "，").c_str());
      return false;
    }
    if (e.isLink || e.isEncrypted) {
      SetError(error, "压缩文件含有不允许的项目：" + e.name);
      return false;
    }
    if (IsProgramFile(e.name)) {
      SetError(error, "压缩文件含有程序文件：" + e.name);
      return false;
    }
    std::vector<std::string> parts = SplitAtByteCopy(ReplaceText(relative, "\\", "/"), '/');
    if (parts.empty()) continue;
    const bool below = parts.size() > 1 || e.isFolder;
    const ArchiveItem* match = nullptr;
    for (const auto& a : accepted)
      if (SameTextIgnoreCase(a.name, parts[0]) && a.isFolder == below) match = &a;
    if (!match) {
      SetError(error, "压缩文件含有数据目录以外的项目：" + e.name);
      return false;
    }
    if (found.insert(match->name).second) items->push_back(match->name);
  }
  if (items->empty()) {
    SetError(error, "压缩文件中没有数据");
    return false;
  }
  return true;
}

bool RestoreArchive(const std::string& programFolder, const std::string& archive, ArchiveKind kind,
                    const ArchiveHooks& hooks, std::string* error, const std::string& baseName) {
  if (!IsRegularFile(archive)) {
    SetError(error, "备份数据不存在");
    return false;
  }
  std::vector<std::string> items;
  if (!CheckArchiveEntries(archive, kind, &items, error, baseName)) return false;

  // One change of the program folder's journal: the archive is unpacked once into a scratch
  // folder, each of its items moved to its staged path beside the live one, and the commit swaps
  // them all in. An item the archive lacks stays as it is.
  const JournalRecovery recovery = RecoverJournal(programFolder);
  if (recovery.outcome == JournalRecovery::Outcome::kFailed) {
    SetError(error, recovery.message);
    return false;
  }
  const std::string scratch = RestoreScratchFolder(programFolder);
  if (!DeleteFolderTree(scratch)) {
    SetError(error, "无法清除暂存目录 " + scratch);
    return false;
  }
  FileJournal journal(programFolder, kind == ArchiveKind::kTransfer ? "导入" : "恢复");
  std::string why;
  const std::string unpacked = JoinPath(scratch, "data");
  bool ok = journal.Begin(&why);
  if (ok && !UnpackArchive(archive, unpacked, {}, &why)) {
    ok = false;
    if (why.empty())
      why = "无法解压到暂存目录";
    else
      ZipReason(&why, "解压失败：");
  }
  for (size_t i = 0; ok && i < items.size(); ++i) {
    const std::string& name = items[i];
    std::string staged;
    ok = journal.Stage(name, &staged, &why);
    if (ok && ((hooks.onSwapStep && !hooks.onSwapStep("in:" + name)) ||
               !RenamePath(JoinPath(unpacked, name), staged))) {
      ok = false;
      why = "无法把解压的 " + name + " 放到暂存位置";
    }
  }
  if (ok && hooks.onSwapStep && !hooks.onSwapStep("commit")) {
    ok = false;
    why = "数据替换失败";
  }
  ok = ok && journal.Commit(&why);
  if (!ok) {
    std::string dropped;
    journal.Abandon(&dropped);
    SetError(error, why + (IsRegularFile(journal.FullPath(kJournalNoteName))
                               ? std::string()
                               : std::string("，原有数据保持不变")));
  }
  DeleteFolderTree(scratch);
  return ok;
}

std::string RestoreScratchFolder(const std::string& programFolder) {
  return JoinPath(programFolder, "~jn.unpack");
}

}  // namespace kelvra
