// The roster editor "花名册编辑": one person on the registration card, with the in-cell editors
// each cell's descriptor asks for, and the commands to add, modify, delete, print and page
// through the roster. It follows the roster window's selected row while it is open.
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/card/card_sheet.h"
#include "personnel/card_edit_watch.h"
#include "personnel/rules/card_rules.h"
#include "personnel/rules/roster_files.h"
#include "runtime/card_table.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"
#include "skin/controls/image_button.h"
#include "skin/controls/picture.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct RosterEditorObjects {
  explicit RosterEditorObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;                        // RosterEditSkinWindow
  std::unique_ptr<SkinPicture> picture;                          // RosterEditPicture
  std::array<std::unique_ptr<SkinImageButton>, 8> imageButtons;  // RosterEditButtons
};

// What the editor's image buttons and menu items do.
enum class RosterEditorCommand {
  NewCard,        // 新建: an empty card
  Modify,         // 修改
  Delete,         // 删除
  Print,          // 打印
  Save,           // 保存: the card as a new person
  Previous,       // 上一个
  Next,           // 下一个
  WindowScaling,  // 窗口调整
};

// What the question about the card's unsaved edits calls them.
inline constexpr const char* kUnsavedCardWhat = "人事登记卡";

class RosterEditorWindow {
 public:
  RosterEditorWindow(RosterEditorObjects& objects, HWND roster, int addMode);
  ~RosterEditorWindow();
  rt::Window& Form() { return form_; }
  RosterEditorObjects& Objects() { return objects_; }
  CardTable* Card() const { return table_; }
  CardSheet& CardCells() { return card_; }
  const CardSheet& Reference() const { return reference_; }
  const personnel::CardPlaces& Places() const { return places_; }
  TreeBox& DepartmentTree() { return tree_; }
  // 编辑框1, 部门编辑框, 编辑框2.
  const std::string& PhotoPath() const { return photoPath_; }
  const std::string& DepartmentPath() const { return departmentPath_; }
  const std::string& ShownNumber() const { return shownNumber_; }

  void OnRosterEditorCreated();
  void LayoutRosterEditor();
  void OnRosterEditorNotify(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);
  void RunRosterEditorCommand(RosterEditorCommand command);
  // Shows the roster's selected row in the card; false when the user kept the card's unsaved
  // edits (the card then stays as it was).
  bool ShowRosterRecord();
  // The roster's row moved: the card shows that row; when the user kept the card's unsaved
  // edits, the roster's row goes back to the record the card shows.
  void FollowRosterRow();
  void ResetRecordCard();
  void SaveRosterRecord();
  void ModifyRosterRecord();
  void DeleteRosterRecord();
  void ShowPreviousRecord();
  void ShowNextRecord();
  void OnCardCellChosen();
  void ChooseRecordPhoto();
  void FillOptionalValues(const std::string& field);
  void HideCellEditors();
  // True when the card holds edits that neither 保存 nor 修改 has written.
  bool HasUnsavedEdits() const { return edits_.Any(); }
  // True when nothing is unsaved or the user lets the card's edits go.
  bool ConfirmDropCardEdits();

  // Chooses the photo file ("" when cancelled); default: the open-file dialog. Tests set it.
  std::function<std::string(HWND owner)> photoChooser;

 private:
  // After the user began editing a cell: the cell's own editor replaces the in-place edit.
  void PlaceCellEditor();
  // The department tree at a cell (window pixels): where it shows whole.
  void PlaceDepartmentTree(int x, int y, int width, int cellHeight);
  void WriteCurrentCell(const std::string& text);
  void ShowPhoto(const std::string& path);
  void Say(const std::string& text, int icon = 0);
  HWND RosterHwnd() const;

  RosterEditorObjects& objects_;
  HWND roster_;
  int addMode_;
  rt::Window form_;
  personnel::RosterFiles files_;
  CardTable* table_ = nullptr;
  TreeBox tree_;  // 颜色分类树型框
  CardSheet card_, reference_;
  bool cardUsable_ = false;       // the card files loaded and matched
  bool defaultDeclined_ = false;  // the default card was offered and refused
  personnel::CardPlaces places_;
  int editRow_ = 0, editCol_ = 0;  // the cell the editors write into
  std::string photoPath_, departmentPath_, shownNumber_;
  int shownRow_ = -1;  // the roster's row of the record shown (-1: none)
  CardEditWatch editWatch_;
  UnsavedEdits edits_{kUnsavedCardWhat};
};

// Opens the editor non-modally over the roster window (or brings the open one to the front and,
// for a new person, empties its card).
void OpenRosterEditor(HWND roster, int addMode);
RosterEditorWindow* OpenRosterEditorInstance();
void CloseRosterEditor();
// The roster's selection moved: the open editor shows that row.
void FollowRosterSelection();
RosterEditorObjects& PersonnelEditorObjects();

}  // namespace kelvra
