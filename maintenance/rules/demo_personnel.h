// The personnel demonstration data: the department tree rsk\rsbm.edb and the roster
// rsk\hmc.edb built from it.
#pragma once
#include <string>
#include <vector>

#include "core/table/tree_stream.h"
#include "maintenance/rules/demo_run.h"

namespace kelvra {

// The 175 department records in table order: 集团总部 with its six departments, then for each of
// the first four provinces and their first two cities a branch ("<province><city>分公司", depth
// 1) with its six departments and two factories ("<city>第1制造厂", depth 2), each factory with
// its six departments. 项目数值 is the record's position; 标志 follows the tree rule.
std::vector<TreeNodeRecord> DemoDepartmentRecords(const DemoWords& words);

// Empties rsbm.edb (working copy) and appends the department records.
bool WriteDemoDepartments(DemoRun& run);

// Fills the tree box from the working rsbm.edb and writes three persons for every department
// without sub-departments into the working hmc.edb, numbered upward from 10000. 档案编号 and 姓名
// are addressed by name like every other field, so a roster design that moved them still gets
// them; a designed field the roster lacks is left out.
bool WriteDemoRoster(DemoRun& run, TreeBoxAccess& tree);

// A tree of items in memory, as the tree box builds it from a stream: an item's parent is the
// nearest preceding item of a lower depth. Used where no window is at hand.
class DemoTreeModel : public TreeBoxAccess {
 public:
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  std::string ItemCaption(int index) const override;
  int ItemDepth(int index) const override;
  int ItemParent(int index) const override;
  void SetItemValue(int index, int32_t value) override;
  void CollapseItem(int) override {}
  bool LoadStream(std::string_view stream) override;

 private:
  struct Item {
    TreeNodeRecord record;
    int parent = -1;
  };
  std::vector<Item> items_;
};

}  // namespace kelvra
