#include "core/operators/operator_groups.h"

#include "core/crypto/cipher.h"
#include "core/crypto/password_hash.h"
#include "core/files/atomic_file.h"
#include "core/files/files.h"
#include "core/table/table_open.h"
#include "core/text/text.h"

namespace kelvra {

std::vector<std::string> SplitBarList(std::string_view text) { return SplitText(text, "|"); }

std::string JoinBarList(const std::vector<std::string>& parts) { return JoinText(parts, "|"); }

bool ContainsBar(std::string_view text) { return FindText(text, "|") != std::string::npos; }

std::string GroupListCaption(const std::string& group) {
  size_t bar = FindLastText(group, "|");
  return bar == std::string::npos ? group : group.substr(bar + 1);
}

GroupRights RightsFromLists(std::string_view names, std::string_view flags) {
  GroupRights r;
  r.names = SplitBarList(names);
  for (const std::string& f : SplitBarList(flags)) r.flags.push_back(f == "1");
  return r;
}

bool ReadOperatorGroups(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                        std::vector<OperatorGroupRow>* rows) {
  rows->clear();
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) return false;
  for (db.First(); !db.Eof(); db.Next()) {
    rows->push_back({db.GetText("分组"), db.GetText("姓名"), db.GetText("密码")});
  }
  db.Close();
  return true;
}

GroupRights LoadGroupRights(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                            const std::string& group) {
  GroupRights rights;
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) return rights;
  for (db.First(); !db.Eof(); db.Next()) {
    if (db.GetText("分组") == group) {
      rights = RightsFromLists(db.GetText("名称"), db.GetText("权限"));
      break;
    }
  }
  db.Close();
  return rights;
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
  for (const OperatorEntry& e : input.operators) {
    names.push_back(e.name);
    passwords.push_back(PasswordElementFor(e));
  }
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
  if (!IsRegularFile(tablePath) || !CopyFileOver(tablePath, copy)) return false;
  const std::string memo = MemoPathOf(tablePath);
  return !IsRegularFile(memo) || CopyFileOver(memo, MemoPathOf(copy));
}

bool InputHoldsBar(const GroupRecordInput& input) {
  if (ContainsBar(input.group)) return true;
  for (const OperatorEntry& e : input.operators) {
    if (ContainsBar(e.name)) return true;
    if (e.typed && ContainsBar(e.newPassword)) return true;
  }
  return false;
}

}  // namespace

SaveGroupResult SaveGroup(TableDatabase& db, const std::string& programFolder,
                          const std::string& tablePath, const ModuleKeys& keys,
                          const GroupRecordInput& input, const RecordAppender& append) {
  if (!BackUpOperatorTable(programFolder, tablePath)) return SaveGroupResult::BackupFailed;
  if (input.group.empty()) return SaveGroupResult::NoGroup;
  if (InputHoldsBar(input)) return SaveGroupResult::BarRefused;
  if (input.group.size() > kGroupFieldWidth) return SaveGroupResult::GroupTooLong;

  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText))
    return SaveGroupResult::NotAppended;
  std::string reserved;
  if (db.First() && !db.Eof()) reserved = db.GetText("备用");

  std::vector<uint32_t> marked;
  for (db.First(); !db.Eof(); db.Next()) {
    if (db.GetText("分组") == input.group && !db.IsDeleted()) {
      if (db.DeleteCurrent()) marked.push_back(db.RecordNumber());
    }
  }
  const std::vector<TableValue> record = BuildGroupRecord(input, reserved);
  const bool appended = append ? append(db, record) : db.Append(record);
  if (appended) {
    // The new record stands; the marked ones stay marked even when compacting fails.
    db.Purge();
    return db.Close() ? SaveGroupResult::Saved : SaveGroupResult::NotAppended;
  }
  for (uint32_t n : marked) {
    if (db.GoTo(n)) db.Undelete();
  }
  db.Close();
  return SaveGroupResult::NotAppended;
}

bool SaveCategoryTree(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                      std::vector<TreeNodeRecord> items, const std::string& scratchFile) {
  for (size_t k = 0; k < items.size(); ++k) items[k].flag = TreePositionFlag(k + 1, items.size());
  if (!OpenDataTable(db, tablePath, keys.storedTablePassword, keys.keyText)) return false;
  bool ok = db.Empty();
  for (const TreeNodeRecord& it : items) {
    if (!ok) break;
    ok = db.AppendBlank() &&
         db.SetFields({{"标题", TableValue(it.caption)},
                       {"图片索引", TableValue(static_cast<int>(it.image))},
                       {"选中图片", TableValue(static_cast<int>(it.selectedImage))},
                       {"项目数值", TableValue(static_cast<int>(it.value))},
                       {"标志", TableValue(static_cast<int>(it.flag))},
                       {"层次", TableValue(static_cast<int>(it.depth))}});
  }
  ok = db.Close() && ok;
  if (!scratchFile.empty()) WriteWholeFile(scratchFile, EncodeTreeStream(items), nullptr);
  return ok;
}

}  // namespace kelvra
