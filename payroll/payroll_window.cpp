/*
 * Shows and edits one month's wages for one account set, in a grid surrounded by skinned lists,
 * buttons and totals. Choosing a set or month leads to LoadMonthWages, which fills the grid from
 * the stored month or, failing that, lays out a blank table from the set. Edits raise unsaved_,
 * and actions that would drop them ask ConfirmDropEdits first. The loaded row fields remember what
 * the grid shows, so a refused change can be undone in the lists. A failed read leaves a reason in
 * readFailure_, which blocks saving until a load succeeds.
 */
#include "payroll/payroll_window.h"

#include <algorithm>

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/text/datetime.h"
#include "core/text/money.h"
#include "core/text/text.h"
#include "payroll/payroll_state.h"
#include "payroll/rules/month_wage_checks.h"
#include "payroll/rules/month_wages.h"
#include "payroll/rules/wage_account_set.h"
#include "payroll/wage_import_window.h"
#include "print_services/grid_print.h"
#include "shell/login_state.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/skin_types.h"
#include "skin/window/window_rules.h"

namespace kelvra {
namespace {

// In the order of PayrollCommand.
constexpr const char* kCommandCaptions[8] = {"自动填数", "工资导入", "打印工资", "打印工资条",
                                             "保存",     "添加行",   "删除行",   "清空数据"};
// In the order of PayrollTile.
constexpr const char* kTileCaptions[3] = {"帐套管理", "工资统计", "打印设置"};
// Captions and values alternate: even indexes are fixed captions, odd ones are the values that
// FillStatusLine writes.
constexpr const char* kStatusTexts[10] = {"所属时间：", "", "工资人数：", "", "应发金额：", "",
                                          "应扣金额：", "", "实发金额：", ""};

// The hidden edit box is the real input field for the year; it is laid over the skinned year box
// when that is clicked.
rt::WindowSpec PayrollSpec() {
  rt::WindowSpec spec;
  spec.caption = kPayrollCaption;
  spec.width = 800;
  spec.height = 600;
  // Made maximised: built at its final size and drawn once, as it is shown.
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre | rt::kWindowMaximized;
  spec.controls = {{rt::ControlKind::Edit, "编辑框1", 0, 0, 75, 20, "", rt::kHidden}};
  return spec;
}

// SetCaptionButtonState's "what" for a tooltip text.
constexpr int32_t kCaptionButtonTooltip = 2;

uint32_t White200() { return ColorToArgb(RGB(255, 255, 255), 200); }

// A column wide enough for its heading (or its widest cell text): GBK bytes as half-width
// characters of the grid's font.
int FittingWidth(const Grid& g, int col) {
  size_t widest = 0;
  // Only the first 400 rows are measured, which bounds the work on a long table.
  int rows = std::min(g.RowCount(), 400);
  // The first column is measured from row 0, the others from row 1.
  for (int r = (col == 0 ? 0 : 1); r < rows; ++r) {
    GridRange m;
    if (g.MergeAt(r, col, &m) && m.col1 != m.col2) continue;  // a group heading spans columns
    widest = std::max(widest, g.CellText(r, col).size());
  }
  // Seven pixels per byte plus 18 of padding, with a minimum: 12 bytes give 102, while 4 bytes
  // give 46 and are raised to 80, or to 72 in the first column.
  return std::max(col == 0 ? 72 : 80, static_cast<int>(widest) * 7 + 18);
}

}  // namespace

// Constructs the skin objects on one shared kit; their controls are created later, when a payroll
// window exists to hold them.
PayrollObjects::PayrollObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)),
      topPicture(std::make_unique<SkinPicture>(kit)),
      yearLabel(std::make_unique<SkinLabel>(kit)),
      yearBox(std::make_unique<SkinEditBox>(kit)),
      setList(std::make_unique<SkinListView>(kit)),
      monthList(std::make_unique<SkinListView>(kit)) {
  for (auto& t : tiles) t = std::make_unique<SkinImageButton>(kit);
  for (auto& c : commands) c = std::make_unique<SkinPushButton>(kit);
  for (auto& s : status) s = std::make_unique<SkinLabel>(kit);
}

// Only connects the handlers; the controls and data come when the form is loaded and onCreate
// runs.
PayrollWindow::PayrollWindow(PayrollObjects& objects, LoginState& state)
    : objects_(objects), state_(state), form_(PayrollSpec()) {
  form_.onCreate = [this](rt::Window&) { OnPayrollWindowCreated(); };
  form_.onMayClose = [this](rt::Window&) { return ConfirmDropEdits(); };
  form_.onDestroy = [this](rt::Window& w) {
    // Set before the designer is destroyed, so that a RefreshSetList call made during the teardown
    // returns at once.
    closing_ = true;
    if (designer_) designer_->Form().Destroy();
    UnregisterModuleWindow(w.Hwnd());
  };
}

