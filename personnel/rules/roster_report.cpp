#include "personnel/rules/roster_report.h"

#include "report/model/report_build.h"
#include "report/model/report_page_settings.h"

namespace kelvra::personnel {

namespace {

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
  if (query && use_ == Use::kQueryPrint && state_.pageSettings.size() > 4) {
    if (ReportBand* band = report.FindBand("页眉头"))
      band->height = PageSettingNumber(state_.pageSettings[4]) / 10.0;
  }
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
  std::string why;
  std::vector<std::vector<std::string>> rows =
      ReadRosterRows(db_, files_, state_.sourcePath, state_.fieldTable, &why);
  readError_.clear();
  if (!why.empty())
    readError_ =
        (state_.viewMode == RosterView::kWholeRoster ? "花名册读取失败：" : "查询结果读取失败：") +
        why;
  const size_t people = rows.size();
  records.AppendRecords(std::move(rows));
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
    if (onCounted) onCounted(state_.countText);
  }
  if (!readError_.empty() && onReadFailed) onReadFailed(readError_);
}

}  // namespace kelvra::personnel
