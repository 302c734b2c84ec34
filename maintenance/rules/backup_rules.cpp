/*
 * Packs the program folder's data into a zip archive and puts such an archive back, checking the
 * archive in both directions before it replaces anything. ArchiveItems is the list both directions
 * share: packing takes its roots from it, a target folder inside one of its folders is refused,
 * and a restore accepts only entries that fall under it. A backup or export goes through
 * PackVerifiedArchive, which has VerifyArchive read the result back. A restore runs from
 * CheckArchiveEntries through the journal's recovery and a scratch folder to staged items and one
 * commit. Failures come back as false or a PackResult, with a text for the user.
 */
#include "maintenance/rules/backup_rules.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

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
    // The trail byte is copied unseen: in the pair 0x95 0x5C the second byte equals "\" but
    // belongs to the character. A lead byte at the very end has no partner and is copied alone.
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
      unified += path[i];
      unified += path[++i];
      continue;
    }
    unified += (c == '\\') ? '/' : path[i];
  }
  parts->clear();
  // Noted before the split, because the loop drops empty parts and "\rsk" would then equal "rsk".
  // The "/" part goes in front only after the loop, so ".." cannot take it back: "\a\..\.." fails
  // instead of giving the root.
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

// Takes what follows the last dot, so "a.exe.txt" gives "txt", and a name without a dot gives "".
// Only ASCII letters are lowered.
std::string LowerExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Judges by the name alone, not the content; "Setup.EXE" matches, a name without an extension does
// not.
bool IsProgramFile(const std::string& name) {
  static const std::set<std::string> kProgram = {"exe", "dll", "com", "bat", "cmd",
                                                 "scr", "msi", "ps1", "vbs", "js"};
  return kProgram.count(LowerExtension(name)) > 0;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The zip service words its failures in English UTF-8 ("damaged archive (CRC mismatch):
// rsk/hmc.edb"); the user reads them in the program's own words, with the entry kept.
std::string ZipReasonText(const std::string& utf8) {
  // Matched as prefixes, first hit wins. A longer phrase must therefore stand before its shorter
  // form: the bare "damaged archive" comes after its variants, and "cannot read " after "cannot
  // read the archive". A phrase that ends in a blank is one whose path follows directly.
  static const std::pair<const char*, const char*> kWords[] = {
      {"damaged archive (bad compressed data)", "压缩文件已损坏（压缩数据有误）"},
      {"damaged archive (truncated compressed data)", "压缩文件已损坏（压缩数据不完整）"},
      {"damaged archive (truncated entry)", "压缩文件已损坏（条目不完整）"},
      {"damaged archive (CRC mismatch)", "压缩文件已损坏（校验值不符）"},
      {"damaged archive (size differs from the directory)", "压缩文件已损坏（大小与目录不符）"},
      {"damaged archive (entries overlap)", "压缩文件已损坏（条目互相重叠）"},
      {"damaged archive (entry data outside the file)", "压缩文件已损坏（条目数据超出文件）"},
      {"damaged archive (bad local header)", "压缩文件已损坏（条目头有误）"},
      {"damaged archive (entry without data)", "压缩文件已损坏（条目没有数据）"},
      {"damaged archive (stored entry with two sizes)", "压缩文件已损坏（条目大小前后不一）"},
      {"damaged archive", "压缩文件已损坏（目录有误）"},
      {"not a zip archive", "不是有效的压缩文件"},
      {"archive not found", "找不到压缩文件"},
      {"cannot open the archive", "无法打开压缩文件"},
      {"cannot read the archive", "无法读取压缩文件"},
      {"cannot read the central directory", "无法读取压缩文件的目录"},
      {"multi-part archives are not supported", "不支持分卷的压缩文件"},
      {"archive has too many entries", "压缩文件的条目过多"},
      {"archive directory too large", "压缩文件的目录过大"},
      {"archive entry too large", "压缩文件的条目过大"},
      {"archive content too large", "压缩文件的内容过大"},
      {"archive entry compressed beyond any real ratio", "压缩文件的条目压缩比异常（可能是恶意文件）"},
      {"entry larger than its declared size", "条目比压缩文件所记的大（已损坏或是恶意文件）"},
      {"empty entry name", "压缩文件含有空的条目名"},
      {"absolute entry path refused", "拒绝绝对路径的条目"},
      {"entry path with a drive or stream refused", "拒绝含盘符或数据流的条目路径"},
      {"entry path with an empty part refused", "拒绝含空路径段的条目"},
      {"entry path with \".\" or \"..\" refused", "拒绝含“.”或“..”的条目路径"},
      {"entry name with a character Windows forbids refused", "拒绝含 Windows 禁用字符的条目名"},
      {"entry name ending in \".\" or a blank refused", "拒绝以“.”或空格结尾的条目名"},
      {"entry named like a device refused", "拒绝以设备名命名的条目"},
      {"link entry refused", "拒绝链接条目"},
      {"encrypted entr", "不支持加密的条目"},
      {"unsupported compression method", "不支持的压缩方法"},
      {"archive names one path twice", "压缩文件中同一路径出现两次"},
      {"cannot write the unpacked data", "无法写入解压的数据"},
      {"a link stands in", "路径中有链接"},
      {"a folder stands where the archive has a file", "压缩文件中的文件处已有文件夹"},
      {"a file stands where the archive has a folder", "压缩文件中的文件夹处已有文件"},
      {"cannot tell the free space in", "无法得知磁盘的可用空间"},
      {"cannot write the archive", "无法写入压缩文件"},
      {"cannot create the archive", "无法创建压缩文件"},
      {"cannot read ", "无法读取 "},
      {"cannot replace ", "无法替换 "},
  };
  // The table's phrases are ASCII and compare the same after the conversion, while entry names
  // come out in the program's encoding. A text no phrase fits is returned converted but otherwise
  // as it came.
  std::string text = Utf8ToGbk(utf8);
  // "not enough free space in <folder>: the unpack needs 4.2 MB, 1.0 MB are free"
  const std::string room = "not enough free space in ";
  if (text.rfind(room, 0) == 0) {
    // The comma is searched from the end, since the folder's name may hold one too. The order test
    // below keeps the substr lengths from wrapping around; a text without both figures gets the
    // short message.
    const size_t needs = text.find(": the unpack needs "), comma = text.rfind(", ");
    const size_t are = text.rfind(" are free");
    if (needs != std::string::npos && comma != std::string::npos && are != std::string::npos &&
        comma > needs && are > comma) {
      const size_t from = needs + std::strlen(": the unpack needs ");
      return "磁盘空间不足：需要 " + text.substr(from, comma - from) + "，只有 " +
             text.substr(comma + 2, are - comma - 2) + " 可用";
    }
    return "磁盘空间不足";
  }
  for (const auto& [english, words] : kWords) {
    const size_t n = std::strlen(english);
    if (text.compare(0, n, english) != 0) continue;
    // What follows the phrase: the rest of a longer English phrase (dropped), then ": entry".
    std::string rest = text.substr(n);
    // For "damaged archive (CRC mismatch): rsk/hmc.edb" the rest is ": rsk/hmc.edb" and the entry
    // is kept. For "encrypted entry: x" the rest is "y: x", and the "y" is dropped.
    const size_t colon = rest.find(": ");
    const bool spaced = english[n - 1] == ' ';
    if (spaced) return words + rest;
    return words + (colon == std::string::npos ? std::string() : "：" + rest.substr(colon + 2));
  }
  return text;
}

// `what` says which step failed.
void ZipReason(std::string* error, const char* what) {
  // Reads *error as the zip service left it and overwrites it, so it must run once per failure and
  // before any Chinese text is stored there.
  if (error) *error = what + ZipReasonText(*error);
}

}  // namespace

const std::vector<std::string>& TransferFolders() {
  static const std::vector<std::string> folders = {"rgk", "rsk", "gzk", "hsk", "tck", "spk",
                                                   "jgk", "khk", "gyk", "xsk", "cgk", "cwk"};
  return folders;
}

// Packing and restoring both read this list, so a change here also changes which existing archives
// are accepted. In a transfer the entry "rgk" is replaced by baseName; a manual backup adds the
// base folder and its ini after the data folders.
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

// Compares whole parts, not text, so "C:\d\rsk2" is not inside "C:\d\rsk". A path that climbs
// above its start counts as outside.
bool PathIsInside(const std::string& path, const std::string& folder) {
  std::vector<std::string> p, f;
  if (!PathParts(path, &p) || !PathParts(folder, &f)) return false;
  // An empty folder would otherwise contain every path, as the loop below would have nothing to
  // compare.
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
                   std::string* error, int threads) {
  std::unique_ptr<ZipSource> source = OpenZipFile(archive, error);
  if (!source) return false;
  std::vector<ZipEntry> entries;
  if (!ReadZipDirectory(*source, ZipLimits{}, &entries, error)) return false;
  std::vector<std::string> files;
  std::vector<const ZipEntry*> toRead;
  for (const auto& e : entries) {
    if (e.isFolder) continue;
    files.push_back(e.name);
    // Points into `entries`, which must not change until the threads are joined.
    toRead.push_back(&e);
  }
  if (expectedFiles) {
    std::vector<std::string> want = *expectedFiles;
    // Both lists are sorted, so order does not matter, but a missing, extra or repeated name does,
    // and so does letter case.
    std::sort(want.begin(), want.end());
    std::sort(files.begin(), files.end());
    if (want != files) {
      SetError(error, "压缩文件内容不完整");
      return false;
    }
  }
  // Every entry decompresses with its CRC; several threads share the entries, each with its own
  // reader, and the first fault stops them all.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mu;
  std::string firstError;
  auto work = [&](const ZipSource* mine) {
    std::unique_ptr<ZipSource> own;
    std::string why;
    if (!mine) {
      // A reader that cannot be opened leaves `mine` null; the reason is then reported at the
      // first entry this thread takes.
      own = OpenZipFile(archive, &why);
      mine = own.get();
    }
    // next++ gives each index to one thread. The counter may run past the end, once per thread,
    // which only ends the loops.
    for (size_t i; !failed && (i = next++) < toRead.size();) {
      // The sink drops the data; only the decompression and its CRC count here.
      if (mine && ExtractEntry(*mine, *toRead[i], [](const char*, size_t) { return true; }, &why))
        continue;
      std::lock_guard<std::mutex> g(mu);
      // Tested again under the lock, so a second thread failing at the same moment does not
      // replace the first reason.
      if (!failed) firstError = why;
      failed = true;
    }
  };
  // Never more threads than entries: 8 asked for with 3 entries gives 3. The inner max keeps the
  // upper bound at 1 for an archive without files, since clamp needs low <= high.
  const int n = std::clamp(threads > 0 ? threads : PackThreads(0), 1,
                           static_cast<int>(std::max<size_t>(1, toRead.size())));
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread is a worker too, using the reader already open.
  for (int t = 1; t < n; ++t) pool.emplace_back(work, nullptr);
  work(source.get());
  // The workers use this function's locals by reference, so they must all end before firstError is
  // read or the function returns.
  for (auto& t : pool) t.join();
  if (failed) {
    SetError(error, firstError);
    return false;
  }
  return true;
}

bool PackVerifiedArchive(const std::string& programFolder, const std::string& folder,
                         ArchiveKind kind, const std::string& archiveName,
                         const ArchiveHooks& hooks, PackResult* result, std::string* error,
                         const std::string& baseName) {
  // `result` must not be null, `error` may be. Each failure goes through here, so ExportData can
  // rely on *result alone.
  auto fail = [&](PackResult r, std::string text) {
    *result = r;
    SetError(error, std::move(text));
    return false;
  };
  if (TrimText(folder).empty()) return fail(PackResult::kNoFolder, "没有备份路径，请选择路径");
  // Tested before the folder is created, so a refused path leaves no new folder among the data.
  if (FolderInsidePackedData(programFolder, folder, kind, baseName))
    return fail(PackResult::kInsideData, "备份目录不能在要备份的数据目录之内");
  if (!IsDirectory(folder) && !MakeFolderPath(folder))
    return fail(PackResult::kCopyFailed, "无法创建目录 " + folder);

  // The items are packed straight from the data folders (the maintenance window holds the data
  // while it runs, so nothing changes them meanwhile) under a temporary name, every entry read
  // back against the files packed, and only then is the archive put in place.
  std::vector<PackRoot> roots;
  for (const auto& item : ArchiveItems(kind, baseName))
    roots.push_back({item.name, item.isFolder, item.optional});
  std::vector<std::string> files;
  const std::string archive = JoinPath(folder, archiveName);
  const std::string temporary = TemporaryNameBeside(archive);
  PackOptions options;
  options.onEntry = hooks.onEntry;
  options.threads = hooks.threads;
  std::string packError, failedItem;
  PackResult r = PackResult::kDone;
  std::string text;
  if (!PackItems(programFolder, roots, temporary, options, &files, &failedItem, &packError)) {
    // A failedItem means that a source item was the trouble; without one the archive itself could
    // not be made, and packError has the reason.
    r = failedItem.empty() ? PackResult::kPackFailed : PackResult::kCopyFailed;
    text = failedItem.empty() ? "压缩失败：" + ZipReasonText(packError) : "复制失败：" + failedItem;
  } else if (!VerifyArchive(temporary, &files, &packError, hooks.threads)) {
    r = PackResult::kVerifyFailed;
    text = "压缩文件校验失败：" + ZipReasonText(packError);
  } else if (!ReplaceFileWith(temporary, archive)) {
    r = PackResult::kPackFailed;
    text = "无法写入 " + archive;
  } else {
    SyncFolder(folder);
  }
  // Reached after success and failure alike, so a half-written or rejected archive does not stay
  // beside the good one.
  DeleteFileAt(temporary);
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
  // Taken after packing and checking, so it is the time the backup was finished. The caller gets
  // it even when the settings file cannot be written.
  const std::string when = DateToText(hooks.now ? hooks.now() : Now(), true);
  if (timeText) *timeText = when;
  // The folder is written first and a failure there skips the time. kIniFailed thus still means
  // that a verified archive is in place.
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
                         const std::string& baseName, std::vector<ZipEntry>* entriesRead) {
  std::unique_ptr<ZipSource> source = OpenZipFile(archive, error);
  std::vector<ZipEntry> entries;
  // Either call may fail, and each leaves its reason in *error, which ZipReason then translates.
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
    // The first part must match an item of the same sort: "rsk/hmc.edb" needs a folder item rsk,
    // "rgk.ini" a file item. A plain file called "rsk" or an entry "rgk.ini/x" matches nothing and
    // refuses the archive.
    const bool below = parts.size() > 1 || e.isFolder;
    const ArchiveItem* match = nullptr;
    for (const auto& a : accepted)
      if (SameTextIgnoreCase(a.name, parts[0]) && a.isFolder == below) match = &a;
    if (!match) {
      SetError(error, "压缩文件含有数据目录以外的项目：" + e.name);
      return false;
    }
    // Takes the list's spelling, not the archive's, and each item once: "RSK/a.edb" and
    // "rsk/b.edb" give one "rsk".
    if (found.insert(match->name).second) items->push_back(match->name);
  }
  if (items->empty()) {
    SetError(error, "压缩文件中没有数据");
    return false;
  }
  // Handed over only on success; after a refusal *items may hold part of the list and must not be
  // used.
  if (entriesRead) *entriesRead = std::move(entries);
  return true;
}

