/*
 * Edits the department tree as a working copy and writes it back only on 保存. Creation loads the
 * stored records into the tree; add, rename and delete change the tree and mark it unsaved, and
 * renames are also logged as pairs of old and new paths. SaveDepartments hands the tree and that
 * log together to SaveDepartmentTree. A failed load leaves readError_ set for the window's whole
 * life, which turns off the buttons and makes the add, delete and save methods refuse.
 */
#include "personnel/department_window.h"

#include "core/table/tree_stream.h"
#include "personnel/personnel_dialogs.h"
#include "personnel/personnel_state.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {

using namespace personnel;

namespace {

constexpr const char* kAddFailedText = "新建同级分组失败，请退出程序后重试一次...";

// Set around the modal call in OpenDepartmentWindow and null at other times.
DepartmentWindow*& Current() {
  static DepartmentWindow* window = nullptr;
  return window;
}

rt::WindowSpec DepartmentSpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "部门分类";
  spec.width = 370;
  spec.height = 374;
  spec.options = rt::kWindowCentre | rt::kWindowToolWindow;
  spec.controls = {
      {ControlKind::Label, "标签2", 0, 0, 370, 32, "  部门分类"},
      {ControlKind::Button, "按钮5", 8, 248, 64, 24, "加同级(&S)"},
      {ControlKind::Button, "按钮6", 75, 248, 64, 24, "加下级(&D)"},
      {ControlKind::Button, "按钮7", 142, 248, 52, 24, "修改"},
      {ControlKind::Button, "按钮8", 198, 248, 52, 24, "删除"},
      {ControlKind::Shape, "线", 0, 284, 370, 4},
      {ControlKind::TransparentLabel, "透明标签1", 8, 300, 250, 20,
       "\"加同级(S)\"表示快捷键为“Alt+S”"},
      {ControlKind::Button, "按钮2", 266, 296, 88, 32, "保存(&W)"},
  };
  return spec;
}

}  // namespace

void SetDepartmentShownHook(std::function<void(DepartmentWindow&)> hook) {
  ShownHookOf<DepartmentWindow>() = std::move(hook);
}
DepartmentWindow* OpenDepartmentWindowInstance() { return Current(); }

DepartmentWindow::DepartmentWindow() : form_(DepartmentSpec()) {
  form_.onCreate = [this](rt::Window&) { OnDepartmentWindowCreated(); };
  // The load has already run in onCreate; its failure is told here, when the window is up to own
  // the message box.
  form_.onShown = [this](rt::Window&) {
    if (!readError_.empty())
      ShowMessageBox(form_.Hwnd(), ReadFailedText(), kButtonsOk, "提示：", kIconError);
    RunShownHook(*this);
  };
  // The tree is a working copy until 保存: its changes are not dropped unasked.
  form_.onMayClose = [this](rt::Window&) { return edits_.ConfirmDrop(form_.Hwnd()); };
}

// form_ is declared first and so would be destroyed last, after tree_ and edits_. Destroying the
// window here ends it while the members its handlers use still exist.
DepartmentWindow::~DepartmentWindow() {
  if (form_.IsLoaded()) form_.Destroy();
}

void DepartmentWindow::OnDepartmentWindowCreated() {
  HWND hwnd = form_.Hwnd();
  form_["标签2"].SetFont("", 12, true);
  tree_.Create(hwnd, form_.NewControlId(), 4, 40, 356, 192);
  tree_.onActivated = [this](int) { RenameDepartment(); };
  tree_.onLabelEdited = [this](int, const std::string&) {
    edits_.Mark();
    return true;
  };
  form_["按钮5"].onClick = [this](rt::Control&) { AddSiblingDepartment(); };
  form_["按钮6"].onClick = [this](rt::Control&) { AddChildDepartment(); };
  form_["按钮7"].onClick = [this](rt::Control&) { RenameDepartment(); };
  form_["按钮8"].onClick = [this](rt::Control&) { DeleteDepartment(); };
  form_["按钮2"].onClick = [this](rt::Control&) { SaveDepartments(); };
  std::vector<TreeNodeRecord> items;
  readError_ = LoadTreeTable(PersonnelDatabase(), PersonnelFiles(),
                             PersonnelFiles().DepartmentsPath(), &items);
  if (!readError_.empty()) {
    // The tree could not be read: nothing here may be saved over the stored one.
    for (const char* name : {"按钮5", "按钮6", "按钮7", "按钮8", "按钮2"})
      form_[name].SetEnabled(false);
  } else if (!items.empty()) {
    tree_.LoadStream(EncodeTreeStream(items));
    // Items are numbered from 1 in tree order: three departments get the values 1, 2 and 3.
    for (int i = 0; i < tree_.ItemCount(); ++i) tree_.SetItemValue(i, i + 1);
  }
}

