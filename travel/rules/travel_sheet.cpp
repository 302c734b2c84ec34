/*
 * Turns the sheet's header into sixteen comma-joined values and back, reads claim numbers and
 * checks a sheet before it is stored. The stored texts have no escaping, so the separator checks
 * are what keeps a typed comma, "&" or "!" from shifting values on reading. CheckTravelSheet
 * combines the smaller helpers and stops at the first fault, so the order of its steps decides
 * which message the user sees.
 */
#include "travel/rules/travel_sheet.h"

#include <cmath>
#include <limits>

#include "core/text/text.h"
#include "travel/rules/travel_grid.h"

namespace kelvra {

namespace {

// A selector of 0 gives the year, 1 the month and any other value the day, without leading zeros:
// March is "3".
std::string DatePart(DateValue d, int which) {
  CivilDate c = SplitDate(d);
  return std::to_string(which == 0 ? c.year : which == 1 ? c.month : c.day);
}

bool IsWholeCount(std::string_view text) {
  double v = 0;
  // ParseWholeNumber also accepts fractions such as "12.5", so the comparison with floor is what
  // refuses them. Negative values and those from 1e9 up are refused as well.
  return GridModel::ParseWholeNumber(text, &v) && v >= 0 && v == std::floor(v) && v < 1e9;
}

bool IsNumberOrEmpty(std::string_view text) {
  double v = 0;
  // Trimming lets a cell holding just the blank from the stored text count as empty.
  return TrimText(text).empty() || GridModel::ParseWholeNumber(text, &v);
}

}  // namespace

std::vector<std::string> TravelHeaderValues(const TravelSheetHeader& h) {
  // The order is the storage format: readers pick values by position, so moving an entry would
  // misread headers already stored. The department stands between the departure's year and month.
  return {DatePart(h.filled, 0),
          DatePart(h.filled, 1),
          DatePart(h.filled, 2),
          h.name,
          h.post,
          DatePart(h.departure, 0),
          h.department,
          DatePart(h.departure, 1),
          DatePart(h.departure, 2),
          DatePart(h.back, 0),
          DatePart(h.back, 1),
          DatePart(h.back, 2),
          h.documents,
          h.purpose,
          h.advance,
          h.days};
}

std::string BuildTravelHeaderText(const TravelSheetHeader& header) {
  return JoinText(TravelHeaderValues(header), ",");
}

std::vector<std::string> SplitTravelHeaderText(std::string_view text) {
  std::vector<std::string> parts = SplitText(text, ",");
  // Brings the list to exactly 16 parts: missing ones are added as empty texts and extra ones are
  // cut off, so callers can index up to 15 without a check.
  parts.resize(kTravelHeaderParts);
  return parts;
}

std::optional<DateValue> DateFromParts(const std::string& year, const std::string& month,
                                       const std::string& day) {
  DateValue d = kEmptyDate;
  // The parts are joined unchecked and the conversion decides, so empty parts or 30 February end
  // up as no date.
  if (!TextToDate(year + "年" + month + "月" + day + "日", &d)) return std::nullopt;
  return d;
}

bool SameClaimNumber(double a, double b) { return std::fabs(a - b) <= 1e-7; }

bool ParseClaimNumber(std::string_view text, int32_t* number, std::string* message) {
  double v = 0;
  // Emptiness is tested first so that a blank box gets its own message and not the one for a wrong
  // number. On failure the number is left untouched, on success the message.
  if (TrimText(text).empty()) {
    *message = "请填写编号";
    return false;
  }
  if (!GridModel::ParseWholeNumber(text, &v) || v != std::floor(v)) {
    *message = "编号必须是整数";
    return false;
  }
  // The range must be settled before the cast, because converting a double that does not fit into
  // int32_t is undefined in C++.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    *message = "编号超出范围（-2147483648至2147483647）";
    return false;
  }
  *number = static_cast<int32_t>(v);
  return true;
}

int TravelDaysBetween(DateValue departure, DateValue back) {
  // Each date loses its time of day before the subtraction, so 18:00 to 06:00 the next day counts
  // as 1, not 0.
  return static_cast<int>(std::floor(back) - std::floor(departure));
}

std::optional<std::string> HeaderTextFault(std::string_view text) {
  if (FindText(text, ",") != std::string::npos) return std::string("不能输入逗号“,”");
  return std::nullopt;
}

std::optional<std::string> CellTextFault(std::string_view text) {
  if (FindText(text, "&") != std::string::npos || FindText(text, "!") != std::string::npos)
    return std::string("表格中不能输入“&”或“!”");
  return std::nullopt;
}

std::optional<std::string> CheckTravelSheet(const TravelSheetHeader& h, const GridModel& grid) {
  // A return on the departure day gives 0 and passes.
  if (TravelDaysBetween(h.departure, h.back) < 0) return std::string("回来日期不能早于出差日期");
  if (!IsNumberOrEmpty(h.advance)) return std::string("预支必须是金额");
  // An empty count is allowed, so it is tested before the number check, which would refuse it.
  if (!TrimText(h.documents).empty() && !IsWholeCount(h.documents))
    return std::string("单据张数必须是整数");
  if (!TrimText(h.days).empty() && !IsWholeCount(h.days)) return std::string("出差天数必须是整数");
  const struct {
    const char* label;
    const std::string* text;
  } fields[] = {{"部门", &h.department},    {"姓名", &h.name},        {"职务", &h.post},
                {"单据张数", &h.documents}, {"出差事由", &h.purpose}, {"预支", &h.advance},
                {"出差天数", &h.days}};
  // The label is put in front of the fault text to form the full message, so HeaderTextFault must
  // read on from a field name.
  for (const auto& f : fields) {
    if (auto fault = HeaderTextFault(*f.text)) return std::string(f.label) + *fault;
  }
  for (int row = kTravelFirstDataRow; row < grid.RowCount(); ++row) {
    for (int col = 0; col < grid.ColumnCount(); ++col) {
      const std::string& text = grid.CellText(row, col);
      // The user counts expense rows from 1, so grid row 2 is shown as row 1.
      std::string where = "第" + std::to_string(row - 1) + "行“" + grid.CellText(1, col) + "”";
      // These four titles span both heading rows and are held in row 0; row 1 would give an empty
      // name.
      if (col == kTravelFare || col == kTravelLodging || col == kTravelSundry ||
          col == kTravelSubtotal) {
        where = "第" + std::to_string(row - 1) + "行“" + grid.CellText(0, col) + "”";
      }
      // Separators are tested before numbers, so "12&" in a fare cell is reported for the "&" and
      // not as a wrong number.
      if (auto fault = CellTextFault(text)) return where + *fault;
      if (grid.ColumnKind(col) == GridColumnKind::Number && !IsNumberOrEmpty(text))
        return where + "必须是数字";
      if ((col == kTravelMonth || col == kTravelDay) && !TrimText(text).empty()) {
        double v = 0;
        int last = col == kTravelMonth ? 12 : 31;
        // IsWholeCount refuses a value like 3.5, and the second parse supplies the number for the
        // limits: month 13 and day 0 both fail here. The day limit is 31 whatever the month.
        if (!IsWholeCount(text) || !GridModel::ParseWholeNumber(text, &v) || v < 1 || v > last)
          return where + "必须是1到" + std::to_string(last) + "的数";
      }
    }
  }
  return std::nullopt;
}

}  // namespace kelvra
