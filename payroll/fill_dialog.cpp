/*
 * Runs a small dialog that writes into one column of the wage table, either a typed amount or each
 * member's sales commission. Creating the form loads the choices and the commission settings; the
 * button then goes through FillWageColumn, which hands the fourth choice to FillCommission. After
 * an amount fill with columns left, the dialog moves its own column and caption on and stays open,
 * while a completed commission fill closes it. The table is held by reference and must outlive the
 * dialog. One static holder owns the single instance.
 */
#include "payroll/fill_dialog.h"

#include <utility>

#include "payroll/payroll_state.h"
#include "payroll/rules/commission_sources.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/sales_by_seller.h"
#include "payroll/rules/wage_fill.h"
#include "core/text/money.h"
#include "shell/login_state.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

// Index of the commission choice in the combo box; it holds only while OpenFillDialog adds that
// item fourth.
constexpr int kCommissionIndex = 3;

OwnedModuleWindow<FillDialog>& TheDialog() {
  static OwnedModuleWindow<FillDialog> dialog;
  return dialog;
}

// The control names are the keys used with form_[...], so a name changed here must change in the
// handlers too.
rt::WindowSpec FillSpec() {
  rt::WindowSpec spec;
  spec.caption = "自动填列数据";
  spec.width = 330;
  spec.height = 250;
  spec.options = rt::kWindowCentre;
  spec.controls = {
      {rt::ControlKind::Label, "标签4", 20, 14, 280, 24, "自动填列数据", rt::kCentre},
      {rt::ControlKind::Label, "标签1", 20, 54, 80, 22, "增减类型"},
      {rt::ControlKind::Combo, "组合框1", 104, 50, 190, 24},
      {rt::ControlKind::Label, "标签2", 20, 92, 80, 22, "项目名称"},
      {rt::ControlKind::Edit, "编辑框1", 104, 88, 190, 24, "", rt::kReadOnly},
      {rt::ControlKind::Label, "标签3", 20, 130, 80, 22, "金额"},
      {rt::ControlKind::Edit, "金额编辑框", 104, 126, 190, 24},
      {rt::ControlKind::Button, "按钮1", 104, 168, 120, 30, "输入"},
  };
  return spec;
}

}  // namespace

FillDialog::FillDialog(WageFillTable& table, int column, std::string caption)
    : table_(table), form_(FillSpec()), column_(column), caption_(std::move(caption)) {
  form_.onCreate = [this](rt::Window& w) {
    // A commission fill takes no typed amount, so its box is disabled for that choice and enabled
    // again for the others.
    w["组合框1"].onSelect = [this](rt::Control& c) {
      form_["金额编辑框"].SetEnabled(c.Selected() != kCommissionIndex);
    };
    w["按钮1"].onClick = [this](rt::Control&) { FillWageColumn(); };
    OpenFillDialog();
    RegisterModuleWindow(w.Hwnd());
  };
  form_.onDestroy = [](rt::Window& w) { UnregisterModuleWindow(w.Hwnd()); };
}

FillDialog::~FillDialog() { EndOwnedModuleForm(form_); }

bool FillDialog::Open(HWND owner) { return form_.Load(owner); }

// Runs as the form is created. The tiers, the factor and any read error are kept for later
// commission fills, so changes to those tables while the dialog is open are not picked up.
void FillDialog::OpenFillDialog() {
  const LoginState& state = PayrollLoginState();
  rt::Control& kind = form_["组合框1"];
  kind.ClearItems();
  // The order carries meaning: FillWageColumn reads index 0 as full, 1 as add and 2 as subtract.
  for (const char* item : {"全额填列", "同步增加", "同步减少"}) kind.AddItem(item);
  if (state.CommissionOffered) kind.AddItem("计算提成");
  // Nothing is preselected, so the button asks for a kind until the user has picked one.
  kind.SetSelected(-1);
  form_["编辑框1"].SetText(caption_);
  const std::string folder = ProgramFolder();
  TableDatabase& db = PayrollDatabase();
  std::string tiersError, factorError;
  if (ParseCommissionScheme(ReadCommissionSchemeText(folder)) == CommissionScheme::kTiered)
    tiers_ = ReadCommissionTiers(db, folder, state.TablePasswordText, &tiersError);
  reductionFactor_ = ReadReductionFactor(db, folder, state.TablePasswordText, &factorError);
  // One error is kept for FillCommission to show; a tier error takes precedence over a factor
  // error.
  commissionReadError_ = !tiersError.empty()    ? "提成比例读取失败：" + tiersError
                         : !factorError.empty() ? "提成方案读取失败：" + factorError
                                                : std::string();
  form_["金额编辑框"].Focus();
}

