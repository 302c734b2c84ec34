#include "personnel/rules/roster_rebuild.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/table/table_io.h"
#include "core/text/ini.h"
#include "core/text/text.h"

namespace kelvra::personnel {

namespace {

std::string NotePath(const RosterFiles& f) { return f.RosterPath() + ".rebuild"; }
std::string StagedTable(const RosterFiles& f) { return f.RosterPath() + ".next"; }
std::string StagedMemo(const RosterFiles& f) { return MemoPathOf(f.RosterPath()) + ".next"; }

RebuildOutcome Failed(std::string reason, std::string storeError = {}) {
  RebuildOutcome out;
  out.reason = std::move(reason);
  out.storeError = std::move(storeError);
  return out;
}

// Copies a file through the table store's own file calls (so a crash test can stop it there).
bool CopyTableFile(const std::string& from, const std::string& to) {
  std::string bytes;
  if (!TableReadWholeFile(from, &bytes)) return false;
  return TableWriteFileAtomic(to, bytes);
}

// One person's values in the new field order; "" or the reason a value cannot travel.
std::string CarryValues(TableDatabase& db, const std::vector<FieldDef>& target,
                        std::vector<TableValue>* values) {
  values->clear();
  for (const FieldDef& f : target) {
    int from = db.FieldPosition(f.name);
    if (from == 0) {
      values->emplace_back();
      continue;
    }
    FieldType had = db.FieldTypeOf(from);
    std::string who = "档案编号“" + db.GetText("档案编号") + "”的“" + f.name + "”";
    switch (f.type) {
      case FieldType::DateTime: {
        if (had == FieldType::DateTime) {
          values->push_back(TableValue::Date(db.GetDate(from)));
          break;
        }
        std::string text = TrimText(RosterFieldText(db, from));
        DateValue d = kEmptyDate;
        if (text.empty()) {
          values->emplace_back();
        } else if (TextToDate(text, &d)) {
          values->push_back(TableValue::Date(d));
        } else {
          return who + "内容“" + text + "”不是日期，不能改为日期型";
        }
        break;
      }
      case FieldType::Text: {
        std::string text = RosterFieldText(db, from);
        if (text.size() > size_t(f.width))
          return who + "内容长度为" + std::to_string(text.size()) + "，超过新的栏目长度" +
                 std::to_string(f.width);
        values->push_back(TableValue(std::move(text)));
        break;
      }
      case FieldType::Double:
      case FieldType::Single:
      case FieldType::Integer: values->push_back(TableValue(db.GetNumber(from))); break;
      default: values->push_back(TableValue(RosterFieldText(db, from))); break;
    }
  }
  return {};
}

// Writes the three design keys into the layout ini in one replace.
bool WriteDesignKeys(const RosterFiles& files, const std::string& note) {
  std::string content;
  if (TableFileExists(files.LayoutIniPath()) &&
      !TableReadWholeFile(files.LayoutIniPath(), &content))
    return false;
  for (const char* key : {kDesignListKey, kClauseListKey, kFieldTableKey}) {
    std::string value = IniLookup(note, kDesignSection, key, "");
    if (!IniUpdate(&content, kDesignSection, key, value)) return false;
  }
  return TableWriteFileAtomic(files.LayoutIniPath(), content);
}

}  // namespace

bool FinishRosterRebuild(const RosterFiles& files) {
  std::string note;
  if (!TableFileExists(NotePath(files))) {
    // A rebuild stopped before its note: the roster is the old one; drop what it staged.
    TableRemoveFile(StagedTable(files));
    TableRemoveFile(StagedMemo(files));
    return true;
  }
  if (!TableReadWholeFile(NotePath(files), &note)) return false;
  // Nothing has opened the roster since the note was written, so no log of it can be pending.
  TableRemoveFile(files.RosterPath() + ".wal");
  if (TableFileExists(StagedMemo(files)) &&
      !TableRenameReplace(StagedMemo(files), MemoPathOf(files.RosterPath())))
    return false;
  if (TableFileExists(StagedTable(files)) &&
      !TableRenameReplace(StagedTable(files), files.RosterPath()))
    return false;
  TableSyncFolderOf(files.RosterPath());
  if (!WriteDesignKeys(files, note)) return false;
  return TableRemoveFile(NotePath(files));
}

RebuildOutcome RebuildRosterTable(TableDatabase& db, const RosterFiles& files,
                                  const std::vector<DesignRow>& rows,
                                  const std::vector<std::string>& clauses) {
  std::string bad = ValidateDesign(rows, clauses);
  if (!bad.empty()) return Failed(bad);
  if (!FinishRosterRebuild(files)) return Failed("上次未完成的栏目保存无法完成");

  std::vector<FieldDef> fields = RosterFieldsOf(rows, clauses);
  std::string fieldTableText = BuildFieldTableText(rows, clauses);
  const std::string newPath = files.RebuildPath();
  MakeFolderPath(files.HistoryFolder());
  db.CloseAll();
  if (!db.CreateTable(newPath, fields)) return Failed("", db.LastError());

  std::string password;
  if (!files.Password(&password)) return Failed("无法取得数据表密码");
  bool given = db.Open(newPath) && db.SetPassword(password) && db.Close();
  WipeText(&password);
  if (!given) {
    std::string err = db.LastError();
    db.CloseAll();
    return Failed("", err);
  }

  // Carry every person over, field by field by name.
  uint32_t carried = 0;
  const bool hadRoster = FileExists(files.RosterPath());
  if (hadRoster) {
    if (!files.Open(db, files.RosterPath())) {
      std::string err = db.LastError();
      db.CloseAll();
      return Failed("花名册无法打开", err);
    }
    if (!files.Open(db, newPath)) {
      std::string err = db.LastError();
      db.CloseAll();
      return Failed("", err);
    }
    std::vector<TableValue> values;
    db.Select(files.RosterPath());
    for (db.First(); !db.Eof(); db.Next()) {
      if (db.IsDeleted()) continue;
      std::string problem = CarryValues(db, fields, &values);
      if (!problem.empty()) {
        db.CloseAll();
        return Failed(problem);
      }
      if (!db.Select(newPath) || !db.Append(values)) {
        std::string err = db.LastError();
        db.CloseAll();
        return Failed("", err);
      }
      ++carried;
      db.Select(files.RosterPath());
    }
    bool closed = db.Select(newPath) && db.Close();
    std::string err = db.LastError();
    db.CloseAll();
    if (!closed) return Failed("", err);
  }

  // The new table must open and hold every person before it may replace the roster.
  if (!files.Open(db, newPath)) {
    std::string err = db.LastError();
    db.CloseAll();
    return Failed("", err);
  }
  uint32_t counted = db.RecordCount();
  db.CloseAll();
  if (counted != carried)
    return Failed("新表记录数" + std::to_string(counted) + "与原表" + std::to_string(carried) +
                  "不符");

  // Stage both files beside the roster, then commit by writing the note.
  if (!CopyTableFile(newPath, StagedTable(files)) ||
      !CopyTableFile(MemoPathOf(newPath), StagedMemo(files))) {
    FinishRosterRebuild(files);
    return Failed("无法写入花名册文件夹");
  }
  std::string note;
  IniUpdate(&note, kDesignSection, kDesignListKey, BuildFieldDesignList(rows));
  IniUpdate(&note, kDesignSection, kClauseListKey, BuildClauseList(clauses));
  IniUpdate(&note, kDesignSection, kFieldTableKey, fieldTableText);
  if (!TableWriteFileAtomic(NotePath(files), note)) {
    FinishRosterRebuild(files);
    return Failed("无法写入花名册文件夹");
  }
  if (!FinishRosterRebuild(files)) return Failed("花名册替换未完成，下次打开时将继续");

  RebuildOutcome out;
  out.ok = true;
  out.carried = carried;
  out.fieldTable = ParseFieldTable(fieldTableText);
  return out;
}

}  // namespace kelvra::personnel
