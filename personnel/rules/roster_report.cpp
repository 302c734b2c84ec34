/*
 * Feeds the roster or a query result into a report through the report's events. Build sets up
 * headers and columns; OnInitialize then picks the source table and column visibility, and
 * OnFetchRecords reads the rows, at first perhaps just the shown columns. ReadRemainingColumns
 * later fills the gaps from that same source path, so it relies on both events having run. Titles,
 * count text, view mode and source path live in the RosterState passed in, which other holders of
 * that state see change.
 */
#include "personnel/rules/roster_report.h"

#include "report/model/report_build.h"
#include "report/model/report_page_settings.h"

namespace kelvra::personnel {

namespace {

// A report without a control of this name is left as it is.
void SetBox(Report& report, const char* name, const std::string& text) {
  if (ReportBox* box = report.FindControl(name)) box->text = text;
}

void ShowBand(Report& report, const char* name, bool visible) {
  if (ReportBand* band = report.FindBand(name)) band->visible = visible;
}

}  // namespace

void RosterReportEvents::Build(Report& report) {
  PrepareReport(report, this);
  BuildReportHeaders(report, state_.titleText, state_.queryText, "", "", state_.pageSettings);
  BuildReportColumns(report, FieldTableCells(state_.fieldTable),
                     use_ == Use::kRosterWindow ? 1 : 0);
}

void RosterReportEvents::OnInitialize(Report& report) {
  state_.sourcePath = RosterSourceOf(files_, state_.viewMode);
  const bool query = state_.viewMode == RosterView::kQueryResult;
  ShowBand(report, "副标题头", query);
  ShowBand(report, "页眉头", query);
  // The fifth setting is read only when present; a value of 35 gives a band height of 3.5.
  if (query && use_ == Use::kQueryPrint && state_.pageSettings.size() > 4) {
    if (ReportBand* band = report.FindBand("页眉头"))
      band->height = PageSettingNumber(state_.pageSettings[4]) / 10.0;
  }
  // The query print takes the count text already in the state. The roster window knows its count
  // only after reading, so its boxes are set in OnFetchRecords.
  if (use_ == Use::kQueryPrint) {
    ReportHeadings h = QueryPrintHeadings(state_.titleText, state_.queryText, state_.countText);
    SetBox(report, "主标题", h.main);
    SetBox(report, "副标题", h.sub);
    SetBox(report, "页眉左", h.left);
    SetBox(report, "页眉右", h.right);
  }
  // Columns by name: a viewer may have moved them.
  ReportDetailGrid& grid = report.DetailGrid();
  for (ReportColumn& column : grid.columns)
    for (const FieldColumn& f : state_.fieldTable)
      if (f.name == column.name) column.visible = f.Shown();
}

void RosterReportEvents::OnFetchRecords(Report& report) {
  ReportRecordset& records = report.DetailGrid().recordset;
  // Only the shown columns this time, when the fields are the columns of the field table.
  std::vector<bool> shown;
  // The flags are matched to fields by index, so names must agree in the same order. One mismatch
  // empties the flags, and an empty list means a full read.
  if (shownFirst_ && records.Fields().size() == state_.fieldTable.size()) {
    for (size_t i = 0; i < state_.fieldTable.size(); ++i) {
      if (records.Fields()[i].name != state_.fieldTable[i].name) {
        shown.clear();
        break;
      }
      shown.push_back(state_.fieldTable[i].Shown());
    }
  }
  // Holds for one fetch only, even when the partial read could not be used.
  shownFirst_ = false;
  std::string why;
  std::vector<std::vector<std::string>> rows = ReadRosterRows(
      db_, files_, state_.sourcePath, state_.fieldTable, &why, shown.empty() ? nullptr : &shown);
  readError_.clear();
  if (!why.empty()) readError_ = FailurePrefix() + why;
  // Counted before the rows are moved into the recordset.
  const size_t people = rows.size();
  records.AppendRecords(std::move(rows));
  // With flags true, false, true only field 1 is marked. An empty or failed read marks nothing, as
  // no cell is waiting to be filled.
  if (why.empty() && people > 0)
    for (size_t i = 0; i < shown.size(); ++i)
      if (!shown[i]) records.MarkFieldUnread(static_cast<int>(i));
  if (use_ == Use::kRosterWindow) {
    state_.countText = readError_.empty() ? CountText(people)
                       : state_.viewMode == RosterView::kWholeRoster
                           ? std::string("花名册读取失败")
                           : std::string("查询结果读取失败");
    ReportHeadings h = RosterHeadings(state_.titleText, state_.queryText, state_.countText);
    SetBox(report, "主标题", h.main);
    SetBox(report, "副标题", h.sub);
    SetBox(report, "页眉左", h.left);
    SetBox(report, "页眉右", h.right);
    // Also runs after a failed read, with the failure text in place of a count, and before
    // onReadFailed.
    if (onCounted) onCounted(state_.countText);
  }
  if (!readError_.empty() && onReadFailed) onReadFailed(readError_);
}

std::string RosterReportEvents::FailurePrefix() const {
  return state_.viewMode == RosterView::kWholeRoster ? "花名册读取失败：" : "查询结果读取失败：";
}

// Reads the whole table again and checks it against the cells already present before filling
// anything, so kChanged and kFailed leave the recordset untouched.
RosterReportEvents::Remaining RosterReportEvents::ReadRemainingColumns(Report& report) {
  remainingError_.clear();
  ReportRecordset& records = report.DetailGrid().recordset;
  if (!records.HasUnreadFields()) return Remaining::kRead;
  // Every field of the report by its name, in the report's order.
  FieldTable table;
  // Building the table from the recordset's own fields makes cell f of each row belong to field f,
  // which the comparison and the fill rely on.
  for (const ReportField& f : records.Fields()) table.push_back({f.name, "", "1"});
  std::string why;
  std::vector<std::vector<std::string>> rows =
      ReadRosterRows(db_, files_, state_.sourcePath, table, &why);
  if (!why.empty()) {
    remainingError_ = FailurePrefix() + why;
    return Remaining::kFailed;
  }
  if (rows.size() != records.RecordCount()) return Remaining::kChanged;
  const int fields = static_cast<int>(table.size());
  // Unread fields are skipped, since their cells hold nothing to compare. People are matched by
  // row number, so a changed order counts as a change if it alters a shown cell.
  for (size_t r = 0; r < rows.size(); ++r)
    for (int f = 0; f < fields; ++f)
      if (!records.FieldUnread(f) && rows[r][static_cast<size_t>(f)] != records.Value(r, f))
        return Remaining::kChanged;
  records.FillUnreadFields(std::move(rows));
  return Remaining::kRead;
}

}  // namespace kelvra::personnel