PayrollWindow::~PayrollWindow() {
  // The handler is dropped so that destruction cannot ask about unsaved edits. The designer goes
  // next, because it was built on a reference to this window.
  form_.onMayClose = nullptr;
  designer_.reset();
  if (form_.IsLoaded()) form_.Destroy();
}

// ---------------------------------------------------------------- creation and layout

void PayrollWindow::OnPayrollWindowCreated() {
  HWND hwnd = form_.Hwnd();
  RegisterModuleWindow(hwnd);
  // Lets the shell put the same question about unsaved wages that closing this window puts.
  SetModuleWindowEditsCheck(hwnd, [this] { return ConfirmDropEdits(); });
  // The picture path is kept under this window's caption, the same entry ChangeSkin writes;
  // without an entry picture 3 is used.
  const std::string skin =
      ReadIniText(ProgramPath("dycc.ini"), "皮肤", form_.Caption(), ProgramPath("skin\\bk\\3.jpg"));
  const std::string image = FileBytesOrEmpty(skin);
  SkinWindow& sw = *objects_.skinWindow;
  // Handlers are set before the skin window is created. A size call arriving before the grid
  // exists is ignored by LayoutPayrollWindow.
  sw.SetSizeHandler([this](HWND, int32_t, int32_t) { LayoutPayrollWindow(); });
  sw.SetClickHandler([this](HWND h, int32_t id, SkinControl* c, int32_t kind) {
    OnPayrollWindowNotify(h, id, c, kind);
  });
  SkinWindowOptions options;
  options.captionButtonBits =
      kCaptionCloseBit | kCaptionMaximizeBit | kCaptionMinimizeBit | kCaptionSkinBit;
  sw.CreateSkinWindow(hwnd, image, options);
  sw.SetCaptionButtonState(kCaptionSkinBit, kCaptionButtonTooltip, std::string("点我可以换肤哟"));
  objects_.topPicture->CreatePicture(hwnd, 0, 32, form_.ClientSize().cx, 100, image);
  BuildControls();

  PayrollObjects& o = objects_;
  // Rows are added in month order, so the row number is the month; ChosenMonth relies on this.
  for (int m = 1; m <= 12; ++m) o.monthList->InsertListRow({}, std::to_string(m));
  const CivilDate today = SplitDate(Today());
  o.yearBox->EditText(std::to_string(today.year));
  form_["编辑框1"].SetText(std::to_string(today.year));
  o.monthList->ListCurrentRow(today.month);
  // The title is put together from the year box and the month list, so both are set first.
  o.status[1]->LabelText(MonthTitle());

  ListWageAccountSets();
  // The first set is chosen and its current month loaded; with no sets the grid keeps its empty
  // layout.
  if (o.setList->GetListRowCount() >= 1) {
    o.setList->ListCurrentRow(1);
    ReloadMonthWages();
  }
  built_ = true;
  LayoutPayrollWindow();
  // All twelve months show when the list is tall enough; the current one always does.
  o.monthList->EnsureListRowVisible(1);
  o.monthList->EnsureListRowVisible(today.month);
  // Drawn now unless the window's full redraw waits for its showing (it paints them then).
  if (!FullRedrawPending()) sw.RepaintWindowControls();
}

