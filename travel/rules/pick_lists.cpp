/*
 * Keeps each travel pick list both in memory and as one "|"-joined text in an ini file. Load has
 * to run before Contains or Add, because duplicates are looked for in memory only.
 */
#include "travel/rules/pick_lists.h"

#include <algorithm>

#include "core/files/ini.h"
#include "core/text/text.h"

namespace kelvra {

namespace {
constexpr const char* kSection = "差旅费";
}

const char* TravelPickKey(TravelPick pick) {
  switch (pick) {
    case TravelPick::kDepartment: return "部门";
    case TravelPick::kName: return "姓名";
    case TravelPick::kPost: return "职务";
    case TravelPick::kFrom: return "起点";
    case TravelPick::kTo: return "终点";
  }
  return "";
}

void TravelPickList::Load() {
  values_ = SplitText(ReadIniText(iniPath_, kSection, TravelPickKey(pick_)), "|");
}

bool TravelPickList::Contains(std::string_view value) const {
  return std::find(values_.begin(), values_.end(), value) != values_.end();
}

bool TravelPickList::Add(std::string_view value, bool* written) {
  if (written) *written = false;
  // An empty text is no pick value, and a "|" would split it into two.
  if (value.empty() || FindText(value, "|") != std::string::npos || Contains(value)) return false;
  values_.emplace_back(value);
  // The key is read again rather than rebuilt from values_, so entries written since Load survive:
  // "A|B" plus C becomes "A|B|C". The value stays in memory even when the write fails.
  std::string old = ReadIniText(iniPath_, kSection, TravelPickKey(pick_));
  std::string now = old.empty() ? std::string(value) : old + "|" + std::string(value);
  bool ok = WriteIniText(iniPath_, kSection, TravelPickKey(pick_), now);
  if (written) *written = ok;
  return true;
}

}  // namespace kelvra
