/*
 * Lets the user create, change, save and delete wage account sets. The controls are the working
 * copy: LoadAccountSet fills them from the stored set, SetInControls reads them back, and
 * SaveAccountSet checks and stores the result. OnSetChosen stands between the list and the
 * loading, so that a change of row can be refused. shownSet_ ties the controls to a list row,
 * edits_ records unsaved changes, and readError_ blocks creating, saving and deleting after a
 * failed read.
 */
#include "payroll/account_set_designer.h"

#include "payroll/payroll_state.h"
#include "shell/login_state.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

using rt::ControlKind;

rt::WindowSpec DesignerSpec() {
  rt::WindowSpec spec;
  spec.caption = "帐套设计";
  spec.width = 640;
  spec.height = 500;
  spec.options = rt::kWindowCentre | rt::kWindowMinimize;
  spec.controls = {
      {ControlKind::GroupBox, "帐套框", 8, 6, 150, 352, "帐套列表"},
      {ControlKind::ListBox, "结构列表", 16, 26, 134, 324},
      {ControlKind::Button, "按钮8", 8, 366, 72, 26, "新建帐套"},
      {ControlKind::Button, "按钮6", 86, 366, 72, 26, "删除帐套"},
      {ControlKind::Button, "按钮5", 8, 398, 150, 28, "保存帐套"},
      {ControlKind::GroupBox, "职工框", 166, 6, 150, 352, "管辖职工"},
      {ControlKind::ListBox, "员工列表", 174, 26, 76, 292},
      {ControlKind::ListBox, "编号列表", 252, 26, 56, 292},
      {ControlKind::Button, "按钮1", 174, 324, 134, 26, "编辑"},
      {ControlKind::Label, "应发标签", 326, 10, 140, 18, "应发栏目"},
      {ControlKind::ListBox, "应发列表", 326, 30, 140, 260},
      {ControlKind::Edit, "应发框", 326, 294, 140, 24},
      {ControlKind::Button, "添加发", 326, 324, 68, 26, "添加"},
      {ControlKind::Button, "删除发", 398, 324, 68, 26, "删除"},
      {ControlKind::Label, "应扣标签", 476, 10, 140, 18, "应扣栏目"},
      {ControlKind::ListBox, "应扣列表", 476, 30, 140, 260},
      {ControlKind::Edit, "应扣框", 476, 294, 140, 24},
      {ControlKind::Button, "添加扣", 476, 324, 68, 26, "添加"},
      {ControlKind::Button, "删除扣", 548, 324, 68, 26, "删除"},
      {ControlKind::Label, "一级科目标签", 170, 372, 150, 20, "自动核算时的一级科目"},
      {ControlKind::Combo, "组合框1", 326, 368, 290, 24, "", rt::kEditable},
      {ControlKind::Label, "明细科目标签", 170, 404, 150, 20, "自动核算时的明细科目"},
      {ControlKind::Combo, "组合框2", 326, 400, 290, 24, "", rt::kEditable},
      rt::ControlSpec(ControlKind::StatusBar, "状态条1", 0, 0, 0, 22)
          .Items({"当前帐套名称", "", "应发栏目", "0", "应扣栏目", "0", "职工人数", "0"}),
  };
  return spec;
}

}  // namespace

AccountSetDesigner::AccountSetDesigner(AccountSetList& sets) : sets_(sets), form_(DesignerSpec()) {
  form_.onCreate = [this](rt::Window& w) {
    RegisterModuleWindow(w.Hwnd());
    SetModuleWindowEditsCheck(w.Hwnd(), [this] { return edits_.ConfirmDrop(form_.Hwnd()); });
    const SIZE client = w.ClientSize();
    w["状态条1"].Move(0, client.cy - 22, client.cx, 22);
    w["状态条1"].SetPanels({84, 120, 64, 40, 64, 40, 64, -1});
    w["结构列表"].onSelect = [this](rt::Control&) { OnSetChosen(); };
    // An account can be typed or picked from the drop-down, and both count as an edit.
    for (const char* account : {"组合框1", "组合框2"}) {
      w[account].onEdited = [this](rt::Control&) { edits_.Mark(); };
      w[account].onSelect = [this](rt::Control&) { edits_.Mark(); };
    }
    w["按钮8"].onClick = [this](rt::Control&) { NewAccountSet(); };
    w["按钮5"].onClick = [this](rt::Control&) { SaveAccountSet(); };
    w["按钮6"].onClick = [this](rt::Control&) { DeleteAccountSet(); };
    w["按钮1"].onClick = [this](rt::Control&) { PickAccountSetMembers(); };
    w["添加发"].onClick = [this](rt::Control&) { AddItem(true); };
    w["添加扣"].onClick = [this](rt::Control&) { AddItem(false); };
    w["删除发"].onClick = [this](rt::Control&) { DeleteItem(true); };
    w["删除扣"].onClick = [this](rt::Control&) { DeleteItem(false); };
    w["应发列表"].onSelect = [](rt::Control& c) { c.Owner()["应发框"].SetText(c.Text()); };
    w["应扣列表"].onSelect = [](rt::Control& c) { c.Owner()["应扣框"].SetText(c.Text()); };
    OpenAccountSetDesigner();
  };
  // A set whose members, items or accounts were changed and not saved is not dropped unasked.
  form_.onMayClose = [this](rt::Window&) { return edits_.ConfirmDrop(form_.Hwnd()); };
  form_.onDestroy = [this](rt::Window& w) {
    UnregisterModuleWindow(w.Hwnd());
    // Only saves need the full refresh; a deletion takes its row out of the opener's list at once.
    if (saved_) sets_.RefreshSetList();
  };
}