void PayrollWindow::BuildControls() {
  HWND hwnd = form_.Hwnd();
  PayrollObjects& o = objects_;
  const uint32_t white = White200();
  for (int n = 0; n < 3; ++n) {
    std::string icon = FileBytesOrEmpty(ProgramPath("skin\\rs\\" + std::to_string(n + 1) + ".png"));
    o.tiles[n]->CreateImageButton(hwnd, kTileCaptions[n], 0, 32, 94, 80, {}, icon, 1, white, {}, 12,
                                  {}, 4, {}, {}, {}, 1);
  }
  // The first five commands stand at fixed places from the left, 88 apart: 16, 104, 192, 280, 368.
  // The last three start at 0 because LayoutPayrollWindow places them from the right edge.
  for (int n = 0; n < 8; ++n) {
    if (n < 5)
      o.commands[n]->CreatePushButton(hwnd, kCommandCaptions[n], 16 + n * 88, 110, 88, 22, white);
    else
      o.commands[n]->CreatePushButton(hwnd, kCommandCaptions[n], 0, 116, 80, 20, white);
  }
  for (int k = 0; k < 10; ++k)
    o.status[k]->CreateLabel(hwnd, kStatusTexts[k], 0, 0, 70, 28, white, {}, {}, {}, {}, {}, {},
                             k % 2 == 0 ? 1 : 0);
  // The lists and the year box are made where the layout puts them (their scroll bars are
  // placed from the first position).
  const SIZE client = form_.ClientSize();
  // These sums match LayoutPayrollWindow, so the first layout finds the lists in place. For a
  // client height of 1000 each list is 832 / 2 - 12 = 404 high; the set list ends at 542 and the
  // month list runs from 566 to 970.
  const int listLeft = static_cast<int>(client.cx) - 158;
  const int listHeight = std::max(static_cast<int>(client.cy - 168) / 2 - 12, 0);
  const int setBottom = 138 + listHeight;
  o.yearLabel->CreateLabel(hwnd, "年度", listLeft, setBottom, 75, 20, white, {}, {}, {}, {}, {}, {},
                           1);
  o.yearBox->CreateEditBox(hwnd, "", listLeft + 75, setBottom, 75, 20);
  // The column fills the list inside its frame, so no horizontal scroll bar is needed.
  o.setList->CreateListView(hwnd, listLeft, 138, 150, listHeight);
  o.setList->InsertListColumn({}, " 帐套 ", 144);
  o.monthList->CreateListView(hwnd, listLeft, setBottom + 24, 150, listHeight);
  o.monthList->InsertListColumn({}, " 月份 ", 144);

  grid_.Create(hwnd, form_.NewControlId(), 8, 138, 400, 300);
  // Two heading rows and the name column stay fixed, so wage data starts at row 2, column 1.
  grid_.SetRowCount(2);
  grid_.SetFixedRows(2);
  grid_.SetFixedColumns(1);
  // Cell changes count as unsaved work; LoadMonthWages therefore clears the flag after it has
  // filled the grid.
  grid_.onCellChanged = [this](int, int) { unsaved_ = true; };
  // Amounts are taken only as plain numbers; anything else leaves the cell as it was.
  grid_.onCheckNumber = [this](int row, int col, const std::string& text) {
    return CheckTypedAmount(row, col, text);
  };
  grid_.onEditRefused = [this](int, int, const std::string& message) {
    ShowMessageBox(form_.Hwnd(), message, kButtonsOk, "提示：", kIconInformation);
  };
  // The row's result is computed before the status line, which takes its figures from the grid.
  grid_.onCellEdited = [this](int row, int) {
    ComputeRowResult(grid_, row, header_.splitCount);
    FillStatusLine(false);
  };

  rt::Control& yearEdit = form_["编辑框1"];
  // Typing goes straight into the skinned box, because YearText reads the year from there.
  yearEdit.onChange = [this](rt::Control& c) { objects_.yearBox->EditText(c.Text()); };
  yearEdit.onWheel = [this](rt::Control&, int step) { StepNumberBox(step); };
  // Leaving the field hides it and uncovers the skinned box, which already holds the same text.
  yearEdit.onBlur = [](rt::Control& c) { c.SetVisible(false); };
}

void PayrollWindow::LayoutPayrollWindow() {
  // Size messages can come before the controls are built; there is nothing to place then.
  if (!objects_.setList || !grid_.Handle()) return;
  PayrollObjects& o = objects_;
  const SIZE client = form_.ClientSize();
  const RECT bounds = form_.Bounds();
  const int windowWidth = bounds.right - bounds.left, windowHeight = bounds.bottom - bounds.top;
  const int cw = client.cx, ch = client.cy;
  // While the window's full redraw waits for its showing, a moved control is only marked (that
  // redraw lays it out and paints it at its new place); otherwise it is repainted at once.
  const bool pending = FullRedrawPending();
  auto move = [pending](SkinControl& c, std::optional<int32_t> x, std::optional<int32_t> y,
                        std::optional<int32_t> w, std::optional<int32_t> h) {
    c.MoveControl(x, y, w, h, pending ? 0 : 1);
    if (pending) c.RedrawControl();
  };
  move(*o.topPicture, {}, {}, windowWidth, {});
  for (int k = 0; k < 10; ++k) {
    // The second label holds the month title and is 128 wide, so the rest start at 86 + 128 = 214
    // and follow every 70.
    int x = k == 0 ? 16 : k == 1 ? 86 : 214 + (k - 2) * 70;
    int w = k == 1 ? 128 : 70;
    move(*o.status[k], x, windowHeight - 28, w, 28);
  }
  for (int n = 0; n < 3; ++n) move(*o.tiles[n], cw - 290 + n * 80, 32, {}, {});
  for (int n = 5; n < 8; ++n) move(*o.commands[n], windowWidth - 420 + (n - 5) * 80, 116, {}, {});
  // The 174 is the left margin 8, the gap 8, the list 150 and the right margin 8. Both sizes stop
  // at 0 in a very small window.
  const int gridWidth = std::max(cw - 174, 0), gridHeight = std::max(ch - 138 - 30, 0);
  grid_.Move(8, 138, gridWidth, gridHeight);
  const int listLeft = cw - 150 - 8, listHeight = std::max(gridHeight / 2 - 12, 0);
  // The lists lay out their rows and scroll bars as they are repainted at a new place; one that
  // is already there is left as it is.
  auto moveList = [](SkinListView& list, int x, int y, int w, int h) {
    if (list.ControlLeft() != x || list.ControlTop() != y || list.ControlWidth() != w ||
        list.ControlHeight() != h)
      list.MoveControl(x, y, w, h);
  };
  moveList(*o.setList, listLeft, 138, 150, listHeight);
  const int setBottom = 138 + listHeight;
  move(*o.yearLabel, listLeft, setBottom, 75, 20);
  move(*o.yearBox, listLeft + 75, setBottom, 75, 20);
  moveList(*o.monthList, listLeft, setBottom + 24, 150, listHeight);
  // The real year field follows the skinned box exactly, so it covers it when shown.
  form_["编辑框1"].Move(listLeft + 75, setBottom, 75, 20);
  o.yearBox->SetControlZOrder(1, pending ? 0 : 1);
}

