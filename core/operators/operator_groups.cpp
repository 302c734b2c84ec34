/*
 * Reads and rewrites the operator table and the group tree, opening the table for each operation
 * and closing it before returning. The lookups share ForEachLiveRecord, which walks the live
 * records, and CloseAfterRead, which turns a failed read or close into one result while keeping
 * the reason. Names, passwords and rights travel as "|" lists whose elements belong together by
 * position, so a stray bar would shift one list against another. SaveGroup replaces a group by
 * marking its old records, appending the new one and purging last, so that the marks can still be
 * undone until then.
 */
#include "core/operators/operator_groups.h"

#include "core/crypto/cipher.h"
#include "core/crypto/password_hash.h"
#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/table/table_open.h"
#include "core/text/text.h"

namespace kelvra {

using namespace operator_fields;

std::vector<std::string> SplitBarList(std::string_view text) { return SplitText(text, "|"); }

std::string JoinBarList(const std::vector<std::string>& parts) { return JoinText(parts, "|"); }

bool ContainsBar(std::string_view text) { return FindText(text, "|") != std::string::npos; }

std::string GroupListCaption(const std::string& group) {
  size_t bar = FindLastText(group, "|");
  return bar == std::string::npos ? group : group.substr(bar + 1);
}

// The two lists are split independently and may differ in length; "1|0|x" gives true, false,
// false. HasPermission treats a missing flag as refused.
GroupRights RightsFromLists(std::string_view names, std::string_view flags) {
  GroupRights r;
  r.names = SplitBarList(names);
  for (const std::string& f : SplitBarList(flags)) r.flags.push_back(f == "1");
  return r;
}

namespace {

// Reads fields of the current record; false at the first read that fails (a damaged page or
// memo block), with the store's reason in db.LastError().
bool ReadFields(TableDatabase& db,
                std::initializer_list<std::pair<const char*, std::string*>> fields) {
  // Outputs before the failing field are already filled, so callers must discard them on false.
  for (const auto& [name, out] : fields) {
    if (!db.ReadText(name, out)) return false;
  }
  return true;
}

// Visits the records of the open table in table order, passing over those marked deleted;
// `visit` returns false to stop. False when a record cannot be read or `visit` reports a
// failed read through `readFailed`.
bool ForEachLiveRecord(TableDatabase& db, const std::function<bool(bool* readFailed)>& visit) {
  for (db.First(); !db.Eof(); db.Next()) {
    bool deleted = false;
    if (!db.ReadDeleted(&deleted)) return false;
    if (deleted) continue;
    bool readFailed = false;
    const bool more = visit(&readFailed);
    // The failure flag is looked at before the stop request: a visitor also returns false once it
    // has found its record, and that must count as success.
    if (readFailed) return false;
    if (!more) break;
  }
  return true;
}

// Closes the table after a read; a read that failed keeps its reason in db.LastError().
// The store's own reason for the last failure where it gives one, else the fallback.
std::string ReasonOf(TableDatabase& db, const char* fallback) {
  return db.LastError().empty() ? std::string(fallback) : db.LastError();
}

// After a good read the result is that of Close. After a failed one the reason is taken before
// Close, which could replace it, and handed back through ClearCurrent.
bool CloseAfterRead(TableDatabase& db, bool readOk) {
  if (readOk) return db.Close();
  const std::string why = db.LastError();
  db.Close();
  db.ClearCurrent(why);
  return false;
}

}  // namespace

bool ReadOperatorGroups(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                        std::vector<OperatorGroupRow>* rows) {
  rows->clear();
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) return false;
  const bool ok = ForEachLiveRecord(db, [&](bool* readFailed) {
    OperatorGroupRow row;
    // Record numbers start at 1, the stored index at 0. Deleted records are skipped but still
    // counted: with record 2 deleted, record 3 becomes the second row with index 2, so the index
    // must not be taken from the row's place in the list.
    row.recordIndex = db.RecordNumber() - 1;
    *readFailed =
        !ReadFields(db, {{kGroup, &row.group}, {kNames, &row.names}, {kPasswords, &row.passwords}});
    // A row whose read failed is added too; the clear after CloseAfterRead removes it with the
    // rest.
    rows->push_back(std::move(row));
    return true;
  });
  if (!CloseAfterRead(db, ok)) {
    rows->clear();
    return false;
  }
  return true;
}

GroupRights LoadGroupRights(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                            const std::string& group) {
  GroupRights rights;
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) return rights;
  const bool ok = ForEachLiveRecord(db, [&](bool* readFailed) {
    std::string g, names, flags;
    // The expression sets the failure flag and yields false, which also stops the walk.
    if (!ReadFields(db, {{kGroup, &g}})) return !(*readFailed = true);
    if (g != group) return true;
    // The lists are read only for the matching group, so damage in another group's lists does not
    // block this lookup.
    if (!ReadFields(db, {{kRightNames, &names}, {kRightFlags, &flags}}))
      return !(*readFailed = true);
    rights = RightsFromLists(names, flags);
    return false;
  });
  // Rights already loaded are dropped when the close fails, which leaves no right granted.
  if (!CloseAfterRead(db, ok)) return GroupRights{};
  return rights;
}

