/*
 * Edits a two-level tree of roster fields and the values offered for each, as a working copy that
 * 保存 writes back whole. Loading takes the stored tree, or starts one from the designed field names
 * when the stored one is empty; the same names later serve to add fields that are missing. Depth
 * tells the levels apart: up to 1 is a field, 2 or more is a value. A failed load sets readError_,
 * and the editing and saving methods then refuse to run.
 */
#include "personnel/optional_values_window.h"

#include "core/files/ini.h"
#include "core/table/schema_catalogue.h"
#include "core/table/tree_stream.h"
#include "personnel/personnel_state.h"
#include "personnel/rules/departments.h"
#include "personnel/rules/field_design.h"
#include "personnel/rules/optional_values.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {

using namespace personnel;

namespace {

// Holds the window only for the length of OpenOptionalValuesWindow's modal call.
OptionalValuesWindow*& Current() {
  static OptionalValuesWindow* window = nullptr;
  return window;
}

rt::WindowSpec OptionalSpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "  人事可选项目设置";
  spec.width = 305;
  spec.height = 453;
  spec.options = rt::kWindowCentre | rt::kWindowToolWindow;
  spec.controls = {
      {ControlKind::Label, "标签2", 0, 0, 305, 32, "  人事可选项目设置"},
      {ControlKind::Button, "按钮1", 11, 348, 53, 22, "+(&S)"},
      {ControlKind::Button, "按钮3", 65, 348, 53, 22, "-(&D)"},
      {ControlKind::Button, "按钮4", 128, 348, 53, 22, "删除"},
      {ControlKind::Button, "按钮5", 185, 348, 53, 22, "刷新"},
      {ControlKind::TransparentLabel, "透明标签1", 11, 386, 180, 20, "\"+(S)\"表示快捷键为“Alt+S”"},
      {ControlKind::Button, "按钮2", 198, 379, 88, 32, "保存"},
  };
  return spec;
}

// Returns nothing, so a handler can report and leave with return Tell(...).
void Tell(HWND owner, const std::string& text, int icon = 0) {
  ShowMessageBox(owner, text, kButtonsOk, "提示：", icon);
}

}  // namespace

void SetOptionalValuesShownHook(std::function<void(OptionalValuesWindow&)> hook) {
  ShownHookOf<OptionalValuesWindow>() = std::move(hook);
}
OptionalValuesWindow* OpenOptionalValuesWindowInstance() { return Current(); }

OptionalValuesWindow::OptionalValuesWindow() : form_(OptionalSpec()) {
  form_.onCreate = [this](rt::Window&) { LoadOptionalFields(); };
  form_.onShown = [this](rt::Window&) {
    if (!readError_.empty()) Tell(form_.Hwnd(), ReadFailedText(), kIconError);
    RunShownHook(*this);
  };
  // The lists are a working copy until 保存: their changes are not dropped unasked.
  form_.onMayClose = [this](rt::Window&) {
    if (tree_.IsLabelEditing()) edits_.Mark();  // a caption being typed is a change too
    return edits_.ConfirmDrop(form_.Hwnd());
  };
}

// Ends the window before the members are destroyed, because its handlers reach the tree and the
// unsaved mark through this object.
OptionalValuesWindow::~OptionalValuesWindow() {
  if (form_.IsLoaded()) form_.Destroy();
}

void OptionalValuesWindow::LoadOptionalFields() {
  HWND hwnd = form_.Hwnd();
  form_["标签2"].SetFont("", 12, true);
  tree_.Create(hwnd, form_.NewControlId(), 7, 40, 279, 304);
  form_["按钮1"].onClick = [this](rt::Control&) { AddOptionalValue(); };
  form_["按钮3"].onClick = [this](rt::Control&) { DeleteOptionalValue(); };
  form_["按钮4"].onClick = [this](rt::Control&) { DeleteOptionalField(); };
  form_["按钮5"].onClick = [this](rt::Control&) { AddMissingFields(); };
  form_["按钮2"].onClick = [this](rt::Control&) { SaveOptionalValues(); };
  // F1: the manual's topic of this window.
  form_.SetHelp(ProgramPath("软件说明\\Kelvra软件说明书.hlp"), 66);
  // A new value is confirmed by its inline edit; an "&" would split it when read back.
  tree_.onLabelEdited = [this](int, const std::string& caption) {
    // Returning true accepts the caption and false refuses it; only an accepted one counts as a
    // change.
    if (caption.find('&') == std::string::npos) {
      edits_.Mark();
      return true;
    }
    Tell(form_.Hwnd(), "可选内容不能含有“&”", kIconWarning);
    return false;
  };
  const RosterFiles files = PersonnelFiles();
  // Kept in a member because AddMissingFields compares the tree with it later. It comes from the
  // layout ini, so it is read whether or not the stored tree can be.
  designed_ = DesignedFieldNames(
      ReadIniText(files.LayoutIniPath(), kDesignSection, kDesignListKey, kDefaultFieldDesignList));
  std::vector<TreeNodeRecord> items;
  readError_ = LoadTreeTable(PersonnelDatabase(), files, files.OptionalValuesPath(), &items);
  if (!readError_.empty()) {
    // The stored lists could not be read: they are not replaced by empty ones.
    for (const char* name : {"按钮1", "按钮3", "按钮4", "按钮5", "按钮2"})
      form_[name].SetEnabled(false);
  } else {
    // A tree started from the field names is not marked as a change: closing without having
    // touched it asks nothing, and it is stored only by 保存.
    if (items.empty()) items = FieldItems(designed_);
    if (!items.empty()) tree_.LoadStream(EncodeTreeStream(items));
  }
}

