// The query window "查询": narrows the roster to the people with a text value, a date within a
// range of days, or a department with its sub-departments; "全部显示" shows everyone again.
#pragma once
#include <windows.h>

#include <memory>

#include "runtime/tree_box.h"
#include "runtime/window.h"

namespace kelvra {

class QueryWindow {
 public:
  explicit QueryWindow(HWND roster);
  ~QueryWindow();
  rt::Window& Form() { return form_; }
  TreeBox& Tree() { return tree_; }

  void OpenQueryWindow(HWND roster);
  void FillQueryValues();
  void QueryByText();
  void QueryByDate();
  void QueryByDepartment();
  void ShowWholeRoster();

 private:
  void Finish(const std::string& description);
  void Refuse(const std::string& text);
  rt::Window form_;
  TreeBox tree_;
  HWND roster_ = nullptr;
};

// Opens the query window non-modally beside the roster window (or brings it to the front).
void OpenQueryWindow(HWND roster);
QueryWindow* OpenQueryWindowInstance();

}  // namespace kelvra
