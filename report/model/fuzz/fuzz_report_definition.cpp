// Report definitions from damaged or hostile texts: loading never crashes, and whatever loads
// can be laid out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "report/model/report_definition.h"
#include "report/model/report_format.h"
#include "report/model/report_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kelvra::Report report;
  if (kelvra::LoadReportFromText(report, text)) {
    if (auto* grid = report.DetailGridIfAny()) {
      // A few records so that the rows, groups and sums are exercised.
      for (int i = 0; i < 3; ++i) {
        grid->recordset.Append();
        for (size_t f = 0; f < grid->recordset.Fields().size(); ++f)
          grid->recordset.SetValue(static_cast<int>(f), i == 1 ? "12.5" : "x");
        grid->recordset.Post();
      }
      // Keep the layout bounded: a tiny row height over many rows would make many pages.
      if (grid->rowHeight < 0.2) grid->rowHeight = 0.2;
    }
    kelvra::ReportLayout layout = kelvra::LayOutReport(report);
    (void)layout;
  }
  // The memo fields of the raw text too.
  kelvra::ReportFieldContext ctx{&report, 1, 2, std::nullopt};
  (void)kelvra::ExpandMemoText(text.substr(0, 4096), ctx);
  return 0;
}
