#include "maintenance/rules/cleanup_rules.h"

#include <map>

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/files/journal.h"
#include "core/setup/demo_dates.h"
#include "core/setup/subject_levels.h"
#include "core/table/table_db.h"
#include "core/text/text.h"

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

constexpr char kDemoOperation[] = "演示数据库";
constexpr char kBlankOperation[] = "空白数据库";
constexpr char kRestoreOperation[] = "清理库恢复";

std::vector<std::string> CleanupFolders() { return SplitText(kCleanupFolderList, ","); }

bool Failing(const CleanupContext& c, const std::string& step) {
  return c.failStep && c.failStep(step);
}

CleanupOutcome Outcome(bool done, std::string message,
                       CleanupNotice notice = CleanupNotice::kNone) {
  return {done, std::move(message), notice};
}

void CloseTables(const CleanupContext& c) {
  if (c.closeOpenTables) c.closeOpenTables();
}

// True when every file below `from` stands below `to` with the same size (a copy just made).
bool SameFiles(const std::string& from, const std::string& to) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(from, &entries)) return false;
  for (const FolderEntry& e : entries) {
    const std::string a = JoinPath(from, e.name), b = JoinPath(to, e.name);
    if (e.isFolder) {
      if (!e.isLink && !SameFiles(a, b)) return false;
    } else if (!IsRegularFile(b) || FileSize(a) != FileSize(b)) {
      return false;
    }
  }
  return true;
}

// Copies a folder over a staged one (made when missing), file over file, and checks the copy.
bool CopyChecked(std::string from, std::string to) {
  return CopyFolderTree(from, to) && SameFiles(from, to);
}

// The same for a staged folder that nothing writes to before the commit (the new qlk, the data
// that come back from qlk): its files are second names of the sources where the volume allows,
// so no bytes are copied; after the commit the set-aside originals go and each file is one
// again.
bool LinkChecked(std::string from, std::string to) {
  return LinkFolderTree(from, to) && SameFiles(from, to);
}

// The names joined for a message ("khk、rsk").
std::string NameList(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : "、") + n;
  return out;
}

// One cleanup operation's change: the open tables closed and the earlier interrupted change
// recovered first (what that recovery did heads the operation's message), then a note of this
// one. On every path that does not commit, the journal drops what was staged.
class CleanupChange {
 public:
  CleanupChange(const CleanupContext& c, const char* operation)
      : c_(c), journal_(c.programFolder, operation) {}

  bool Begin() {
    // The recovery renames the data folders' files: nothing of them may be open.
    CloseTables(c_);
    const JournalRecovery recovery = RecoverJournal(c_.programFolder);
    if (recovery.outcome == JournalRecovery::Outcome::kFailed) return Fail(recovery.message);
    if (recovery.outcome != JournalRecovery::Outcome::kNothing) recovered_ = recovery.message;
    return journal_.Begin(&error_);
  }
  // The staged path of a target relative to the program folder ("rsk", "qlk\\rsk").
  bool Stage(const std::string& relative, std::string* staged) {
    return journal_.Stage(relative, staged, &error_);
  }
  bool Remove(const std::string& relative) { return journal_.Remove(relative, &error_); }
  bool Commit() {
    if (journal_.Commit(&error_)) return true;
    stuck_ = IsRegularFile(journal_.FullPath(kJournalNoteName));
    return false;
  }
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  // The outcome of a change that stopped: `message` (the data as they were) and the reason, or,
  // when putting the data back failed too, the journal's account of where they lie.
  CleanupOutcome Failed(const char* message, CleanupNotice notice = CleanupNotice::kWarning) {
    if (stuck_)
      return Done(false, std::string(kCleanupRestoreFailed) + "\r\n" + error_,
                  CleanupNotice::kError);
    std::string why;
    if (!journal_.Abandon(&why)) error_ += (error_.empty() ? "" : "\r\n") + why;
    return Done(false, error_.empty() ? message : std::string(message) + "\r\n" + error_,
                notice);
  }
  // The outcome, after what the recovery before it finished or undid.
  CleanupOutcome Done(bool done, std::string message, CleanupNotice notice) const {
    if (!recovered_.empty()) message = recovered_ + "\r\n" + message;
    return Outcome(done, std::move(message), notice);
  }

