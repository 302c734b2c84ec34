// Queries over the roster: the matching people are copied into the query result lsk\lssj.edb.
// What the user typed is only ever compared with field values, never made into an expression.
#pragma once
#include <string>
#include <vector>

#include "core/text/datetime.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

struct RosterQuery {
  enum class Kind { kText, kDate, kDepartment };
  Kind kind = Kind::kText;
  std::string field;  // kText, kDate: the roster field; kDepartment: unused
  std::string value;  // kText: the value; kDepartment: the department path
  DateValue from = kEmptyDate, to = kEmptyDate;  // kDate: the first and the last day
};

// The description the roster shows: "field：value", "field：start-end", "部门：path".
std::string QueryDescription(const RosterQuery& query);

struct QueryOutcome {
  bool ok = false;
  std::string reason;  // when not ok
  uint32_t found = 0;
};

// Replaces the query result with the people who match. A text query on a field that is no text
// field, or a date query on a field that is no date field, finds nobody.
QueryOutcome RunRosterQuery(TableDatabase& db, const RosterFiles& files, const RosterQuery& query);

// The roster's text fields and date fields in table order, for the query window's lists. "" or
// the reason the roster could not be opened.
std::string QueryFieldNames(TableDatabase& db, const RosterFiles& files,
                            std::vector<std::string>* texts, std::vector<std::string>* dates);

}  // namespace kelvra::personnel