// Without a window record nothing is pending, and callers then repaint at once.
bool PayrollWindow::FullRedrawPending() {
  const WindowRecord* rec = objects_.skinWindow->Record();
  return rec && rec->redrawPending;
}

// ---------------------------------------------------------------- lists

void PayrollWindow::ListWageAccountSets() {
  PayrollObjects& o = objects_;
  o.setList->ClearListRows();
  earningCounts_.clear();
  std::vector<WageAccountSet> sets;
  std::string error;
  // On failure ShowUnreadable resets the table and sets stays without entries to list, so the list
  // remains empty.
  if (!ReadWageAccountSets(PayrollDatabase(), WageAccountSetsFile(state_), state_.TablePasswordText,
                           &sets, &error))
    ShowUnreadable("工资帐套", error);
  for (const WageAccountSet& s : sets) {
    o.setList->InsertListRow({}, s.name);
    // Kept in step with the list: the count for row r is at index r - 1.
    earningCounts_.push_back(std::to_string(s.EarningCount()));
  }
  UpdateWageTableColumns(grid_);
  grid_.SetRowCount(2);
  // Row 0 means that the grid belongs to no set.
  loadedSetRow_ = 0;
  unsaved_ = false;
}

void PayrollWindow::RefreshSetList() {
  // While the window is being destroyed its controls must not be refilled.
  if (closing_) return;
  PayrollObjects& o = objects_;
  std::vector<WageAccountSet> sets;
  std::string error;
  if (!ReadWageAccountSets(PayrollDatabase(), WageAccountSetsFile(state_), state_.TablePasswordText,
                           &sets, &error)) {
    // The list shown stays as it was: a failed read never empties it.
    ShowMessageBox(form_.Hwnd(), "工资帐套读取失败：" + error, kButtonsOk, "提示：", kIconError);
    return;
  }
  o.setList->ClearListRows();
  earningCounts_.clear();
  int keep = 0;
  for (const WageAccountSet& s : sets) {
    int row = o.setList->InsertListRow({}, s.name);
    earningCounts_.push_back(std::to_string(s.EarningCount()));
    // The loaded set is found again by name, since rows may have shifted: a set at row 3 can come
    // back at row 4. A renamed set counts as gone.
    if (loadedSetRow_ > 0 && s.name == loadedSetName_) keep = row;
  }
  // The table shown stays with its set (typed wages are kept); a set gone takes its table along.
  if (loadedSetRow_ > 0 && keep == 0) {
    UpdateWageTableColumns(grid_);
    grid_.SetRowCount(2);
    grid_.Empty();
    header_ = {};
    unsaved_ = false;
  }
  loadedSetRow_ = keep;
  // With keep at 0 no row is marked as current.
  o.setList->ListCurrentRow(keep);
  o.skinWindow->RepaintWindowControls();
}

// Rows count from 1, so 0 can stand for not found; with equal names the first row wins.
int PayrollWindow::SetRowOf(const std::string& name) {
  for (int r = 1; r <= objects_.setList->GetListRowCount(); ++r)
    if (objects_.setList->ListCellText(r, 1) == name) return r;
  return 0;
}

void PayrollWindow::RemoveSetRow(int row) {
  PayrollObjects& o = objects_;
  if (row < 1 || row > o.setList->GetListRowCount()) return;
  o.setList->DeleteListRow(row);
  // List rows start at 1 and the vector at 0, hence row - 1.
  if (static_cast<size_t>(row) <= earningCounts_.size())
    earningCounts_.erase(earningCounts_.begin() + (row - 1));
  if (loadedSetRow_ == row) {
    // The grid showed the deleted set's month: nothing of it can be saved any more.
    UpdateWageTableColumns(grid_);
    grid_.SetRowCount(2);
    grid_.Empty();
    header_ = {};
    loadedSetRow_ = 0;
    unsaved_ = false;
  } else if (loadedSetRow_ > row) {
    // The loaded set moved up by one: with row 4 loaded, deleting row 2 makes it row 3.
    --loadedSetRow_;
  }
  o.setList->ListCurrentRow(loadedSetRow_);
  o.skinWindow->RepaintWindowControls();
}

