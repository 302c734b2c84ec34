// The pay slips: the month's wage grid printed as one slip per grid row (each member and the
// totals row "累计"), every slip with its own column titles and a grey band below it, portrait
// with fixed margins whatever the other prints store.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "report/model/report_build.h"

namespace kelvra {

// The hidden field that numbers the slips: one value per grid row, so two members of one name
// still get a slip each.
inline constexpr char kPaySlipField[] = "工资条序号";

// Prepares `report` for the grid's slips: printer, title band and page footer (`settings` are
// the ten page values; only the footer height is used), columns and the slip group.
void BuildPaySlips(Report& report, ReportEventSink* sink, std::string_view title,
                   const GridSource& grid, const std::vector<std::string>& settings);
// The fetch-records work: one record per grid row below the headings, numbered by slip.
void FetchPaySlipRecords(Report& report, const GridSource& grid);

}  // namespace kelvra
