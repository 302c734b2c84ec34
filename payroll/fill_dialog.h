// The fill dialog "自动填列数据": fills the wage table's chosen column for every member
// at once (an amount in full, added or subtracted, then on to the next column) or with each
// member's sales commission. Non-modal with the payroll window; the column is checked against
// the grid at every fill, so a table reloaded meanwhile is never written blind.
#pragma once
#include <string>
#include <vector>

#include "payroll/rules/commission.h"
#include "payroll/rules/wage_table.h"
#include "runtime/grid.h"
#include "runtime/window.h"

namespace kelvra {

// The month's wage table the dialog fills, in the window that opened it.
class WageFillTable {
 public:
  virtual ~WageFillTable() = default;
  virtual Grid& WageGrid() = 0;
  virtual const WageTableHeader& TableHeader() const = 0;
  // The year box's text and the month chosen (0 none): the month whose sales give commission.
  virtual std::string YearText() = 0;
  virtual int ChosenMonth() = 0;
  // The table shown has changed since it was loaded or saved.
  virtual void NoteWagesChanged() = 0;
  // The current row's result and the totals after a fill.
  virtual void RecomputeWageTotals() = 0;
};

class FillDialog {
 public:
  // Fills `column` (headed `caption`) of the table's grid.
  FillDialog(WageFillTable& table, int column, std::string caption);
  ~FillDialog();
  rt::Window& Form() { return form_; }
  bool Open(HWND owner);
  // "输入"
  void FillWageColumn();

 private:
  void OpenFillDialog();
  void FillCommission();
  void Finish(bool close);

  WageFillTable& table_;
  rt::Window form_;
  int column_ = -1;
  std::string caption_;
  std::vector<CommissionTier> tiers_;
  std::string reductionFactor_;
  std::string commissionReadError_;  // why the tiers or the reduction factor could not be read
};

// Opens the fill dialog for the table's column, owned by `owner` (one at a time; a second call
// brings it forward), and the dialog open now (nullptr when none is).
void OpenFillDialogFor(WageFillTable& table, int column, const std::string& caption, HWND owner);
FillDialog* OpenFillDialogInstance();
// Destroys the dialog (the module's objects go).
void CloseFillDialog();

}  // namespace kelvra
