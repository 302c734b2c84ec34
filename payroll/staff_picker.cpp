/*
 * Runs a modal window in which staff checked in the browsed lists are collected into chosen_ and
 * then written to another window's two lists. Creating the window ties the events, fills the
 * browser and copies the target's present entries into chosen_. Adding, removing and clearing
 * change chosen_ first and redraw the chosen lists from it, so the controls never hold the choice
 * themselves. The target is written only on delivery, just before the window closes.
 */
#include "payroll/staff_picker.h"

#include "payroll/staff_lists.h"
#include "runtime/custom_controls.h"
#include "shell/login_state.h"
#include "shell/module_window.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

rt::WindowSpec PickerSpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "职工筛选器";
  spec.width = 527;
  spec.height = 499;
  spec.options = rt::kWindowCentre;
  spec.controls = {
      {ControlKind::Label, "部门标签", 8, 8, 136, 18, "部门列表"},
      rt::ControlSpec(ControlKind::Custom, "部门树型框", 8, 28, 136, 362)
          .Custom(rt::kTreeBoxControl),
      {ControlKind::Label, "职工标签", 152, 8, 150, 18, "职工列表"},
      // The numbers' list is wide enough for a 档案编号 of six digits beside its scroll bar.
      {ControlKind::CheckedListBox, "所有名框", 152, 28, 92, 362},
      {ControlKind::ListBox, "所有号框", 246, 28, 60, 362},
      {ControlKind::CheckBox, "选择框1", 152, 398, 80, 22, "全选"},
      {ControlKind::Button, "按钮2", 310, 120, 56, 28, "添加>"},
      {ControlKind::Button, "按钮3", 310, 160, 56, 28, "<移除"},
      {ControlKind::Button, "按钮4", 310, 200, 56, 28, "<<清空"},
      {ControlKind::Label, "已选标签", 374, 8, 130, 18, "已选职工"},
      {ControlKind::ListBox, "已选名框", 374, 28, 76, 362},
      {ControlKind::ListBox, "已选号框", 452, 28, 58, 362},
      {ControlKind::GroupBox, "筛选", 310, 394, 196, 60, "筛选"},
      {ControlKind::Button, "全部显示按钮", 320, 416, 80, 28, "全部"},
      {ControlKind::Button, "按钮1", 408, 416, 88, 28, "确定"},
  };
  return spec;
}

}  // namespace

void SetStaffPickerShownHook(std::function<void(StaffPicker&)> hook) {
  ShownHookOf<StaffPicker>() = std::move(hook);
}

// browser_ keeps a reference to form_, so form_ must stay declared before it in the class.
StaffPicker::StaffPicker(const LoginState& state, StaffPickerTarget target)
    : state_(state), target_(target), form_(PickerSpec()), browser_(form_, state) {
  form_.onCreate = [this](rt::Window& w) {
    RegisterModuleWindow(w.Hwnd());
    w["已选名框"].onSelect = [](rt::Control& c) {
      c.Owner()["已选号框"].SetSelected(c.Selected());
    };
    w["选择框1"].onChange = [this](rt::Control&) { CheckAllStaff(); };
    w["按钮2"].onClick = [this](rt::Control&) { AddCheckedStaff(); };
    w["按钮3"].onClick = [this](rt::Control&) { RemoveChosenStaff(); };
    w["按钮4"].onClick = [this](rt::Control&) { ClearChosenStaff(); };
    w["全部显示按钮"].onClick = [this](rt::Control&) { ShowAllStaff(); };
    w["按钮1"].onClick = [this](rt::Control&) { DeliverPickedStaff(); };
    // Runs last, once the handlers are tied.
    OnStaffPickerCreated();
  };
  form_.onShown = [this](rt::Window&) { RunShownHook(*this); };
  form_.onDestroy = [](rt::Window& w) { UnregisterModuleWindow(w.Hwnd()); };
}

StaffPicker::~StaffPicker() {
  // Destroys a window that is still loaded while the members its handlers use are alive.
  if (form_.IsLoaded()) form_.Destroy();
}

TreeBox& StaffPicker::Tree() { return browser_.Tree(); }

int StaffPicker::RunModal(HWND owner) { return form_.LoadModal(owner); }

void StaffPicker::OnStaffPickerCreated() {
  browser_.Start();
  PreloadChosenStaff();
}

void StaffPicker::PreloadChosenStaff() {
  chosen_.clear();
  // Without both target lists the choice simply starts empty.
  if (target_.names && target_.numbers) chosen_ = StaffInLists(*target_.names, *target_.numbers);
  ShowChosen(-1);
}

void StaffPicker::CheckAllStaff() {
  rt::Control& names = form_["所有名框"];
  const bool on = form_["选择框1"].Checked();
  // Covers only the names listed now; a department listed later comes in unchecked.
  for (int i = 0; i < names.ItemCount(); ++i) names.SetItemChecked(i, on);
}

void StaffPicker::AddCheckedStaff() {
  rt::Control& names = form_["所有名框"];
  const std::vector<StaffEntry>& listed = browser_.Listed();
  std::vector<StaffEntry> checked;
  // Items are matched to Listed() by index, which gives each checked name its number without
  // reading the second list; the double bound keeps the index inside both.
  for (int i = 0; i < names.ItemCount() && i < static_cast<int>(listed.size()); ++i)
    if (names.Checked(i)) checked.push_back(listed[i]);
  // The kelvra:: prefix is needed because the method of the same name hides the free function. The
  // lists are redrawn only when something was added.
  if (kelvra::AddCheckedStaff(chosen_, checked) > 0) ShowChosen(-1);
}

void StaffPicker::RemoveChosenStaff() {
  const int selected = form_["已选名框"].Selected();
  if (selected < 0) return;
  // The removal runs before ShowChosen draws, so the shortened choice is shown, and its result is
  // the item to select next.
  ShowChosen(kelvra::RemoveChosenStaff(chosen_, selected));
}

void StaffPicker::ClearChosenStaff() {
  chosen_.clear();
  ShowChosen(-1);
}

void StaffPicker::ShowAllStaff() { browser_.ShowAllStaff(); }

void StaffPicker::DeliverPickedStaff() {
  // Replaces the target's contents rather than adding to them; earlier entries survive because
  // they were preloaded into chosen_.
  if (target_.names && target_.numbers) ShowStaff(*target_.names, *target_.numbers, chosen_);
  form_.Close(1);
}

void StaffPicker::ShowChosen(int select) {
  // Refilling comes before selecting, since the index refers to the new items. Both lists are set
  // here to keep the name and its number on the same row; -1 selects nothing.
  ShowStaff(form_["已选名框"], form_["已选号框"], chosen_);
  form_["已选名框"].SetSelected(select);
  form_["已选号框"].SetSelected(select);
}

void PickStaffInto(HWND owner, const LoginState& state, StaffPickerTarget target) {
  StaffPicker picker(state, target);
  // The result is not needed: on "确定" the target is already filled when this returns, and
  // otherwise it is untouched.
  picker.RunModal(owner);
}

}  // namespace kelvra
