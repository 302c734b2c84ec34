// The window "数据转移": export of the data folders into out.kv in a chosen folder, and import
// of such an archive over the program folder, on the tab pages "数据导入" and "数据导出".
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "runtime/window.h"
#include "skin/controls/label.h"
#include "skin/controls/tab_control.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct TransferObjects {
  explicit TransferObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;
  std::unique_ptr<SkinTabControl> tabs;
  std::array<std::unique_ptr<SkinLabel>, 3> labels;
};

class TransferWindow {
 public:
  // `afterOperatorsReplaced` runs (posted) when an import brought in another operator table.
  TransferWindow(TransferObjects& objects, std::function<void()> afterOperatorsReplaced);
  ~TransferWindow();
  void Open(HWND owner);
  rt::Window& Form() { return form_; }
  TransferObjects& Objects() { return objects_; }

  void OnTransferWindowCreated();
  void OnTransferTabChanged(int tab);
  void ChooseImportFolder();
  void ChooseExportFolder();
  void ImportData();
  void ExportData();
  void CloseTransferWindow();

 private:
  TransferObjects& objects_;
  std::function<void()> afterOperatorsReplaced_;
  rt::Window form_;
};

TransferWindow* OpenTransferWindowInstance();

}  // namespace kelvra