// Returns the text as typed, with no check that it is a year; those who use it must check.
std::string PayrollWindow::YearText() { return objects_.yearBox->EditText(); }
int PayrollWindow::ChosenMonth() { return objects_.monthList->ListCurrentRow(); }
std::string PayrollWindow::ChosenSet() {
  // The result is empty when no set is selected.
  int row = objects_.setList->ListCurrentRow();
  return row > 0 ? objects_.setList->ListCellText(row, 1) : std::string();
}
std::vector<std::string> PayrollWindow::SetNames() {
  std::vector<std::string> names;
  SkinListView& list = *objects_.setList;
  for (int row = 1; row <= list.GetListRowCount(); ++row)
    names.push_back(list.ListCellText(row, 1));
  return names;
}
// Labels are numbered from 1, so label 2 is status[1], the month title. A number outside 1 to 10
// gives empty text.
std::string PayrollWindow::StatusText(int label) {
  return label >= 1 && label <= 10 ? objects_.status[label - 1]->LabelText() : std::string();
}

// Year 2024 with month 3 gives "2024年3月份工资表".
std::string PayrollWindow::MonthTitle() {
  return YearText() + "年" + std::to_string(ChosenMonth()) + "月份工资表";
}

// ---------------------------------------------------------------- events

void PayrollWindow::OnPayrollWindowNotify(HWND, int32_t controlId, SkinControl* control,
                                          int32_t kind) {
  PayrollObjects& o = objects_;
  switch (kind) {
    case KindCaptionButton:
      if (o.skinWindow->GetCaptionButtonIdByControl(controlId) == kCaptionSkinBit) ChangeSkin();
      break;
    case KindPushButton:
      // The control's position in the array is cast to the command, so the array must follow the
      // enum's order.
      for (int n = 0; n < 8; ++n)
        if (o.commands[n]->GetControlId() == controlId)
          RunPayrollCommand(static_cast<PayrollCommand>(n));
      break;
    case KindImageButton:
      for (int n = 0; n < 3; ++n)
        if (o.tiles[n]->GetControlId() == controlId)
          OpenPayrollSubWindow(static_cast<PayrollTile>(n));
      break;
    case KindListView:
      if (control == o.setList.get()) OnSetChosen();
      if (control == o.monthList.get()) OnMonthChosen();
      break;
    case KindEditBox:
      if (control == o.yearBox.get()) {
        rt::Control& edit = form_["编辑框1"];
        // The current text is copied in before the field is shown, so editing starts from the year
        // on display.
        edit.SetText(o.yearBox->EditText());
        edit.SetVisible(true);
        edit.BringToFront();
        edit.Focus();
      }
      break;
    default: break;
  }
}

// The list has already moved its mark when this runs, so refusing to drop edits means setting the
// mark back to the set still in the grid.
void PayrollWindow::OnSetChosen() {
  if (objects_.setList->ListCurrentRow() == 0) return;
  if (!ConfirmDropEdits()) {
    objects_.setList->ListCurrentRow(loadedSetRow_);
    objects_.skinWindow->RepaintWindowControls();
    return;
  }
  ReloadMonthWages();
}

void PayrollWindow::OnMonthChosen() {
  if (objects_.monthList->ListCurrentRow() == 0) return;
  if (!ConfirmDropEdits()) {
    // Puts back the month the grid still shows, so that list and table agree.
    objects_.monthList->ListCurrentRow(loadedMonthRow_);
    objects_.skinWindow->RepaintWindowControls();
    return;
  }
  LoadMonthWages(YearText(), std::to_string(ChosenMonth()), ChosenSet());
}

// Returns true when the edits may go; the question is put only if there are unsaved changes.
bool PayrollWindow::ConfirmDropEdits() {
  return !unsaved_ || AskDropUnsavedEdits(form_.Hwnd(), kUnsavedWagesWhat);
}

