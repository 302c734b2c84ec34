// The operator table pswd.edb and the operator-group tree ztfl.edb: one record per operator
// group with "|" lists of operators, password hashes, right names and right flags.
//
// Record fields in order: 分组 (text, 30 bytes: the group's path in the group tree, item texts
// joined by "\"), 姓名, 密码, 名称, 权限 (memo "|" lists), 备用 (byte set, carried over), 单位
// (memo, written empty). 密码 holds one salted hash per operator (core/crypto/password_hash.h); an
// empty element means that operator cannot log in. A table from an earlier installation may hold
// passwords as typed; the login replaces each with its hash (core/operators/login_rules.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/keys.h"
#include "core/table/table_db.h"
#include "core/table/tree_stream.h"

namespace kelvra {

// ---- "|" lists ----
// The elements of a "|" list (an empty text has none; see SplitText).
std::vector<std::string> SplitBarList(std::string_view text);
std::string JoinBarList(const std::vector<std::string>& parts);
// True when the text holds a "|" character (never a trail byte of a two-byte character).
bool ContainsBar(std::string_view text);
// The message with which a group, name or password holding "|" is refused.
constexpr const char* kBarRefusedText = "分组、姓名和密码中不能含有字符“|”";
// The width of 分组; a longer group path would be cut when stored.
constexpr size_t kGroupFieldWidth = 30;
constexpr const char* kGroupTooLongText = "分组路径太长（最多30个字节），不能保存";

// The text a group is listed under at the login: the part after its last "|" (the whole text
// when it holds none).
std::string GroupListCaption(const std::string& group);

// ---- reading ----
// One record of the operator table as the login window keeps it.
struct OperatorGroupRow {
  std::string group;         // 分组
  std::string names;         // 姓名
  std::string passwords;     // 密码
  uint32_t recordIndex = 0;  // the record's place in the table (0 = first record)
};

// The group's rights: right names and, in parallel, whether each is granted.
struct GroupRights {
  std::vector<std::string> names;
  std::vector<bool> flags;
};
// names := 名称 split at "|"; flags := for each element of 权限, whether it is exactly "1".
GroupRights RightsFromLists(std::string_view names, std::string_view flags);

// Every reader of the operator table passes over records marked deleted and fails when a record
// cannot be read (a damaged page or memo block), with the store's reason in db.LastError().

// Opens the operator table with the module's table password and reads every record in table
// order. False (rows empty) when the table cannot be opened or read; the table is closed again.
bool ReadOperatorGroups(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                        std::vector<OperatorGroupRow>* rows);

// The rights of the first record whose 分组 equals `group`; both lists empty when there is none
// or the table cannot be opened or read (every right test then fails).
GroupRights LoadGroupRights(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                            const std::string& group);

// What the operators window shows of one group: its operators, their stored password hashes
// (parallel to the names; an empty one means no login) and its right flags (each "1" or not).
struct GroupDetails {
  std::vector<std::string> names;
  std::vector<std::string> passwordHashes;
  std::vector<bool> rightFlags;
};
// The first record whose 分组 equals `group`; false (details empty) when there is none or the
// table cannot be opened or read. The table is closed again. `error`, when given, is left empty
// when there is no such group and holds the reason when the table could not be opened or read.
bool ReadGroupDetails(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                      const std::string& group, GroupDetails* details,
                      std::string* error = nullptr);

// Replaces 密码 of the record at `recordIndex` (0 = first record) with the "|" list, provided
// that record is still live and belongs to `group`. True only when the value was written and the
// table closed cleanly.
bool WriteGroupPasswords(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                         uint32_t recordIndex, const std::string& group,
                         const std::string& passwordList);

// ---- saving a group ----
// One row of the operators grid: the name and either the stored hash of an untouched row or
// the password newly typed into it.
struct OperatorEntry {
  std::string name;
  std::string storedHash;   // as read from the table
  bool typed = false;       // a new password was typed into the row
  std::string newPassword;  // what was typed (clear text, held only until the save)
};

// The 密码 element of a row: the stored hash when untouched; a fresh hash of what was typed,
// or empty when an empty text was typed (that operator then cannot log in).
std::string PasswordElementFor(const OperatorEntry& entry);

struct GroupRecordInput {
  std::string group;  // SelectedGroupPath
  std::vector<OperatorEntry> operators;
  std::string rightNames;  // 名称 list
  std::string rightFlags;  // 权限 list
};

enum class SaveGroupResult {
  Saved,         // "添加成功"
  BackupFailed,  // "备份文件失败，数据不能保存" (16)
  NoGroup,       // "请选择分组"
  BarRefused,    // kBarRefusedText (48)
  GroupTooLong,  // kGroupTooLongText (48)
  NotAppended,   // "添加失败" (16): the group's earlier records were restored
};
// The message of a result and its icon (0 = none).
const char* SaveGroupMessage(SaveGroupResult result);
int SaveGroupIcon(SaveGroupResult result);

// The record SaveGroup appends, in field order: 分组, 姓名, 密码, 名称, 权限, 备用, 单位 (empty).
// Hashes are made here for rows with a newly typed password.
std::vector<TableValue> BuildGroupRecord(const GroupRecordInput& input,
                                         const std::string& reserved);

// Appends one record (the table database's Append unless a test puts another step in).
using RecordAppender =
    std::function<bool(TableDatabase& db, const std::vector<TableValue>& values)>;

// Removes the records marked deleted (the table database's Purge unless a test puts another
// step in).
using TablePurger = std::function<bool(TableDatabase& db)>;

// Saves one group: copies the table (and its memo) to <program folder>\lsk\lsqx.edb, refuses an
// empty group, a group, name or typed password holding "|", and a group path wider than 分组;
// reads 备用 of the first record, marks every record of the group deleted, appends the new one
// and purges the marked ones. When a read, the append or the purge fails, the marked records
// are put back, a new record is marked deleted again, and the result is NotAppended. The table
// is closed before returning.
SaveGroupResult SaveGroup(TableDatabase& db, const std::string& programFolder,
                          const std::string& tablePath, const ModuleKeys& keys,
                          const GroupRecordInput& input, const RecordAppender& append = {},
                          const TablePurger& purge = {});

// ---- the group tree ----
// Opens the tree table with the module's table password, loads its items into the tree box
// (FillTreeFromTable) and closes it again. False, with the reason in `error` when given, when
// the table cannot be opened or read or the tree box refuses its items.
bool LoadCategoryTree(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                      TreeBoxAccess& tree, const std::string& scratchFile,
                      std::string* error = nullptr);
// Writes the items (in flat tree order; their flags are recomputed from the positions: 3 first,
// 0 last, 2 others) into the tree table, emptied first, and the same items into the scratch
// tree file (not read back by anything). False when the table cannot be opened or written.
bool SaveCategoryTree(TableDatabase& db, const std::string& tablePath, const ModuleKeys& keys,
                      std::vector<TreeNodeRecord> items, const std::string& scratchFile);

}  // namespace kelvra
