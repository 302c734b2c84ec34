/*
 * Matches and renames department paths, and builds, loads and saves tree tables. A save stages a
 * new tree table and, when renames exist, a renamed roster copy, and commits them only after both
 * are built and checked. One TableDatabase serves every step in turn, so tables are closed before
 * the next step needs it.
 */
#include "personnel/rules/departments.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/table/schema_catalogue.h"
#include "core/text/text.h"
#include "personnel/rules/table_failure.h"
#include "personnel/rules/table_swap.h"

namespace kelvra::personnel {

bool DepartmentPathMatches(std::string_view value, std::string_view path) {
  if (value == path) return true;
  if (value.size() <= path.size() || value.substr(0, path.size()) != path) return false;
  // The byte after the path must be a separator that starts a character of its own.
  return value[path.size()] == '\\' && FindText(value.substr(path.size()), "\\") == 0;
}

std::string RenamedDepartment(std::string_view value, std::string_view from, std::string_view to) {
  if (!DepartmentPathMatches(value, from)) return std::string(value);
  // The tail after `from` is kept: with "A\B" renamed to "A\C", "A\B\D" becomes "A\C\D", and "A\B"
  // itself has an empty tail and becomes "A\C".
  return std::string(to) + std::string(value.substr(from.size()));
}

std::string CheckDepartmentName(std::string_view name, const std::vector<std::string>& siblings) {
  std::string trimmed = TrimText(name);
  if (trimmed.empty()) return "部门名称不能为空";
  if (FindText(name, "\\") != std::string_view::npos) return "部门名称不能含有“\\”";
  // The limit counts bytes: 50 of them are 25 Chinese characters at two bytes each.
  if (name.size() > 50) return "部门名称太长（最多25个汉字）";
  for (const std::string& s : siblings)
    if (s == name) return "同一级已有部门“" + std::string(name) + "”，请换一个名称";
  return {};
}

std::string BuildTreeTable(TableDatabase& db, const RosterFiles& files, const std::string& path,
                           const std::vector<TreeNodeRecord>& items) {
  // The layout comes from the rsbm entry whatever the path is, so the optional value tree built
  // through here has the same fields.
  const TableSchema* schema = FindTableSchema("rsbm");
  db.CloseAll();
  if (!schema || !db.CreateTable(path, schema->fields)) return TableFailure("无法建立临时表", db);
  std::string password;
  if (!files.Password(&password)) return "无法取得数据表密码";
  bool given = db.Open(path) && db.SetPassword(password);
  // The password is wiped before the result is looked at, so the error return below does not leave
  // it behind either.
  WipeText(&password);
  if (!given) return TableFailure("无法建立临时表", db);
  for (size_t k = 0; k < items.size(); ++k) {
    const TreeNodeRecord& t = items[k];
    if (!db.Append({t.caption, t.image, t.selectedImage, t.value,
                    TreePositionFlag(k + 1, items.size()), t.depth}))
      return TableFailure("无法写入临时表", db);
  }
  if (!db.Close()) return TableFailure("无法写入临时表", db);
  // Reopening goes through files.Open, as LoadTreeTable does, so a table that could not be read
  // later is refused before it replaces anything.
  if (!files.Open(db, path)) return TableFailure("临时表无法打开", db);
  uint32_t n = db.RecordCount();
  db.CloseAll();
  if (n != items.size()) return "临时表记录数不符";
  return {};
}

std::string LoadTreeTable(TableDatabase& db, const RosterFiles& files, const std::string& path,
                          std::vector<TreeNodeRecord>* items) {
  items->clear();
  if (!IsRegularFile(path)) return {};
  // The store's own reason where it gives one ("第2页已损坏").
  auto reason = [&db](const char* fallback) {
    // The reason is copied before CloseAll, so closing cannot change what is reported.
    std::string r = db.LastError().empty() ? std::string(fallback) : db.LastError();
    db.CloseAll();
    return r;
  };
  if (!files.Open(db, path)) return reason("无法打开");
  if (!ReadTreeTable(db, path, items)) return reason("无法读取");
  db.CloseAll();
  return {};
}

std::string SaveDepartmentTree(TableDatabase& db, const RosterFiles& files,
                               const std::vector<TreeNodeRecord>& items,
                               const std::vector<DepartmentRename>& renames) {
  db.CloseAll();
  HrFolderChange change(files, kDepartmentOperation);
  std::string error, tree;
  if (!change.Begin(&error) || !change.StageTable("rsbm.edb", &tree, &error)) return error;
  std::string bad = BuildTreeTable(db, files, tree, items);
  if (!bad.empty()) return bad;

  if (!renames.empty() && IsRegularFile(files.RosterPath())) {
    std::string roster;
    if (!change.StageTable("hmc.edb", &roster, &error)) return error;
    if (!files.Open(db, files.RosterPath())) return TableFailure("花名册无法打开", db);
    // Counts the records not marked deleted; the copy must hold exactly this many before it may
    // replace the roster.
    uint32_t people = 0;
    for (db.First(); !db.Eof(); db.Next())
      if (!db.IsDeleted()) ++people;
    if (!db.CopyInto(roster)) return TableFailure("无法复制花名册", db);
    db.CloseAll();
    if (!files.Open(db, roster)) return TableFailure("花名册副本无法打开", db);
    for (db.First(); !db.Eof(); db.Next()) {
      std::string value = db.GetText("部门");
      std::string renamed = value;
      // Each rename works on the result of the one before: "A" to "B", then "B\X" to "B\Y", turns
      // "A\X" into "B\Y". In the other order it would end as "B\X".
      for (const DepartmentRename& r : renames) renamed = RenamedDepartment(renamed, r.from, r.to);
      if (renamed != value && !db.SetValue("部门", TableValue(renamed)))
        return TableFailure("无法改写部门", db);
    }
    if (db.RecordCount() != people || !db.Close()) return TableFailure("花名册副本不完整", db);
    // The copy has to be closed before Commit puts it in the roster's place.
    db.CloseAll();
  }
  if (!change.Commit(&error)) return error;
  return {};
}

}  // namespace kelvra::personnel
