#include "shell/unsaved_edits.h"

#include <map>
#include <vector>

#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

std::map<HWND, std::function<bool()>>& EditsChecks() {
  static std::map<HWND, std::function<bool()>> checks;
  return checks;
}

}  // namespace

std::string UnsavedEditsQuestion(const std::string& what) {
  return what + "中有尚未保存的修改，继续操作将放弃这些修改。是否继续？";
}

bool AskDropUnsavedEdits(HWND owner, const std::string& what) {
  return ShowMessageBox(owner, UnsavedEditsQuestion(what), kButtonsNoYes, "提示：",
                        kIconQuestion) == kResultYes;
}

void SetModuleWindowEditsCheck(HWND hwnd, std::function<bool()> confirmDrop) {
  if (!hwnd) return;
  if (confirmDrop) {
    EditsChecks()[hwnd] = std::move(confirmDrop);
  } else {
    EditsChecks().erase(hwnd);
  }
}

bool ConfirmDropModuleEdits() {
  // A question may close windows or set new checks: ask from a copy, each window only while it
  // still exists and still has its check.
  std::vector<HWND> windows;
  for (const auto& [hwnd, check] : EditsChecks()) windows.push_back(hwnd);
  for (HWND hwnd : windows) {
    auto it = EditsChecks().find(hwnd);
    if (it == EditsChecks().end()) continue;
    if (!IsWindow(hwnd)) {
      EditsChecks().erase(it);
      continue;
    }
    std::function<bool()> check = it->second;
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    if (IsWindowVisible(hwnd)) SetForegroundWindow(hwnd);
    if (!check()) return false;
  }
  return true;
}

}  // namespace kelvra
