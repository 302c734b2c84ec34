// Number display formats and the fields of memo boxes.
//
// A format has up to three sections "positive;negative;zero". In a section, "0" is a digit that
// is always shown, "#" one shown only when significant, "," after a digit groups thousands, "."
// starts the decimals; other characters are printed as they stand. An empty negative section
// uses the positive one with a minus sign; a zero section "#" prints nothing ("0.00;;#").
//
// Memo texts hold fields "[#expression#]" or "[#expression:format#]". An expression is a
// parameter or field name, a number, SystemVar(PageNumber), SystemVar(PageCount),
// SystemVar(RecordNo), Sum(field), Count(field), Avg(field), Min(field), Max(field),
// Capital(expression) (an amount of money in Chinese capital numerals), and + - * / and
// brackets between them. A name that is not known prints as empty; a text that is no number
// counts as 0 in arithmetic.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "report/model/report_model.h"

namespace kelvra {

std::string FormatReportNumber(double value, std::string_view format);

// A field's or parameter's text as printed: typed numbers through the format (an empty text
// stays empty, a text that is no number stays as it is); texts unchanged.
std::string FormatReportValue(std::string_view text, ReportFieldType type, std::string_view format);

// Reads a whole text as a number (leading and trailing blanks allowed); false otherwise.
bool ParseReportNumber(std::string_view text, double* value);

// Amount of money in Chinese capital numerals ("壹佰贰拾叁元肆角伍分", "零元整").
std::string ReportCapitalAmount(double amount);

struct ReportFieldContext {
  const Report* report = nullptr;
  int pageNumber = 0;
  int pageCount = 0;
  std::optional<size_t> record;  // the record of a detail or group band
};

// True when the text holds a page field, which can only be filled once pages are counted.
bool HasPageFields(std::string_view text);

// Replaces every "[#...#]" field of a memo text.
std::string ExpandMemoText(std::string_view text, const ReportFieldContext& context);

}  // namespace kelvra
