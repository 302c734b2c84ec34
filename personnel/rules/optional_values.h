// Optional value lists: a two-level tree (roster fields, then their values) kept in rssz.edb and
// published as one key per field in the section "人事可选" of the layout ini.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/table/tree_stream.h"
#include "personnel/rules/roster_files.h"

namespace kelvra::personnel {

inline constexpr char kOptionalSection[] = "人事可选";

// The designed fields' names from a FieldDesignList.
std::vector<std::string> DesignedFieldNames(std::string_view designList);
// One level-1 item per name, 项目数值 its position from 1.
std::vector<TreeNodeRecord> FieldItems(const std::vector<std::string>& names);
// The tree with every designed field that is not yet a level-1 item appended at the end.
std::vector<TreeNodeRecord> AddMissingFieldItems(std::vector<TreeNodeRecord> tree,
                                                 const std::vector<std::string>& names);

struct PublishedList {
  std::string field;
  std::string values;  // joined by "&"
};
// Each field's values in tree order.
std::vector<PublishedList> PublishedLists(const std::vector<TreeNodeRecord>& tree);

// What is wrong with the tree, as the message the user sees; "" when it can be saved (a value
// or field containing "&" would read back as two; empty and "=" names cannot be ini keys).
std::string CheckOptionalTree(const std::vector<TreeNodeRecord>& tree);

// The name of the save that a recovery after a crash tells the user (the window's caption).
inline constexpr char kOptionalOperation[] = "人事可选项目设置";

// Writes rssz.edb and the layout ini with the published keys in one step (HrFolderChange). ""
// or the reason.
std::string SaveOptionalTree(TableDatabase& db, const RosterFiles& files,
                             const std::vector<TreeNodeRecord>& tree);

// The values offered for a field ("" key: none).
std::vector<std::string> OptionalValuesOf(const RosterFiles& files, std::string_view field);

}  // namespace kelvra::personnel
