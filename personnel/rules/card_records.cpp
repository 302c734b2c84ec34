#include "personnel/rules/card_records.h"

#include "core/table/text_fit.h"
#include "personnel/rules/table_failure.h"

namespace kelvra::personnel {

namespace {

// The values in the open table's field order, for one record write.
std::vector<std::pair<std::string, TableValue>> TableValues(TableDatabase& db,
                                                            const CardFieldValues& values) {
  std::vector<std::pair<std::string, TableValue>> out;
  for (const auto& [name, text] : values)
    if (db.FieldPosition(name) > 0) out.push_back({name, TableValue(text)});
  return out;
}

std::vector<TableValue> RecordValues(TableDatabase& db, const CardFieldValues& values) {
  std::vector<TableValue> record(static_cast<size_t>(db.FieldCount()));
  for (const auto& [name, text] : values) {
    const int at = db.FieldPosition(name);
    if (at > 0) record[static_cast<size_t>(at - 1)] = TableValue(text);
  }
  return record;
}

// Whether a record other than `except` (0 for none) holds the number.
bool NumberHeldElsewhere(TableDatabase& db, const std::string& number, uint32_t except) {
  db.First();
  while (db.FindNext(TableCondition::Text(kNumberField, number))) {
    if (db.RecordNumber() != except) return true;
    if (!db.Next()) break;
  }
  return false;
}

// In the query view the query result takes the same values: its own text fields are checked too
// before anything is written, so that a refusal leaves both tables as they were. The roster, open
// and current before, is current again afterwards; a refusal closes every table. "" or why not.
std::string QueryResultRefuses(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                               const CardFieldValues& values) {
  if (viewMode != RosterView::kQueryResult) return "";
  if (!files.Open(db, files.QueryResultPath())) return TableFailure("查询结果无法打开", db);
  std::string bad = OverlongTextMessage(db, TableValues(db, values));
  db.Close();
  if (bad.empty() && !db.Select(files.RosterPath())) return TableFailure("花名册无法打开", db);
  if (!bad.empty()) db.CloseAll();
  return bad;
}

uint32_t FindNumber(TableDatabase& db, const std::string& number) {
  db.First();
  return db.FindNext(TableCondition::Text(kNumberField, number)) ? db.RecordNumber() : 0;
}

// After a write reported failing: whether the record at `record` (0: the last one) holds the
// values all the same (the store keeps whole records; a late step of the write may fail after the
// record itself went down). The tables are closed afterwards.
bool WriteLanded(TableDatabase& db, const RosterFiles& files, const std::string& path,
                 uint32_t record, uint32_t expectedCount, const CardFieldValues& values) {
  db.CloseAll();
  if (!files.Open(db, path)) return false;
  bool landed = db.RecordCount() == expectedCount;
  if (landed) landed = db.GoTo(record == 0 ? db.RecordCount() : record);
  for (const auto& [name, text] : values) {
    if (!landed) break;
    const int at = db.FieldPosition(name);
    if (at <= 0) continue;
    const FieldType type = db.FieldTypeOf(at);
    if (type == FieldType::Text || type == FieldType::Memo) landed = db.GetText(at) == text;
  }
  db.CloseAll();
  return landed;
}

}  // namespace

std::string NumberOf(const CardFieldValues& values) {
  for (const auto& [name, text] : values)
    if (name == kNumberField) return text;
  return "";
}

std::vector<FieldDef> RosterFieldDefs(TableDatabase& db, const RosterFiles& files) {
  std::vector<FieldDef> fields;
  if (!files.Open(db, files.RosterPath())) return fields;
  for (int f = 1; f <= db.FieldCount(); ++f)
    fields.push_back({db.FieldName(f), db.FieldTypeOf(f), db.FieldWidth(f), 0});
  db.Close();
  return fields;
}

bool ReadPersonTexts(TableDatabase& db, const RosterFiles& files, const std::string& path,
                     uint32_t record, PersonTexts* person) {
  if (!files.Open(db, path)) return false;
  const bool there = record >= 1 && record <= db.RecordCount() && db.GoTo(record);
  if (there) {
    person->clear();
    for (int f = 1; f <= db.FieldCount(); ++f) (*person)[db.FieldName(f)] = RosterFieldText(db, f);
  }
  db.Close();
  return there;
}

std::string AddCardPerson(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                          const CardFieldValues& values) {
  const std::string number = NumberOf(values);
  if (!files.Open(db, files.RosterPath())) return TableFailure("花名册无法打开", db);
  // Every typed text against its designed field before anything is written.
  if (std::string tooLong = OverlongTextMessage(db, TableValues(db, values)); !tooLong.empty()) {
    db.Close();
    return tooLong;
  }
  if (FindNumber(db, number) != 0) {
    db.Close();
    return kDuplicateNumberText;
  }
  if (std::string bad = QueryResultRefuses(db, files, viewMode, values); !bad.empty()) return bad;
  const uint32_t count = db.RecordCount();
  const bool appended = db.Append(RecordValues(db, values));
  // A text the store had to cut is a failed save, never a quiet success.
  const std::string cut = appended ? CutTextsMessage(db) : "";
  if (!appended || !db.Close()) {
    std::string bad = TableFailure("保存失败", db);
    if (!WriteLanded(db, files, files.RosterPath(), 0, count + 1, values)) return bad;
  }
  if (!cut.empty()) return "保存失败：" + cut;
  if (viewMode == RosterView::kQueryResult) {
    if (!files.Open(db, files.QueryResultPath())) return TableFailure("查询结果无法打开", db);
    const bool added = db.Append(RecordValues(db, values));
    const std::string queryCut = added ? CutTextsMessage(db) : "";
    if (!added || !db.Close()) return TableFailure("查询结果保存失败", db);
    if (!queryCut.empty()) return "查询结果保存失败：" + queryCut;
  }
  return "";
}

std::string ModifyCardPerson(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                             int queryRow, const std::string& number,
                             const CardFieldValues& values) {
  if (!files.Open(db, files.RosterPath())) return TableFailure("花名册无法打开", db);
  const uint32_t record = number.empty() ? 0 : FindNumber(db, number);
  if (record == 0) {
    db.Close();
    return kNotSavedText;
  }
  // Every typed text against its designed field before anything is written.
  if (std::string tooLong = OverlongTextMessage(db, TableValues(db, values)); !tooLong.empty()) {
    db.Close();
    return tooLong;
  }
  const std::string newNumber = NumberOf(values);
  if (newNumber != number && NumberHeldElsewhere(db, newNumber, record)) {
    db.Close();
    return kDuplicateNumberText;
  }
  if (std::string bad = QueryResultRefuses(db, files, viewMode, values); !bad.empty()) return bad;
  const uint32_t count = db.RecordCount();
  const bool written = db.GoTo(record) && db.SetFields(TableValues(db, values));
  // A text the store had to cut is a failed save, never a quiet success.
  const std::string cut = written ? CutTextsMessage(db) : "";
  if (!written || !db.Close()) {
    std::string bad = TableFailure("修改失败", db);
    if (!WriteLanded(db, files, files.RosterPath(), record, count, values)) return bad;
  }
  if (!cut.empty()) return "修改失败：" + cut;
  if (viewMode == RosterView::kQueryResult) {
    // The query-result record of the same person: the row the roster shows when it holds the
    // number, else the record that does (none: the person is not in this result).
    if (!files.Open(db, files.QueryResultPath())) return TableFailure("查询结果无法打开", db);
    uint32_t row = static_cast<uint32_t>(queryRow + 1);
    std::string held;
    if (queryRow < 0 || row > db.RecordCount() || !db.GoTo(row) ||
        !db.ReadText(kNumberField, &held) || held != number)
      row = FindNumber(db, number);
    if (row == 0 || !db.GoTo(row)) {
      db.Close();
      return "";
    }
    const bool changed = db.SetFields(TableValues(db, values));
    const std::string queryCut = changed ? CutTextsMessage(db) : "";
    if (!changed || !db.Close()) return TableFailure("查询结果修改失败", db);
    if (!queryCut.empty()) return "查询结果修改失败：" + queryCut;
  }
  return "";
}

std::string DeleteCardPerson(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                             const std::string& number) {
  if (number.empty()) return "";
  auto deleteIn = [&](const std::string& path, const char* what) -> std::string {
    if (!files.Open(db, path)) return TableFailure(std::string(what) + "无法打开", db);
    if (db.RecordCount() == 0) {
      db.Close();
      return "";
    }
    db.DeleteMatching(TableCondition::Text(kNumberField, number));
    if (!db.Purge() || !db.Close()) return TableFailure("删除失败", db);
    return "";
  };
  std::string bad = deleteIn(files.RosterPath(), "花名册");
  if (bad.empty() && viewMode == RosterView::kQueryResult) bad = deleteIn(files.QueryResultPath(), "查询结果");
  return bad;
}

}  // namespace kelvra::personnel
