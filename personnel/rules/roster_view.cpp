/*
 * Supplies the roster window with its data and carries out its deletes. The column list comes from
 * the layout ini, checked against the roster's real fields; ReadRosterRows then turns a table into
 * text rows following that list. Heading functions split the query description back into object
 * and range. Deletes find a record by counting undeleted records, just as the row reader does, so
 * a row number fits both as long as the table has not changed in between.
 */
#include "personnel/rules/roster_view.h"

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/text/text.h"
#include "personnel/rules/table_failure.h"
#include "report/model/report_page_settings.h"

namespace kelvra::personnel {

// A function-local static: it is built on the first call, and every caller gets the same object.
RosterState& PersonnelState() {
  static RosterState state;
  return state;
}

std::string RosterSourceOf(const RosterFiles& files, RosterView viewMode) {
  return viewMode == RosterView::kQueryResult ? files.QueryResultPath() : files.RosterPath();
}

FieldTable LoadFieldTable(TableDatabase& db, const RosterFiles& files) {
  std::string text = ReadIniText(files.LayoutIniPath(), kDesignSection, kFieldTableKey, "");
  FieldTable table = ParseFieldTable(text);
  // Stays empty when the roster cannot be opened. The stored list is then returned unchecked and
  // the ini is not rewritten, so a roster that is briefly unavailable does not cost the user the
  // saved columns.
  std::vector<FieldDef> fields;
  if (files.Open(db, files.RosterPath())) {
    for (int f = 1; f <= db.FieldCount(); ++f)
      fields.push_back({db.FieldName(f), db.FieldTypeOf(f), db.FieldWidth(f), 0});
  }
  db.CloseAll();
  // Blank stored text is tested on its own, so it leads to a derived list whatever
  // FieldTableMatches says of an empty table.
  if (fields.empty() || (!TrimText(text).empty() && FieldTableMatches(table, fields))) return table;
  text = DeriveFieldTableText(fields);
  WriteIniText(files.LayoutIniPath(), kDesignSection, kFieldTableKey, text);
  return ParseFieldTable(text);
}

std::vector<std::string> LoadRosterPageSettings(const RosterFiles& files) {
  return PageSettingsOrDefault(ReadIniText(files.LayoutIniPath(), kRosterCaption, kMarginKey, ""));
}

std::vector<std::vector<std::string>> ReadRosterRows(TableDatabase& db, const RosterFiles& files,
                                                     const std::string& path,
                                                     const FieldTable& table, std::string* error,
                                                     const std::vector<bool>* only) {
  std::vector<std::vector<std::string>> rows;
  // Drops the rows read so far, so a failure halfway gives an empty list and not a partial one.
  // The reason is copied out before the tables are closed.
  auto fail = [&](const std::string& why) {
    rows.clear();
    if (error) *error = why;
    db.CloseAll();
    return rows;
  };
  if (error) error->clear();
  if (!IsRegularFile(path)) return fail("找不到" + path);
  if (!files.Open(db, path)) return fail(db.LastError().empty() ? "无法打开" : db.LastError());
  std::vector<int> positions;
  // Position 0 stands for a column that is not wanted or not in the table; its cell becomes an
  // empty string, so each row keeps the width of `table`. With flags true, false, the second
  // column gets 0. Columns beyond the end of `only` count as not wanted.
  for (size_t i = 0; i < table.size(); ++i)
    positions.push_back(!only || (i < only->size() && (*only)[i]) ? db.FieldPosition(table[i].name)
                                                                  : 0);
  for (db.First(); !db.Eof(); db.Next()) {
    // The record is loaded whole here: a damaged page fails the read instead of giving blanks.
    bool deleted = false;
    if (!db.ReadDeleted(&deleted)) return fail(db.LastError());
    if (deleted) continue;
    std::vector<std::string> row;
    row.reserve(positions.size());
    for (int p : positions) row.push_back(p ? RosterFieldText(db, p) : std::string());
    rows.push_back(std::move(row));
  }
  db.CloseAll();
  return rows;
}

namespace {
// The description split at "：", an empty last part kept.
std::vector<std::string> QueryParts(std::string_view query) {
  std::vector<std::string> parts = SplitText(query, "：");
  // A query for an empty value, such as "部门：", thus still gives two parts and gets its headings.
  if (!query.empty() && EndsWithText(query, "：")) parts.emplace_back();
  return parts;
}
}  // namespace

std::string CountText(size_t people) { return "共" + std::to_string(people) + "人"; }

ReportHeadings RosterHeadings(std::string_view title, std::string_view query,
                              std::string_view count) {
  ReportHeadings h;
  h.main = std::string(title);
  std::vector<std::string> parts = QueryParts(query);
  // Exactly two parts are needed; otherwise just the title is set. "部门：A" with "共3人" gives left "A
  // 共3人" and right "查询对象：部门".
  if (parts.size() == 2) {
    h.sub = "范围查询结果";
    h.left = parts[1] + "     " + std::string(count);
    h.right = "查询对象：" + parts[0];
  }
  return h;
}

ReportHeadings QueryPrintHeadings(std::string_view title, std::string_view query,
                                  std::string_view count) {
  ReportHeadings h;
  h.main = std::string(title);
  std::vector<std::string> parts = QueryParts(query);
  // Here the object goes left with the count and the range goes right: "部门：A" with "共3人" gives
  // "对象：部门/人数：共3人" and "范围：A".
  if (parts.size() == 2) {
    h.sub = "范围查询结果";
    h.left = "对象：" + parts[0] + "/人数：" + std::string(count);
    h.right = "范围：" + parts[1];
  }
  return h;
}

namespace {

// Makes the row-th (from 0) record that is not marked deleted current.
bool GoToRow(TableDatabase& db, int row) {
  // Starts at -1 so that the first undeleted record becomes row 0. With A, a deleted B, then C,
  // row 1 is C. A negative row or one past the end matches nothing and gives false.
  int k = -1;
  for (db.First(); !db.Eof(); db.Next())
    if (!db.IsDeleted() && ++k == row) return true;
  return false;
}

}  // namespace

std::string DeleteRosterPerson(TableDatabase& db, const RosterFiles& files,
                               const std::string& number) {
  if (!files.Open(db, files.RosterPath())) return TableFailure("花名册无法打开", db);
  db.DeleteMatching(TableCondition::Text("档案编号", number));
  // Also reached when no record has the number, so deleting an absent person counts as success if
  // purge and close succeed.
  if (!db.Purge() || !db.Close()) return TableFailure("删除失败", db);
  return {};
}

std::string DeleteRosterRow(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                            int row) {
  if (viewMode == RosterView::kQueryResult) {
    if (!files.Open(db, files.QueryResultPath())) return TableFailure("查询结果无法打开", db);
    if (!GoToRow(db, row)) return TableFailure("没有这一行", db);
    // Read while the record is still current; after the delete and purge it could no longer be
    // found from the row.
    std::string number = db.GetText("档案编号");
    if (!db.DeleteCurrent() || !db.Purge() || !db.Close()) return TableFailure("删除失败", db);
    // The roster is touched only after the result table has been purged and closed, and its
    // outcome becomes the outcome of the whole delete.
    return DeleteRosterPerson(db, files, number);
  }
  if (!files.Open(db, files.RosterPath())) return TableFailure("花名册无法打开", db);
  if (!GoToRow(db, row)) return TableFailure("没有这一行", db);
  if (!db.DeleteCurrent() || !db.Purge() || !db.Close()) return TableFailure("删除失败", db);
  return {};
}

// `rowCount` is the count after the delete. Deleting row 4 of 5 leaves 4 rows and selects 3;
// deleting row 2 keeps 2, now the next person.
int RowAfterDelete(int row, int rowCount) {
  if (rowCount <= 0) return -1;
  return row < rowCount ? row : rowCount - 1;
}

}  // namespace kelvra::personnel
