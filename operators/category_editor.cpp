/*
 * Edits a tree of named groups in a window and writes it back to the table named by its target.
 * Opening loads the tree, the buttons and label edits change it in memory and mark it as edited,
 * and only a save writes it. The text in readError_ is shared by all of this: once it is set by a
 * failed read, adding, deleting, clearing and saving are refused for the life of the window.
 * Closing asks about unsaved edits first, then may refill the tree of the window that opened the
 * editor.
 */
#include "operators/category_editor.h"

#include "core/operators/operator_groups.h"
#include "operators/operators_state.h"
#include "shell/module_window.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

OwnedModuleWindow<CategoryEditor>& Slot() {
  static OwnedModuleWindow<CategoryEditor> editor;
  return editor;
}

constexpr const char* kAddFailedText = "新建同级分组失败，请退出程序后重试一次...";

// A runtimeMessage seam, when set, takes the message in place of the box; it is given the owner
// and the text but not the title or style.
void RuntimeMessage(HWND owner, const std::string& text, const std::string& title, unsigned style) {
  if (Seams().runtimeMessage)
    Seams().runtimeMessage(owner, text);
  else
    rt::RuntimeMessageBox(owner, text, title, style);
}

rt::WindowSpec EditorSpec() {
  rt::WindowSpec spec;
  spec.caption = "";
  spec.width = 330;
  spec.height = 424;
  spec.options = rt::kWindowCentre | rt::kWindowToolWindow;
  spec.controls = {
      {rt::ControlKind::Label, "标题", 6, 0, 312, 32},
      {rt::ControlKind::Button, "同级按钮", 48, 320, 80, 22, "添加同级(&S)"},
      {rt::ControlKind::Button, "下级按钮", 124, 320, 80, 22, "添加下级(&Q)"},
      {rt::ControlKind::Button, "删除按钮", 200, 320, 64, 22, "删除(&D)"},
      {rt::ControlKind::Shape, "线", -3, 350, 330, 4},
      {rt::ControlKind::Button, "清空按钮", 10, 356, 76, 32, "清空重填"},
      {rt::ControlKind::Button, "保存按钮", 234, 356, 76, 32, "保存(&W)"},
  };
  return spec;
}

}  // namespace

CategoryEditor* OpenCategoryEditorInstance() { return Slot().Get(); }

// The parameter has been moved from by the time edits_ is built, so the title is read from
// target_, which is declared, and so initialised, first.
CategoryEditor::CategoryEditor(CategoryEditorTarget target)
    : target_(std::move(target)), form_(EditorSpec()), edits_(target_.title) {
  form_.onCreate = [this](rt::Window&) { OnCategoryEditorCreated(); };
  // A read error is found during creation but told only here, when the window is up to own the
  // message box.
  form_.onShown = [this](rt::Window&) {
    if (!readError_.empty()) RuntimeMessage(form_.Hwnd(), ReadFailedText(), "", rt::kMsgIconError);
  };
  form_.onMayClose = [this](rt::Window&) { return edits_.ConfirmDrop(form_.Hwnd()); };
  form_.onDestroy = [this](rt::Window&) { OnCategoryEditorClosed(); };
}

CategoryEditor::~CategoryEditor() {
  // Taking the handler off first keeps destruction from calling refillCaller. The form is
  // destroyed in this body because tree_ and edits_, declared after form_, would otherwise be gone
  // before it.
  form_.onDestroy = nullptr;
  if (form_.IsLoaded()) form_.Destroy();
}

void CategoryEditor::OnCategoryEditorCreated() {
  HWND hwnd = form_.Hwnd();
  // The tree sits below the heading; the window's client area is a little smaller than 330 x 424.
  tree_.Create(hwnd, form_.NewControlId(), 6, 40, 312, 276);
  tree_.onActivated = [this](int) { EditCategoryItem(); };
  // Returning false refuses the caption. Only an accepted one marks the tree as edited.
  tree_.onLabelEdited = [this](int, const std::string& caption) {
    if (ContainsBar(caption)) {
      RuntimeMessage(form_.Hwnd(), kBarRefusedText, "", rt::kMsgIconWarning);
      return false;
    }
    edits_.Mark();
    return true;
  };
  form_["同级按钮"].onClick = [this](rt::Control&) { AddSiblingCategory(); };
  form_["下级按钮"].onClick = [this](rt::Control&) { AddChildCategory(); };
  form_["删除按钮"].onClick = [this](rt::Control&) { DeleteCategoryItem(); };
  form_["清空按钮"].onClick = [this](rt::Control&) { ClearCategoryTree(); };
  form_["保存按钮"].onClick = [this](rt::Control&) { OnCategorySave(); };
  if (!LoadCategoryTree(OperatorsDatabase(), target_.tablePath, target_.keys, tree_,
                        ProgramPath("spk\\spfl.dat"), &readError_)) {
    // The stored tree could not be read: nothing here may be saved over it.
    tree_.Clear();
    // The reason must not stay empty: the other methods test readError_ to learn that the read
    // failed, so a loader that gives no reason gets a general one.
    if (readError_.empty()) readError_ = "无法读取";
    for (const char* name : {"同级按钮", "下级按钮", "删除按钮", "清空按钮", "保存按钮"})
      form_[name].SetEnabled(false);
  }
  if (tree_.ItemCount() > 0) tree_.SetCurrentItem(0);
  form_["标题"].SetText("   " + target_.title);
  form_["标题"].SetFont("", 12, true);
  RegisterModuleWindow(hwnd);
  // Gives the module window list the same question that onMayClose asks, so unsaved edits can be
  // confirmed from there too.
  SetModuleWindowEditsCheck(hwnd, [this] { return edits_.ConfirmDrop(form_.Hwnd()); });
}

