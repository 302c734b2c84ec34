/*
 * Turns a query into a record filter and lets the table store copy the matching roster records
 * into the result table. The field's position and type are looked up once, before the copy, and
 * the filter captures them with the query's values. Each function that opens the roster closes the
 * tables again on success and on failure, so callers get plain values and no open table.
 */
#include "personnel/rules/roster_query.h"

#include <cmath>

#include "core/files/files.h"
#include "personnel/rules/departments.h"

namespace kelvra::personnel {

// The full-width colon is what the report headings later split this text at, so the separator here
// and there must stay the same.
std::string QueryDescription(const RosterQuery& q) {
  switch (q.kind) {
    case RosterQuery::Kind::kText: return q.field + "：" + q.value;
    case RosterQuery::Kind::kDate:
      return q.field + "：" + DateToText(q.from) + "-" + DateToText(q.to);
    case RosterQuery::Kind::kDepartment: return "部门：" + q.value;
  }
  return {};
}

QueryOutcome RunRosterQuery(TableDatabase& db, const RosterFiles& files, const RosterQuery& q) {
  QueryOutcome out;
  MakeFolderPath(files.HistoryFolder());
  if (!files.Open(db, files.RosterPath())) {
    // The error text is taken before CloseAll, so it does not depend on what closing leaves in the
    // store.
    out.reason = "花名册无法打开：" + db.LastError();
    db.CloseAll();
    return out;
  }
  TableFilter filter;
  const std::string field = q.kind == RosterQuery::Kind::kDepartment ? "部门" : q.field;
  int position = db.FieldPosition(field);
  // Positions count from 1 and 0 means no such field; Logical then merely fills the variable, as
  // the position test already makes the query unusable.
  FieldType type = position ? db.FieldTypeOf(position) : FieldType::Logical;
  bool usable = position != 0 && (q.kind != RosterQuery::Kind::kText || type == FieldType::Text) &&
                (q.kind != RosterQuery::Kind::kDate || type == FieldType::DateTime);
  if (!usable) {
    // The copy still runs with a filter that rejects each record, so the outcome is ok with nobody
    // found, not an error.
    filter = [](const TableRecordView&) { return false; };
  } else if (q.kind == RosterQuery::Kind::kText) {
    filter = [position, value = q.value](const TableRecordView& r) {
      return r.Text(position) == value;
    };
  } else if (q.kind == RosterQuery::Kind::kDate) {
    // Whole days are compared, both ends included: with last = 45356, a stored 45356.75 floors to
    // 45356 and matches, while 45357.0 does not.
    double first = std::floor(q.from), last = std::floor(q.to);
    filter = [position, first, last](const TableRecordView& r) {
      double d = r.Number(position);
      if (IsEmptyRosterDate(d)) return false;
      double day = std::floor(d);
      return day >= first && day <= last;
    };
  } else {
    filter = [position, path = q.value](const TableRecordView& r) {
      return DepartmentPathMatches(r.Text(position), path);
    };
  }
  uint32_t found = 0;
  if (!db.CopyInto(files.QueryResultPath(), filter, &found)) {
    out.reason = "查询失败：" + db.LastError();
    db.CloseAll();
    return out;
  }
  db.CloseAll();
  out.found = found;
  out.ok = true;
  return out;
}

std::string QueryFieldNames(TableDatabase& db, const RosterFiles& files,
                            std::vector<std::string>* texts, std::vector<std::string>* dates) {
  // Cleared before opening, so a failure leaves both lists empty.
  texts->clear();
  dates->clear();
  if (!files.Open(db, files.RosterPath())) {
    std::string why = db.LastError().empty() ? "无法打开" : db.LastError();
    db.CloseAll();
    return why;
  }
  for (int f = 1; f <= db.FieldCount(); ++f) {
    if (db.FieldTypeOf(f) == FieldType::Text) texts->push_back(db.FieldName(f));
    if (db.FieldTypeOf(f) == FieldType::DateTime) dates->push_back(db.FieldName(f));
  }
  db.CloseAll();
  return {};
}

}  // namespace kelvra::personnel
