// The cleanup window "数据清理": one page "数据初始化" with the description and the buttons
// "演示数据库", "空白数据库" and "清理库恢复". Opened non-modally from the main window's 清理
// button; a lock or a log-out closes it.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "maintenance/rules/cleanup_rules.h"
#include "runtime/window.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct LoginState;

struct CleanupObjects {
  explicit CleanupObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;  // CleanupSkinWindow
};

class CleanupWindow {
 public:
  CleanupWindow(CleanupObjects& objects, LoginState& state);
  ~CleanupWindow();
  rt::Window& Form() { return form_; }

  void OnCleanupWindowCreated();
  void LoadDemoData();
  void InitialiseBlankData();
  void RestorePreCleanupState();

 private:
  CleanupContext Context();
  void Report(const CleanupOutcome& outcome);

  CleanupObjects& objects_;
  LoginState& state_;
  rt::Window form_;
};

// The description of the page: three lines, each beginning with four blanks.
std::string CleanupDescription();

}  // namespace kelvra