 private:
  const CleanupContext& c_;
  FileJournal journal_;
  std::string error_;
  std::string recovered_;  // what the recovery before this change did ("" when nothing)
  bool stuck_ = false;     // the commit failed and so did putting the data back
};

// Stages the new qlk: a copy of every data folder of the list that exists.
bool StageCleanupCopy(const CleanupContext& c, CleanupChange& change) {
  std::string qlk;
  if (!change.Stage("qlk", &qlk)) return false;
  if (Failing(c, "qlk") || !MakeFolderPath(qlk)) return change.Fail("无法创建 qlk 的暂存目录");
  for (const std::string& name : CleanupFolders()) {
    const std::string live = JoinPath(c.programFolder, name);
    if (!IsDirectory(live)) continue;
    if (!LinkChecked(live, JoinPath(qlk, name))) return change.Fail("无法把 " + name + " 复制到 qlk");
  }
  return true;
}

// Stages a data folder as a copy of the live one (an empty folder when there is none).
bool StageLiveCopy(const CleanupContext& c, CleanupChange& change, const std::string& name,
                   std::string* staged) {
  if (!change.Stage(name, staged)) return false;
  const std::string live = JoinPath(c.programFolder, name);
  const bool ok = IsDirectory(live) ? CopyChecked(live, *staged) : MakeFolderPath(*staged);
  return ok || change.Fail("无法复制 " + name);
}

// EmptyFolderTables, into the staged copy: the folder is copied, and every table directly in it
// is emptied there (its fields stay, its records go).
bool StageEmptiedCopy(const CleanupContext& c, CleanupChange& change, const std::string& name,
                      const std::string& password, std::string* staged) {
  if (!change.Stage(name, staged)) return false;
  const std::string live = JoinPath(c.programFolder, name);
  if (Failing(c, "empty:" + name) || !MakeFolderPath(*staged))
    return change.Fail("无法清空 " + name + " 的数据表");
  std::vector<FolderEntry> entries;
  if (!ListFolder(live, &entries)) return change.Fail("无法读取 " + name);
  auto isTable = [&](const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot != std::string::npos && SameTextIgnoreCase(file.substr(dot), ".edb");
  };
  auto isMemoOfTable = [&](const std::string& file) {
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || !SameTextIgnoreCase(file.substr(dot), ".edt")) return false;
    return IsRegularFile(JoinPath(live, file.substr(0, dot) + ".edb"));
  };
  for (const FolderEntry& e : entries) {
    const std::string from = JoinPath(live, e.name), to = JoinPath(*staged, e.name);
    if (e.isFolder) {
      if (!e.isLink && !CopyChecked(from, to)) return change.Fail("无法复制 " + name);
    } else if (isTable(e.name)) {
      // The copy keeps the table's header as it is (fields, password); emptying it drops the
      // records and the memo contents.
      const std::string memo = MemoPathOf(from);
      TableDatabase db;
      if (!CopyFileOver(from, to) || (IsRegularFile(memo) && !CopyFileOver(memo, MemoPathOf(to))) ||
          !db.Open(to, password) || !db.Empty() || !db.Close())
        return change.Fail("无法清空 " + name + "\\" + e.name + "：" + db.LastError());
    } else if (!isMemoOfTable(e.name)) {
      if (!CopyFileOver(from, to) || FileSize(from) != FileSize(to))
        return change.Fail("无法复制 " + name + "\\" + e.name);
    }
  }
  return true;
}

// The account table of the demonstration set with its memo and index companions (every file of
// ys\hsk named zzkm.*), into the staged accounting folder.
bool CopyDemoAccountTable(const CleanupContext& c, const std::string& accounting) {
  const std::string from = JoinPath(c.programFolder, "ys\\hsk");
  std::vector<std::string> files;
  CollectFiles(from, "zzkm.*", false, &files);
  if (files.empty()) return false;
  for (const std::string& file : files)
    if (!CopyFileOver(file, JoinPath(accounting, PathFileName(file)))) return false;
  return true;
}

// ResetCustomerTable: the customer table of the staged folder emptied with its index files
// rebuilt.
bool ResetCustomerTable(const std::string& folder, const std::string& password) {
  const std::string table = JoinPath(folder, "khsz.edb");
  if (!IsRegularFile(table)) return true;
  std::vector<std::string> indexes;
  for (const char* index : {"dwbh.enx", "dwmc.enx", "qy.enx"})
    if (IsRegularFile(JoinPath(folder, index))) indexes.push_back(JoinPath(folder, index));
  TableDatabase db;
  return db.Open(table, password, indexes) && db.Empty() &&
         (indexes.empty() || db.RebuildIndexes()) && db.Close();
}

