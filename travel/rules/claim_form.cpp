/*
 * Loads the layout of the travel claim form into a report and fills it from the claim's header and
 * expense grid. LoadTravelForm comes first: it reads the definition and attaches the event sink.
 * When the report raises its events, TravelReportEvents fetches the current header and grid and
 * hands them to the two filling functions. Header values are matched to parameters by position in
 * a name table, and grid columns to record fields by index, so the order on both sides must agree.
 */
#include "travel/rules/claim_form.h"

#include "core/files/files.h"
#include "report/model/report_definition.h"
#include "travel/rules/travel_grid.h"

namespace kelvra {

namespace {

// The parameters in the order of the stored header values.
const char* const kParameterOfValue[kTravelHeaderParts] = {
    "年",   "月",   "日",   "姓名", "职务",   "起年", "部门", "起月",
    "起日", "到年", "到月", "到日", "附件数", "事由", "预支", "天数"};

// A name the report does not define is passed over without an error, so a misspelt name shows up
// only as an unfilled value on the form.
void Set(Report& report, const char* name, const std::string& value) {
  if (ReportParameter* p = report.FindParameter(name)) p->value = value;
}

}  // namespace

// Value i goes to name i, so value 4 fills 职务 and value 5 fills 起年. A change in the order of
// TravelHeaderValues must be made in the name table too. The index is not checked, so the list
// must hold at least kTravelHeaderParts values.
void SetTravelReportParameters(Report& report, const TravelSheetHeader& header) {
  std::vector<std::string> values = TravelHeaderValues(header);
  for (int i = 0; i < kTravelHeaderParts; ++i)
    Set(report, kParameterOfValue[i], values[static_cast<size_t>(i)]);
}

// A report without a detail grid is left as it is.
void FetchTravelRecords(Report& report, const GridModel& grid) {
  ReportDetailGrid* detail = report.DetailGridIfAny();
  if (!detail) return;
  ReportRecordset& rs = detail->recordset;
  const int fields = static_cast<int>(rs.Fields().size());
  for (int row = kTravelFirstDataRow; row < grid.RowCount(); ++row) {
    rs.Append();
    // Stops at the shorter of the two, so surplus columns are not sent and surplus fields get no
    // value. Both count from 0: the first column goes to the first field.
    for (int k = 0; k < fields && k < grid.ColumnCount(); ++k)
      rs.SetValue(k, grid.CellText(row, k));
    // Closes the record begun by Append; its values have to be set between the two calls.
    rs.Post();
  }
}

// Calling an empty std::function would throw, so without a header source the parameters keep their
// values.
void TravelReportEvents::OnInitialize(Report& report) {
  if (header_) SetTravelReportParameters(report, header_());
}

// A null grid adds no records.
void TravelReportEvents::OnFetchRecords(Report& report) {
  if (grid_) FetchTravelRecords(report, *grid_);
}

bool LoadTravelForm(Report& report, std::string_view definition, const std::string& fallbackPath,
                    ReportEventSink* events, std::string* error) {
  // Holds the reason of the latest attempt; after the fallback the message tells why the file, not
  // the text, was refused.
  std::string why;
  bool loaded = LoadReportFromText(report, definition, &why);
  if (!loaded) {
    // An empty parent means the path names no folder, and then none is made.
    std::string folder = PathParent(fallbackPath);
    std::string writeError;
    if ((!folder.empty() && !IsDirectory(folder) && !MakeFolderPath(folder)) ||
        !WriteWholeFile(fallbackPath, definition, &writeError)) {
      // error may be null, so it is tested before each use.
      if (error)
        *error = "报表定义文件" + fallbackPath + "无法写入" +
                 (writeError.empty() ? std::string() : "：" + writeError);
      return false;
    }
    loaded = LoadReportFromFile(report, fallbackPath, &why);
    // Comes before the result is looked at, so the file is emptied after a failed load as well.
    // Whether the emptying worked is not checked and does not affect the outcome.
    WriteWholeFile(fallbackPath, std::string_view(), nullptr);
    if (!loaded) {
      if (error) *error = "报表定义无法载入：" + why;
      return false;
    }
  }
  // Follows the load so that this title stands instead of the one in the definition. The failed
  // paths return earlier and set neither the title nor the events.
  report.title = kTravelReportTitle;
  // The sink is handed on as a plain pointer and its ownership stays with the caller.
  report.SetEventSink(events);
  return true;
}

}  // namespace kelvra