void OptionalValuesWindow::AddOptionalValue() {
  if (!readError_.empty()) return;
  const int current = tree_.CurrentItem();
  int parent = -1;
  // A selected field becomes the parent, and a selected value passes on its own. With a field at
  // index 3 and its value at index 5, selecting either gives parent 3. With no selection the
  // parent stays -1 and the item is added at the top.
  if (current >= 0) parent = tree_.ItemDepth(current) <= 1 ? current : tree_.ItemParent(current);
  // Opened so that the new value is in view for its inline edit.
  if (parent >= 0) tree_.ExpandItem(parent);
  const int added = tree_.AddItem("新项目", parent);
  if (added < 0) return;
  // Marked before the caption is edited, since the item is already in the tree even if that edit
  // is abandoned.
  edits_.Mark();
  tree_.EnsureVisible(added);
  tree_.SetCurrentItem(added);
  tree_.BeginLabelEdit(added);
}

void OptionalValuesWindow::DeleteOptionalValue() {
  if (!readError_.empty()) return;
  const int current = tree_.CurrentItem();
  // Fields are left alone here; DeleteOptionalField removes those and in turn refuses values, so
  // neither button can take away an item of the other level.
  if (current < 0 || tree_.ItemDepth(current) < 2) return;
  tree_.RemoveItem(current);
  edits_.Mark();
}

void OptionalValuesWindow::DeleteOptionalField() {
  if (!readError_.empty()) return;
  const int current = tree_.CurrentItem();
  if (current < 0) return Tell(form_.Hwnd(), "请选择删除对象");
  if (tree_.ItemDepth(current) >= 2) return Tell(form_.Hwnd(), "请选择一级分类");
  // Reached only for a field. The stored lists are unchanged until 保存.
  tree_.RemoveItem(current);
  edits_.Mark();
}

void OptionalValuesWindow::AddMissingFields() {
  if (!readError_.empty()) return;
  std::vector<TreeNodeRecord> now = TreeRecordsOf(tree_);
  const size_t before = now.size();
  std::vector<TreeNodeRecord> after = AddMissingFieldItems(now, designed_);
  // Relies on AddMissingFieldItems leaving the existing records in front and putting new ones
  // behind them. With 6 records before and 8 after, items 6 and 7 are added, by caption and
  // without a parent.
  for (size_t i = before; i < after.size(); ++i) tree_.AddItem(after[i].caption);
  // When no field was missing the sizes are equal and nothing is marked.
  if (after.size() > before) edits_.Mark();
}

std::string OptionalValuesWindow::ReadFailedText() const {
  return "选填内容读取失败：" + readError_ + "。为免覆盖原有的选填内容，本窗口不能保存。";
}

void OptionalValuesWindow::SaveOptionalValues() {
  if (!readError_.empty()) return Tell(form_.Hwnd(), ReadFailedText(), kIconError);
  // An open caption edit is ended first, so that TreeRecordsOf reads the typed caption and not the
  // former one.
  if (tree_.IsLabelEditing()) tree_.EndLabelEdit(true);
  const std::string bad =
      SaveOptionalTree(PersonnelDatabase(), PersonnelFiles(), TreeRecordsOf(tree_));
  // Returning before Clear keeps the changes marked, so a failed save can be repeated and closing
  // still asks.
  if (!bad.empty()) return Tell(form_.Hwnd(), "保存失败：" + bad, kIconError);
  edits_.Clear();
  Tell(form_.Hwnd(), "保存完成！");
}

void OpenOptionalValuesWindow(HWND owner) {
  OptionalValuesWindow window;
  Current() = &window;
  window.Form().LoadModal(owner);
  Current() = nullptr;
}

}  // namespace kelvra