void PayrollWindow::RunPayrollCommand(PayrollCommand command) {
  HWND hwnd = form_.Hwnd();
  switch (command) {
    case PayrollCommand::kFillColumn: {
      int col = grid_.CurrentColumn();
      if (col < 0) {
        ShowMessageBox(hwnd, "请将光标置于工资表对应列中", kButtonsOk, "系统提示",
                       kIconInformation);
        return;
      }
      // The target is stored before the hook runs, because the hook reads it through
      // FillTargetColumn and FillTargetCaption.
      fillTargetColumn_ = col;
      fillTargetCaption_ = grid_.CellText(col == grid_.ColumnCount() - 1 ? 0 : 1, col);
      if (PayrollHooks().openFillDialog) PayrollHooks().openFillDialog(*this);
      break;
    }
    case PayrollCommand::kImportWages: {
      // An import replaces the grid's content, so unsaved edits are asked about before the import
      // window opens.
      if (!ConfirmDropEdits()) return;
      // The callback uses this window, which stays in place while RunModal is running.
      WageImportWindow import([this](const std::string& year, const std::string& month) {
        ImportMonthWages(year, month);
      });
      import.RunModal(hwnd);
      break;
    }
    case PayrollCommand::kPrintWages: {
      GridPrintRequest request;
      request.title = state_.FirmName + "工资表";
      request.leftCaption = "时间：" + YearText() + "年" + std::to_string(ChosenMonth()) + "月";
      request.rightCaption = "帐套：" + ChosenSet();
      request.orientation = 2;
      request.options.owner = hwnd;
      PrintGridViaReport(request, grid_);
      break;
    }
    case PayrollCommand::kPrintPaySlips:
      if (PayrollHooks().openPaySlips) PayrollHooks().openPaySlips(*this);
      break;
    case PayrollCommand::kSaveMonth: {
      // The row count is tested first, so a grid with fewer than two rows returns silently, while
      // a failed read shows its reason.
      if (grid_.RowCount() < 2 || RefuseUnreadSave()) return;
      const std::string question =
          "将要保存" + YearText() + "年" + std::to_string(ChosenMonth()) +
          "的工资，如果该月工资存在，将被覆盖,凭证会同步修改，继续操作请按确认。";
      if (ShowMessageBox(hwnd, question, kButtonsCancelOk, "请认真核对时间") == kResultOk)
        SaveMonthWages();
      break;
    }
    case PayrollCommand::kAddRow:
      if (PayrollHooks().openStaffPicker) PayrollHooks().openStaffPicker(*this);
      break;
    case PayrollCommand::kDeleteRow: DeleteWageRow(); break;
    case PayrollCommand::kClearData: ClearWageCells(); break;
  }
}

void PayrollWindow::OpenPayrollSubWindow(PayrollTile tile) {
  if (tile == PayrollTile::kAccountSets) {
    // An open designer is brought forward instead of being replaced, so work in it is kept; a
    // closed one is replaced by a new object.
    if (designer_ && designer_->Form().IsLoaded()) {
      SetForegroundWindow(designer_->Form().Hwnd());
      return;
    }
    designer_ = std::make_unique<AccountSetDesigner>(*this);
    designer_->Form().Load(form_.Hwnd());
  } else if (tile == PayrollTile::kStatistics) {
    if (PayrollHooks().openStatistics) PayrollHooks().openStatistics(*this);
  }
}

void PayrollWindow::ChangeSkin() {
  // The draw may hit the picture already in use, in which case nothing visibly changes.
  const int n = RandomInRange(1, 6);
  const std::string path = ProgramPath("skin\\bk\\" + std::to_string(n) + ".jpg");
  const std::string image = FileBytesOrEmpty(path);
  objects_.skinWindow->RedrawSkinWindow(image);
  objects_.topPicture->SetPictureImage(image);
  // Stored under the entry that OnPayrollWindowCreated reads, so the picture returns the next time
  // the window opens.
  WriteIniText(ProgramPath("dycc.ini"), "皮肤", form_.Caption(), path);
}

void PayrollWindow::StepNumberBox(int step) {
  rt::Control& edit = form_["编辑框1"];
  int64_t value = TextToInteger(edit.Text());
  // Text that reads as 0 or less counts as 1, so one step up gives 2; 2024 with a step of -1 gives
  // 2023.
  if (value <= 0) value = 1;
  edit.SetText(std::to_string(value + step));
  objects_.yearBox->EditText(edit.Text());
}

// ---------------------------------------------------------------- the month's table

void PayrollWindow::ReloadMonthWages() {
  grid_.Empty();
  LoadMonthWages(YearText(), std::to_string(ChosenMonth()), ChosenSet());
}

