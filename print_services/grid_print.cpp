/*
 * Turns a grid into a report and prints it without copying the rows up front. The event sink reads
 * them from the grid when the report asks for its records, so the grid pointer is set before the
 * report is prepared and cleared once the print returns. Page settings are applied first, then
 * headers, then columns. The report and its sink are function-local statics shared by every call,
 * so prints must not overlap.
 */
#include "print_services/grid_print.h"

#include <optional>

#include "print_services/print_job.h"
#include "report/model/report_grid_source.h"
#include "report/model/report_page_settings.h"

namespace kelvra {

namespace {

// The report and its fetch-records event: the grid's rows become the records.
class GridPrintEvents : public ReportEventSink {
 public:
  const GridSource* grid = nullptr;
  void OnFetchRecords(Report& report) override {
    if (grid) FetchGridRecords(report, *grid);
  }
};

Report& ModuleReport() {
  static Report report;
  return report;
}

GridPrintEvents& ModuleEvents() {
  static GridPrintEvents events;
  return events;
}

}  // namespace

const Report& LastGridPrintReport() { return ModuleReport(); }

PrintOutcome PrintGridViaReport(const GridPrintRequest& request, const GridSource& grid) {
  GridPrintContext ctx{request.title,         request.subtitle,     request.leftCaption,
                       request.middleCaption, request.rightCaption, request.orientation,
                       request.iniFile,       request.section,      {}};

  Report& report = ModuleReport();
  GridPrintEvents& events = ModuleEvents();
  events.grid = &grid;
  PrepareReport(report, &events);
  std::optional<std::string> stored;
  if (!request.iniFile.empty()) {
    const PrintSettingsStore& store = request.store;
    ctx.settings = NormalizePageSettings(
        store.read(request.iniFile, request.section, "边距文本", kDefaultPageSettingsText));
    // Without an ini file `stored` stays nullopt. With one, a missing key gives "" here, while
    // ctx.settings already holds the defaults, so the two cases stay distinguishable.
    stored = store.read(request.iniFile, request.section, "边距文本", "");
  } else {
    ctx.settings = NormalizePageSettings(kDefaultPageSettingsText);
  }
  ApplyGridPrintSettings(report, ctx, stored);
  BuildGridPrintHeaders(report, ctx, grid);
  BuildGridColumns(report, grid);
  PrintOutcome outcome = PrintFromWindow(request.options.owner, report, request.options);
  // The grid is only read while printing; the report keeps its records, not the grid.
  events.grid = nullptr;
  report.SetEventSink(nullptr);
  return outcome;
}

PrintOutcome PrintGridViaReport(const GridPrintRequest& request, const Grid& grid) {
  RECT rc{0, 0, 0, 0};
  // A grid without a window leaves the rectangle zero, so the source gets width 0.
  if (grid.Handle()) GetClientRect(grid.Handle(), &rc);
  GridModelSource source(grid, rc.right - rc.left);
  return PrintGridViaReport(request, static_cast<const GridSource&>(source));
}

}  // namespace kelvra
