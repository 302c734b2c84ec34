// The account-set designer "帐套设计": wage account sets are created, edited (members, earning
// and deduction items, posting accounts), saved and deleted. Runtime controls only.
#pragma once
#include <string>
#include <vector>

#include "payroll/rules/wage_account_set.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"

namespace kelvra {

// The list of sets in the window that opened the designer, told of what the designer changed.
class AccountSetList {
 public:
  virtual ~AccountSetList() = default;
  // Sets were saved: the list is read again.
  virtual void RefreshSetList() = 0;
  // The list's row of a set (1 on), 0 when the list has no such set.
  virtual int SetRowOf(const std::string& name) = 0;
  // The set of the row was deleted: the row goes.
  virtual void RemoveSetRow(int row) = 0;
};

class AccountSetDesigner {
 public:
  explicit AccountSetDesigner(AccountSetList& sets);
  ~AccountSetDesigner();
  rt::Window& Form() { return form_; }
  bool AccountSetsSaved() const { return saved_; }
  bool HasUnsavedEdits() const { return edits_.Any(); }

  void OpenAccountSetDesigner();
  void LoadAccountSet();
  void NewAccountSet();
  void SaveAccountSet();
  void DeleteAccountSet();
  void PickAccountSetMembers();
  void AddItem(bool earning);
  void DeleteItem(bool earning);
  // The set as the controls hold it.
  WageAccountSet SetInControls();
  // The member lists the staff picker fills: names and 档案编号 in parallel.
  void SetMembers(const std::vector<std::string>& names, const std::vector<std::string>& numbers);

 private:
  void ClearDesigner();
  void UpdateStatusBar();
  std::vector<std::string> Items(const char* list);
  std::vector<std::string> OtherSetNames(int except);
  std::string SetsPath() const;
  // True (after the message) when gzzt.edb could not be read: nothing may be saved or deleted
  // over sets that were never shown.
  bool RefuseUnread();

  AccountSetList& sets_;
  rt::Window form_;
  bool saved_ = false;
  std::string readError_;  // why the sets (or the chosen set) could not be read; "" when read
  UnsavedEdits edits_{"工资帐套"};
  int shownSet_ = -1;      // the row of 结构列表 whose set the controls show
  bool reverting_ = false;  // 结构列表 goes back to the shown set
  void OnSetChosen();
};

}  // namespace kelvra