AccountSetDesigner::~AccountSetDesigner() {
  // With the handler gone, destroying a form that is still loaded does not call back into sets_.
  form_.onDestroy = nullptr;
  if (form_.IsLoaded()) form_.Destroy();
}

std::string AccountSetDesigner::SetsPath() const {
  return WageAccountSetsFile(PayrollLoginState());
}

void AccountSetDesigner::OpenAccountSetDesigner() {
  const LoginState& s = PayrollLoginState();
  rt::Control& ledger = form_["组合框1"];
  for (const std::string& a :
       ReadLedgerAccounts(PayrollDatabase(), LedgerAccountsFile(s), s.TablePasswordText))
    ledger.AddItem(a);
  std::vector<WageAccountSet> sets;
  saved_ = false;
  // The reason goes straight into the member that RefuseUnread tests, so a failed read here also
  // blocks the later commands.
  if (!ReadWageAccountSets(PayrollDatabase(), SetsPath(), s.TablePasswordText, &sets,
                           &readError_)) {
    ShowMessageBox(form_.Hwnd(), "工资帐套读取失败：" + readError_, kButtonsOk, "提示：",
                   kIconError);
    return;
  }
  for (const WageAccountSet& set : sets) form_["结构列表"].AddItem(set.name);
}

bool AccountSetDesigner::RefuseUnread() {
  if (readError_.empty()) return false;
  ShowMessageBox(form_.Hwnd(), "工资帐套读取失败，不能保存或删除：" + readError_, kButtonsOk,
                 "提示：", kIconError);
  return true;
}

// Leaves the account combos and the status bar alone: LoadAccountSet sets the combos itself, and
// the callers refresh the bar once the lists have their final content.
void AccountSetDesigner::ClearDesigner() {
  for (const char* list : {"员工列表", "编号列表", "应发列表", "应扣列表"})
    form_[list].ClearItems();
  form_["应发框"].SetText("");
  form_["应扣框"].SetText("");
}

std::vector<std::string> AccountSetDesigner::Items(const char* list) {
  std::vector<std::string> items;
  rt::Control& c = form_[list];
  for (int i = 0; i < c.ItemCount(); ++i) items.push_back(c.ItemText(i));
  return items;
}

// The argument is a list row to leave out. SaveAccountSet passes the chosen row, so that a set
// does not clash with its own name; NewAccountSet passes -1, which matches no row.
std::vector<std::string> AccountSetDesigner::OtherSetNames(int except) {
  std::vector<std::string> names;
  rt::Control& c = form_["结构列表"];
  for (int i = 0; i < c.ItemCount(); ++i)
    if (i != except) names.push_back(c.ItemText(i));
  return names;
}

void AccountSetDesigner::UpdateStatusBar() {
  rt::Control& bar = form_["状态条1"];
  rt::Control& list = form_["结构列表"];
  // The values sit in panels 1, 3, 5 and 7, each after its caption. With no row chosen the name is
  // blank.
  bar.SetPanelText(1, list.Selected() >= 0 ? list.ItemText(list.Selected()) : std::string());
  bar.SetPanelText(3, std::to_string(form_["应发列表"].ItemCount()));
  bar.SetPanelText(5, std::to_string(form_["应扣列表"].ItemCount()));
  bar.SetPanelText(7, std::to_string(form_["员工列表"].ItemCount()));
}

// Suppose row 0 is shown with edits and the user clicks row 2. If the user declines to drop the
// edits, the selection returns to row 0 and the controls stay as they are; otherwise row 2 is
// loaded.
void AccountSetDesigner::OnSetChosen() {
  if (reverting_) return;
  rt::Control& list = form_["结构列表"];
  const int chosen = list.Selected();
  if (chosen >= 0 && chosen != shownSet_ && !edits_.ConfirmDrop(form_.Hwnd())) {
    // A selection event caused by putting the row back must be ignored: chosen would then equal
    // shownSet_, and the load would discard the edits just kept.
    reverting_ = true;
    list.SetSelected(shownSet_);
    reverting_ = false;
    return;
  }
  LoadAccountSet();
}

