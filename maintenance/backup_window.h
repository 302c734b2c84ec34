// The window "数据备份与恢复": the manual backup into main.kv in a chosen folder, the restore from
// it or from one of the two automatic backups, and the switches of the start and exit backups.
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "runtime/grid.h"
#include "runtime/window.h"
#include "skin/controls/label.h"
#include "skin/controls/picture.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct LoginState;
class IniAccess;

struct BackupObjects {
  explicit BackupObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;
  std::unique_ptr<SkinPicture> picture;
  std::array<std::unique_ptr<SkinLabel>, 2> labels;
};

class BackupWindow {
 public:
  // `afterOperatorsRestored` runs (posted) when a restore brought back the operator table.
  BackupWindow(BackupObjects& objects, LoginState& state,
               std::function<void()> afterOperatorsRestored);
  ~BackupWindow();
  void Open(HWND owner);
  rt::Window& Form() { return form_; }
  Grid& RestoreGrid() { return grid_; }
  BackupObjects& Objects() { return objects_; }

  void OnBackupWindowCreated();
  void ChooseBackupFolder();
  void OnRestoreChoiceChanged(int row, int col);
  void SaveStartBackupSwitch();
  void SaveExitBackupSwitch();
  void BackUpNow();
  void RestoreFromBackup();
  void CloseBackupWindow();
  void StepProgressBar();

 private:
  std::unique_ptr<IniAccess> Ini() const;

  BackupObjects& objects_;
  LoginState& state_;
  std::function<void()> afterOperatorsRestored_;
  rt::Window form_;
  Grid grid_;
};

// The open backup window, or nullptr.
BackupWindow* OpenBackupWindowInstance();

}  // namespace kelvra
