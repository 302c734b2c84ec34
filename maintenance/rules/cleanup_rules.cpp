#include "maintenance/rules/cleanup_rules.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/setup/demo_dates.h"
#include "core/setup/subject_levels.h"
#include "core/table/table_db.h"
#include "core/text/text.h"
#include "shell/names.h"

namespace kelvra {

bool CopySubdirList(const std::string& list, const std::string& source, const std::string& target) {
  std::vector<std::string> names = SplitText(list, ",");
  if (list.empty() || names.empty()) return false;
  for (const std::string& name : names) {
    std::string from = JoinPath(source, name);
    std::string to = JoinPath(target, name);
    if (!CopyFolderTree(from, to)) return false;
  }
  return true;
}

int CollectFiles(const std::string& folder, const std::string& patterns, bool recursive,
                 std::vector<std::string>* paths) {
  std::vector<std::string> wanted = SplitText(patterns.empty() ? "*.*" : patterns, "|");
  std::vector<FolderEntry> entries;
  int count = 0;
  if (!ListFolder(folder, &entries)) return 0;
  for (const FolderEntry& e : entries) {
    if (e.isFolder) continue;
    for (const std::string& pattern : wanted) {
      if (WildcardMatch(pattern, e.name)) {
        paths->push_back(JoinPath(folder, e.name));
        ++count;
        break;
      }
    }
  }
  if (recursive)
    for (const FolderEntry& e : entries)
      if (e.isFolder && !e.isLink)
        count += CollectFiles(JoinPath(folder, e.name), patterns, true, paths);
  return count;
}

namespace {

std::vector<std::string> CleanupFolders() { return SplitText(kCleanupFolderList, ","); }

bool Failing(const CleanupContext& c, const std::string& step) {
  return c.failStep && c.failStep(step);
}

CleanupOutcome Outcome(bool done, const char* message, int icon = kIconNone) {
  return {done, message, icon};
}

// Copies folder `name` of `source` into `target`\name as a new whole folder (what was there is
// replaced only once the copy is complete).
bool ReplaceFolderWith(const CleanupContext& c, const std::string& step, std::string source,
                       const std::string& target) {
  const std::string fresh = JoinPath(PathParent(target), "~" + PathFileName(target));
  if (!DeleteFolderTree(fresh)) return false;
  std::string to = fresh;
  if (Failing(c, step) || !CopyFolderTree(source, to)) {
    DeleteFolderTree(fresh);
    return false;
  }
  if (!DeleteFolderTree(target) || !RenamePath(fresh, target)) {
    DeleteFolderTree(fresh);
    return false;
  }
  return true;
}

// Lays every folder of the list from `from` over the program folder, each whole; false as soon
// as one fails.
bool ReplaceDataFolders(const CleanupContext& c, const std::string& from, const char* step) {
  for (const std::string& name : CleanupFolders())
    if (!ReplaceFolderWith(c, std::string(step) + ":" + name, JoinPath(from, name),
                           JoinPath(c.programFolder, name)))
      return false;
  return true;
}

// Puts the folders kept in qlk back over the data (after a failure); true when it worked.
bool PutBackCleanupCopy(const CleanupContext& c) {
  return ReplaceDataFolders(c, JoinPath(c.programFolder, "qlk"), "back");
}

// Takes the copy of the data folders into qlk: into a new folder first, which replaces qlk only
// when it is complete.
bool TakeCleanupCopy(const CleanupContext& c) {
  const std::string qlk = JoinPath(c.programFolder, "qlk");
  const std::string fresh = JoinPath(c.programFolder, "~qlk");
  if (!DeleteFolderTree(fresh) || !MakeFolderPath(fresh)) return false;
  bool ok = !Failing(c, "qlk") && CopySubdirList(kCleanupFolderList, c.programFolder, fresh);
  ok = ok && DeleteFolderTree(qlk) && RenamePath(fresh, qlk);
  if (!ok) DeleteFolderTree(fresh);
  return ok;
}

void CloseTables(const CleanupContext& c) {
  if (c.closeOpenTables) c.closeOpenTables();
}

// EmptyFolderTables: every table directly in each listed folder keeps its fields and loses its
// records.
bool EmptyFolderTables(const CleanupContext& c, const std::string& password) {
  for (const std::string& name : CleanupFolders()) {
    if (Failing(c, "empty:" + name)) return false;
    const std::string folder = JoinPath(c.programFolder, name);
    for (const std::string& file : FindFiles(JoinPath(folder, "*.edb"))) {
      TableDatabase db;
      const std::string path = JoinPath(folder, file);
      if (!db.Open(path, password) || !db.Empty() || !db.Close()) return false;
    }
  }
  return true;
}

// The account table of the demonstration set with its memo and index companions (every file of
// ys\hsk named zzkm.*).
bool CopyDemoAccountTable(const CleanupContext& c) {
  const std::string from = JoinPath(c.programFolder, "ys\\hsk");
  const std::string to = JoinPath(c.programFolder, "hsk");
  std::vector<std::string> files;
  CollectFiles(from, "zzkm.*", false, &files);
  if (files.empty()) return false;
  for (const std::string& file : files)
    if (!CopyFileOver(file, JoinPath(to, PathFileName(file)))) return false;
  return true;
}

// ResetCustomerTable: the customer table emptied with its index files rebuilt.
bool ResetCustomerTable(const CleanupContext& c, const std::string& password) {
  const std::string folder = JoinPath(c.programFolder, "khk");
  const std::string table = JoinPath(folder, "khsz.edb");
  if (!IsRegularFile(table)) return true;
  std::vector<std::string> indexes;
  for (const char* index : {"dwbh.enx", "dwmc.enx", "qy.enx"})
    if (IsRegularFile(JoinPath(folder, index))) indexes.push_back(JoinPath(folder, index));
  TableDatabase db;
  return db.Open(table, password, indexes) && db.Empty() &&
         (indexes.empty() || db.RebuildIndexes()) && db.Close();
}

// DeleteMonthWageFiles: the per-month wage files of the payroll folder (names without an
// extension or with a one-character one).
void DeleteMonthWageFiles(const CleanupContext& c) {
  std::vector<std::string> files;
  CollectFiles(JoinPath(c.programFolder, "gzk"), "*.?", false, &files);
  for (const std::string& file : files) DeleteFileAt(file);
}

}  // namespace

CleanupOutcome LoadDemoData(const CleanupContext& c) {
  MakeFolder(JoinPath(c.programFolder, "qlk"));
  CloseTables(c);
  if (!TakeCleanupCopy(c)) return Outcome(false, kCleanupBackupFailed, kIconWarning);
  // Only the folders qlk keeps come from the demonstration set, file over file.
  const std::string ys = JoinPath(c.programFolder, "ys");
  bool ok = true;
  for (const std::string& name : CleanupFolders()) {
    std::string from = JoinPath(ys, name);
    std::string to = JoinPath(c.programFolder, name);
    if (!IsDirectory(from)) continue;
    if (Failing(c, "ys:" + name) || !CopyFolderTree(from, to)) {
      ok = false;
      break;
    }
  }
  if (ok) {
    ShiftDemoDates(c.programFolder, c.keys);
    ok = !c.generateDemoData || c.generateDemoData();
  }
  if (!ok) {
    CloseTables(c);
    return PutBackCleanupCopy(c) ? Outcome(false, kCleanupLoadFailed, kIconWarning)
                                 : Outcome(false, kCleanupRestoreFailed, kIconError);
  }
  return Outcome(true, kCleanupLoaded);
}

CleanupOutcome InitialiseBlankData(const CleanupContext& c) {
  std::string password;
  if (!TablePasswordText(c.keys, &password))
    return Outcome(false, kCleanupBackupFailed, kIconWarning);
  CloseTables(c);
  if (!TakeCleanupCopy(c)) {
    WipeText(&password);
    return Outcome(false, kCleanupBackupFailed, kIconWarning);
  }
  bool ok =
      EmptyFolderTables(c, password) && CopyDemoAccountTable(c) && ResetCustomerTable(c, password);
  WipeText(&password);
  if (!ok) {
    return PutBackCleanupCopy(c) ? Outcome(false, kCleanupBlankFailed, kIconWarning)
                                 : Outcome(false, kCleanupRestoreFailed, kIconError);
  }
  InitSubjectLevels(c.programFolder, c.keys);
  DeleteMonthWageFiles(c);
  return Outcome(true, kCleanupBlankDone);
}

CleanupOutcome RestorePreCleanupState(const CleanupContext& c) {
  const std::string qlk = JoinPath(c.programFolder, "qlk");
  const std::string lsbf = JoinPath(c.programFolder, "lsbf");
  bool any = false;
  for (const std::string& name : CleanupFolders()) any = any || IsDirectory(JoinPath(qlk, name));
  if (!any) return Outcome(false, kCleanupNothingToRestore, kIconInformation);
  CloseTables(c);
  // The data as it stands now, the swap copy.
  if (!DeleteFolderTree(lsbf) || !MakeFolderPath(lsbf) ||
      !CopySubdirList(kCleanupFolderList, c.programFolder, lsbf)) {
    DeleteFolderTree(lsbf);
    return Outcome(false, kCleanupBackupFailed, kIconWarning);
  }
  if (!ReplaceDataFolders(c, qlk, "restore")) {
    const bool back = ReplaceDataFolders(c, lsbf, "back");
    if (back) DeleteFolderTree(lsbf);
    return Outcome(false, kCleanupRestoreFailed, kIconError);
  }
  // The data just replaced becomes the saved copy, so a second restore swaps back.
  bool swapped = true;
  for (const std::string& name : CleanupFolders()) {
    const std::string target = JoinPath(qlk, name);
    swapped = swapped && !Failing(c, "swap:" + name) && DeleteFolderTree(target) &&
              RenamePath(JoinPath(lsbf, name), target);
  }
  if (!swapped) return Outcome(true, kCleanupRestoredNoSwap, kIconError);
  DeleteFolderTree(lsbf);
  return Outcome(true, kCleanupRestored, kIconInformation);
}

}  // namespace kelvra
