// The card designer "人事登记卡设计": the registration card's layout with its fixed texts, merged
// areas and the cells bound to roster fields, kept in step with its reference grid, and saved as
// the two card files the roster editor reads.
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "personnel/card_edit_watch.h"
#include "personnel/rules/card_rules.h"
#include "personnel/rules/roster_files.h"
#include "runtime/card_table.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"
#include "skin/controls/push_button.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct CardDesignerObjects {
  explicit CardDesignerObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;                   // CardDesignSkinWindow
  std::array<std::unique_ptr<SkinPushButton>, 11> buttons;  // CardDesignButtons
};

// What the designer's push buttons do.
enum class CardDesignCommand {
  InsertRowAbove,      // 上插入行
  InsertRowBelow,      // 下插入行
  DeleteRow,           // 删除行
  InsertColumnBefore,  // 前插入列
  InsertColumnAfter,   // 后插入列
  DeleteColumn,        // 删除列
  Merge,               // 合并行列
  Split,               // 分开合并
  Save,                // 保存: the two card files
  Preview,             // 预览
  WindowScaling,       // 窗口调整
};

// What the question about the design's unsaved changes calls them.
inline constexpr const char* kUnsavedCardDesignWhat = "卡片设计";

class CardDesignerWindow {
 public:
  CardDesignerWindow(CardDesignerObjects& objects, HWND roster);
  ~CardDesignerWindow();
  rt::Window& Form() { return form_; }
  CardDesignerObjects& Objects() { return objects_; }
  CardTable* Card() const { return table_; }
  personnel::CardDesign& Design() { return design_; }

  void OpenCardDesigner();
  void LayoutCardDesigner();
  void OnCardDesignClick(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);
  void RunCardDesignCommand(CardDesignCommand command);
  void PickCardField(int entry);
  void FollowCardCell();
  void HideFieldPicker();
  void SaveCardLayout();
  // True when the card holds design changes 保存 has not written.
  bool HasUnsavedEdits() const { return edits_.Any(); }

 private:
  // After the user began editing a cell: the field list below it.
  void PlaceFieldPicker();

  CardDesignerObjects& objects_;
  HWND roster_;
  rt::Window form_;
  personnel::RosterFiles files_;
  CardTable* table_ = nullptr;
  personnel::CardDesign design_;
  std::vector<std::string> fieldCodes_;  // 组合框2: the type code of each entry of 组合框1
  CardEditWatch editWatch_;
  UnsavedEdits edits_{kUnsavedCardDesignWhat};
};

// Opens the designer modally over the roster window; returns when it is closed.
void OpenCardDesignerWindow(HWND roster);
CardDesignerWindow* OpenCardDesignerInstance();
// Tests: runs once the designer's window is made, while it is modal.
void SetCardDesignerShownHook(std::function<void(CardDesignerWindow&)> hook);
CardDesignerObjects& PersonnelDesignerObjects();

}  // namespace kelvra
