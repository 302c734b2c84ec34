// The window "数据修复": rebuilds the customer table's index files and the product table's
// extension data, shows the errors found and appends them to the repair log.
#pragma once
#include <windows.h>

#include <memory>

#include "runtime/window.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct LoginState;

struct RepairObjects {
  explicit RepairObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;
};

class RepairWindow {
 public:
  RepairWindow(RepairObjects& objects, LoginState& state);
  ~RepairWindow();
  void Open(HWND owner);
  rt::Window& Form() { return form_; }

  void OnRepairWindowCreated();
  void RunDataRepair();
  void StepProgressBar();

 private:
  RepairObjects& objects_;
  LoginState& state_;
  rt::Window form_;
};

RepairWindow* OpenRepairWindowInstance();

}  // namespace kelvra
