// The department window: the department tree of rsbm.edb with add, rename and delete; saving
// writes the tree and carries the renames into the roster in one step.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "personnel/rules/departments.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"

namespace kelvra {

class DepartmentWindow {
 public:
  DepartmentWindow();
  ~DepartmentWindow();
  rt::Window& Form() { return form_; }
  TreeBox& Tree() { return tree_; }

  void OnDepartmentWindowCreated();
  void AddSiblingDepartment();
  void AddChildDepartment();
  void RenameDepartment();
  void DeleteDepartment();
  void SaveDepartments();

  const std::vector<personnel::DepartmentRename>& PendingRenames() const { return renames_; }

 private:
  void Added(int index);
  rt::Window form_;
  TreeBox tree_;
  std::vector<personnel::DepartmentRename> renames_;
};

// Opens the window modally over the roster window.
void OpenDepartmentWindow(HWND owner);
DepartmentWindow* OpenDepartmentWindowInstance();
void SetDepartmentShownHook(std::function<void(DepartmentWindow&)> hook);

// The tree's items in flat order as tree records.
std::vector<TreeNodeRecord> TreeItemsOf(const TreeBox& tree);

}  // namespace kelvra