// DeleteMonthWageFiles: the per-month wage files of the staged payroll folder (names without an
// extension or with a one-character one).
bool DeleteMonthWageFiles(const std::string& payroll) {
  std::vector<std::string> files;
  CollectFiles(payroll, "*.?", false, &files);
  bool ok = true;
  for (const std::string& file : files) ok = DeleteFileAt(file) && ok;
  return ok;
}

// The folders the demonstration data generation writes (the window's folders).
bool GeneratedFolder(const std::string& name) {
  return name == "gyk" || name == "hsk" || name == "khk" || name == "rsk" || name == "tck";
}

}  // namespace

CleanupOutcome LoadDemoData(const CleanupContext& c) {
  CleanupChange change(c, kDemoOperation);
  if (!change.Begin()) return change.Failed(kCleanupBackupFailed);
  if (!StageCleanupCopy(c, change)) return change.Failed(kCleanupBackupFailed);
  // Only the folders qlk keeps come from the demonstration set, file over file, each into a
  // staged copy of the live folder.
  const std::string ys = JoinPath(c.programFolder, "ys");
  std::map<std::string, std::string> staged;
  std::vector<std::string> notInSet;
  for (const std::string& name : CleanupFolders()) {
    const std::string from = JoinPath(ys, name);
    const bool inSet = IsDirectory(from);
    if (!inSet) notInSet.push_back(name);
    // The generation writes its folders even when the set lacks them.
    if (!inSet && !(GeneratedFolder(name) && IsDirectory(JoinPath(c.programFolder, name))))
      continue;
    std::string& to = staged[name];
    if (!StageLiveCopy(c, change, name, &to)) return change.Failed(kCleanupLoadFailed);
    if (inSet && (Failing(c, "ys:" + name) || !CopyChecked(from, to))) {
      change.Fail("无法复制演示数据 " + name);
      return change.Failed(kCleanupLoadFailed);
    }
  }
  auto folder = [&](const char* name) {
    auto it = staged.find(name);
    return it == staged.end() ? std::string() : it->second;
  };
  ShiftDemoDatesIn(folder("hsk"), folder("gzk"), c.keys, Now());
  if (c.generateDemoData) {
    DemoDataInputs in;
    in.programFolder = c.programFolder;
    in.supplierFolder = folder("gyk");
    in.accountingFolder = folder("hsk");
    in.customerFolder = folder("khk");
    in.personnelFolder = folder("rsk");
    in.commissionFolder = folder("tck");
    in.insideChange = true;
    const bool all = !in.supplierFolder.empty() && !in.accountingFolder.empty() &&
                     !in.customerFolder.empty() && !in.personnelFolder.empty() &&
                     !in.commissionFolder.empty();
    if (!all || !c.generateDemoData(in)) {
      change.Fail("演示数据没有生成");
      CloseTables(c);
      return change.Failed(kCleanupLoadFailed);
    }
  }
  CloseTables(c);
  if (!change.Commit()) return change.Failed(kCleanupLoadFailed);
  std::string message = kCleanupLoaded;
  if (!notInSet.empty())
    message += "\r\n演示数据中没有 " + NameList(notInSet) + "，这些文件夹没有用演示数据替换。";
  return change.Done(true, message, CleanupNotice::kNone);
}

