// The operators and rights window: the operator-group tree, the operators of the chosen group
// with their passwords, and the rights the group holds; it saves one group record at a time and
// opens the group tree editor.
#pragma once
#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/operators/operator_groups.h"
#include "runtime/grid.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"
#include "skin/controls/push_button.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct LoginState;

struct UsersObjects {
  explicit UsersObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;
  std::array<std::unique_ptr<SkinPushButton>, 9> buttons;
};

// What the 密码 column shows for an operator whose password is stored and not retyped.
constexpr const char* kStoredPasswordMask = "******";

// The commands of the six buttons, in the order of UsersObjects::buttons.
enum class UsersCommand {
  kSave = 1,        // 保存
  kEditGroups,      // 增减分组
  kTickAllRights,   // 选择全部权限
  kClearAllRights,  // 关闭全部权限
  kAddRow,          // 添加行
  kDeleteRow,       // 删除行
};

class UsersWindow {
 public:
  UsersWindow(UsersObjects& objects, LoginState& state);
  ~UsersWindow();

  // Opens the window modally with the owner; returns when it has closed.
  void RunModal(HWND owner);
  rt::Window& Form() { return form_; }
  Grid& NameGrid() { return names_; }
  Grid& RightsGrid() { return rights_; }
  TreeBox& GroupTree() { return tree_; }
  UsersObjects& Objects() { return objects_; }
  const std::string& SelectedGroupPath() const { return selectedGroupPath_; }

  void OnUsersWindowCreated();
  void LoadGroupIntoGrids(int cause);
  // The tree's choice of another group: asks before unsaved edits of the shown group go.
  void OnGroupChosen(int cause);
  bool HasUnsavedEdits() const { return edits_.Any(); }
  const std::string& GroupReadError() const { return groupError_; }
  void OnUsersButtonClick(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);
  void RunUsersCommand(UsersCommand command);
  void SaveGroup();
  void SetAllRightTicks(bool ticked);
  void CollectRightLists(std::string* names, std::string* flags) const;
  std::vector<OperatorEntry> CollectOperators() const;
  void AddNameRow();
  void DeleteNameRow();
  void OpenGroupEditor();
  // Refills the group tree from ztfl.edb (also the editor's refresh on close).
  void FillGroupTree();

 private:
  void FillRightsGrid();

  UsersObjects& objects_;
  LoginState& state_;
  rt::Window form_;
  Grid names_;
  Grid rights_;
  TreeBox tree_;
  std::string selectedGroupPath_;
  // Per operator row (grid row - 1): the stored hash and whether a new password was typed.
  std::vector<OperatorEntry> entries_;
  int shownItem_ = -1;       // the tree item whose group the grids show
  bool reverting_ = false;   // the tree goes back to the shown group
  UnsavedEdits edits_{"操作员权限设置"};
  // Why the group tree or the shown group could not be read ("" when they were): the group is
  // not saved over what could not be read.
  std::string treeError_, groupError_;
  void TellReadFailure();
};

// Called once the operators window is shown, inside its modal loop (tests drive it here); the
// operators window's ShownHookOf.
void SetUsersShownHook(std::function<void(UsersWindow&)> hook);
// The operators window while it is open (nullptr otherwise).
UsersWindow* OpenUsersWindowInstance();

}  // namespace kelvra
