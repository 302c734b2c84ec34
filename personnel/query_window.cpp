/*
 * Collects a text, date or department condition and runs it against the roster. Creating the form
 * runs OpenQueryWindow, which fills the field lists and the department tree and wires the buttons.
 * Each query method builds a RosterQuery, stops in Refuse when its input is missing or the run
 * fails, and otherwise ends in Finish. Finish and ShowWholeRoster change the shared view mode
 * first and then tell the open roster, so this window holds no result of its own.
 */
#include "personnel/query_window.h"

#include "core/files/files.h"
#include "core/table/tree_stream.h"
#include "personnel/personnel_state.h"
#include "personnel/rules/departments.h"
#include "personnel/rules/optional_values.h"
#include "personnel/rules/roster_query.h"
#include "personnel/rules/roster_view.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"

namespace kelvra {

using namespace personnel;

namespace {

OwnedModuleWindow<QueryWindow>& Slot() {
  static OwnedModuleWindow<QueryWindow> window;
  return window;
}

rt::WindowSpec QuerySpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = "查询";
  spec.width = 304;
  spec.height = 600;
  spec.options = rt::kWindowToolWindow;
  // The methods find the controls by these names, so a renamed control must be renamed there too.
  // The department tree is not listed: OpenQueryWindow creates it inside the third group.
  spec.controls = {
      {ControlKind::GroupBox, "文本组", 8, 6, 272, 118, "文本方式查询"},
      {ControlKind::Label, "标签1", 18, 30, 70, 20, "选择对象："},
      {ControlKind::Combo, "组合框1", 90, 27, 180, 24, "", rt::kEditable},
      {ControlKind::Label, "标签3", 18, 60, 70, 20, "填写内容："},
      {ControlKind::Combo, "组合框3", 90, 57, 180, 24, "", rt::kEditable},
      {ControlKind::Button, "按钮1", 190, 88, 80, 26, "查询"},
      {ControlKind::GroupBox, "日期组", 8, 130, 272, 146, "日期方式查询"},
      {ControlKind::Label, "标签2", 18, 154, 70, 20, "选择对象："},
      {ControlKind::Combo, "组合框2", 90, 151, 180, 24, "", rt::kEditable},
      {ControlKind::Label, "标签4", 18, 184, 70, 20, "开始日期："},
      {ControlKind::DateBox, "日期框1", 90, 181, 180, 24},
      {ControlKind::Label, "标签5", 18, 214, 70, 20, "结束日期："},
      {ControlKind::DateBox, "日期框2", 90, 211, 180, 24},
      {ControlKind::Button, "按钮2", 190, 242, 80, 26, "查询"},
      {ControlKind::GroupBox, "部门组", 8, 282, 272, 274, "部门查询"},
      {ControlKind::Button, "按钮3", 100, 522, 80, 26, "查询"},
      {ControlKind::Button, "按钮4", 190, 522, 80, 26, "全部显示"},
  };
  return spec;
}

}  // namespace

QueryWindow::QueryWindow(HWND roster) : form_(QuerySpec()), roster_(roster) {
  form_.onCreate = [this](rt::Window&) { OpenQueryWindow(roster_); };
  form_.onDestroy = [this](rt::Window&) { UnregisterModuleWindow(form_.Hwnd()); };
}

QueryWindow::~QueryWindow() {
  // Its end runs the same clean-up as a close by the user (onDestroy).
  if (form_.IsLoaded()) form_.Destroy();
}

