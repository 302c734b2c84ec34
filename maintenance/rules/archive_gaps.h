// What a restore or an import leaves as it is because the archive does not hold it.
//
// A restore replaces only the items its archive holds: a data folder the archive lacks (an
// archive written by an earlier version, or one changed by hand) stays as it is in the program
// folder. The user is told which ones, beside the success message.
#pragma once
#include <string>
#include <vector>

#include "maintenance/rules/backup_rules.h"

namespace kelvra {

// The items of `kind` (the data folders, and for a manual backup the operator folder) that the
// archive's top-level items `held` (as CheckArchiveEntries gives them) lack. Optional files (the
// settings file, which exists only once something was set) are never named.
std::vector<std::string> ItemsMissingFromArchive(const std::vector<std::string>& held,
                                                 ArchiveKind kind,
                                                 const std::string& baseName = "rgk");

// The same for the archive file itself; empty when it cannot be read (the restore then fails and
// says why).
std::vector<std::string> ArchiveMissingItems(const std::string& archive, ArchiveKind kind,
                                             const std::string& baseName = "rgk");

// The line added to the success message for those items ("" when there are none):
// "备份中没有 dzk、khk，这些文件夹保持原样，没有恢复。" (for an import "导入的数据中没有 …，… 没有导入。").
std::string ArchiveMissingText(const std::vector<std::string>& missing, ArchiveKind kind);

}  // namespace kelvra