CleanupOutcome InitialiseBlankData(const CleanupContext& c) {
  CleanupChange change(c, kBlankOperation);
  std::string password;
  if (!TablePasswordText(c.keys, &password)) return Outcome(false, kCleanupBackupFailed,
                                                            CleanupNotice::kWarning);
  struct Wipe {
    std::string& text;
    ~Wipe() { WipeText(&text); }
  } wipe{password};
  if (!change.Begin()) return change.Failed(kCleanupBackupFailed);
  if (!StageCleanupCopy(c, change)) return change.Failed(kCleanupBackupFailed);
  std::map<std::string, std::string> staged;
  for (const std::string& name : CleanupFolders()) {
    if (!IsDirectory(JoinPath(c.programFolder, name))) continue;
    if (!StageEmptiedCopy(c, change, name, password, &staged[name]))
      return change.Failed(kCleanupBlankFailed);
  }
  const std::string accounting = staged.count("hsk") ? staged["hsk"] : std::string();
  if (accounting.empty() || !CopyDemoAccountTable(c, accounting)) {
    change.Fail("无法复制演示数据中的科目表 ys\\hsk\\zzkm.edb");
    return change.Failed(kCleanupBlankFailed);
  }
  if (staged.count("khk") && !ResetCustomerTable(staged["khk"], password)) {
    change.Fail("无法清空客户表 khk\\khsz.edb");
    return change.Failed(kCleanupBlankFailed);
  }
  if (!InitSubjectLevelsIn(JoinPath(c.programFolder, "cspz.ini"), accounting, c.keys)) {
    change.Fail("无法按科目级次重建科目表");
    return change.Failed(kCleanupBlankFailed);
  }
  if (staged.count("gzk") && !DeleteMonthWageFiles(staged["gzk"])) {
    change.Fail("无法删除各月的工资文件");
    return change.Failed(kCleanupBlankFailed);
  }
  if (!change.Commit()) return change.Failed(kCleanupBlankFailed);
  return change.Done(true, kCleanupBlankDone, CleanupNotice::kNone);
}

CleanupOutcome RestorePreCleanupState(const CleanupContext& c) {
  const std::string qlk = JoinPath(c.programFolder, "qlk");
  bool any = false;
  for (const std::string& name : CleanupFolders()) any = any || IsDirectory(JoinPath(qlk, name));
  if (!any)
    return Outcome(false, kCleanupNothingToRestore, CleanupNotice::kInformation);
  CleanupChange change(c, kRestoreOperation);
  if (!change.Begin()) return change.Failed(kCleanupRestoreFailed, CleanupNotice::kError);
  // Each folder qlk keeps comes back whole; the data it replaces make the new qlk, so a second
  // restore swaps back. A folder qlk lacks stays as it is, in the data and in qlk.
  std::string newQlk;
  if (!change.Stage("qlk", &newQlk) || !MakeFolderPath(newQlk))
    return change.Failed(kCleanupRestoreFailed, CleanupNotice::kError);
  const std::vector<std::string> folders = CleanupFolders();
  std::vector<FolderEntry> others;
  if (!ListFolder(qlk, &others)) {
    change.Fail("无法读取 qlk");
    return change.Failed(kCleanupRestoreFailed, CleanupNotice::kError);
  }
  // Whatever else qlk holds stays in it.
  for (const FolderEntry& e : others) {
    bool listed = false;
    for (const std::string& name : folders) listed = listed || SameTextIgnoreCase(name, e.name);
    if (listed || e.isLink) continue;
    const std::string from = JoinPath(qlk, e.name), to = JoinPath(newQlk, e.name);
    if (e.isFolder ? !LinkChecked(from, to) : !CopyFileOver(from, to)) {
      change.Fail("无法复制 qlk\\" + e.name);
      return change.Failed(kCleanupRestoreFailed, CleanupNotice::kError);
    }
  }
  std::vector<std::string> missing;
  for (const std::string& name : folders) {
    const std::string saved = JoinPath(qlk, name);
    if (!IsDirectory(saved)) {
      missing.push_back(name);
      continue;
    }
    std::string to;
    if (!change.Stage(name, &to))
      return change.Failed(kCleanupRestoreFailed, CleanupNotice::kError);
    if (Failing(c, "restore:" + name) || !LinkChecked(saved, to)) {
      change.Fail("无法从 qlk 复制 " + name);
      return change.Failed(kCleanupRestoreFailed, CleanupNotice::kError);
    }
    const std::string live = JoinPath(c.programFolder, name);
    if (!IsDirectory(live)) continue;
    if (Failing(c, "swap:" + name) || !LinkChecked(live, JoinPath(newQlk, name))) {
      change.Fail("无法把现有的 " + name + " 复制到 qlk");
      return change.Failed(kCleanupRestoreFailed, CleanupNotice::kError);
    }
  }
  if (!change.Commit()) return change.Failed(kCleanupRestoreFailed, CleanupNotice::kError);
  std::string message = kCleanupRestored;
  if (!missing.empty())
    message += "\r\n清理时的备份（qlk）中没有 " + NameList(missing) + "，这些文件夹保持原样，没有恢复。";
  return change.Done(true, message, CleanupNotice::kInformation);
}

}  // namespace kelvra
