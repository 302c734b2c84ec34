// The travel pick lists: values of the program folder's dycc.ini, section "差旅费", keys 部门,
// 姓名, 职务, 起点 and 终点, each a list of texts joined by "|". A saved claim adds the values
// it uses; existing values are never removed or reordered.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

enum class TravelPick { kDepartment, kName, kPost, kFrom, kTo };
constexpr int kTravelPickCount = 5;

// The ini key of a list ("部门", "姓名", "职务", "起点", "终点").
const char* TravelPickKey(TravelPick pick);

class TravelPickList {
 public:
  TravelPickList() = default;
  TravelPickList(std::string iniPath, TravelPick pick)
      : iniPath_(std::move(iniPath)), pick_(pick) {}

  // Reads the list from the ini file (an empty key gives an empty list).
  void Load();
  const std::vector<std::string>& Values() const { return values_; }
  bool Contains(std::string_view value) const;
  // Adds a value that is new and not empty, and writes the key again (old value + "|" + new,
  // or the new value alone). True when it was added; `written` says whether the ini took it.
  bool Add(std::string_view value, bool* written = nullptr);

 private:
  std::string iniPath_;
  TravelPick pick_ = TravelPick::kDepartment;
  std::vector<std::string> values_;
};

}  // namespace kelvra