// Common end of adding a sibling or a child; a negative index means the tree refused the item. The
// new item must become current before RenameDepartment, which works on the current item.
void DepartmentWindow::Added(int index) {
  if (index < 0) {
    PersonnelRuntimeError(form_.Hwnd(), kAddFailedText, "错误");
    return;
  }
  // Marked before the name is asked for: if that dialog is cancelled, the item stays under its
  // placeholder name and still counts as a change.
  edits_.Mark();
  tree_.EnsureVisible(index);
  tree_.SetCurrentItem(index);
  RenameDepartment();
}

void DepartmentWindow::AddSiblingDepartment() {
  if (!readError_.empty()) return;
  const int current = tree_.CurrentItem();
  // With nothing selected, as in an empty tree, the item is added without a parent and the name
  // dialog is not opened.
  if (current < 0) {
    if (tree_.AddItem("新项目") < 0)
      PersonnelRuntimeError(form_.Hwnd(), kAddFailedText, "错误");
    else
      edits_.Mark();
    return;
  }
  // The sibling takes the current item's parent: beside an item whose parent is item 2, the new
  // one also goes under item 2.
  Added(tree_.AddItem("新项目", tree_.ItemParent(current)));
}

void DepartmentWindow::AddChildDepartment() {
  if (!readError_.empty()) return;
  const int current = tree_.CurrentItem();
  // A child needs a selected parent, so unlike a sibling it is not added without one.
  if (current < 0) return;
  Added(tree_.AddItem("新子项目", current));
}

void DepartmentWindow::RenameDepartment() {
  const int current = tree_.CurrentItem();
  if (current < 0) return;
  const std::string name = tree_.ItemCaption(current);
  rt::InputBoxResult answer =
      AskPersonnelText(form_.Hwnd(), "被修改的名称是：" + name, "修改部门名称是：", name);
  // A cancelled or unchanged name ends here, so no rename is logged that would lead from a path to
  // itself.
  if (!answer.ok || answer.text == name) return;
  // The siblings: the other items with the same parent.
  std::vector<std::string> siblings;
  const int parent = tree_.ItemParent(current);
  for (int i = 0; i < tree_.ItemCount(); ++i)
    if (i != current && tree_.ItemParent(i) == parent &&
        tree_.ItemDepth(i) == tree_.ItemDepth(current))
      siblings.push_back(tree_.ItemCaption(i));
  // Only siblings are handed over, so the same name under a different parent is not presented as a
  // clash.
  const std::string bad = CheckDepartmentName(answer.text, siblings);
  if (!bad.empty()) {
    ShowMessageBox(form_.Hwnd(), bad, kButtonsOk, "提示：", kIconWarning);
    return;
  }
  // The old path has to be taken before the caption changes, since it is built from the tree as it
  // stands.
  const std::string from = TreeNodePath(tree_, current);
  tree_.SetItemCaption(current, answer.text);
  // Entries keep the order in which they were made: renaming X to Y and then Y to Z leaves two
  // entries, and the second starts from the path the first produced. Naming a newly added item is
  // logged in the same way.
  renames_.push_back({from, TreeNodePath(tree_, current)});
  edits_.Mark();
}

void DepartmentWindow::DeleteDepartment() {
  if (!readError_.empty()) return;
  const int current = tree_.CurrentItem();
  if (current < 0) return;
  // Only the working copy loses the item; the stored tree keeps it until 保存.
  tree_.RemoveItem(current);
  edits_.Mark();
}

std::string DepartmentWindow::ReadFailedText() const {
  return "部门表读取失败：" + readError_ + "。为免覆盖原有的部门，本窗口不能保存。";
}

void DepartmentWindow::SaveDepartments() {
  // The method is public, so it checks for itself and does not rely on the disabled button.
  if (!readError_.empty()) {
    ShowMessageBox(form_.Hwnd(), ReadFailedText(), kButtonsOk, "提示：", kIconError);
    return;
  }
  std::string bad =
      SaveDepartmentTree(PersonnelDatabase(), PersonnelFiles(), TreeRecordsOf(tree_), renames_);
  // On failure the rename log and the unsaved mark are kept, so another 保存 sends the same changes
  // again.
  if (!bad.empty()) {
    ShowMessageBox(form_.Hwnd(), "保存失败：" + bad, kButtonsOk, "提示：", kIconError);
    return;
  }
  // Read before the log is cleared; the roster is refreshed only when renames were carried into
  // it.
  const bool renamed = !renames_.empty();
  renames_.clear();
  edits_.Clear();
  if (renamed)
    if (RosterLink* roster = OpenRosterLink()) roster->RefreshRoster();
  ShowMessageBox(form_.Hwnd(), "保存完成！");
}

void OpenDepartmentWindow(HWND owner) {
  DepartmentWindow window;
  Current() = &window;
  window.Form().LoadModal(owner);
  Current() = nullptr;
}

}  // namespace kelvra
