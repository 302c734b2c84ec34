// The payroll window "Kelvra工资管理": the wage account sets and the months in two skinned
// lists, the year box, the month's wage table in the advanced grid with its status line, and
// the buttons that save the month with its voucher, import another month and open the other
// payroll windows.
#pragma once
#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "payroll/account_set_designer.h"
#include "payroll/fill_dialog.h"
#include "payroll/rules/wage_table.h"
#include "runtime/grid.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"
#include "skin/controls/edit_box.h"
#include "skin/controls/image_button.h"
#include "skin/controls/label.h"
#include "skin/controls/list_view.h"
#include "skin/controls/picture.h"
#include "skin/controls/push_button.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct LoginState;

struct PayrollObjects {
  explicit PayrollObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;
  std::unique_ptr<SkinPicture> topPicture;
  std::array<std::unique_ptr<SkinImageButton>, 3> tiles;
  std::array<std::unique_ptr<SkinPushButton>, 8> commands;
  std::array<std::unique_ptr<SkinLabel>, 10> status;  // StatusLine, labels 1-10
  std::unique_ptr<SkinLabel> yearLabel;
  std::unique_ptr<SkinEditBox> yearBox;
  std::unique_ptr<SkinListView> setList;
  std::unique_ptr<SkinListView> monthList;
};

inline constexpr const char* kPayrollCaption = "Kelvra工资管理";
inline constexpr const char* kUnsavedWagesWhat = "工资表";
inline const std::string kUnsavedEditsQuestion = UnsavedEditsQuestion(kUnsavedWagesWhat);

// The command buttons under the top picture, in their order on the screen.
enum class PayrollCommand {
  kFillColumn,     // "自动填数"
  kImportWages,    // "工资导入"
  kPrintWages,     // "打印工资"
  kPrintPaySlips,  // "打印工资条"
  kSaveMonth,      // "保存"
  kAddRow,         // "添加行"
  kDeleteRow,      // "删除行"
  kClearData,      // "清空数据"
};
// The three tiles at the top right.
enum class PayrollTile {
  kAccountSets,   // "帐套管理": the account-set designer
  kStatistics,    // "工资统计"
  kPageSettings,  // "打印设置"
};

// The window fills its wage table for the fill dialog and keeps the set list for the designer.
class PayrollWindow : public WageFillTable, public AccountSetList {
 public:
  PayrollWindow(PayrollObjects& objects, LoginState& state);
  ~PayrollWindow();

  rt::Window& Form() { return form_; }
  Grid& WageGrid() override { return grid_; }
  PayrollObjects& Objects() { return objects_; }
  LoginState& State() { return state_; }
  AccountSetDesigner* Designer() { return designer_.get(); }

  // --- the window's state as the other payroll windows read it
  std::string YearText() override;
  int ChosenMonth() override;           // the month list's current row, 0 none
  std::string ChosenSet();              // the text of the set list's current row, "" none
  std::vector<std::string> SetNames();  // the set list's rows, top to bottom
  std::string StatusText(int label);    // StatusLine label 1-10
  const WageTableHeader& TableHeader() const override { return header_; }
  const std::vector<std::string>& EarningCounts() const { return earningCounts_; }
  int FillTargetColumn() const { return fillTargetColumn_; }
  const std::string& FillTargetCaption() const { return fillTargetCaption_; }
  bool HasUnsavedEdits() const { return unsaved_; }
  // The fill dialog (and anything else that writes into the grid) tells the window that the
  // table shown has changed since it was loaded or saved.
  void NoteWagesChanged() override { unsaved_ = true; }
  // Why the table shown (or the set list) could not be read; "" when it was read.
  const std::string& ReadFailure() const { return readFailure_; }

  // --- operations
  void OnPayrollWindowCreated();
  void ListWageAccountSets();
  void LayoutPayrollWindow();
  void OnPayrollWindowNotify(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);
  void RunPayrollCommand(PayrollCommand command);
  void OpenPayrollSubWindow(PayrollTile tile);
  void ReloadMonthWages();
  // Loads the stored month of the set, or builds the set's empty table; false (with the
  // message) when no set is chosen.
  bool LoadMonthWages(const std::string& year, const std::string& month, const std::string& set);
  void RecomputeWageTotals() override;
  void SaveMonthWages();
  void AddWageRow(const std::string& name);
  void DeleteWageRow();
  void ClearWageCells();
  // The wage import: the stored table of another month (or the set's empty one) replaces the
  // grid's content; the window keeps its own year and month.
  void ImportMonthWages(const std::string& year, const std::string& month);
  void StepNumberBox(int step);
  void ChangeSkin();
  // The designer removed a set: its row and its earning count go.
  void RemoveSetRow(int row) override;
  // The designer saved sets: the list is read again, the table shown stays with its set.
  void RefreshSetList() override;
  int SetRowOf(const std::string& name) override;  // 0 when the list has no such set
  // Asks before unsaved edits are dropped; true when the caller may go on.
  bool ConfirmDropEdits();

 private:
  void BuildControls();
  // True while the skinned window's full redraw waits until the window is shown.
  bool FullRedrawPending();
  void FillStatusLine(bool withTitle);
  void MarkSaved();
  // The grid shows nothing after a read that failed: no table, no set loaded, nothing to save.
  void ShowUnreadable(const std::string& what, const std::string& reason);
  bool RefuseUnreadSave();  // true (after the message) when the table shown was not read
  std::string CheckTypedAmount(int row, int col, const std::string& text);
  void OnSetChosen();
  void OnMonthChosen();
  std::string MonthTitle();

  PayrollObjects& objects_;
  LoginState& state_;
  rt::Window form_;
  Grid grid_;
  bool built_ = false;
  bool closing_ = false;
  WageTableHeader header_;
  std::vector<std::string> earningCounts_;
  int fillTargetColumn_ = -1;
  std::string fillTargetCaption_;
  bool unsaved_ = false;
  std::string readFailure_;
  int loadedSetRow_ = 0, loadedMonthRow_ = 0;  // the lists' rows of the table shown
  std::string loadedSetName_;
  std::unique_ptr<AccountSetDesigner> designer_;
};

}  // namespace kelvra
