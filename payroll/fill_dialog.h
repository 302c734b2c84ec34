// The fill dialog "自动填列数据": fills the payroll window's chosen wage column for every member
// at once (an amount in full, added or subtracted, then on to the next column) or with each
// member's sales commission. Non-modal with the payroll window; the column is checked against
// the grid at every fill, so a table reloaded meanwhile is never written blind.
#pragma once
#include <string>
#include <vector>

#include "payroll/rules/commission.h"
#include "runtime/window.h"

namespace kelvra {

class PayrollWindow;

class FillDialog {
 public:
  explicit FillDialog(PayrollWindow& payroll);
  ~FillDialog();
  rt::Window& Form() { return form_; }
  bool Open(HWND owner);
  // "输入"
  void FillWageColumn();

 private:
  void OpenFillDialog();
  void FillCommission();
  void Finish(bool close);

  PayrollWindow& payroll_;
  rt::Window form_;
  int column_ = -1;
  std::string caption_;
  std::vector<CommissionTier> tiers_;
  std::string reductionFactor_;
  std::string commissionReadError_;  // why the tiers or the reduction factor could not be read
};

// Opens the payroll window's fill dialog (one at a time; a second call brings it forward), and
// the dialog open now (nullptr when none is).
void OpenFillDialogFor(PayrollWindow& payroll);
FillDialog* OpenFillDialogInstance();
// Destroys the dialog (the module's objects go).
void CloseFillDialog();

}  // namespace kelvra
