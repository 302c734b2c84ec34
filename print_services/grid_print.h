// Printing an on-screen grid as a list: titles, an optional caption line, the grid's columns
// (grouped titles for two heading rows) and one record per grid row below the headings, with
// the page number at the foot of each page.
#pragma once
#include <string>

#include "print_services/page_settings_dialog.h"
#include "report/model/report_build.h"
#include "report/report_print.h"
#include "runtime/grid.h"

namespace kelvra {

// What a grid print puts above the grid and where its page settings come from. The grid's own
// fixed rows are its headings.
struct GridPrintRequest {
  std::string title;
  std::string subtitle;  // below the title; "" none
  // The caption line between the titles and the grid: left, middle and right.
  std::string leftCaption, middleCaption, rightCaption;
  // 1 portrait, 2 landscape: the orientation when no stored page settings apply.
  int orientation = 1;
  // With an ini file, the stored "边距文本" of `section` gives the page settings; without one,
  // the defaults with `orientation`.
  std::string iniFile, section;
  // The printer (tests print to a file) and the window a failed print is told to.
  PrintOptions options;
  PrintSettingsStore store = DefaultPrintSettingsStore();
};

// Builds the report from the grid and prints it without the print dialog; returns when the
// printer has the job. A print that did not go through is told to `request.options.owner`
// (PrintFromWindow), and the outcome is returned for callers that want it.
PrintOutcome PrintGridViaReport(const GridPrintRequest& request, const GridSource& grid);

// The same for the runtime's advanced grid: its model as it stands and its on-screen width.
PrintOutcome PrintGridViaReport(const GridPrintRequest& request, const Grid& grid);

// The report of the last grid print (kept until the next one), for callers and tests.
const Report& LastGridPrintReport();

}  // namespace kelvra
