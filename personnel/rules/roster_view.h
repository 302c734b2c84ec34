// What the roster window shows: the module state that the personnel windows share, the rows of
// the roster or of the last query, the report's heading texts and the roster's deletes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "personnel/rules/field_design.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

inline constexpr char kRosterCaption[] = "花名册";
inline constexpr char kMarginKey[] = "边距文本";

// What the roster shows.
enum class RosterView {
  kWholeRoster,
  kQueryResult,  // the last query's result
};

// The personnel module's shared state (one copy, owned by the roster window).
struct RosterState {
  RosterView viewMode = RosterView::kWholeRoster;
  std::string sourcePath;  // the table behind the report
  FieldTable fieldTable;
  std::vector<std::string> pageSettings;  // exactly ten values
  std::string layoutIniPath;
  std::string titleText;  // the roster's title: FirmName + "职工花名册"
  std::string queryText;  // the description of the last query ("" for none)
  std::string countText;  // "共" + n + "人"
  int editorAddMode = 0;  // 1 when the record card opens for a new person, 0 on the selected row
};
RosterState& PersonnelState();

// The table behind the report in a view mode.
std::string RosterSourceOf(const RosterFiles& files, RosterView viewMode);

// The roster's column list: the stored 字段名 when it names the roster's fields in order, else
// derived from the table's fields and written back.
FieldTable LoadFieldTable(TableDatabase& db, const RosterFiles& files);

// The page settings of the roster window: the stored 边距文本 or the default, as ten values.
std::vector<std::string> LoadRosterPageSettings(const RosterFiles& files);

// Every person of the table at `path` as texts, one cell per column of `table` by field name
// (a column the table lacks stays empty; empty dates are empty). When the table is missing or
// cannot be read the rows are empty and `error` (when given) gets the reason; else it is "".
// With `only` given (one flag per column of `table`), the columns not flagged are not read and
// stay empty: the caller keeps them marked as not read.
std::vector<std::vector<std::string>> ReadRosterRows(TableDatabase& db, const RosterFiles& files,
                                                     const std::string& path,
                                                     const FieldTable& table,
                                                     std::string* error = nullptr,
                                                     const std::vector<bool>* only = nullptr);

std::string CountText(size_t people);

struct ReportHeadings {
  std::string main, sub, left, right;
};
// The boxes of the roster report: with a query description "object：range", the subtitle
// "范围查询结果" and the page-header line; otherwise only the title.
ReportHeadings RosterHeadings(std::string_view title, std::string_view query,
                              std::string_view count);
// The same for the query print.
ReportHeadings QueryPrintHeadings(std::string_view title, std::string_view query,
                                  std::string_view count);

// Deletes the person at row `row` (from 0) of the view: in the whole roster the record at that
// position; in a query result that record and every roster record with its 档案编号. "" or the
// reason.
std::string DeleteRosterRow(TableDatabase& db, const RosterFiles& files, RosterView viewMode,
                            int row);
// Deletes every roster record with the 档案编号. "" or the reason.
std::string DeleteRosterPerson(TableDatabase& db, const RosterFiles& files,
                               const std::string& number);
// The row to select after a delete: the same row while it exists, else the last one (-1: none).
int RowAfterDelete(int row, int rowCount);

}  // namespace kelvra::personnel