void AccountSetDesigner::LoadAccountSet() {
  rt::Control& list = form_["结构列表"];
  if (list.Selected() < 0) return;
  shownSet_ = list.Selected();
  edits_.Clear();
  ClearDesigner();
  const std::string name = list.ItemText(list.Selected());
  std::string error;
  // No set and no error means that nothing is stored under the name, as with a set made by
  // NewAccountSet and not yet saved. The controls are then filled from an empty set.
  std::optional<WageAccountSet> set = FindWageAccountSet(
      PayrollDatabase(), SetsPath(), PayrollLoginState().TablePasswordText, name, &error);
  if (!error.empty()) {
    // Keeping the error makes RefuseUnread block saving; the lists were just emptied and would
    // otherwise be stored over the set.
    readError_ = error;
    ShowMessageBox(form_.Hwnd(), "工资帐套读取失败：" + error, kButtonsOk, "提示：", kIconError);
    UpdateStatusBar();
    return;
  }
  WageAccountSet empty;
  const WageAccountSet& s = set ? *set : empty;
  form_["组合框1"].SetText(s.ledgerAccount);
  form_["组合框2"].SetText(s.detailAccount);
  for (const std::string& m : s.memberNames) form_["员工列表"].AddItem(m);
  for (const std::string& e : s.earnings) form_["应发列表"].AddItem(e);
  for (const std::string& d : s.deductions) form_["应扣列表"].AddItem(d);
  for (const std::string& n : s.memberNumbers) form_["编号列表"].AddItem(n);
  UpdateStatusBar();
}

void AccountSetDesigner::NewAccountSet() {
  if (RefuseUnread()) return;
  // Asked before the name, since the new set takes over the controls.
  if (!edits_.ConfirmDrop(form_.Hwnd())) return;
  rt::InputBoxResult r = AskInput(form_.Hwnd(), "填写帐套名称", "新建工资帐套", false);
  if (!r.ok) return;
  const std::string error = CheckAccountSetName(r.text, OtherSetNames(-1));
  if (!error.empty()) {
    ShowMessageBox(form_.Hwnd(), error, kButtonsOk, "提示：", kIconInformation);
    return;
  }
  rt::Control& list = form_["结构列表"];
  int index = list.AddItem(r.text);
  list.SetSelected(index);
  // The controls now belong to the new row, so a later choice is compared with it.
  shownSet_ = index;
  ClearDesigner();
  // The new set lives only in the list until its first save.
  edits_.Mark();
  UpdateStatusBar();
}

WageAccountSet AccountSetDesigner::SetInControls() {
  WageAccountSet s;
  rt::Control& list = form_["结构列表"];
  if (list.Selected() >= 0) s.name = list.ItemText(list.Selected());
  s.memberNames = Items("员工列表");
  std::vector<std::string> numbers = Items("编号列表");
  // Three names with two numbers give an empty third number; three names with four numbers lose
  // the fourth.
  numbers.resize(s.memberNames.size());  // the member count decides both lists
  s.memberNumbers = numbers;
  s.earnings = Items("应发列表");
  s.deductions = Items("应扣列表");
  s.ledgerAccount = form_["组合框1"].Text();
  s.detailAccount = form_["组合框2"].Text();
  return s;
}

void AccountSetDesigner::SaveAccountSet() {
  HWND hwnd = form_.Hwnd();
  rt::Control& list = form_["结构列表"];
  if (list.Selected() < 0) {
    ShowMessageBox(hwnd, "未选择要保存的帐套名", kButtonsOk, "提示：", kIconInformation);
    return;
  }
  if (RefuseUnread()) return;
  // The controls are read once, so the set that is checked is the set that is stored.
  WageAccountSet s = SetInControls();
  const std::string error = CheckAccountSet(s, OtherSetNames(list.Selected()));
  if (!error.empty()) {
    ShowMessageBox(hwnd, error, kButtonsOk, "提示：", kIconInformation);
    return;
  }
  std::string failure;
  if (!StoreWageAccountSet(PayrollDatabase(), SetsPath(), PayrollLoginState().TablePasswordText, s,
                           &failure)) {
    ShowMessageBox(hwnd, failure.empty() ? std::string("保存失败") : "保存失败：" + failure,
                   kButtonsOk, "提示：", kIconError);
    return;
  }
  // Makes onDestroy refresh the opener's list. Below, an account left blank is shown as its
  // default.
  saved_ = true;
  edits_.Clear();
  form_["组合框1"].SetText(s.ledgerAccount.empty() ? kDefaultLedgerAccount : s.ledgerAccount);
  form_["组合框2"].SetText(s.detailAccount.empty() ? kDefaultDetailAccount : s.detailAccount);
  ShowMessageBox(hwnd, "保存完成", kButtonsOk);
}

