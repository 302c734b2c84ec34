// The window "  人事可选项目设置": per designed field the values the record card offers, edited
// as a two-level tree and saved to rssz.edb with one published key per field.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/tree_box.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"

namespace kelvra {

// What the question about the tree's unsaved changes calls them.
inline constexpr const char* kUnsavedOptionalValuesWhat = "选填内容";

class OptionalValuesWindow {
 public:
  OptionalValuesWindow();
  ~OptionalValuesWindow();
  rt::Window& Form() { return form_; }
  TreeBox& Tree() { return tree_; }

  void LoadOptionalFields();
  void AddOptionalValue();
  void DeleteOptionalValue();
  void DeleteOptionalField();
  void AddMissingFields();
  void SaveOptionalValues();
  // Why rssz.edb could not be read ("" when it was): the window then offers no save.
  const std::string& ReadError() const { return readError_; }
  // True when the tree holds changes 保存 has not written.
  bool HasUnsavedEdits() const { return edits_.Any(); }

 private:
  std::string ReadFailedText() const;
  rt::Window form_;
  TreeBox tree_;
  std::vector<std::string> designed_;  // the designed fields, in design order
  std::string readError_;
  UnsavedEdits edits_{kUnsavedOptionalValuesWhat};
};

void OpenOptionalValuesWindow(HWND owner);
OptionalValuesWindow* OpenOptionalValuesWindowInstance();
void SetOptionalValuesShownHook(std::function<void(OptionalValuesWindow&)> hook);

}  // namespace kelvra
