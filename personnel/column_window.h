// The column-visibility window "表格列显示与否设置": which roster fields appear as columns of the
// roster report and of the query print.
#pragma once
#include <windows.h>

#include <functional>

#include "runtime/window.h"
#include "shell/unsaved_edits.h"

namespace kelvra {

// What the question about the unsaved choices calls them.
inline constexpr const char* kUnsavedColumnsWhat = "列显示设置";

class ColumnWindow {
 public:
  ColumnWindow();
  rt::Window& Form() { return form_; }

  void OpenColumnWindow();
  void SelectAllColumns();
  void SaveColumns();
  // True when the ticks hold choices 保存设置 has not written.
  bool HasUnsavedEdits() const { return edits_.Any(); }

 private:
  rt::Window form_;
  UnsavedEdits edits_{kUnsavedColumnsWhat};
};

// Opens the window modally over the roster window, which stays disabled while it is open (its
// field design cannot change the fields under the open list).
void OpenColumnWindow(HWND owner);
ColumnWindow* OpenColumnWindowInstance();
void SetColumnWindowShownHook(std::function<void(ColumnWindow&)> hook);

}  // namespace kelvra
