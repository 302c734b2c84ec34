#include "personnel/rules/roster_rebuild.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/text/text.h"
#include "personnel/rules/table_swap.h"

namespace kelvra::personnel {

namespace {

RebuildOutcome Failed(std::string reason, std::string storeError = {}) {
  RebuildOutcome out;
  out.reason = std::move(reason);
  out.storeError = std::move(storeError);
  return out;
}

// Where each field of the new design comes from in the old roster: its position there (0: a new
// field, left empty) and its type there. Looked up once, not for every person.
struct Source {
  int from = 0;
  FieldType had = FieldType::Text;
};
std::vector<Source> SourcesOf(TableDatabase& db, const std::vector<FieldDef>& target) {
  std::vector<Source> sources;
  sources.reserve(target.size());
  for (const FieldDef& f : target) {
    Source s;
    s.from = db.FieldPosition(f.name);
    if (s.from != 0) s.had = db.FieldTypeOf(s.from);
    sources.push_back(s);
  }
  return sources;
}

// One person's values in the new field order; "" or the reason a value cannot travel.
std::string CarryValues(TableDatabase& db, const std::vector<FieldDef>& target,
                        const std::vector<Source>& sources, std::vector<TableValue>* values) {
  values->clear();
  auto who = [&](const FieldDef& f) {
    return "档案编号“" + db.GetText("档案编号") + "”的“" + f.name + "”";
  };
  for (size_t k = 0; k < target.size(); ++k) {
    const FieldDef& f = target[k];
    const int from = sources[k].from;
    if (from == 0) {
      values->emplace_back();
      continue;
    }
    switch (f.type) {
      case FieldType::DateTime: {
        if (sources[k].had == FieldType::DateTime) {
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
          return who(f) + "内容“" + text + "”不是日期，不能改为日期型";
        }
        break;
      }
      case FieldType::Text: {
        std::string text = RosterFieldText(db, from);
        if (text.size() > size_t(f.width))
          return who(f) + "内容长度为" + std::to_string(text.size()) + "，超过新的栏目长度" +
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

}  // namespace

RebuildOutcome RebuildRosterTable(TableDatabase& db, const RosterFiles& files,
                                  const std::vector<DesignRow>& rows,
                                  const std::vector<std::string>& clauses) {
  std::string bad = ValidateDesign(rows, clauses);
  if (!bad.empty()) return Failed(bad);

  std::vector<FieldDef> fields = RosterFieldsOf(rows, clauses);
  std::string fieldTableText = BuildFieldTableText(rows, clauses);
  db.CloseAll();
  // The new roster is built beside the old one, where nothing of an earlier run is left.
  HrFolderChange change(files, kFieldDesignOperation);
  std::string error, newPath;
  if (!change.Begin(&error) || !change.StageTable("hmc.edb", &newPath, &error))
    return Failed(error);
  // On every way out below, the change (and what it staged) is dropped once the tables are
  // closed: the store lets go of the staged table first.
  auto storeFailed = [&](std::string reason = {}) {
    std::string err = db.LastError();
    db.CloseAll();
    return Failed(std::move(reason), err);
  };
  if (!db.CreateTable(newPath, fields)) return storeFailed();

  std::string password;
  if (!files.Password(&password)) return Failed("无法取得数据表密码");
  bool given = db.Open(newPath) && db.SetPassword(password) && db.Close();
  WipeText(&password);
  if (!given) return storeFailed();

  // Carry every person over, field by field by name (the positions found once).
  uint32_t carried = 0;
  const bool hadRoster = IsRegularFile(files.RosterPath());
  if (hadRoster) {
    if (!files.Open(db, files.RosterPath())) return storeFailed("花名册无法打开");
    if (!files.Open(db, newPath)) return storeFailed();
    std::vector<TableValue> values;
    db.Select(files.RosterPath());
    const std::vector<Source> sources = SourcesOf(db, fields);
    for (db.First(); !db.Eof(); db.Next()) {
      if (db.IsDeleted()) continue;
      std::string problem = CarryValues(db, fields, sources, &values);
      if (!problem.empty()) {
        db.CloseAll();
        return Failed(problem);
      }
      if (!db.Select(newPath) || !db.Append(values)) return storeFailed();
      ++carried;
      db.Select(files.RosterPath());
    }
    bool closed = db.Select(newPath) && db.Close();
    if (!closed) return storeFailed();
    db.CloseAll();
  }

  // The new table must open and hold every person before it may replace the roster.
  if (!files.Open(db, newPath)) return storeFailed();
  uint32_t counted = db.RecordCount();
  db.CloseAll();
  if (counted != carried)
    return Failed("新表记录数" + std::to_string(counted) + "与原表" + std::to_string(carried) +
                  "不符");

  // Both files replace the roster together with the layout ini that holds the design's keys.
  if (!change.StageIni("dycc.ini",
                       {{kDesignSection, kDesignListKey, BuildFieldDesignList(rows)},
                        {kDesignSection, kClauseListKey, BuildClauseList(clauses)},
                        {kDesignSection, kFieldTableKey, fieldTableText}},
                       &error) ||
      !change.Commit(&error))
    return Failed(error);

  RebuildOutcome out;
  out.ok = true;
  out.carried = carried;
  out.fieldTable = ParseFieldTable(fieldTableText);
  return out;
}

}  // namespace kelvra::personnel
