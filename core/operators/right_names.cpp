/*
 * Derives the full entry list and its matching flags from one fixed text. Both are built by
 * splitting that text in the same order, so equal positions belong together.
 */
#include "core/operators/right_names.h"

#include "core/text/text.h"

namespace kelvra {

void GetPermissionMenuText(std::string* rightNames, std::vector<std::string>* groupCaptions) {
  *rightNames = kRightNameText;
  *groupCaptions = {"数据管理", "人事工资", "核心权限"};
}

std::vector<std::string> FullRightEntryList() {
  std::string names;
  std::vector<std::string> captions;
  GetPermissionMenuText(&names, &captions);
  const auto groups = SplitText(names, "*");
  std::vector<std::string> out;
  // Stops at the shorter list, whereas AllGrantedFlags follows the groups alone; captions and
  // groups must stay equal in number.
  for (size_t i = 0; i < captions.size() && i < groups.size(); ++i) {
    out.push_back(captions[i]);
    for (auto& n : SplitText(groups[i], "|")) out.push_back(n);
  }
  return out;
}

std::vector<std::string> AllGrantedFlags() {
  std::string names;
  std::vector<std::string> captions;
  GetPermissionMenuText(&names, &captions);
  std::vector<std::string> out;
  for (const auto& g : SplitText(names, "*")) {
    // The caption's place; a group "a|b" yields 0, 1, 1.
    out.push_back("0");
    for (size_t k = 0; k < SplitText(g, "|").size(); ++k) out.push_back("1");
  }
  return out;
}

}  // namespace kelvra
