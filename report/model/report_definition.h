// Stored report definitions: a text of nested blocks that describes a whole report (printer,
// parameters, fields, columns, titles, bands and boxes). The format is described in
// report/REPORT_FORMAT.md. The reader checks every value and fails with the line of the first
// fault; it never crashes on damaged input.
#pragma once
#include <string>
#include <string_view>

#include "report/model/report_model.h"

namespace kelvra {

// Resets `report` and builds it from the definition. On failure the report is reset again
// (empty) and `error`, when given, says where and why ("line 3: unknown key ...").
bool LoadReportFromText(Report& report, std::string_view text, std::string* error = nullptr);

// Reads the file (a GBK path) and loads it as above; a missing, unreadable or oversized file
// fails with its own error.
bool LoadReportFromFile(Report& report, const std::string& path, std::string* error = nullptr);

// The largest definition accepted, in bytes.
constexpr size_t kMaxReportDefinitionBytes = 4u << 20;

}  // namespace kelvra
