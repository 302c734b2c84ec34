/*
 * Restores or imports an archive and words the outcome for the user. RestoreArchiveTold first
 * settles what an earlier run left in the journal, then notes which items the archive lacks, then
 * restores. ArchiveRestoreText puts the result in the same order: recovery notice, success or
 * failure, folders left as they were.
 */
#include "maintenance/rules/archive_restore.h"

#include "core/files/journal.h"
#include "core/text/text.h"

namespace kelvra {

std::vector<std::string> ItemsMissingFromArchive(const std::vector<std::string>& held,
                                                 ArchiveKind kind, const std::string& baseName) {
  std::vector<std::string> missing;
  for (const ArchiveItem& item : ArchiveItems(kind, baseName)) {
    // Optional items may be absent from a sound archive, so they are not reported.
    if (item.optional) continue;
    bool found = false;
    for (const std::string& name : held) found = found || SameTextIgnoreCase(name, item.name);
    if (!found) missing.push_back(item.name);
  }
  return missing;
}

std::vector<std::string> ArchiveMissingItems(const std::string& archive, ArchiveKind kind,
                                             const std::string& baseName) {
  std::vector<std::string> held;
  std::string error;
  if (!CheckArchiveEntries(archive, kind, &held, &error, baseName)) return {};
  return ItemsMissingFromArchive(held, kind, baseName);
}

ArchiveRestore RestoreArchiveTold(const std::string& programFolder, const std::string& archive,
                                  ArchiveKind kind, const std::string& baseName) {
  ArchiveRestore r;
  const JournalRecovery recovery = RecoverJournal(programFolder);
  // If the journal cannot be settled, the archive is not restored at all, and the recovery message
  // becomes the error.
  if (recovery.outcome == JournalRecovery::Outcome::kFailed) {
    r.error = recovery.message;
    return r;
  }
  if (recovery.outcome != JournalRecovery::Outcome::kNothing) r.recovered = recovery.message;
  r.missing = ArchiveMissingItems(archive, kind, baseName);
  r.ok = RestoreArchive(programFolder, archive, kind, {}, &r.error, baseName);
  // The list tells what a successful restore left alone, so a failure empties it.
  if (!r.ok) r.missing.clear();
  return r;
}

std::string ArchiveRestoreText(const ArchiveRestore& restore, ArchiveKind kind) {
  const bool transfer = kind == ArchiveKind::kTransfer;
  // A recovery notice gets its own first line, ahead of success and failure texts alike.
  std::string text = restore.recovered.empty() ? std::string() : restore.recovered + "\n";
  if (!restore.ok) return text + (transfer ? "导入失败\n" : "恢复失败\n") + restore.error;
  text += transfer ? "导入成功" : "恢复成功";
  if (restore.missing.empty()) return text;
  std::string names;
  for (const std::string& n : restore.missing) names += (names.empty() ? "" : "、") + n;
  return text + (transfer ? "\n导入的数据中没有 " : "\n备份中没有 ") + names +
         (transfer ? "，这些文件夹保持原样，没有导入。" : "，这些文件夹保持原样，没有恢复。");
}

}  // namespace kelvra
