/*
 * Turns a comma-separated page-settings text into ten positional values, checks them and applies
 * them to a report's printer. Indexes 0 to 3 are margins, 4 and 5 header and footer heights, 6 the
 * orientation, 7 the paper name, 8 and 9 the paper size. Reading is lenient and falls back to
 * usable values, while ValidatePageSettings is strict and reports the first problem it finds.
 */
#include "report/model/report_page_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/text/text.h"
#include "report/model/report_format.h"

namespace kelvra {

namespace {

bool IsNumber(std::string_view v, double* out) { return ParseReportNumber(v, out); }

}  // namespace

std::vector<std::string> NormalizePageSettings(std::string_view text) {
  std::vector<std::string> v = SplitAtByteCopy(text, ',');
  v.resize(kPageSettingsCount);
  return v;
}

std::vector<std::string> PageSettingsOrDefault(std::string_view stored) {
  return NormalizePageSettings(stored.empty() ? std::string_view(kDefaultPageSettingsText)
                                              : stored);
}

double PageSettingNumber(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  std::string s(value.substr(i));
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // No digits leave end at the start, and an overflow such as "1e999" gives infinity; both count
  // as 0.
  if (end == s.c_str() || !std::isfinite(d)) return 0;
  // strtod also reads "inf", "nan" and hexadecimal; those are no decimal numbers here.
  for (const char* p = s.c_str(); p < end; ++p) {
    // Only the characters strtod consumed are tested. "0x10" is read as 16 and rejected for its x,
    // while "12in" stops after 12 and stays valid.
    if (*p == 'x' || *p == 'X' || *p == 'n' || *p == 'N' || *p == 'i' || *p == 'I') return 0;
  }
  return d;
}

void ApplyPageMargins(ReportPrinter& printer, const std::vector<std::string>& settings) {
  // Millimetres become centimetres, so "20" gives 2.0 and "-5" gives 0. There is no bounds check
  // on the index here.
  auto margin = [&](size_t i) { return std::max(0.0, PageSettingNumber(settings[i]) / 10.0); };
  printer.leftMargin = margin(0);
  printer.rightMargin = margin(1);
  printer.topMargin = margin(2);
  printer.bottomMargin = margin(3);
}

void ApplyPrinterSettings(Report& report, const std::vector<std::string>& settings) {
  std::vector<std::string> s = settings;
  if (s.size() < kPageSettingsCount) s.resize(kPageSettingsCount);
  ReportPrinter& p = report.printer;
  ApplyPageMargins(p, s);
  // The stored index is 0-based and the printer's value 1-based: "0" gives 1, "1" gives 2, and "5"
  // gives 6, which falls back to portrait.
  double o = std::trunc(PageSettingNumber(s[6]) + 1);
  p.orientation = o == 2 ? 2 : 1;
  if (s[7] == kCustomPaperName) {
    p.SetCustomPaper();
  } else {
    p.SetPaperName(s[7].empty() ? std::string("A4") : s[7]);
  }
  double w = 0, h = 0;
  // A rejected width or height leaves the printer's present value in place, and the two are judged
  // separately.
  if (IsNumber(s[8], &w) && w > 0 && w <= 1000) p.paperWidth = w;
  if (IsNumber(s[9], &h) && h > 0 && h <= 1000) p.paperLength = h;
}

bool PaperSizeTexts(std::string_view name, bool landscape, std::string* width,
                    std::string* height) {
  std::string w, h;
  bool known = true;
  // The custom paper is not in the table, so it gets A4 texts as a starting size and counts as
  // known.
  if (name == kCustomPaperName) {
    w = "21.0";
    h = "29.7";
  } else if (!LookUpPaperSizeText(name, &w, &h)) {
    w = h = kUnknownPaperSize;
    known = false;
  }
  if (landscape) std::swap(w, h);
  *width = w;
  *height = h;
  return known;
}

std::string JoinTexts(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out = JoinText(parts, separator);
  if (!separator.empty() && out.size() >= separator.size() &&
      out.compare(out.size() - separator.size(), separator.size(), separator) == 0)
    out += ' ';
  return out;
}

std::string RemoveAllBlanks(std::string_view text) { return RemoveBlanks(text); }

bool ValidatePageSettings(const std::vector<std::string>& values, std::string* message) {
  std::vector<std::string> v = values;
  // Padding lets the fixed indexes below be read from a short list; a missing margin is then
  // checked as an empty text.
  v.resize(kPageSettingsCount);
  for (size_t i = 0; i < 6; ++i) {
    double d = 0;
    if (!IsNumber(v[i], &d) || d < 0 || d > 1000) {
      *message = "边距和页眉页脚须填写不小于0的数字（毫米）";
      return false;
    }
  }
  if (v[7].empty()) {
    *message = "请选择纸张";
    return false;
  }
  // For a named paper the width and height are not checked, since its size comes from the table
  // when the name is known.
  if (v[7] == kCustomPaperName) {
    double w = 0, h = 0;
    if (!IsNumber(v[8], &w) || !IsNumber(v[9], &h) || w <= 0 || h <= 0 || w > 1000 || h > 1000) {
      *message = "自定义纸张的宽度和高度须填写大于0的数字（厘米）";
      return false;
    }
  }
  return true;
}

}  // namespace kelvra
