/*
 * Lets the user edit one operator group at a time, its operators, passwords and rights, and writes
 * it back as one record. Choosing a tree item runs OnGroupChosen and then LoadGroupIntoGrids,
 * which fills both grids and entries_; SaveGroup collects them again, stores them and reloads.
 * entries_ runs parallel to the rows of the name grid and must change together with them. A cell's
 * colour in the rights grid tells a right from a caption, and edits_ tracks changes not yet saved.
 */
#include "operators/users_window.h"

#include "core/crypto/cipher.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/operators/right_names.h"
#include "core/text/text.h"
#include "operators/category_editor.h"
#include "operators/operators_state.h"
#include "shell/login_state.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/skin_types.h"
#include "skin/window/window_rules.h"

namespace kelvra {
namespace {

// These colours carry meaning: a row whose first cell has kRightRowColour is a right, and loading,
// ticking and saving test for it. The two values must stay different, or caption rows would be
// treated as rights.
constexpr uint32_t kRightRowColour = RGB(255, 255, 255);
constexpr uint32_t kCaptionRowColour = RGB(255, 236, 140);

UsersWindow*& Current() {
  static UsersWindow* w = nullptr;
  return w;
}

// The second field is the key by which OnUsersWindowCreated finds a label again. The three column
// labels share left edge and width with the boxes created there, 32/184, 230/232 and 476/208, so
// they have to move together.
rt::WindowSpec UsersSpec() {
  rt::WindowSpec spec;
  spec.caption = "";
  spec.width = 710;
  spec.height = 518;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  spec.controls = {
      {rt::ControlKind::TransparentLabel, "标题", -3, 32, 710, 32, "操作员权限设置", rt::kCentre},
      {rt::ControlKind::Shape, "线", 0, 68, 704, 2},
      {rt::ControlKind::TransparentLabel, "分组标签", 32, 88, 184, 24, "操作员分组"},
      {rt::ControlKind::TransparentLabel, "姓名标签", 230, 88, 232, 24, "分组姓名表"},
      {rt::ControlKind::TransparentLabel, "权限标签", 476, 88, 208, 24, "分组权限表"},
  };
  return spec;
}

}  // namespace

void SetUsersShownHook(std::function<void(UsersWindow&)> hook) {
  ShownHookOf<UsersWindow>() = std::move(hook);
}
UsersWindow* OpenUsersWindowInstance() { return Current(); }

UsersObjects::UsersObjects(SkinKit& kit) : skinWindow(std::make_unique<SkinWindow>(kit)) {
  for (auto& b : buttons) b = std::make_unique<SkinPushButton>(kit);
}

UsersWindow::UsersWindow(UsersObjects& objects, LoginState& state)
    : objects_(objects), state_(state), form_(UsersSpec()) {
  form_.onCreate = [this](rt::Window&) { OnUsersWindowCreated(); };
  // The transparent labels draw the skinned background under their text.
  form_.onPaintBackground = [this](rt::Window&, HDC dc, const RECT& rc) {
    WindowRecord* rec = objects_.skinWindow->Record();
    if (rec && rec->backgroundDc)
      BitBlt(dc, 0, 0, rc.right - rc.left, rc.bottom - rc.top, rec->backgroundDc, 0, 0, SRCCOPY);
  };
  // A read failure met while the window was not yet visible was only stored, so it is told here.
  form_.onShown = [this](rt::Window&) {
    TellReadFailure();
    RunShownHook(*this);
  };
  form_.onMayClose = [this](rt::Window&) { return edits_.ConfirmDrop(form_.Hwnd()); };
  Current() = this;
}

UsersWindow::~UsersWindow() {
  // Members are destroyed in reverse order, the grids and the tree before form_, so a loaded
  // window is taken down here while the members its handlers use still exist.
  if (form_.IsLoaded()) form_.Destroy();
  if (Current() == this) Current() = nullptr;
}

void UsersWindow::RunModal(HWND owner) { form_.LoadModal(owner); }

void UsersWindow::OnUsersWindowCreated() {
  HWND hwnd = form_.Hwnd();
  // The skin objects belong to the module and outlive this window, so each newly created window
  // has to set the handler with its own pointer.
  objects_.skinWindow->SetClickHandler([this](HWND h, int32_t id, SkinControl* c, int32_t kind) {
    OnUsersButtonClick(h, id, c, kind);
  });
  const std::string skin = ReadIniText(ProgramPath("dycc.ini"), "皮肤", GbkLeft(form_.Caption(), 8),
                                       ProgramPath("skin\\bk\\2.jpg"));
  SkinWindowOptions options;
  options.themeColour = RGB(255, 255, 255);
  options.captionButtonBits = kCaptionCloseBit;
  objects_.skinWindow->CreateSkinWindow(hwnd, FileBytesOrEmpty(skin), options);

  struct Button {
    const char* caption;
    int x, y, w, h;
  } const buttons[6] = {{"保存", 600, 472, 72, 32},          {"增减分组", 32, 432, 184, 22},
                        {"选择全部权限", 476, 432, 104, 22}, {"关闭全部权限", 580, 432, 104, 22},
                        {"添加行", 230, 432, 104, 25},       {"删除行", 356, 432, 104, 25}};
  const uint32_t white = ColorToArgb(RGB(255, 255, 255), 200);
  for (int i = 0; i < 6; ++i) {
    const Button& b = buttons[i];
    objects_.buttons[i]->CreatePushButton(hwnd, b.caption, b.x, b.y, b.w, b.h, white);
  }
  form_["标题"].SetFont("宋体", 16, true);
  for (const char* name : {"标题", "分组标签", "姓名标签", "权限标签"})
    form_[name].SetColors(RGB(255, 255, 255));

  tree_.Create(hwnd, form_.NewControlId(), 32, 120, 184, 310);
  names_.Create(hwnd, form_.NewControlId(), 230, 120, 232, 310);
  rights_.Create(hwnd, form_.NewControlId(), 476, 120, 208, 310);
  tree_.onSelectionChanged = [this](int, int cause) { OnGroupChosen(cause); };
  FillGroupTree();

  for (Grid* g : {&rights_, &names_}) {
    g->SetColumnCount(2);
    g->SetRowCount(1);
    g->SetFixedRows(1);
    g->SetFixedColumns(0);
  }
  rights_.SetCellText(0, 0, "名称");
  rights_.SetCellText(0, 1, "权限");
  rights_.SetColumnKind(1, GridColumnKind::Check);
  rights_.SetColumnWidth(0, 130);
  rights_.SetColumnWidth(1, 56);
  names_.SetCellText(0, 0, "姓名");
  names_.SetCellText(0, 1, "密码");
  names_.SetColumnKind(1, GridColumnKind::Password);
  names_.SetColumnWidth(0, 110);
  names_.SetColumnWidth(1, 100);
  rights_.onCellChanged = [this](int, int) { edits_.Mark(); };
  // Grid row 1 belongs to entries_[0]. A change in the password column marks the entry as typed,
  // so that CollectOperators passes the text on as a new password; the size check skips rows that
  // have no entry.
  names_.onCellChanged = [this](int row, int col) {
    edits_.Mark();
    if (col == 1 && row >= 1 && static_cast<size_t>(row) <= entries_.size()) {
      entries_[row - 1].typed = true;
      entries_[row - 1].newPassword = names_.CellText(row, 1);
    }
  };
  // The right rows have to exist before a group is loaded, because LoadGroupIntoGrids only ticks
  // rows it finds.
  FillRightsGrid();

  if (tree_.ItemCount() > 0) tree_.SetCurrentItem(0);
  LoadGroupIntoGrids(0);
  objects_.skinWindow->RepaintWindowControls();
}

void UsersWindow::FillGroupTree() {
  if (!LoadCategoryTree(OperatorsDatabase(), ProgramPath("rgk\\ztfl.edb"), state_.Keys(), tree_,
                        ProgramPath("spk\\spfl.dat"), &treeError_)) {
    tree_.Clear();
    // TellReadFailure takes an empty text for success, so a failure without a reason gets one.
    if (treeError_.empty()) treeError_ = "无法读取";
  }
  if (IsWindowVisible(form_.Hwnd())) TellReadFailure();
}

void UsersWindow::TellReadFailure() {
  if (!treeError_.empty())
    ShowMessageBox(form_.Hwnd(), "登录权限分组读取失败：" + treeError_, kButtonsOk, "提示：",
                   kIconError);
  if (!groupError_.empty())
    ShowMessageBox(form_.Hwnd(),
                   "操作员表读取失败：" + groupError_ + "。为免覆盖原有的操作员，本分组不能保存。",
                   kButtonsOk, "提示：", kIconError);
}

// Lays the menu text out as rows: an asterisk parts the groups, a bar the rights within one. The
// text a|b*c gives a caption in row 1, a and b in rows 2 and 3, a caption in row 4 and c in row 5.
// Stored flags are matched by row position, so a change of this order would tick other rights.
void UsersWindow::FillRightsGrid() {
  std::string text;
  std::vector<std::string> captions;
  GetPermissionMenuText(&text, &captions);
  const std::vector<std::string> groups = SplitText(text, "*");
  for (size_t g = 0; g < groups.size(); ++g) {
    int row = rights_.RowCount();
    rights_.AppendRow();
    rights_.SetCellText(row, 0, g < captions.size() ? captions[g] : std::string());
    rights_.StyleRange(GridRange(row, 0, row, 1), GridStyle::BackColor, kCaptionRowColour);
    rights_.StyleRange(GridRange(row, 0, row, 1), GridStyle::Bold, 1);
    rights_.MergeRange(GridRange(row, 0, row, 1));
    rights_.SetReadOnly(GridRange(row, 1, row, 1));
    for (const std::string& name : SplitText(groups[g], "|")) {
      row = rights_.RowCount();
      rights_.AppendRow();
      rights_.SetCellText(row, 0, name);
      rights_.SetCellBackColor(row, 0, kRightRowColour);
    }
  }
  rights_.SetReadOnly(GridRange(0, 0, rights_.RowCount() - 1, 0));
}

// A node with children or without a caption cannot be loaded, so choosing one asks nothing and
// leaves the grids as they are.
void UsersWindow::OnGroupChosen(int cause) {
  if (reverting_) return;
  const int item = tree_.CurrentItem();
  const bool group = item >= 0 && !tree_.HasChildren(item) && !tree_.ItemCaption(item).empty();
  if (group && item != shownItem_ && shownItem_ >= 0 && !edits_.ConfirmDrop(form_.Hwnd())) {
    // Should putting the old item back report a selection, reverting_ stops it at the top;
    // otherwise the shown group would be reloaded and the edits the user just kept would be lost.
    reverting_ = true;
    tree_.SetCurrentItem(shownItem_);
    reverting_ = false;
    return;
  }
  LoadGroupIntoGrids(cause);
}

void UsersWindow::LoadGroupIntoGrids(int cause) {
  // Selection causes of our tree box are all acted on: none stands for the cause the grids
  // ignore.
  (void)cause;
  const int item = tree_.CurrentItem();
  if (item < 0 || tree_.HasChildren(item) || tree_.ItemCaption(item).empty()) return;
  shownItem_ = item;
  edits_.Clear();
  // Row 0 holds the headings and stays. Emptying comes before the read, so a failed read leaves
  // nothing of the previous group on show.
  names_.SetRowCount(1);
  entries_.clear();
  SetAllRightTicks(false);
  selectedGroupPath_ = TreeNodePath(tree_, item);
  GroupDetails group;
  if (!ReadGroupDetails(OperatorsDatabase(), state_.UserTablePath, state_.Keys(),
                        selectedGroupPath_, &group, &groupError_)) {
    // A group with no record yet starts empty; one that could not be read is told.
    if (!groupError_.empty() && IsWindowVisible(form_.Hwnd())) TellReadFailure();
    return;
  }
  // Flag i belongs to row i + 1, caption rows counted. In the layout a|b*c the flags 0, 1, 0, 0, 1
  // tick rows 2 and 5, which are a and c. Flags beyond the last row are dropped.
  for (size_t i = 0; i < group.rightFlags.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    if (row >= rights_.RowCount()) break;
    if (rights_.CellBackColor(row, 0) == kRightRowColour)
      rights_.SetCellChecked(row, 1, group.rightFlags[i]);
  }
  for (size_t i = 0; i < group.names.size(); ++i) {
    OperatorEntry e;
    e.name = group.names[i];
    // A name without a matching hash gets an empty one, and so a blank password cell instead of
    // the mask.
    e.storedHash = i < group.passwordHashes.size() ? group.passwordHashes[i] : std::string();
    const int row = names_.RowCount();
    names_.AppendRow();
    names_.SetCellText(row, 0, e.name);
    names_.SetCellText(row, 1, e.storedHash.empty() ? "" : kStoredPasswordMask);
    entries_.push_back(std::move(e));
  }
}

void UsersWindow::SetAllRightTicks(bool ticked) {
  for (int row = 1; row < rights_.RowCount(); ++row) {
    if (rights_.CellBackColor(row, 0) == kRightRowColour) rights_.SetCellChecked(row, 1, ticked);
  }
}

// Caption rows go into both lists too, with flag 0, which keeps flag i on row i + 1 for the next
// load.
void UsersWindow::CollectRightLists(std::string* names, std::string* flags) const {
  std::vector<std::string> n, f;
  for (int row = 1; row < rights_.RowCount(); ++row) {
    n.push_back(rights_.CellText(row, 0));
    const bool right = rights_.CellBackColor(row, 0) == kRightRowColour;
    f.push_back(right && rights_.CellChecked(row, 1) ? "1" : "0");
  }
  *names = JoinBarList(n);
  *flags = JoinBarList(f);
}

// For a row not typed in, the password cell is not read, since it may show the mask, which would
// then count as a new password. Such a row carries its storedHash along unchanged. A row beyond
// entries_ counts as typed.
std::vector<OperatorEntry> UsersWindow::CollectOperators() const {
  std::vector<OperatorEntry> out;
  for (int row = 1; row < names_.RowCount(); ++row) {
    OperatorEntry e;
    if (static_cast<size_t>(row) <= entries_.size())
      e = entries_[row - 1];
    else
      e.typed = true;
    e.name = names_.CellText(row, 0);
    if (e.typed) e.newPassword = names_.CellText(row, 1);
    out.push_back(std::move(e));
  }
  return out;
}

void UsersWindow::SaveGroup() {
  // Ends an open cell edit first, because the values below are read from the cells.
  if (names_.IsEditing()) names_.EndEdit(true);
  if (!groupError_.empty()) {
    TellReadFailure();
    return;
  }
  GroupRecordInput in;
  in.group = selectedGroupPath_;
  in.operators = CollectOperators();
  CollectRightLists(&in.rightNames, &in.rightFlags);
  const SaveGroupResult r = kelvra::SaveGroup(OperatorsDatabase(), ProgramFolder(),
                                              state_.UserTablePath, state_.Keys(), in);
  for (OperatorEntry& e : in.operators) WipeText(&e.newPassword);
  // Only a successful save reloads the group, which clears edits_ and rebuilds entries_ from the
  // table; after a failure the grids keep the input for another try.
  if (r == SaveGroupResult::Saved) {
    // The login keeps the rights of the group it logged in with, reloaded from the table.
    GroupRights rights = LoadGroupRights(OperatorsDatabase(), state_.UserTablePath, state_.Keys(),
                                         state_.CurrentGroup);
    state_.GroupRightNames = std::move(rights.names);
    state_.GroupRightFlags = std::move(rights.flags);
    LoadGroupIntoGrids(0);
  }
  ShowMessageBox(form_.Hwnd(), SaveGroupMessage(r), 0, "提示：", SaveGroupIcon(r));
}

// Row and entry are appended together. The entry starts as typed because a new operator has no
// stored hash to keep.
void UsersWindow::AddNameRow() {
  edits_.Mark();
  names_.AppendRow();
  OperatorEntry e;
  e.typed = true;
  entries_.push_back(e);
}

// Takes the entry out with its row. Deleting row 2 of 3 erases entries_[1], and the former row 3,
// now row 2, finds its own entry there. Row 0, the headings, is refused.
void UsersWindow::DeleteNameRow() {
  const int row = names_.CurrentRow();
  if (row < 1 || row >= names_.RowCount()) return;
  edits_.Mark();
  names_.DeleteRow(row);
  if (static_cast<size_t>(row) <= entries_.size()) entries_.erase(entries_.begin() + (row - 1));
}

void UsersWindow::OpenGroupEditor() {
  // The editor refills this window's tree when it closes. This window may have been closed
  // before the editor: then there is no tree to fill.
  UsersWindow* self = this;
  auto refill = [self] {
    if (OpenUsersWindowInstance() == self) self->FillGroupTree();
  };
  OpenCategoryEditor(ProgramPath("rgk\\ztfl.edb"), state_.Keys(), refill, 1, 1, "登录权限分组");
}

void UsersWindow::OnUsersButtonClick(HWND, int32_t controlId, SkinControl*, int32_t kind) {
  if (kind != KindPushButton) return;
  // Button i stands for command i + 1: index 4, 添加行, gives 5, kAddRow. The button order in
  // OnUsersWindowCreated and the order of UsersCommand have to agree.
  for (int i = 0; i < 6; ++i) {
    if (objects_.buttons[i]->GetControlId() == controlId) {
      RunUsersCommand(static_cast<UsersCommand>(i + 1));
      return;
    }
  }
}

void UsersWindow::RunUsersCommand(UsersCommand command) {
  switch (command) {
    case UsersCommand::kSave: SaveGroup(); break;
    case UsersCommand::kEditGroups: OpenGroupEditor(); break;
    case UsersCommand::kTickAllRights:
      // SetAllRightTicks also runs while a group is loaded, which is no edit by the user, so the
      // mark is set here and not there.
      edits_.Mark();
      SetAllRightTicks(true);
      break;
    case UsersCommand::kClearAllRights:
      edits_.Mark();
      SetAllRightTicks(false);
      break;
    case UsersCommand::kAddRow: AddNameRow(); break;
    case UsersCommand::kDeleteRow: DeleteNameRow(); break;
  }
}

}  // namespace kelvra
