#include "maintenance/rules/leftover_rules.h"

#include <algorithm>

#include "core/files/files.h"
#include "core/files/journal.h"
#include "core/text/text.h"
#include "maintenance/rules/backup_rules.h"
#include "maintenance/rules/cleanup_rules.h"

namespace kelvra {
namespace {

// The data folders and files an earlier restore could move: the cleanup's folders, the operator
// folder and rgk.ini (a transfer's folders are among them).
std::vector<std::string> RestoreItems() {
  std::vector<std::string> items = SplitText(kCleanupFolderList, ",");
  for (const std::string& name : TransferFolders())
    if (std::find(items.begin(), items.end(), name) == items.end()) items.push_back(name);
  items.push_back("rgk");
  items.push_back("rgk.ini");
  return items;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : "、") + n;
  return out;
}

// True when every file below `from` stands below `to` with the same size.
bool Contains(const std::string& to, const std::string& from) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(from, &entries)) return false;
  for (const FolderEntry& e : entries) {
    const std::string a = JoinPath(from, e.name), b = JoinPath(to, e.name);
    if (e.isFolder ? !(e.isLink || Contains(b, a)) : (!IsRegularFile(b) || FileSize(a) != FileSize(b)))
      return false;
  }
  return true;
}

constexpr char kContact[] = "请勿删除这些文件夹，并与管理员联系。";

// "~<name>" beside a data folder: the new content of an earlier cleanup's folder swap.
void RecoverFolderSwaps(const std::string& root, std::vector<std::string>* messages,
                        bool* failed) {
  // ~qlk first: the copy into it came before any folder swap of the same cleanup.
  std::vector<std::string> names = {"qlk"};
  for (const std::string& name : SplitText(kCleanupFolderList, ",")) names.push_back(name);
  for (const std::string& name : names) {
    const std::string fresh = JoinPath(root, "~" + name);
    const std::string live = JoinPath(root, name);
    if (!IsDirectory(fresh)) continue;
    if (!PathExists(live)) {
      // The live folder was already deleted: the new one is complete (it is only deleted after
      // its copy went through).
      if (RenamePath(fresh, live)) {
        messages->push_back("上次中断的数据清理已经完成：" + name + " 已经换成新的内容。");
      } else {
        messages->push_back("上次中断的数据清理无法完成：" + name + " 的内容在 ~" + name +
                            " 中，无法改回 " + name + "。" + kContact);
        *failed = true;
      }
      continue;
    }
    if (name == "qlk") {
      // The copy into ~qlk comes before anything else changes: it either holds all of the data
      // folders (then qlk may be half deleted, and ~qlk is the copy to keep) or it does not
      // (then qlk was not touched yet).
      bool complete = true;
      for (const std::string& folder : SplitText(kCleanupFolderList, ",")) {
        const std::string data = JoinPath(root, folder);
        if (IsDirectory(data) && !Contains(JoinPath(fresh, folder), data)) complete = false;
      }
      if (!complete) {
        if (DeleteFolderTree(fresh)) continue;
        messages->push_back("上次中断的数据清理留下的 ~qlk 无法删除。");
        continue;
      }
      FileJournal journal(root, "清理");
      std::string staged, why;
      if (journal.Begin(&why) && journal.Stage("qlk", &staged, &why) &&
          RenamePath(fresh, staged) && journal.Commit(&why)) {
        messages->push_back("上次中断的数据清理已经完成：qlk 已经换成清理前的数据。");
      } else {
        journal.Abandon();
        messages->push_back("上次中断的数据清理无法完成：qlk 可能不完整，清理前的数据在 ~qlk 中。" +
                            (why.empty() ? std::string() : why + "\r\n") + kContact);
        *failed = true;
      }
      continue;
    }
    // Both stand: the new folder may be incomplete (cut off while copying) or the live one (cut
    // off while deleting). Nothing is touched.
    messages->push_back("上次中断的数据清理留下了两个文件夹：" + name + " 是原有的数据（可能已被删除了一部分），~" +
                        name + " 是要换入的数据（可能不完整）。" + kContact);
    *failed = true;
  }
}

// "lsbf.~<hex>": the unpacked archive and the set-aside live folders of an earlier restore.
void RecoverRestoreFolders(const std::string& root, std::vector<std::string>* messages,
                           bool* failed) {
  const std::vector<std::string> items = RestoreItems();
  std::vector<std::string> left;
  for (const std::string& folder : FindFiles(JoinPath(root, "lsbf.~*"), FindWhat::kFolders)) {
    const std::string path = JoinPath(root, folder);
    std::vector<std::string> held;
    for (const std::string& item : items)
      if (PathExists(JoinPath(path, item))) held.push_back(item);
    if (held.empty()) {
      // Nothing of the data in it (an unpack cut off before it moved anything in).
      if (!DeleteFolderTree(path)) left.push_back(folder);
      continue;
    }
    left.push_back(folder);
  }
  if (left.empty()) return;
  // A data folder missing from the program folder that only one leftover holds goes back in
  // place: that leftover holds the only copy.
  std::vector<std::string> back;
  for (const std::string& item : items) {
    if (PathExists(JoinPath(root, item))) continue;
    std::vector<std::string> holders;
    for (const std::string& folder : left)
      if (PathExists(JoinPath(JoinPath(root, folder), item))) holders.push_back(folder);
    if (holders.size() == 1 &&
        RenamePath(JoinPath(JoinPath(root, holders[0]), item), JoinPath(root, item)))
      back.push_back(item + "（来自 " + holders[0] + "）");
  }
  std::string text =
      "上次的恢复或导入中断了，现有数据可能一部分来自备份、一部分是原有数据。以下文件夹中是备份中的数据或恢复前的原有数据：";
  for (const std::string& folder : left) {
    std::vector<std::string> held;
    for (const std::string& item : items)
      if (PathExists(JoinPath(JoinPath(root, folder), item))) held.push_back(item);
    text += "\r\n    " + folder + "：" + (held.empty() ? std::string("（其中没有数据）") : Listed(held));
  }
  if (!back.empty()) text += "\r\n缺少的数据已经放回：" + Listed(back);
  text += std::string("\r\n") + kContact;
  messages->push_back(text);
  *failed = true;
}

}  // namespace

std::vector<std::string> RecoverOlderCleanupAndRestore(const std::string& programFolder,
                                                       bool* failed) {
  std::vector<std::string> messages;
  bool stuck = false;
  // The scratch folder of a restore holds only a copy of its archive.
  const std::string scratch = RestoreScratchFolder(programFolder);
  if (PathExists(scratch) && !PathExists(JoinPath(programFolder, kJournalNoteName)))
    DeleteFolderTree(scratch);
  RecoverFolderSwaps(programFolder, &messages, &stuck);
  RecoverRestoreFolders(programFolder, &messages, &stuck);
  if (failed) *failed = stuck;
  return messages;
}

}  // namespace kelvra