// Fills the grid for the given year and month, which an import takes from elsewhere than the
// window. A stored month has priority; the set's present layout is used only when there is none.
// Returns true only when the table was filled.
bool PayrollWindow::LoadMonthWages(const std::string& year, const std::string& month,
                                   const std::string& set) {
  if (objects_.setList->ListCurrentRow() == 0) {
    ShowMessageBox(form_.Hwnd(), "请在帐套表中选择一个帐套", kButtonsOk);
    return false;
  }
  TableDatabase& db = PayrollDatabase();
  UpdateWageTableColumns(grid_);
  bool readable = false;
  std::string error;
  std::optional<MonthWageRecord> stored = FindMonthWageRecord(
      db, MonthWagesFile(state_), state_.TablePasswordText, set, year, month, &readable, &error);
  // A failed read is kept apart from a month that does not exist: treating it as missing would
  // offer a blank table in place of stored wages.
  if (!readable) {
    ShowUnreadable("工资记录", error);
    return false;
  }
  std::optional<WageAccountSet> chosen;
  if (!stored) {
    chosen =
        FindWageAccountSet(db, WageAccountSetsFile(state_), state_.TablePasswordText, set, &error);
    // An error text means the sets could not be read; a set that is merely absent leaves it empty
    // and goes on.
    if (!error.empty()) {
      ShowUnreadable("工资帐套", error);
      return false;
    }
  }
  // Cleared only once the needed reads have succeeded, which makes saving possible again.
  readFailure_.clear();
  if (stored) {
    // A stored month reads with its own header and split, whatever its set has become since.
    std::vector<std::string> members, items;
    SplitWageTableHeader(stored->header, &members, &items);
    // The split may not exceed the number of items: a stored 7 with 5 items becomes 5, and a
    // negative one becomes 0.
    header_ = {items, std::clamp(stored->splitCount, 0, static_cast<int>(items.size()))};
    FillWageTable(grid_, stored->data, members, header_);
  } else {
    // If the set is not found, an empty one supplies the layout.
    WageAccountSet empty;
    const WageAccountSet& from = chosen ? *chosen : empty;
    header_ = {from.Items(), from.EarningCount()};
    LayOutWageTable(grid_, from.memberNames, header_);
  }
  for (int c = 0; c < grid_.ColumnCount(); ++c) grid_.SetColumnWidth(c, FittingWidth(grid_, c));
  grid_.ScrollTo(2, 1);
  grid_.Refresh();
  // Records what the grid now shows; OnSetChosen and OnMonthChosen go back to these rows when a
  // change is refused.
  loadedSetRow_ = objects_.setList->ListCurrentRow();
  loadedSetName_ = set;
  loadedMonthRow_ = objects_.monthList->ListCurrentRow();
  unsaved_ = false;
  FillStatusLine(true);
  return true;
}

// The title and the head count are written only when asked for, since editing an amount changes
// neither.
void PayrollWindow::FillStatusLine(bool withTitle) {
  PayrollObjects& o = objects_;
  if (withTitle) {
    o.status[1]->LabelText(MonthTitle());
    o.status[3]->LabelText(std::to_string(WageMemberCount(grid_)));
  }
  WageTotals t = WageTableTotals(grid_, header_.splitCount);
  o.status[5]->LabelText(FormatCents(t.gross));
  // The deduction shown is gross minus net: 500000 and 420000 cents leave 80000.
  o.status[7]->LabelText(FormatCents(t.gross - t.net));
  // The net total is taken as text from the bottom right cell of the grid.
  o.status[9]->LabelText(grid_.CellText(grid_.RowCount() - 1, grid_.ColumnCount() - 1));
}

// Called by the fill dialog; only the current row's result is computed here, followed by the
// totals.
void PayrollWindow::RecomputeWageTotals() {
  ComputeRowResult(grid_, grid_.CurrentRow(), header_.splitCount);
  FillStatusLine(false);
}

void PayrollWindow::AddWageRow(const std::string& name) {
  // Fewer than three rows means that only the headings are there, with no table to add to.
  if (grid_.RowCount() < 3) return;
  if (WageTableHasMember(grid_, name) &&
      ShowMessageBox(form_.Hwnd(), "姓名重复，还要继续添加吗？", kButtonsCancelOk) != kResultOk)
    return;
  // The qualifier is needed: inside the class the plain name means this method, not the function
  // that works on the grid.
  kelvra::AddWageRow(grid_, name);
  unsaved_ = true;
  grid_.Refresh();
}

void PayrollWindow::DeleteWageRow() {
  HWND hwnd = form_.Hwnd();
  const int row = grid_.CurrentRow();
  if (row < 0) {
    ShowMessageBox(hwnd, "请选择要删除的职工姓名！", kButtonsOk, "提示：", kIconInformation);
    return;
  }
  // Heading and total rows belong to the table's structure and must stay.
  if (!IsWageMemberRow(grid_, row)) {
    ShowMessageBox(hwnd, "标题行和累计行不能删除，请选择职工所在的行", kButtonsOk, "提示：",
                   kIconInformation);
    return;
  }
  const std::string question = "将要删除" + grid_.CellText(row, 0) + "本月帐户，继续操作吗？";
  if (ShowMessageBox(hwnd, question, kButtonsNoYes) != kResultYes) return;
  kelvra::DeleteWageRow(grid_, row);
  grid_.Refresh();
  unsaved_ = true;
  // The head count has changed too, so the whole status line is written.
  FillStatusLine(true);
}

void PayrollWindow::ClearWageCells() {
  kelvra::ClearWageCells(grid_);
  unsaved_ = true;
  FillStatusLine(false);
}

