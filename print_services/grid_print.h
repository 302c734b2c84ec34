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

// Builds the report from the grid and prints it without the print dialog; returns when the
// printer has the job. `headingRows` is not used: the grid's own fixed-row count decides. With
// an ini file the stored "边距文本" of `section` gives the page settings, otherwise the defaults
// with `orientation` (1 portrait, 2 landscape). `options` chooses the printer (tests print to
// a file); a print that did not go through is told to `options.owner` (PrintFromWindow), and
// the outcome is returned for callers that want it.
PrintOutcome PrintGridViaReport(const std::string& title, const std::string& subtitle,
                                const std::string& leftCaption, const std::string& middleCaption,
                                const std::string& rightCaption, int orientation,
                                const GridSource& grid, int headingRows, const std::string& iniFile,
                                const std::string& section, const PrintOptions& options = {},
                                const PrintSettingsStore& store = DefaultPrintSettingsStore());

// The same for the runtime's advanced grid: its model as it stands and its on-screen width.
PrintOutcome PrintGridViaReport(const std::string& title, const std::string& subtitle,
                                const std::string& leftCaption, const std::string& middleCaption,
                                const std::string& rightCaption, int orientation, const Grid& grid,
                                int headingRows, const std::string& iniFile,
                                const std::string& section, const PrintOptions& options = {},
                                const PrintSettingsStore& store = DefaultPrintSettingsStore());

// The report of the last grid print (kept until the next one), for callers and tests.
const Report& LastGridPrintReport();

}  // namespace kelvra
