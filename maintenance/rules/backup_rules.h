// Backup, restore, export and import of the data folders as zip archives.
//
// Packing packs the chosen items straight from the program folder under a temporary name, reads
// every entry of that archive back (names against the files packed, data against their CRCs)
// and only then replaces main.kv / out.kv.
//
// Restoring checks every entry of the archive first: only the data folders (and for a manual
// backup rgk.ini) that a backup or export writes are accepted, and no program file. The archive
// is unpacked through the path-safe unpack, each of its items staged beside the live one, and
// the program folder's journal swaps them all in at once. A step that fails puts everything
// back.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/backup/auto_backup.h"
#include "core/files/zip.h"
#include "core/text/datetime.h"

namespace kelvra {

// The ini section and keys of the manual backup.
inline constexpr char kBackupFolderSection[] = "备份目录";
inline constexpr char kBackupFolderKey[] = "路径";
inline constexpr char kBackupTimeKey[] = "备份时间";

inline constexpr char kManualArchiveName[] = "main.kv";
inline constexpr char kTransferArchiveName[] = "out.kv";

// What an archive holds, and therefore what a restore of it accepts.
enum class ArchiveKind {
  kManualBackup,  // the eleven data folders, <base>.ini and the folder <base>
  kAutoBackup,    // the eleven data folders (main1.kv, main2.kv)
  kTransfer,      // the twelve transferred folders
};

// One item of a backup or export: a folder or a file of the program folder.
struct ArchiveItem {
  std::string name;
  bool isFolder = true;
  // A file that may be missing: the archive then lacks it (rgk.ini exists only once an option
  // or a time has been written).
  bool optional = false;
};

// The items in copy order.
std::vector<ArchiveItem> ArchiveItems(ArchiveKind kind, const std::string& baseName = "rgk");
// The folders transferred by export and import, in order.
const std::vector<std::string>& TransferFolders();

// True when `path` is `folder` or lies inside it (lexically, "\" or "/", ASCII letters without
// regard to case).
bool PathIsInside(const std::string& path, const std::string& folder);
// True when an archive folder inside one of the packed items would make the archive pack itself.
bool FolderInsidePackedData(const std::string& programFolder, const std::string& folder,
                            ArchiveKind kind, const std::string& baseName = "rgk");

struct ArchiveHooks {
  // Before each archive entry is written; false stops the packing (tests inject failures here,
  // the window layer lets pending messages run).
  std::function<bool(const std::string& entryName)> onEntry;
  // Before each item of a restore is staged ("in:rsk") and before the commit ("commit"); false
  // fails the step, as a locked folder would.
  std::function<bool(const std::string& step)> onSwapStep;
  std::function<DateValue()> now;
  // Threads that compress, check and unpack the archive; 0 lets the archive service choose
  // (PackThreads, UnpackThreads).
  int threads = 0;
};

enum class PackResult {
  kDone,
  kNoFolder,      // the target folder text is empty
  kInsideData,    // the target folder lies inside the data that would be packed
  kCopyFailed,    // a data folder or file could not be copied into the staging folder
  kPackFailed,    // the archive could not be written
  kVerifyFailed,  // the written archive did not read back
  kIniFailed,     // the archive is good but the backup folder and time could not be recorded
};

// Packs the items of `kind` of the program folder into <folder>\<archiveName> and checks it.
bool PackVerifiedArchive(const std::string& programFolder, const std::string& folder,
                         ArchiveKind kind, const std::string& archiveName,
                         const ArchiveHooks& hooks, PackResult* result, std::string* error,
                         const std::string& baseName = "rgk");

// The manual backup into <backupFolder>\main.kv. Only after a verified archive are
// 备份目录/路径 and 备份目录/备份时间 written; *timeText receives the time written.
PackResult BackUpData(const std::string& programFolder, const std::string& backupFolder,
                      IniAccess& ini, const ArchiveHooks& hooks, std::string* timeText,
                      std::string* error, const std::string& baseName = "rgk");

// The export into <exportFolder>\out.kv.
PackResult ExportData(const std::string& programFolder, const std::string& exportFolder,
                      const ArchiveHooks& hooks, std::string* error);

// Reads back an archive: every entry decompresses with its CRC, and when `expectedFiles` is given
// the file entries are exactly those names ("rsk/hmc.edb").
// `threads` share the entries (0: PackThreads chooses).
bool VerifyArchive(const std::string& archive, const std::vector<std::string>* expectedFiles,
                   std::string* error, int threads = 1);

// Checks the entries of an archive against what `kind` accepts; the top-level items it holds.
// `entries` (when given) gets the archive's directory as it was read (ZipLimits{}), for an
// unpack that follows.
bool CheckArchiveEntries(const std::string& archive, ArchiveKind kind,
                         std::vector<std::string>* items, std::string* error,
                         const std::string& baseName = "rgk",
                         std::vector<ZipEntry>* entries = nullptr);

// Restores an archive over the program folder, all or nothing: one change of the program
// folder's journal ("恢复", for a transfer "导入"), after any interrupted change was recovered.
bool RestoreArchive(const std::string& programFolder, const std::string& archive, ArchiveKind kind,
                    const ArchiveHooks& hooks, std::string* error,
                    const std::string& baseName = "rgk");

// The scratch folder a restore unpacks into (only ever a copy of the archive; removed after the
// restore and, should a process end in it, at the next start).
std::string RestoreScratchFolder(const std::string& programFolder);

}  // namespace kelvra