void QueryWindow::OpenQueryWindow(HWND roster) {
  HWND hwnd = form_.Hwnd();
  // Beside the roster's right edge, level with its report viewer.
  if (roster) {
    RECT rc{};
    GetWindowRect(roster, &rc);
    RECT me{};
    GetWindowRect(hwnd, &me);
    const int width = me.right - me.left;
    // The sum comes down to the roster's right edge less this window's width and 39: an edge at
    // 1200 and a width of 310 give x = 851. The zero size is ignored because of SWP_NOSIZE.
    SetWindowPos(hwnd, nullptr, rc.left + (rc.right - rc.left) - width - 39, rc.top + 138, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  tree_.Create(hwnd, form_.NewControlId(), 18, 304, 252, 210);
  const RosterFiles files = PersonnelFiles();
  std::vector<TreeNodeRecord> items;
  const std::string treeBad =
      LoadTreeTable(PersonnelDatabase(), files, files.DepartmentsPath(), &items);
  // Without departments the tree stays empty, and QueryByDepartment then has no current item to
  // use.
  if (!items.empty()) tree_.LoadStream(EncodeTreeStream(items));
  std::vector<std::string> texts, dates;
  const std::string fieldsBad = QueryFieldNames(PersonnelDatabase(), files, &texts, &dates);
  for (const std::string& t : texts) form_["组合框1"].AddItem(t);
  for (const std::string& d : dates) form_["组合框2"].AddItem(d);
  MakeFolderPath(files.HistoryFolder());
  form_["组合框1"].onSelect = [this](rt::Control&) { FillQueryValues(); };
  form_["按钮1"].onClick = [this](rt::Control&) { QueryByText(); };
  form_["按钮2"].onClick = [this](rt::Control&) { QueryByDate(); };
  form_["按钮3"].onClick = [this](rt::Control&) { QueryByDepartment(); };
  form_["按钮4"].onClick = [this](rt::Control&) { ShowWholeRoster(); };
  RegisterModuleWindow(hwnd);
  // What could not be read is told, not shown as no departments or no fields.
  if (!fieldsBad.empty())
    ShowMessageBox(hwnd, "花名册读取失败：" + fieldsBad, kButtonsOk, "提示：", kIconError);
  if (!treeBad.empty())
    ShowMessageBox(hwnd, "部门表读取失败：" + treeBad, kButtonsOk, "提示：", kIconError);
}

void QueryWindow::FillQueryValues() {
  rt::Control& values = form_["组合框3"];
  // Cleared first, or the values of the field chosen before would stay in the list.
  values.ClearItems();
  for (const std::string& v : OptionalValuesOf(PersonnelFiles(), form_["组合框1"].Text()))
    values.AddItem(v);
}

void QueryWindow::Refuse(const std::string& text) {
  ShowMessageBox(form_.Hwnd(), text, kButtonsOk, "提示：", kIconQuestion);
}

// Common end of the three queries, reached only after a successful run. With no roster loaded the
// description goes straight into the shared state instead of through the link.
void QueryWindow::Finish(const std::string& description) {
  RosterState& state = PersonnelState();
  state.viewMode = RosterView::kQueryResult;
  if (RosterLink* roster = OpenRosterLink()) {
    roster->SetQueryText(description);
    roster->ShowNewRows();
  } else {
    state.queryText = description;
  }
}

void QueryWindow::QueryByText() {
  RosterQuery q;
  q.kind = RosterQuery::Kind::kText;
  q.field = form_["组合框1"].Text();
  q.value = form_["组合框3"].Text();
  // Only the value is checked here; a field that cannot be queried comes back as the reason in
  // `out`.
  if (q.value.empty()) return Refuse("没有填写查询内容");
  QueryOutcome out = RunRosterQuery(PersonnelDatabase(), PersonnelFiles(), q);
  if (!out.ok) return Refuse(out.reason);
  Finish(QueryDescription(q));
}

void QueryWindow::QueryByDate() {
  RosterQuery q;
  q.kind = RosterQuery::Kind::kDate;
  q.field = form_["组合框2"].Text();
  // The date boxes supply both days, so the field name is the one input tested for being empty.
  if (q.field.empty()) return Refuse("没有填写查询内容");
  q.from = MakeDate(form_["日期框1"].Date());
  q.to = MakeDate(form_["日期框2"].Date());
  QueryOutcome out = RunRosterQuery(PersonnelDatabase(), PersonnelFiles(), q);
  if (!out.ok) return Refuse(out.reason);
  Finish(QueryDescription(q));
}

void QueryWindow::QueryByDepartment() {
  const int current = tree_.CurrentItem();
  if (current < 0) return Refuse("没有选择任何部门");
  RosterQuery q;
  q.kind = RosterQuery::Kind::kDepartment;
  // The path and not the caption identifies the department, since two branches may each hold one
  // of the same name.
  q.value = TreeNodePath(tree_, current);
  QueryOutcome out = RunRosterQuery(PersonnelDatabase(), PersonnelFiles(), q);
  if (!out.ok) return Refuse(out.reason);
  Finish(QueryDescription(q));
}

void QueryWindow::ShowWholeRoster() {
  // Runs no query: switching the mode and dropping the description is enough to leave the query
  // result.
  PersonnelState().viewMode = RosterView::kWholeRoster;
  if (RosterLink* roster = OpenRosterLink()) {
    roster->SetQueryText("");
    roster->ShowNewRows();
  } else {
    PersonnelState().queryText.clear();
  }
}

void OpenQueryWindow(HWND roster) {
  // A window already open keeps its inputs and is not built again.
  if (Slot().BringToFront()) return;
  Slot().Make(roster).Form().Load(roster);
}

QueryWindow* OpenQueryWindowInstance() { return Slot().Loaded(); }

}  // namespace kelvra
