// Page settings of a printing window: the ten values of a page-settings text (margins, header
// and footer height in millimetres, orientation index, paper name, paper width and height in
// centimetres) and how they reach a report's printer. Portable; the dialog that edits them is
// in print_services/page_settings_dialog.h.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "report/model/report_model.h"

namespace kelvra {

inline constexpr char kDefaultPageSettingsText[] = "20,20,15,15,8,5,0,A4,21.0,29.7";
inline constexpr char kCustomPaperName[] = "自定义";
inline constexpr char kUnknownPaperSize[] = "默认";
inline constexpr size_t kPageSettingsCount = 10;

// Splits at "," and makes exactly ten values: more are cut, fewer padded with empty values.
std::vector<std::string> NormalizePageSettings(std::string_view text);
// As above, with the default text for an empty (missing) stored text.
std::vector<std::string> PageSettingsOrDefault(std::string_view stored);

// A value read as a decimal number: the longest numeric start of the text ("12abc" -> 12);
// empty or no number -> 0.
double PageSettingNumber(std::string_view value);

// Hands the settings to the report's printer: margins = values 1-4 / 10 (cm), orientation =
// value 7 + 1, "自定义" selects the custom paper kind, any other name the named paper. A named
// paper keeps its own size: the width and height (values 9, 10) only count for the custom
// paper and for a name the engine does not know, and only when they are positive numbers, so a
// stored "默认" or 0 never makes a 0 x 0 page. Negative margins count as 0; an orientation other
// than portrait or landscape counts as portrait. Fewer than ten values are padded first.
void ApplyPrinterSettings(Report& report, const std::vector<std::string>& settings);
// Only the margins of ApplyPrinterSettings (values 1-4 / 10, in cm; negative counts as 0). The
// settings hold at least four values.
void ApplyPageMargins(ReportPrinter& printer, const std::vector<std::string>& settings);

// The sizes the dialog shows for a paper name: the table's portrait texts, swapped in
// landscape; "默认" for both when the name is not in the table (false then).
bool PaperSizeTexts(std::string_view name, bool landscape, std::string* width, std::string* height);

// Joins with a separator; a result ending in the separator gets one trailing blank.
std::string JoinTexts(const std::vector<std::string>& parts, std::string_view separator);
// Removes every blank (ASCII blanks, tabs, line breaks and the full-width space).
std::string RemoveAllBlanks(std::string_view text);

// Checks ten values before they are stored: margins, header and footer must be numbers not
// below 0; the custom paper needs a width and a height above 0. False with the message to show.
bool ValidatePageSettings(const std::vector<std::string>& values, std::string* message);

}  // namespace kelvra
