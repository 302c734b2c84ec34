/*
 * Shows a tick for each roster field and stores the choices as the field table's text in the
 * layout ini. Opening copies the shown flags from the shared personnel state into the list, and
 * saving goes the other way: ini first, then the shared state, then a refresh of the open roster.
 * List items and field table entries are matched by index alone, so the list must keep the table's
 * order.
 */
#include "personnel/column_window.h"

#include "core/files/ini.h"
#include "personnel/personnel_state.h"
#include "personnel/rules/roster_view.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {

using namespace personnel;

namespace {

// Non-null only while OpenColumnWindow's modal call runs; the pointer refers to a local of that
// function.
ColumnWindow*& Current() {
  static ColumnWindow* window = nullptr;
  return window;
}

rt::WindowSpec ColumnSpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "表格列显示与否设置";
  spec.width = 220;
  spec.height = 419;
  spec.options = rt::kWindowCentre | rt::kWindowToolWindow;
  spec.controls = {
      {ControlKind::GroupBox, "选择组", 6, 4, 196, 300, "选择需要显示栏"},
      {ControlKind::CheckedListBox, "选择列表框", 14, 24, 180, 272},
      {ControlKind::CheckBox, "默认选择框", 14, 312, 70, 22, "默认"},
      {ControlKind::CheckBox, "全部选择框", 100, 312, 70, 22, "全选"},
      {ControlKind::Button, "保存按钮", 60, 344, 92, 30, "保存设置"},
  };
  return spec;
}

}  // namespace

void SetColumnWindowShownHook(std::function<void(ColumnWindow&)> hook) {
  ShownHookOf<ColumnWindow>() = std::move(hook);
}
ColumnWindow* OpenColumnWindowInstance() { return Current(); }

ColumnWindow::ColumnWindow() : form_(ColumnSpec()) {
  form_.onCreate = [this](rt::Window&) { OpenColumnWindow(); };
  form_.onShown = [this](rt::Window&) { RunShownHook(*this); };
  // Ticks changed and not saved are not dropped unasked.
  form_.onMayClose = [this](rt::Window&) { return edits_.ConfirmDrop(form_.Hwnd()); };
}

void ColumnWindow::OpenColumnWindow() {
  rt::Control& list = form_["选择列表框"];
  const FieldTable& table = PersonnelState().fieldTable;
  for (size_t i = 0; i < table.size(); ++i) {
    int index = list.AddItem(table[i].name);
    list.SetItemChecked(index, table[i].Shown());
  }
  // Bound after the ticks are set, so that opening changes nothing.
  list.onItemCheck = [this](rt::Control&, int, bool) { edits_.Mark(); };
  form_["全部选择框"].onChange = [this](rt::Control&) { SelectAllColumns(); };
  form_["保存按钮"].onClick = [this](rt::Control&) { SaveColumns(); };
}

// Works both ways: ticking 全选 ticks every item and unticking it clears every item.
void ColumnWindow::SelectAllColumns() {
  rt::Control& list = form_["选择列表框"];
  const bool all = form_["全部选择框"].Checked();
  if (all) form_["默认选择框"].SetChecked(false);
  for (int i = 0; i < list.ItemCount(); ++i) {
    // Items already in the wanted state are passed over, so a click that alters nothing leaves no
    // unsaved mark.
    if (list.Checked(i) == all) continue;
    list.SetItemChecked(i, all);
    edits_.Mark();
  }
}

void ColumnWindow::SaveColumns() {
  rt::Control& list = form_["选择列表框"];
  // The roster's choices change only with the stored ones.
  FieldTable table = PersonnelState().fieldTable;
  // Bounded by both counts, as the index is used in both. Three fields ticked on, off, on give
  // "1", "0", "1".
  for (size_t i = 0; i < table.size() && int(i) < list.ItemCount(); ++i)
    table[i].shown = list.Checked(int(i)) ? "1" : "0";
  const RosterFiles files = PersonnelFiles();
  if (!WriteIniText(files.LayoutIniPath(), kDesignSection, kFieldTableKey,
                    FieldTableToText(table))) {
    // The shared field table is untouched here and the edits stay marked, so the user can save
    // again or is asked on closing.
    ShowMessageBox(form_.Hwnd(), "保存失败！", kButtonsOk, "提示：", kIconError);
    return;
  }
  PersonnelState().fieldTable = std::move(table);
  edits_.Clear();
  // The roster may be closed, in which case the link is null and the new state simply waits for
  // it.
  if (RosterLink* roster = OpenRosterLink()) roster->RefreshRoster();
}

void OpenColumnWindow(HWND owner) {
  ColumnWindow window;
  Current() = &window;
  window.Form().LoadModal(owner);
  Current() = nullptr;
}

}  // namespace kelvra
