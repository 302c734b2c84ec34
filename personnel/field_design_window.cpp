/*
 * Lets the user design the roster's fields in three lists: fixed names that are only shown,
 * table-style fields in a grid, and clause-style sections in a list box. The controls themselves
 * hold the design; DesignRows and ClauseNames read it out for the name checks and for saving.
 * SaveFieldDesign validates the whole design, rebuilds the roster table with it, and only then
 * replaces the shared field table and tells the open roster to rebuild its columns. Names are
 * compared across all three lists while editing.
 */
#include "personnel/field_design_window.h"

#include "core/files/ini.h"
#include "core/table/schema_catalogue.h"
#include "personnel/personnel_state.h"
#include "personnel/rules/roster_rebuild.h"
#include "personnel/rules/roster_view.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {

using namespace personnel;

namespace {

constexpr const char* kDuplicateText = "栏目名称重复，请修改";
constexpr const char* kLengthRuleText =
    "栏目长度计算说明：\r\n  1、一个汉字占长度为2（基数），一个数字和英文字母占长度为1（基数），"
    "计算栏目长度为总字数×基数。 \r\n  2、总字数指本栏目内容的最大字数，如“姓名”栏，汉族名最多4个"
    "汉字（如诸葛孔明，栏目长度为4×2=8），藏族名最大字数如果为8，栏目长度为8×2=16，总字数必须是"
    "最多的哪一个。";

// Points at the local window of OpenFieldDesignWindow during its modal call and is null otherwise.
FieldDesignWindow*& Current() {
  static FieldDesignWindow* window = nullptr;
  return window;
}

rt::WindowSpec DesignSpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "人事栏目设计";
  spec.width = 660;
  spec.height = 580;
  spec.options = rt::kWindowCentre;
  spec.controls = {
      {ControlKind::TransparentLabel, "透明标签1", 12, 8, 300, 26, "人事栏目设计"},
      {ControlKind::GroupBox, "固定组", 10, 40, 130, 330, "固定栏目"},
      {ControlKind::ListBox, "固定列表框", 20, 62, 110, 296},
      {ControlKind::GroupBox, "表格组", 150, 40, 310, 330, "表格式栏目"},
      {ControlKind::Button, "按钮1", 160, 330, 80, 28, "添加行"},
      {ControlKind::Button, "按钮3", 250, 330, 80, 28, "删除行"},
      {ControlKind::GroupBox, "条款组", 470, 40, 170, 330, "条款式项目"},
      {ControlKind::ListBox, "条款列表框", 480, 62, 150, 200},
      {ControlKind::Edit, "编辑框2", 480, 268, 150, 24},
      {ControlKind::Button, "按钮6", 480, 300, 46, 28, "添加"},
      {ControlKind::Button, "按钮5", 532, 300, 46, 28, "修改"},
      {ControlKind::Button, "按钮4", 584, 300, 46, 28, "删除"},
      {ControlKind::TransparentLabel, "透明标签2", 12, 380, 520, 150, kLengthRuleText},
      {ControlKind::Button, "保存按钮", 548, 484, 92, 34, "保存"},
  };
  return spec;
}

}  // namespace

void SetFieldDesignShownHook(std::function<void(FieldDesignWindow&)> hook) {
  ShownHookOf<FieldDesignWindow>() = std::move(hook);
}
FieldDesignWindow* OpenFieldDesignWindowInstance() { return Current(); }

FieldDesignWindow::FieldDesignWindow() : form_(DesignSpec()) {
  form_.onCreate = [this](rt::Window&) { OnFieldDesignCreated(); };
  form_.onShown = [this](rt::Window&) { RunShownHook(*this); };
  // The design is not dropped unasked until 保存 has rebuilt the roster with it.
  form_.onMayClose = [this](rt::Window&) {
    if (grid_.IsEditing()) edits_.Mark();  // a cell being typed is a change too
    return edits_.ConfirmDrop(form_.Hwnd());
  };
}

// The grid and the unsaved mark are declared after form_ and so are destroyed before it; the
// window is ended here while its handlers can still reach them.
FieldDesignWindow::~FieldDesignWindow() {
  if (form_.IsLoaded()) form_.Destroy();
}

