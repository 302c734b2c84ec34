// A restore or an import as the windows run it, with what the user is told.
//
// Before anything else the program folder's journal is recovered (the open tables are closed by
// the caller first); what that recovery finished or undid heads the message. A restore replaces
// only the items its archive holds: a data folder the archive lacks (an archive written by an
// earlier version, or one changed by hand) stays as it is, and the message names it.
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

struct ArchiveRestore {
  bool ok = false;                   // every item swapped in and committed
  std::string recovered;             // what the recovery before it did ("" when nothing)
  std::vector<std::string> missing;  // the items the archive lacks, left as they are
  std::string error;                 // why it failed
};

// RestoreArchive after the journal's recovery, with the items the archive lacks.
ArchiveRestore RestoreArchiveTold(const std::string& programFolder, const std::string& archive,
                                  ArchiveKind kind, const std::string& baseName = "rgk");

// The message box text: the recovery's account, then "恢复成功" ("导入成功" for a transfer) with
// the folders left as they were, or "恢复失败" ("导入失败") with the reason.
std::string ArchiveRestoreText(const ArchiveRestore& restore, ArchiveKind kind);

}  // namespace kelvra
