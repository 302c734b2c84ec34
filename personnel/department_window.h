// The department window: the department tree of rsbm.edb with add, rename and delete; saving
// writes the tree and carries the renames into the roster in one step.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "personnel/rules/departments.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"

namespace kelvra {

// What the question about the tree's unsaved changes calls them.
inline constexpr const char* kUnsavedDepartmentsWhat = "部门设置";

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
  // Why the stored tree could not be read ("" when it was): the window then offers no save.
  const std::string& ReadError() const { return readError_; }
  // True when the tree holds changes 保存 has not written.
  bool HasUnsavedEdits() const { return edits_.Any(); }

 private:
  void Added(int index);
  std::string ReadFailedText() const;
  rt::Window form_;
  TreeBox tree_;
  std::vector<personnel::DepartmentRename> renames_;
  std::string readError_;
  UnsavedEdits edits_{kUnsavedDepartmentsWhat};
};

// Opens the window modally over the roster window.
void OpenDepartmentWindow(HWND owner);
DepartmentWindow* OpenDepartmentWindowInstance();
void SetDepartmentShownHook(std::function<void(DepartmentWindow&)> hook);

}  // namespace kelvra
