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

// Opens the window modally without a parent.
void OpenColumnWindow();
ColumnWindow* OpenColumnWindowInstance();
void SetColumnWindowShownHook(std::function<void(ColumnWindow&)> hook);

}  // namespace kelvra