void PayrollWindow::ImportMonthWages(const std::string& year, const std::string& month) {
  // The window keeps its own year and month: only the grid's content is replaced.
  if (!LoadMonthWages(year, month, ChosenSet())) return;
  // Set after the load, which clears it: the imported figures are not yet saved under the window's
  // own month.
  unsaved_ = true;
}

void PayrollWindow::MarkSaved() { unsaved_ = false; }

void PayrollWindow::ShowUnreadable(const std::string& what, const std::string& reason) {
  readFailure_ = what + "读取失败：" + reason;
  // A cell being edited is abandoned first, before its row is removed from the grid.
  if (grid_.IsEditing()) grid_.EndEdit(false);
  UpdateWageTableColumns(grid_);
  grid_.SetRowCount(2);
  grid_.Empty();
  grid_.Refresh();
  header_ = {};
  // With no set loaded, RefreshSetList will not tie the empty grid to a set again.
  loadedSetRow_ = 0;
  loadedSetName_.clear();
  unsaved_ = false;
  // The value labels are emptied so that no old totals stand beside an empty table; the title
  // stays.
  for (int k : {3, 5, 7, 9}) objects_.status[k]->LabelText("");
  ShowMessageBox(form_.Hwnd(), readFailure_, kButtonsOk, "提示：", kIconError);
}

// Returns true when saving must stop, after telling the user why.
bool PayrollWindow::RefuseUnreadSave() {
  if (readFailure_.empty()) return false;
  // Nothing was read, so nothing is written over what could not be read.
  ShowMessageBox(form_.Hwnd(), readFailure_ + "，不能保存", kButtonsOk, "提示：", kIconError);
  return true;
}

std::string PayrollWindow::CheckTypedAmount(int, int, const std::string& text) {
  int64_t cents = 0;
  // Only the outcome of the reading matters here; the amount itself is discarded.
  return TypedAmountMessage(ReadTypedAmount(text, &cents));
}

void PayrollWindow::SaveMonthWages() {
  // An edit still open is finished first, so that the grid is read with the value just typed.
  if (grid_.IsEditing()) grid_.EndEdit(true);
  if (RefuseUnreadSave()) return;
  MonthWageSaveRequest q;
  q.programFolder = ProgramFolder();
  q.payrollFolder = state_.PayrollFolder;
  q.accountingFolder = state_.AccountingFolder;
  q.password = state_.TablePasswordText;
  q.setName = ChosenSet();
  q.yearText = YearText();
  // Without a chosen month the text stays empty instead of becoming "0".
  q.monthText = ChosenMonth() > 0 ? std::to_string(ChosenMonth()) : std::string();
  q.data = WageTableData(grid_);
  q.header = WageTableHeaderText(grid_, header_);
  q.splitCount = header_.splitCount;
  WageTotals t = WageTableTotals(grid_, header_.splitCount);
  q.grossCents = t.gross;
  q.deductionCents = t.deductions;
  q.netCents = t.net;
  q.operatorName = state_.CurrentOperator;
  q.todaysDay = SplitDate(Today()).day;
  {
    // Every text the save writes into a text field is checked before anything is written.
    std::string error;
    std::optional<WageAccountSet> s = FindWageAccountSet(
        PayrollDatabase(), WageAccountSetsFile(state_), q.password, q.setName, &error);
    std::string tooLong;
    // The accounts come from the set as stored now, so their texts are checked along with those of
    // the request.
    if (s) tooLong = CheckMonthWageTexts(q, s->ledgerAccount, s->detailAccount);
    if (!tooLong.empty()) {
      ShowMessageBox(form_.Hwnd(), "保存失败：" + tooLong, kButtonsOk, "提示：", kIconError);
      return;
    }
  }
  std::string detail;
  MonthWageSaveOutcome outcome = kelvra::SaveMonthWages(PayrollDatabase(), q, &detail);
  std::string text = MonthWageSaveMessage(outcome);
  if (outcome == MonthWageSaveOutcome::Saved) {
    // Only a successful save clears the unsaved mark; after other outcomes the edits still count
    // as unsaved.
    MarkSaved();
    // The grid now stands for the chosen month, so a month change refused later returns to this
    // one.
    loadedMonthRow_ = ChosenMonth();
    ShowMessageBox(form_.Hwnd(), text, kButtonsOk);
  } else if (outcome == MonthWageSaveOutcome::Failed) {
    // What failed, and where the data lies when putting it back failed too.
    if (!detail.empty()) text += "\r\n" + detail;
    ShowMessageBox(form_.Hwnd(), text, kButtonsOk, "提示：", kIconError);
  } else {
    ShowMessageBox(form_.Hwnd(), text, kButtonsOk, "提示：", kIconInformation);
  }
}

}  // namespace kelvra