// Deletes in two steps, each confirmed: first the set itself, then, if wanted, its wage records in
// the month file. Cancelling the second question or failing in that step does not bring the set
// back, so its row goes in either case.
void AccountSetDesigner::DeleteAccountSet() {
  HWND hwnd = form_.Hwnd();
  rt::Control& list = form_["结构列表"];
  const int index = list.Selected();
  if (index < 0) {
    ShowMessageBox(hwnd, "请选择要删除的帐套", kButtonsOk, "提示：", kIconInformation);
    return;
  }
  if (RefuseUnread()) return;
  if (ShowMessageBox(hwnd, "即将删除工资帐套，请确认操作", kButtonsCancelOk) != kResultOk) return;
  const std::string name = list.ItemText(index);
  const LoginState& st = PayrollLoginState();
  bool found = false;
  if (!DeleteRecordsOfSet(PayrollDatabase(), SetsPath(), st.TablePasswordText, name, &found)) {
    ShowMessageBox(hwnd, "删除失败", kButtonsOk, "提示：", kIconError);
    return;
  }
  // The deletion succeeded but met no record, as for a set never saved. The question about wage
  // records is skipped and only the list row goes.
  if (!found) {
    list.RemoveItem(index);
    edits_.Clear();
    shownSet_ = -1;
    return;
  }
  bool withRecords =
      ShowMessageBox(hwnd, "要同时删除本帐套的工资记录吗？", kButtonsCancelOk) == kResultOk;
  if (withRecords &&
      !DeleteRecordsOfSet(PayrollDatabase(), MonthWagesFile(st), st.TablePasswordText, name)) {
    ShowMessageBox(hwnd, "工资记录删除失败", kButtonsOk, "提示：", kIconError);
  }
  // SetRowOf gives 0 for a set the opener does not list, such as one first saved in this designer,
  // and that 0 is passed on, so RemoveSetRow has to accept it.
  sets_.RemoveSetRow(sets_.SetRowOf(name));
  list.RemoveItem(index);
  // The deleted set's edits went with it.
  edits_.Clear();
  // Removing a row shifts the ones below it, so the old index could name another set; -1 stands
  // for no set shown.
  shownSet_ = -1;
  if (withRecords) {
    ClearDesigner();
  } else {
    form_["员工列表"].ClearItems();
    form_["编号列表"].ClearItems();
  }
  UpdateStatusBar();
}

void AccountSetDesigner::PickAccountSetMembers() {
  if (form_["结构列表"].Selected() < 0) {
    ShowMessageBox(form_.Hwnd(), "请选择一个帐套", kButtonsOk, "提示：", kIconInformation);
    return;
  }
  // The picker gets this designer and hands its choice back through SetMembers. Without a hook the
  // members stay as they are.
  if (PayrollHooks().pickMembers) PayrollHooks().pickMembers(*this);
  UpdateStatusBar();
}

// Replaces both lists. names[i] and numbers[i] describe one member, so they have to come in the
// same order; SetInControls later cuts or pads the numbers to the count of names.
void AccountSetDesigner::SetMembers(const std::vector<std::string>& names,
                                    const std::vector<std::string>& numbers) {
  form_["员工列表"].ClearItems();
  form_["编号列表"].ClearItems();
  for (const std::string& n : names) form_["员工列表"].AddItem(n);
  for (const std::string& n : numbers) form_["编号列表"].AddItem(n);
  edits_.Mark();
  UpdateStatusBar();
}

void AccountSetDesigner::AddItem(bool earning) {
  rt::Control& box = form_[earning ? "应发框" : "应扣框"];
  std::vector<std::string> all = Items("应发列表");
  for (const std::string& d : Items("应扣列表")) all.push_back(d);
  const std::string text = box.Text();
  // The check gets the items of both lists, so a new deduction is compared with the earnings as
  // well. A refused name stays in the box to be corrected.
  const std::string error = CheckWageItemName(text, all);
  if (!error.empty()) {
    ShowMessageBox(form_.Hwnd(), error, kButtonsOk, "提示：", kIconInformation);
    return;
  }
  form_[earning ? "应发列表" : "应扣列表"].AddItem(text);
  edits_.Mark();
  box.SetText("");
  box.Focus();
  UpdateStatusBar();
}

// Changes only the list; the stored set follows with the next save. With nothing chosen it does
// nothing.
void AccountSetDesigner::DeleteItem(bool earning) {
  rt::Control& list = form_[earning ? "应发列表" : "应扣列表"];
  if (list.Selected() < 0) return;
  list.RemoveItem(list.Selected());
  edits_.Mark();
  UpdateStatusBar();
}

}  // namespace kelvra
