// The header of a travel claim sheet and the stored claim record: the 16 header values joined
// by "," (the claim's 表头), claim numbers, and the checks a sheet passes before it is stored.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/grid_model.h"
#include "core/text/datetime.h"

namespace kelvra {

// What the header controls of the sheet hold.
struct TravelSheetHeader {
  DateValue filled = kEmptyDate;     // 填制日期
  DateValue departure = kEmptyDate;  // 出差日期
  DateValue back = kEmptyDate;       // 回来日期
  std::string name, post, department;
  std::string documents;  // 单据张数
  std::string purpose;    // 出差事由
  std::string advance;    // 预支
  std::string days;       // 出差天数
};

// One record of clbx.edb.
struct TravelSheetRecord {
  int32_t number = 0;
  DateValue date = kEmptyDate;  // the fill-in date, 00:00
  std::string header;           // 表头
  std::string content;          // 内容
};

constexpr int kTravelHeaderParts = 16;

// The 16 values in stored order; date parts as plain numbers.
std::vector<std::string> TravelHeaderValues(const TravelSheetHeader& header);
// The values joined by ",".
std::string BuildTravelHeaderText(const TravelSheetHeader& header);
// The first 16 parts of a stored header split at ","; missing parts are empty.
std::vector<std::string> SplitTravelHeaderText(std::string_view text);
// The date written as part1 "年" part2 "月" part3 "日"; nothing when it is no date.
std::optional<DateValue> DateFromParts(const std::string& year, const std::string& month,
                                       const std::string& day);

// Claim numbers are equal when they differ by at most 1e-7.
bool SameClaimNumber(double a, double b);

// The claim number typed in the number box: a whole number in the range of the 编号 field.
// False with the message to show otherwise ("请填写编号" for an empty box).
bool ParseClaimNumber(std::string_view text, int32_t* number, std::string* message);

// Whole days from departure to return (negative when the return comes first).
int TravelDaysBetween(DateValue departure, DateValue back);

// A text the user types into a header field may not hold "," (it separates the header values);
// a grid cell may not hold "&" or "!" (they separate rows and cells). The message to show, or
// nothing when the text is fine.
std::optional<std::string> HeaderTextFault(std::string_view text);
std::optional<std::string> CellTextFault(std::string_view text);

// Everything a sheet must pass before it is stored, checked in the order a clerk reads the
// sheet: dates, amounts, separators in the header, and every data cell. The first fault's
// message, or nothing.
std::optional<std::string> CheckTravelSheet(const TravelSheetHeader& header, const GridModel& grid);

}  // namespace kelvra
