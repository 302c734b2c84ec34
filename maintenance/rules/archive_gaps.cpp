/*
 * Finds the required items an archive lacks and words the notice about them. ArchiveMissingItems
 * reads the entry names from the archive, and ItemsMissingFromArchive compares them, ignoring
 * case, with the items expected for the kind.
 */
#include "maintenance/rules/archive_gaps.h"

#include "core/text/text.h"

namespace kelvra {

std::vector<std::string> ItemsMissingFromArchive(const std::vector<std::string>& held,
                                                 ArchiveKind kind, const std::string& baseName) {
  std::vector<std::string> missing;
  for (const ArchiveItem& item : ArchiveItems(kind, baseName)) {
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
  // An unreadable archive gives the same empty list as a complete one, so an empty result does not
  // prove that the archive is good.
  if (!CheckArchiveEntries(archive, kind, &held, &error, baseName)) return {};
  return ItemsMissingFromArchive(held, kind, baseName);
}

std::string ArchiveMissingText(const std::vector<std::string>& missing, ArchiveKind kind) {
  if (missing.empty()) return {};
  std::string names;
  // The separator is added only once a name is present: dzk and khk become "dzk、khk".
  for (const std::string& n : missing) names += (names.empty() ? "" : "、") + n;
  if (kind == ArchiveKind::kTransfer)
    return "导入的数据中没有 " + names + "，这些文件夹保持原样，没有导入。";
  return "备份中没有 " + names + "，这些文件夹保持原样，没有恢复。";
}

}  // namespace kelvra
