// The printed claim form: its stored definition, the form's parameters from the sheet's header,
// one record per expense row, and loading the definition (through the fallback file when the
// engine refuses the text).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/grid/grid_model.h"
#include "report/model/report_model.h"
#include "travel/rules/travel_sheet.h"

namespace kelvra {

// The definition text (GBK), the stored report definition (report/REPORT_FORMAT.md) that the
// program carries inside itself, made at build time from travel/rules/claim_form.grf. Three
// forms a sheet, six rows a form with blank fill; lines and labels in blue, the filled values
// in black.
const std::string& TravelFormDefinition();

// The report's title once the form is loaded.
constexpr const char* kTravelReportTitle = "Kelvra软件表格打印";

// Sets the 16 parameters by name from the header as it stands.
void SetTravelReportParameters(Report& report, const TravelSheetHeader& header);

// One record per data row of the sheet (rows 2 to the last), field k := the text of column
// k - 1; the heading rows are never sent.
void FetchTravelRecords(Report& report, const GridModel& grid);

// The form's events: the header and the grid are read when the report is generated, so a
// print shows the sheet as it is at that moment.
class TravelReportEvents : public ReportEventSink {
 public:
  TravelReportEvents(std::function<TravelSheetHeader()> header, const GridModel* grid)
      : header_(std::move(header)), grid_(grid) {}
  void OnInitialize(Report& report) override;
  void OnFetchRecords(Report& report) override;

 private:
  std::function<TravelSheetHeader()> header_;
  const GridModel* grid_;
};

// Loads `definition` into the report. When the engine refuses the text, it is written to
// `fallbackPath` (its folder made when missing), loaded from there, and the file is emptied
// again. False when neither load worked or the file could not be written; `error` says why.
// The title is set to kTravelReportTitle and the events attached afterwards.
bool LoadTravelForm(Report& report, std::string_view definition, const std::string& fallbackPath,
                    ReportEventSink* events, std::string* error);

}  // namespace kelvra