void FillDialog::FillWageColumn() {
  HWND hwnd = form_.Hwnd();
  const int kind = form_["组合框1"].Selected();
  if (kind < 0) {
    ShowMessageBox(hwnd, "请选择增减类型，是增加还是减少", kButtonsOk, "系统提示",
                   kIconInformation);
    return;
  }
  if (kind == kCommissionIndex) {
    FillCommission();
    return;
  }
  const WageFillKind fill = kind == 0   ? WageFillKind::kFull
                            : kind == 1 ? WageFillKind::kAdd
                                        : WageFillKind::kSubtract;
  Grid& grid = table_.WageGrid();
  switch (FillWageAmount(grid, column_, caption_, fill, form_["金额编辑框"].Text(),
                         table_.TableHeader().splitCount)) {
    case WageFillOutcome::kBadColumn:
      ShowMessageBox(hwnd, "工资表已经改变，请重新选择要填列的栏目", kButtonsOk, "系统提示",
                     kIconInformation);
      Finish(true);
      return;
    // The outcome does not say why the text was refused, so it is read again here to choose the
    // message.
    case WageFillOutcome::kNotANumber: {
      int64_t cents = 0;
      const TypedAmount typed = ReadTypedAmount(form_["金额编辑框"].Text(), &cents);
      ShowMessageBox(hwnd,
                     typed == TypedAmount::kEmpty ? std::string("请填写金额")
                                                  : TypedAmountMessage(typed),
                     kButtonsOk, "系统提示", kIconInformation);
      form_["金额编辑框"].Focus();
      return;
    }
    case WageFillOutcome::kOutOfRange:
      ShowMessageBox(hwnd, TypedAmountMessage(TypedAmount::kTooLarge), kButtonsOk, "系统提示",
                     kIconInformation);
      form_["金额编辑框"].Focus();
      return;
    case WageFillOutcome::kFilledAndDone:
      table_.NoteWagesChanged();
      Finish(true);
      return;
    case WageFillOutcome::kFilled: table_.NoteWagesChanged(); break;
  }
  // Moving on lets several columns be filled in turn. The last column has its heading in row 0,
  // the others in row 1.
  column_ = NextWageFillColumn(column_);
  caption_ = grid.CellText(column_ == grid.ColumnCount() - 1 ? 0 : 1, column_);
  // Rows 0 and 1 are headings, so the cursor lands on row 2 at least: a current row of 0 gives 2,
  // while 5 stays 5.
  int row = grid.CurrentRow() >= 2 ? grid.CurrentRow() : 2;
  grid.SetCurrentCell(row, column_);
  form_["编辑框1"].SetText(caption_);
  form_["金额编辑框"].SetText("");
  form_["金额编辑框"].Focus();
  // The payroll window recomputes its grid's current row, so this follows the move of the cursor
  // to a data row.
  Finish(false);
}

// The scheme text is read again on each run, so commission switched off meanwhile is noticed. The
// checks up to the sales read return with the column untouched and the dialog still open.
void FillDialog::FillCommission() {
  HWND hwnd = form_.Hwnd();
  const LoginState& state = PayrollLoginState();
  const std::string folder = ProgramFolder();
  const CommissionScheme scheme = ParseCommissionScheme(ReadCommissionSchemeText(folder));
  if (ShowMessageBox(hwnd, "本栏目将填列计算提成数据，栏中原有数据将全部替换，继续操作吗？",
                     kButtonsCancelOk, "系统提示", kIconQuestion) != kResultOk)
    return;
  if (scheme == CommissionScheme::kOff) {
    ShowMessageBox(hwnd, "提成已经关闭，如果需要，请从提成设置中打开", kButtonsOk, "提示",
                   kIconInformation);
    return;
  }
  const int year = WageYear(table_.YearText());
  if (year == 0) {
    // A year box that holds no year would look up the sales of no year and clear the column.
    ShowMessageBox(hwnd, std::string(MonthWageSaveMessage(MonthWageSaveOutcome::BadYear)) +
                             "，请先在年度框中填写工资的年度",
                   kButtonsOk, "系统提示", kIconInformation);
    return;
  }
  // The sales month may belong to the year before the payroll year, which is why month.year is
  // compared with year further down.
  const CommissionMonth month = CommissionMonthFor(year, table_.ChosenMonth());
  if (scheme == CommissionScheme::kTiered && !commissionReadError_.empty()) {
    // Tiers or factor not read: every commission would read 0; nothing is written.
    ShowMessageBox(hwnd, commissionReadError_, kButtonsOk, "系统提示", kIconError);
    return;
  }
  std::vector<SaleLine> sales;
  std::string salesError;
  const SalesRead read = ReadMonthSales(PayrollDatabase(), folder, state.TablePasswordText, month,
                                        &sales, &salesError);
  if (read == SalesRead::kUnreadable) {
    ShowMessageBox(hwnd, "销售记录读取失败：" + salesError, kButtonsOk, "系统提示", kIconError);
    return;
  }
  // The payroll year's own table missing: nothing to fill. December of the year before with
  // no table of its own: no sales.
  if (read == SalesRead::kMissing && month.year == year) return;
  // An unrecognised scheme writes no commission; the totals are recomputed and the dialog closes.
  if (scheme == CommissionScheme::kUnknown) {
    Finish(true);
    return;
  }
  const SalesBySeller summed(sales, month);
  // Gives the cell text for one name. It captures locals by reference, so it must not be kept
  // beyond this call.
  auto value = [&](const std::string& name) {
    return scheme == CommissionScheme::kTiered
               ? TieredCommission(summed, name, tiers_, reductionFactor_)
               : StatedCommission(summed, name);
  };
  if (FillWageTexts(table_.WageGrid(), column_, caption_, table_.TableHeader().splitCount, value) ==
      WageFillOutcome::kBadColumn)
    ShowMessageBox(hwnd, "工资表已经改变，请重新选择要填列的栏目", kButtonsOk, "系统提示",
                   kIconInformation);
  else
    table_.NoteWagesChanged();
  Finish(true);
}

void FillDialog::Finish(bool close) {
  table_.RecomputeWageTotals();
  if (close) form_.Close();
}

// When a dialog is already open it keeps the column it is working on; the column and caption
// passed here are then ignored.
void OpenFillDialogFor(WageFillTable& table, int column, const std::string& caption, HWND owner) {
  OwnedModuleWindow<FillDialog>& dialog = TheDialog();
  if (dialog.BringToFront()) return;
  if (!dialog.Make(table, column, caption).Open(owner)) dialog.Reset();
}

FillDialog* OpenFillDialogInstance() { return TheDialog().Loaded(); }

void CloseFillDialog() { TheDialog().Reset(); }

}  // namespace kelvra
