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

PrintOutcome PrintGridViaReport(const std::string& title, const std::string& subtitle,
                                const std::string& leftCaption, const std::string& middleCaption,
                                const std::string& rightCaption, int orientation,
                                const GridSource& grid, int /*headingRows*/,
                                const std::string& iniFile, const std::string& section,
                                const PrintOptions& options, const PrintSettingsStore& store) {
  GridPrintContext ctx;
  ctx.title = title;
  ctx.subtitle = subtitle;
  ctx.leftCaption = leftCaption;
  ctx.middleCaption = middleCaption;
  ctx.rightCaption = rightCaption;
  ctx.orientation = orientation;
  ctx.iniFile = iniFile;
  ctx.section = section;

  Report& report = ModuleReport();
  GridPrintEvents& events = ModuleEvents();
  events.grid = &grid;
  PrepareReport(report, &events);
  std::optional<std::string> stored;
  if (!iniFile.empty()) {
    ctx.settings =
        NormalizePageSettings(store.read(iniFile, section, "边距文本", kDefaultPageSettingsText));
    stored = store.read(iniFile, section, "边距文本", "");
  } else {
    ctx.settings = NormalizePageSettings(kDefaultPageSettingsText);
  }
  ApplyGridPrintSettings(report, ctx, stored);
  BuildGridPrintHeaders(report, ctx, grid);
  BuildGridColumns(report, grid);
  PrintOutcome outcome = PrintFromWindow(options.owner, report, options);
  // The grid is only read while printing; the report keeps its records, not the grid.
  events.grid = nullptr;
  report.SetEventSink(nullptr);
  return outcome;
}

PrintOutcome PrintGridViaReport(const std::string& title, const std::string& subtitle,
                                const std::string& leftCaption, const std::string& middleCaption,
                                const std::string& rightCaption, int orientation, const Grid& grid,
                                int headingRows, const std::string& iniFile,
                                const std::string& section, const PrintOptions& options,
                                const PrintSettingsStore& store) {
  RECT rc{0, 0, 0, 0};
  if (grid.Handle()) GetClientRect(grid.Handle(), &rc);
  GridModelSource source(grid, rc.right - rc.left);
  return PrintGridViaReport(title, subtitle, leftCaption, middleCaption, rightCaption, orientation,
                            static_cast<const GridSource&>(source), headingRows, iniFile, section,
                            options, store);
}

}  // namespace kelvra
