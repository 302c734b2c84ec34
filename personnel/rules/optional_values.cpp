/*
 * Keeps the tree of optional values and its published ini keys in step. A save checks the tree,
 * stages the table and the keys in one change and commits them together. Reading a field's values
 * uses the ini key alone and opens no table.
 */
#include "personnel/rules/optional_values.h"

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/text/text.h"
#include "personnel/rules/departments.h"
#include "personnel/rules/field_design.h"
#include "personnel/rules/table_swap.h"

namespace kelvra::personnel {

std::vector<std::string> DesignedFieldNames(std::string_view designList) {
  std::vector<std::string> names;
  for (const DesignRow& row : ParseFieldDesignList(designList)) names.push_back(row.name);
  return names;
}

std::vector<TreeNodeRecord> FieldItems(const std::vector<std::string>& names) {
  std::vector<TreeNodeRecord> items;
  for (size_t i = 0; i < names.size(); ++i) {
    TreeNodeRecord t;
    t.caption = names[i];
    t.value = static_cast<int32_t>(i + 1);
    t.depth = 1;
    items.push_back(t);
  }
  return items;
}

std::vector<TreeNodeRecord> AddMissingFieldItems(std::vector<TreeNodeRecord> tree,
                                                 const std::vector<std::string>& names) {
  for (const TreeNodeRecord& add : FieldItems(names)) {
    bool present = false;
    // Only level-1 items are compared, so a value with the same caption does not hide a missing
    // field. The tree grows as items are added, so a name given twice is appended once.
    for (const TreeNodeRecord& t : tree)
      if (t.depth == 1 && t.caption == add.caption) present = true;
    if (!present) tree.push_back(add);
  }
  return tree;
}

std::vector<PublishedList> PublishedLists(const std::vector<TreeNodeRecord>& tree) {
  std::vector<PublishedList> out;
  for (const TreeNodeRecord& t : tree) {
    // An item of depth 1 or less opens a list and deeper ones join the latest: A, x, y, B gives A
    // "x&y" and B "". Items before the first field are dropped.
    if (t.depth <= 1) {
      out.push_back({t.caption, {}});
    } else if (!out.empty()) {
      // An empty string means no value yet, which holds because CheckOptionalTree refuses blank
      // values before a save.
      if (!out.back().values.empty()) out.back().values += "&";
      out.back().values += t.caption;
    }
  }
  return out;
}

std::string CheckOptionalTree(const std::vector<TreeNodeRecord>& tree) {
  for (const TreeNodeRecord& t : tree) {
    const std::string& c = t.caption;
    if (FindText(c, "&") != std::string::npos)
      return "“" + c + "”含有“&”，读出时会分成两项，请修改";
    if (t.depth <= 1) {
      if (TrimText(c).empty()) return "项目名称不能为空";
      // The name becomes an ini key, and a leading "[" would make its line look like a section
      // heading.
      if (FindText(c, "=") != std::string::npos || FindText(c, "[") == 0)
        return "项目名称“" + c + "”不能含有“=”";
    } else if (TrimText(c).empty()) {
      return "可选内容不能为空";
    }
  }
  return {};
}

std::string SaveOptionalTree(TableDatabase& db, const RosterFiles& files,
                             const std::vector<TreeNodeRecord>& tree) {
  std::string bad = CheckOptionalTree(tree);
  if (!bad.empty()) return bad;
  db.CloseAll();
  HrFolderChange change(files, kOptionalOperation);
  std::string error, built;
  if (!change.Begin(&error) || !change.StageTable("rssz.edb", &built, &error)) return error;
  bad = BuildTreeTable(db, files, built, tree);
  if (!bad.empty()) return bad;
  std::vector<IniChange> keys;
  // A field without values is published too, with an empty text, so values it had before do not
  // stay in the ini.
  for (const PublishedList& p : PublishedLists(tree))
    keys.push_back({kOptionalSection, p.field, p.values});
  if (!change.StageIni("dycc.ini", keys, &error) || !change.Commit(&error)) return error;
  return {};
}

std::vector<std::string> OptionalValuesOf(const RosterFiles& files, std::string_view field) {
  if (field.empty()) return {};
  return SplitText(ReadIniText(files.LayoutIniPath(), kOptionalSection, field, ""), "&");
}

}  // namespace kelvra::personnel