bool ReadGroupDetails(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                      const std::string& group, GroupDetails* details, std::string* error) {
  *details = GroupDetails{};
  // Cleared first, so that false with an empty error can only mean the group was not found.
  if (error) error->clear();
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) {
    if (error) *error = ReasonOf(db, "无法打开");
    return false;
  }
  bool found = false;
  const bool ok = ForEachLiveRecord(db, [&](bool* readFailed) {
    std::string g, names, passwords, flags;
    if (!ReadFields(db, {{kGroup, &g}})) return !(*readFailed = true);
    if (g != group) return true;
    if (!ReadFields(db, {{kNames, &names}, {kPasswords, &passwords}, {kRightFlags, &flags}}))
      return !(*readFailed = true);
    for (const std::string& f : SplitBarList(flags)) details->rightFlags.push_back(f == "1");
    details->names = SplitBarList(names);
    details->passwordHashes = SplitBarList(passwords);
    found = true;
    return false;
  });
  if (!CloseAfterRead(db, ok)) {
    *details = GroupDetails{};
    if (error) *error = ReasonOf(db, "无法读取");
    return false;
  }
  return found;
}

bool WriteGroupPasswords(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                         uint32_t recordIndex, const std::string& group,
                         const std::string& passwordList) {
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) return false;
  std::string g;
  bool deleted = true;
  // The index comes from an earlier read, and a purge since then may have moved the records. The
  // value is therefore written only after the record proves to exist, to be live and to carry the
  // expected group; the conditions must keep this order.
  const bool written = db.GoTo(recordIndex + 1) && !db.Eof() && db.ReadDeleted(&deleted) &&
                       !deleted && db.ReadText(kGroup, &g) && g == group &&
                       db.SetValue(kPasswords, TableValue(passwordList));
  // Close stands first so that it runs even when nothing was written.
  return db.Close() && written;
}

std::string PasswordElementFor(const OperatorEntry& entry) {
  if (!entry.typed) return entry.storedHash;
  if (entry.newPassword.empty()) return "";
  return HashPassword(entry.newPassword);
}

const char* SaveGroupMessage(SaveGroupResult result) {
  switch (result) {
    case SaveGroupResult::Saved: return "添加成功";
    case SaveGroupResult::BackupFailed: return "备份文件失败，数据不能保存";
    case SaveGroupResult::NoGroup: return "请选择分组";
    case SaveGroupResult::BarRefused: return kBarRefusedText;
    case SaveGroupResult::GroupTooLong: return kGroupTooLongText;
    case SaveGroupResult::NotAppended: return "添加失败";
  }
  return "";
}

// Icon 16 marks a failed operation, 48 a refused input; a missing group and success show none.
int SaveGroupIcon(SaveGroupResult result) {
  switch (result) {
    case SaveGroupResult::BackupFailed:
    case SaveGroupResult::NotAppended: return 16;
    case SaveGroupResult::BarRefused:
    case SaveGroupResult::GroupTooLong: return 48;
    default: return 0;
  }
}

std::vector<TableValue> BuildGroupRecord(const GroupRecordInput& input,
                                         const std::string& reserved) {
  std::vector<std::string> names, passwords;
  // One loop fills both lists, which keeps each password at its operator's position.
  for (const OperatorEntry& e : input.operators) {
    names.push_back(e.name);
    passwords.push_back(PasswordElementFor(e));
  }
  // The values go in by position, so this order must follow the table's fields.
  return {TableValue(input.group),
          TableValue(JoinBarList(names)),
          TableValue(JoinBarList(passwords)),
          TableValue(input.rightNames),
          TableValue(input.rightFlags),
          TableValue::Bytes(reserved),
          TableValue(std::string())};
}

namespace {

bool BackUpOperatorTable(const std::string& programFolder, const std::string& tablePath) {
  const std::string lsk = JoinPath(programFolder, "lsk");
  MakeFolder(lsk);
  const std::string copy = JoinPath(lsk, "lsqx.edb");
  // A folder that could not be made shows up here as a failed copy. The memo's copy is named after
  // the copied table so that the two stay a pair, and a table without a memo file still counts as
  // backed up.
  if (!IsRegularFile(tablePath) || !CopyFileOver(tablePath, copy)) return false;
  const std::string memo = MemoPathOf(tablePath);
  return !IsRegularFile(memo) || CopyFileOver(memo, MemoPathOf(copy));
}

bool InputHoldsBar(const GroupRecordInput& input) {
  if (ContainsBar(input.group)) return true;
  for (const OperatorEntry& e : input.operators) {
    // A name "A|B" would read back as two operators and shift every later password by one.
    if (ContainsBar(e.name)) return true;
    // An untouched row's new password is not stored, so only a typed one is tested.
    if (e.typed && ContainsBar(e.newPassword)) return true;
  }
  return false;
}

}  // namespace

