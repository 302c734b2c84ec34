// The fixed right names of the system, in three groups.
//
// Right-name text: the groups joined by "*", the names of one group joined by "|". Group
// captions: the i-th caption heads the i-th group. A group of operators stores, in its 名称
// list, each caption followed by its group's names, and in its 权限 list one flag per entry
// ("0" for a caption, "1"/"0" for a granted/refused right), both joined by "|".
#pragma once
#include <string>
#include <vector>

namespace kelvra {

constexpr const char* kRightNameText =
    "数据备份|数据清理|数据修复|数据转移*人事档案|工资管理*管理员权";

// Replaces both outputs with the right-name text and the three group captions.
void GetPermissionMenuText(std::string* rightNames, std::vector<std::string>* groupCaptions);

// The full 名称 list (10 entries: each caption followed by its right names) and, for the same
// positions, the flags that grant every right ("0" for captions, "1" for rights).
std::vector<std::string> FullRightEntryList();
std::vector<std::string> AllGrantedFlags();

}  // namespace kelvra