void FieldDesignWindow::OnFieldDesignCreated() {
  HWND hwnd = form_.Hwnd();
  form_["透明标签1"].SetFont("", 14, true);
  grid_.Create(hwnd, form_.NewControlId(), 160, 62, 290, 260);
  grid_.SetColumnCount(3);
  // Row 0 holds the headings, so the design starts at row 1. The loops over the grid begin there,
  // and a current row below 1 means that no field is selected.
  grid_.SetRowCount(1);
  grid_.SetFixedRows(1);
  grid_.SetFixedColumns(0);
  const char* headings[3] = {"栏目名称", "栏目类型", "栏目长度"};
  const int widths[3] = {110, 84, 74};
  for (int c = 0; c < 3; ++c) {
    grid_.SetCellText(0, c, headings[c]);
    grid_.SetColumnWidth(c, widths[c]);
  }
  grid_.StyleRange(GridRange(0, 0, 0, 2), GridStyle::Bold, 1);
  grid_.StyleRange(GridRange(0, 0, 0, 2), GridStyle::Align, int64_t(GridAlign::Centre));
  grid_.SetColumnKind(1, GridColumnKind::DropDown);
  // The drop-down offers the two type names; AddDesignRow starts a new row with the text one.
  grid_.SetColumnItems(1, {kTextTypeName, kDateTypeName});
  grid_.SetColumnKind(2, GridColumnKind::Number, 0);
  // These handlers work as a pair: the first keeps the name as the cell becomes current, and
  // CheckDesignedName may put it back after the edit.
  grid_.onCurrentCellChanged = [this](int row, int col) { RememberDesignedName(row, col); };
  grid_.onCellChanged = [this](int, int) { edits_.Mark(); };
  grid_.onCellEdited = [this](int row, int col) { CheckDesignedName(row, col); };
  form_["按钮1"].onClick = [this](rt::Control&) { AddDesignRow(); };
  form_["按钮3"].onClick = [this](rt::Control&) { DeleteDesignRow(); };
  form_["按钮6"].onClick = [this](rt::Control&) { AddClause(); };
  form_["按钮5"].onClick = [this](rt::Control&) { ModifyClause(); };
  form_["按钮4"].onClick = [this](rt::Control&) { DeleteClause(); };
  form_["保存按钮"].onClick = [this](rt::Control&) { SaveFieldDesign(); };
  // Comes last, because filling the rows needs the grid and its three columns to exist.
  LoadFieldDesign();
}

void FieldDesignWindow::LoadFieldDesign() {
  rt::Control& fixed = form_["固定列表框"];
  fixed.ClearItems();
  for (const std::string& name : FixedRosterNames()) fixed.AddItem(name);
  const std::string ini = PersonnelFiles().LayoutIniPath();
  std::vector<DesignRow> rows = ParseFieldDesignList(
      ReadIniText(ini, kDesignSection, kDesignListKey, kDefaultFieldDesignList));
  // Cutting back to the heading row makes a repeated load replace the design instead of adding to
  // it.
  grid_.SetRowCount(1);
  for (const DesignRow& row : rows) {
    // The count before appending is the index of the new row: with only the heading the count is
    // 1, and the first field goes to row 1.
    const int r = grid_.RowCount();
    grid_.AppendRow();
    grid_.SetCellText(r, 0, row.name);
    grid_.SetCellText(r, 1, row.typeName);
    grid_.SetCellText(r, 2, row.length);
  }
  rt::Control& clauses = form_["条款列表框"];
  clauses.ClearItems();
  for (const std::string& c :
       ParseClauseList(ReadIniText(ini, kDesignSection, kClauseListKey, kDefaultClauseList)))
    clauses.AddItem(c);
}

// Returns nothing, which lets the handlers report and leave in one statement, as in return
// Say(...).
void FieldDesignWindow::Say(const std::string& text, int icon) {
  ShowMessageBox(form_.Hwnd(), text, kButtonsOk, "提示：", icon);
}

void FieldDesignWindow::AddDesignRow() {
  // An open edit is ended first, while its row still has its old index; the insertion below moves
  // the rows after it.
  if (grid_.IsEditing()) grid_.EndEdit(true);
  int row = grid_.CurrentRow();
  // Without a selected field the row goes at the end: a grid of 4 rows gets it at index 4.
  // Otherwise it goes right below the current one, so current row 2 gives new row 3.
  if (row < 1) {
    row = grid_.RowCount();
    grid_.AppendRow();
  } else {
    grid_.InsertRow(++row);
  }
  grid_.SetCellText(row, 1, kTextTypeName);
  grid_.SetCellText(row, 2, "10");
  // The name is the one cell left blank, so the selection is put there for typing.
  grid_.SetCurrentCell(row, 0);
  grid_.EnsureVisible(row, 0);
  edits_.Mark();
}

void FieldDesignWindow::DeleteDesignRow() {
  // Ended with false, unlike when adding or saving, as the row being edited is about to go.
  if (grid_.IsEditing()) grid_.EndEdit(false);
  const int row = grid_.CurrentRow();
  // Keeps the heading row from being deleted.
  if (row < 1) return;
  grid_.DeleteRow(row);
  edits_.Mark();
}

// Looks through the fixed names, then the grid, then the clauses. Passing -1 for skipRow leaves
// out no row, which is what the clause methods need, since their text is not in the grid.
bool FieldDesignWindow::NameTaken(const std::string& text, int skipRow) {
  if (IsNameTaken(FixedRosterNames(), text)) return true;
  std::vector<std::string> names;
  for (int r = 1; r < grid_.RowCount(); ++r)
    if (r != skipRow) names.push_back(grid_.CellText(r, 0));
  if (IsNameTaken(names, text)) return true;
  return IsNameTaken(ClauseNames(), text) == 1;
}

