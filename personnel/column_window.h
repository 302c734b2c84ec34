// The column-visibility window "表格列显示与否设置": which roster fields appear as columns of the
// roster report and of the query print.
#pragma once
#include <windows.h>

#include <functional>

#include "runtime/window.h"

namespace kelvra {

class ColumnWindow {
 public:
  ColumnWindow();
  rt::Window& Form() { return form_; }

  void OpenColumnWindow();
  void SelectAllColumns();
  void SaveColumns();

 private:
  rt::Window form_;
};

// Opens the window modally over the roster window, which stays disabled while it is open (its
// field design cannot change the fields under the open list).
void OpenColumnWindow(HWND owner);
ColumnWindow* OpenColumnWindowInstance();
void SetColumnWindowShownHook(std::function<void(ColumnWindow&)> hook);

}  // namespace kelvra