std::string CategoryEditor::ReadFailedText() const {
  return target_.title + "读取失败：" + readError_ + "。为免覆盖原有的分组，本窗口不能保存。";
}

void CategoryEditor::Added(int index) {
  // A negative index means the tree took no item. Otherwise the new item is selected and its label
  // opened, so that the operator can name it at once.
  if (index < 0) {
    RuntimeMessage(form_.Hwnd(), kAddFailedText, "错误", rt::kMsgIconError);
    return;
  }
  tree_.EnsureVisible(index);
  tree_.SetCurrentItem(index);
  tree_.BeginLabelEdit(index);
}

void CategoryEditor::AddSiblingCategory() {
  if (!readError_.empty()) return;
  edits_.Mark();
  const int current = tree_.CurrentItem();
  // With no current item, as in an empty tree, the new item is added without a parent. Otherwise
  // it gets the parent of the current one: if item 4 lies under item 1, the new item goes under 1
  // as well.
  if (current < 0) {
    tree_.AddItem("新项目");
  } else {
    Added(tree_.AddItem("新项目", tree_.ItemParent(current)));
  }
}

void CategoryEditor::AddChildCategory() {
  const int current = tree_.CurrentItem();
  // A child needs a current item as its parent; without one nothing is added or marked.
  if (current < 0 || !readError_.empty()) return;
  edits_.Mark();
  Added(tree_.AddItem("新子项目", current));
}

void CategoryEditor::DeleteCategoryItem() {
  const int current = tree_.CurrentItem();
  if (current < 0 || !readError_.empty()) return;
  edits_.Mark();
  tree_.RemoveItem(current);
}

void CategoryEditor::ClearCategoryTree() {
  if (!readError_.empty()) return;
  edits_.Mark();
  tree_.Clear();
}

void CategoryEditor::EditCategoryItem() {
  const int current = tree_.CurrentItem();
  // No read-error test is needed here, since a failed read leaves the tree empty.
  if (current >= 0) tree_.BeginLabelEdit(current);
}

void CategoryEditor::OnCategorySave() {
  // Ends a label edit still in progress, so that the typed caption passes the check in
  // onLabelEdited before TreeRecordsOf reads the tree.
  if (tree_.IsLabelEditing()) tree_.EndLabelEdit(true);
  if (!readError_.empty()) {
    RuntimeMessage(form_.Hwnd(), ReadFailedText(), "", rt::kMsgIconError);
    return;
  }
  if (!SaveCategoryTree(OperatorsDatabase(), target_.tablePath, target_.keys,
                        TreeRecordsOf(tree_), ProgramPath("lsk\\ggfl.dat"))) {
    // The edits stay marked after a failed save, so closing the window still asks about them.
    RuntimeMessage(form_.Hwnd(), "保存失败", "", rt::kMsgIconError);
    return;
  }
  edits_.Clear();
  RuntimeMessage(form_.Hwnd(), "完成", "", rt::kMsgIconQuestion);
}

void CategoryEditor::OnCategoryEditorClosed() {
  // The refill follows every close when refreshOnClose is 1, whether or not anything was saved.
  UnregisterModuleWindow(form_.Hwnd());
  if (target_.refreshOnClose == 1 && target_.refillCaller) target_.refillCaller();
}

void OpenCategoryEditor(const std::string& tablePath, const ModuleKeys& keys,
                        std::function<void()> refillCaller, int openMode, int refreshOnClose,
                        const std::string& title) {
  // There is one editor at a time. If it is already open it comes to the front and keeps its own
  // target; the arguments of this call are not used.
  if (Slot().BringToFront()) return;
  Slot()
      .Make(CategoryEditorTarget{tablePath, keys, std::move(refillCaller), openMode, refreshOnClose,
                                 title})
      .Form()
      .Load(nullptr);
}

}  // namespace kelvra