// Only a name cell below the heading is remembered; moving to the type or length column leaves the
// stored name as it was.
void FieldDesignWindow::RememberDesignedName(int row, int col) {
  if (col == 0 && row >= 1) nameBeforeEdit_ = grid_.CellText(row, 0);
}

// Runs after a cell edit and acts on names only. A clash with another row restores the remembered
// name, while a clash with a fixed name or a clause is reported and the typed text stays in the
// cell.
void FieldDesignWindow::CheckDesignedName(int row, int col) {
  if (col != 0 || row < 1) return;
  const std::string text = grid_.CellText(row, 0);
  if (IsNameTaken(FixedRosterNames(), text)) {
    Say(kDuplicateText);
    return;
  }
  std::vector<std::string> others;
  // The edited row is left out, as its name would otherwise always match itself.
  for (int r = 1; r < grid_.RowCount(); ++r)
    if (r != row) others.push_back(grid_.CellText(r, 0));
  if (IsNameTaken(others, text)) {
    Say(kDuplicateText);
    grid_.SetCellText(row, 0, nameBeforeEdit_);
    return;
  }
  if (IsNameTaken(ClauseNames(), text)) Say(kDuplicateText);
}

std::vector<std::string> FieldDesignWindow::ClauseNames() {
  std::vector<std::string> names;
  rt::Control& list = form_["条款列表框"];
  for (int i = 0; i < list.ItemCount(); ++i) names.push_back(list.ItemText(i));
  return names;
}

// Returns the rows as typed, blank cells included and lengths still as text; judging them is left
// to ValidateDesign.
std::vector<DesignRow> FieldDesignWindow::DesignRows() const {
  std::vector<DesignRow> rows;
  for (int r = 1; r < grid_.RowCount(); ++r)
    rows.push_back({grid_.CellText(r, 0), grid_.CellText(r, 1), grid_.CellText(r, 2)});
  return rows;
}

void FieldDesignWindow::AddClause() {
  const std::string text = form_["编辑框2"].Text();
  if (text.empty()) return Say("请填写栏目内容");
  // The clause is compared with the fixed and grid names as well as with the other clauses, since
  // all of them go into one design.
  if (NameTaken(text, -1)) return Say(kDuplicateText);
  form_["条款列表框"].AddItem(text);
  edits_.Mark();
}

void FieldDesignWindow::ModifyClause() {
  rt::Control& list = form_["条款列表框"];
  const int selected = list.Selected();
  if (selected < 0) return Say("没有选择修改对象");
  const std::string text = form_["编辑框2"].Text();
  if (text.empty()) return Say("请填写栏目修改内容");
  if (NameTaken(text, -1)) return Say(kDuplicateText);
  // The text is replaced by removing the item and inserting at the same index. For index 2, the
  // later clauses move up one place and back again, so the order is kept.
  list.RemoveItem(selected);
  list.InsertItem(selected, text);
  // Keeps the clause selected, so that it can be changed again or deleted without another click.
  list.SetSelected(selected);
  edits_.Mark();
}

void FieldDesignWindow::DeleteClause() {
  rt::Control& list = form_["条款列表框"];
  const int selected = list.Selected();
  if (selected < 0) return;
  list.RemoveItem(selected);
  edits_.Mark();
}

void FieldDesignWindow::SaveFieldDesign() {
  // Must precede DesignRows, which reads cell texts and would miss what is still being typed.
  if (grid_.IsEditing()) grid_.EndEdit(true);
  const std::vector<DesignRow> rows = DesignRows();
  const std::vector<std::string> clauses = ClauseNames();
  // A design that cannot become a table is refused before anything is written.
  const std::string bad = ValidateDesign(rows, clauses);
  if (!bad.empty()) return Say(bad, kIconWarning);

  TableDatabase& db = PersonnelDatabase();
  // The lambda limits the wait cursor to the rebuild, so it is gone before a message box opens.
  RebuildOutcome out = [&] {
    rt::WaitCursor wait;
    return RebuildRosterTable(db, PersonnelFiles(), rows, clauses);
  }();
  // Done on success and on failure alike, before the messages and before the roster is told, so
  // the database's tables are not held open meanwhile.
  db.CloseAll();
  if (!out.ok) {
    // A failed rebuild can give up to three messages: the storage error, the reason, then the
    // general one. The unsaved mark stays, so closing still asks.
    if (!out.storeError.empty()) Say(out.storeError);
    if (!out.reason.empty()) Say(out.reason, kIconWarning);
    Say("保存失败！", kIconError);
    return;
  }
  // Replaced before the roster is called, so that the new fields are in the shared state when its
  // columns are rebuilt.
  PersonnelState().fieldTable = out.fieldTable;
  edits_.Clear();
  if (RosterLink* roster = OpenRosterLink()) roster->RebuildRosterColumns();
  Say("保存成功！", kIconInformation);
}

void OpenFieldDesignWindow(HWND owner) {
  FieldDesignWindow window;
  Current() = &window;
  window.Form().LoadModal(owner);
  Current() = nullptr;
}

}  // namespace kelvra