bool RestoreArchive(const std::string& programFolder, const std::string& archive, ArchiveKind kind,
                    const ArchiveHooks& hooks, std::string* error, const std::string& baseName) {
  if (!IsRegularFile(archive)) {
    SetError(error, "备份数据不存在");
    return false;
  }
  std::vector<std::string> items;
  std::vector<ZipEntry> entries;
  // Comes before the recovery and the journal, so a refused archive changes nothing in the program
  // folder.
  if (!CheckArchiveEntries(archive, kind, &items, error, baseName, &entries)) return false;

  // One change of the program folder's journal: the archive is unpacked once, straight into a
  // scratch folder made afresh, each of its items moved to its staged path beside the live one,
  // and the commit swaps them all in. An item the archive lacks stays as it is.
  const JournalRecovery recovery = RecoverJournal(programFolder);
  // Only a failed recovery stops the restore; one that finished or undid a change lets it go on,
  // and its message is not passed on from here.
  if (recovery.outcome == JournalRecovery::Outcome::kFailed) {
    SetError(error, recovery.message);
    return false;
  }
  const std::string scratch = RestoreScratchFolder(programFolder);
  // Files left from an interrupted restore would otherwise mix with this archive's.
  if (!DeleteFolderTree(scratch)) {
    SetError(error, "无法清除暂存目录 " + scratch);
    return false;
  }
  FileJournal journal(programFolder, kind == ArchiveKind::kTransfer ? "导入" : "恢复");
  std::string why;
  const std::string& unpacked = scratch;
  // From here on no step returns early: a failure clears `ok`, the later steps are skipped, and
  // the one block below abandons the journal.
  bool ok = journal.Begin(&why);
  // The directory the check read is the unpack's: the same archive under the same limits.
  UnpackOptions unpackOptions;
  unpackOptions.limits = ZipLimits{};
  unpackOptions.threads = hooks.threads;
  journal.SetThreads(hooks.threads);
  if (ok && !MakeFolder(scratch)) {
    ok = false;
    why = "无法解压到暂存目录";
  }
  // `entries` is moved away here and cannot be used afterwards.
  if (ok && !UnpackIntoNewFolder(archive, std::move(entries), unpacked, unpackOptions, &why)) {
    ok = false;
    if (why.empty())
      why = "无法解压到暂存目录";
    else
      ZipReason(&why, "解压失败：");
  }
  // The unpack pushed every file it wrote to the disk.
  if (ok) journal.StagedContentFlushed();
  // Every item is staged in one write of the note before any content moves to its staged path.
  std::vector<std::string> stagedPaths;
  // stagedPaths[i] belongs to items[i]. The loop tests `ok` first, so it does not index the paths
  // after a failed Stage.
  ok = ok && journal.Stage(items, &stagedPaths, &why);
  for (size_t i = 0; ok && i < items.size(); ++i) {
    const std::string& name = items[i];
    // The hook is asked first; when it refuses, the rename is not tried.
    if ((hooks.onSwapStep && !hooks.onSwapStep("in:" + name)) ||
        !RenamePath(JoinPath(unpacked, name), stagedPaths[i])) {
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
    // The promise that the old data are unchanged is added only when the journal's note is gone
    // after Abandon. A note still there means the change is not settled, so the text gives the
    // reason alone.
    SetError(error, why + (IsRegularFile(journal.FullPath(kJournalNoteName))
                               ? std::string()
                               : std::string("，原有数据保持不变")));
  }
  // Runs after success too, when the items have been moved out. Its result is ignored, since the
  // next restore clears the folder before using it.
  DeleteFolderTree(scratch);
  return ok;
}

// Lies in the program folder because its items are renamed to staged paths there, and a folder
// cannot be renamed across volumes. The fixed name lets a later run find what was left.
std::string RestoreScratchFolder(const std::string& programFolder) {
  return JoinPath(programFolder, "~jn.unpack");
}

}  // namespace kelvra