SaveGroupResult SaveGroup(TableDatabase& db, const std::string& programFolder,
                          const std::string& tablePath, const ModuleKeys& keys,
                          const GroupRecordInput& input, const RecordAppender& append,
                          const TablePurger& purge) {
  // The backup comes before the input checks, so even a refused save renews it.
  if (!BackUpOperatorTable(programFolder, tablePath)) return SaveGroupResult::BackupFailed;
  if (input.group.empty()) return SaveGroupResult::NoGroup;
  if (InputHoldsBar(input)) return SaveGroupResult::BarRefused;
  // The size is in bytes, not characters: 30 pass, 31 are refused.
  if (input.group.size() > kGroupFieldWidth) return SaveGroupResult::GroupTooLong;

  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText))
    return SaveGroupResult::NotAppended;
  std::string reserved;
  // A table without records counts as read and leaves the reserved value empty.
  bool readOk = !db.First() || db.Eof() || db.ReadText(kReserved, &reserved);

  std::vector<uint32_t> marked;
  readOk = readOk && ForEachLiveRecord(db, [&](bool* readFailed) {
             std::string g;
             if (!db.ReadText(kGroup, &g)) return !(*readFailed = true);
             if (g == input.group) {
               if (!db.DeleteCurrent()) return !(*readFailed = true);
               // Noted only once the mark has succeeded. Records deleted earlier are never
               // visited, so restoring cannot bring them back.
               marked.push_back(db.RecordNumber());
             }
             return true;
           });
  // Puts the group's earlier records back (and takes back the new one, when there is one).
  auto restore = [&](uint32_t appendedRecord) {
    // Record numbers start at 1, which leaves 0 free to mean that nothing was appended.
    if (appendedRecord != 0 && db.GoTo(appendedRecord)) db.DeleteCurrent();
    for (uint32_t n : marked) {
      if (db.GoTo(n)) db.Undelete();
    }
    db.Close();
    return SaveGroupResult::NotAppended;
  };
  if (!readOk) return restore(0);
  const std::vector<TableValue> record = BuildGroupRecord(input, reserved);
  const bool appended = append ? append(db, record) : db.Append(record);
  if (!appended) return restore(0);
  // Taken before the purge, because restoring needs the new record's number if the purge fails.
  const uint32_t appendedRecord = db.RecordNumber();
  // Until the purge has removed them, the marked records would still stand beside the new one.
  const bool purged = marked.empty() || (purge ? purge(db) : db.Purge());
  if (!purged) return restore(appendedRecord);
  return db.Close() ? SaveGroupResult::Saved : SaveGroupResult::NotAppended;
}

bool LoadCategoryTree(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                      TreeBoxAccess& tree, const std::string& scratchFile, std::string* error) {
  if (error) error->clear();
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) {
    if (error) *error = ReasonOf(db, "无法打开");
    return false;
  }
  const bool filled = FillTreeFromTable(db, tree, tablePath, scratchFile);
  // The reason is fetched before Close can change it.
  if (!filled && error) *error = ReasonOf(db, "无法读取");
  db.Close();
  return filled;
}

bool SaveCategoryTree(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                      std::vector<TreeNodeRecord> items, const std::string& scratchFile) {
  // The list is a copy, so the caller's flags stay as they were. Positions count from 1: three
  // items get 3, 2 and 0. This runs before any writing so that table and scratch file carry the
  // same flags.
  for (size_t k = 0; k < items.size(); ++k) items[k].flag = TreePositionFlag(k + 1, items.size());
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) return false;
  bool ok = db.Empty();
  for (const TreeNodeRecord& it : items) {
    if (!ok) break;
    ok =
        db.AppendBlank() &&
        db.SetFields({{tree_fields::kCaption, TableValue(it.caption)},
                      {tree_fields::kImage, TableValue(static_cast<int>(it.image))},
                      {tree_fields::kSelectedImage, TableValue(static_cast<int>(it.selectedImage))},
                      {tree_fields::kValue, TableValue(static_cast<int>(it.value))},
                      {tree_fields::kFlag, TableValue(static_cast<int>(it.flag))},
                      {tree_fields::kDepth, TableValue(static_cast<int>(it.depth))}});
  }
  // Close runs even after a failed append, and its own failure also makes the result false.
  ok = db.Close() && ok;
  // The scratch file is written even when filling the table failed, and its own outcome does not
  // affect the result.
  if (!scratchFile.empty()) WriteWholeFile(scratchFile, EncodeTreeStream(items), nullptr);
  return ok;
}

}  // namespace kelvra
