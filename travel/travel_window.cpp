/*
 * Runs the travel claim sheet: builds the form, dresses it with the module's skin objects, and
 * moves a claim between the controls, the claim table and the printed form. Opening runs
 * OpenTravelWindow from onCreate, which wires the handlers, and skin button clicks then pass
 * through OnTravelClick to RunTravelButton. User changes mark edits_, and a save or a loaded claim
 * clears it. While guarding_ is set, the window is writing to its own controls, and their change
 * handlers neither check the text nor mark an edit.
 */
#include "travel/travel_window.h"

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/text/text.h"
#include "print_services/print_job.h"
#include "report/report_print.h"
#include "shell/login_state.h"
#include "shell/module_database.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"
#include "skin/base/skin_types.h"
#include "skin/base/window_record.h"
#include "skin/window/window_rules.h"
#include "travel/rules/claim_store.h"
#include "travel/rules/travel_grid.h"
#include "travel/travel_state.h"

namespace kelvra {
namespace {

constexpr UINT kCloseAtOnceMessage = WM_APP + 0x191;
constexpr int kSheetWidth = 1000, kSheetHeight = 472;
// Relative to the sheet, not the form: the grid ends at x 982 and y 461, inside the sheet's 1000
// by 472.
constexpr int kGridX = 11, kGridY = 101, kGridWidth = 971, kGridHeight = 360;
constexpr int kNumberWidth = 120, kNumberLabelWidth = 76;
constexpr const char* kSheet = "图片框1";

// The header rows inside the sheet: labels at x 16, 184, 352, 592, 752, their controls at
// x 48, 225, 418, 659, 820; the first row at y 28, the second at y 56.
rt::WindowSpec TravelSpec() {
  using rt::ControlKind;
  rt::WindowSpec spec;
  spec.caption = kTravelCaption;
  spec.width = 1024;
  spec.height = 600;
  spec.options = rt::kWindowNoCaption | rt::kWindowCentre;
  // Controls wrapped in this take positions relative to the sheet and move with it. The number
  // label and field are left out, so LayoutTravelWindow has to place them itself.
  auto in = [](rt::ControlSpec c) { return c.Parent(kSheet); };
  spec.controls = {
      {ControlKind::Picture, kSheet, 12, 62, kSheetWidth, kSheetHeight, {}, rt::kStretch},
      in({ControlKind::TransparentLabel, "部门标签", 16, 31, 32, 20, "部门"}),
      in({ControlKind::Combo, "部门框", 48, 28, 128, 22, {}, rt::kEditable}),
      in({ControlKind::TransparentLabel, "职务标签", 184, 31, 40, 20, "职务"}),
      in({ControlKind::Combo, "职务框", 225, 28, 120, 22, {}, rt::kEditable}),
      in({ControlKind::TransparentLabel, "出差日期标签", 352, 31, 64, 20, "出差日期"}),
      in({ControlKind::DateBox, "出差日期框", 418, 28, 160, 22}),
      in({ControlKind::TransparentLabel, "天数标签", 592, 31, 64, 20, "出差天数"}),
      in({ControlKind::Edit, "天数框", 659, 28, 88, 22}),
      in({ControlKind::TransparentLabel, "填制日期标签", 752, 31, 66, 20, "填制日期"}),
      in({ControlKind::DateBox, "填制日期框", 820, 28, 160, 22}),
      in({ControlKind::TransparentLabel, "姓名标签", 16, 59, 32, 20, "姓名"}),
      in({ControlKind::Combo, "姓名框", 48, 56, 128, 22, {}, rt::kEditable}),
      in({ControlKind::TransparentLabel, "预支标签", 184, 59, 40, 20, "预支"}),
      in({ControlKind::Edit, "预支框", 225, 56, 120, 22}),
      in({ControlKind::TransparentLabel, "回来日期标签", 352, 59, 64, 20, "回来日期"}),
      in({ControlKind::DateBox, "回来日期框", 418, 56, 160, 22}),
      in({ControlKind::TransparentLabel, "张数标签", 592, 59, 64, 20, "单据张数"}),
      in({ControlKind::Edit, "张数框", 659, 56, 88, 22}),
      in({ControlKind::TransparentLabel, "事由标签", 752, 59, 66, 20, "出差事由"}),
      in({ControlKind::Edit, "事由框", 820, 56, 160, 22}),
      {ControlKind::TransparentLabel, "透明标签12", 800, 30, kNumberLabelWidth, 20, "单据编号："},
      {ControlKind::Edit, "编辑框1", 876, 28, kNumberWidth, 22},
  };
  return spec;
}

// The header fields a clerk types into, which may not hold the header's separator.
const char* const kGuardedFields[] = {"部门框", "职务框", "姓名框", "天数框",
                                      "预支框", "张数框", "事由框"};

DateValue DateOf(const rt::Control& box) { return MakeDate(box.Date()); }

void SetDateOf(rt::Control& box, DateValue d) {
  CivilDate c = SplitDate(d);
  box.SetDate(c);
}

}  // namespace

TravelObjects::TravelObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)), titleLabel(std::make_unique<SkinLabel>(kit)) {
  for (auto& b : buttons) b = std::make_unique<SkinPushButton>(kit);
}

// events_ gets a callback to ReadHeader and the grid's address instead of copies, so the claim
// form sees the sheet as it stands when it asks. This needs grid_ to be declared before events_.
TravelWindow::TravelWindow(TravelObjects& objects, LoginState& state,
                           std::function<void()> openHistory)
    : objects_(objects),
      state_(state),
      openHistory_(std::move(openHistory)),
      form_(TravelSpec()),
      events_([this] { return ReadHeader(); }, &grid_) {
  form_.onCreate = [this](rt::Window&) { OpenTravelWindow(); };
  form_.onResize = [this](rt::Window&, int, int) { LayoutTravelWindow(); };
  form_.onPaintBackground = [this](rt::Window&, HDC dc, const RECT& rc) {
    WindowRecord* rec = objects_.skinWindow->Record();
    if (rec && rec->backgroundDc)
      BitBlt(dc, 0, 0, rc.right - rc.left, rc.bottom - rc.top, rec->backgroundDc, 0, 0, SRCCOPY);
  };
  // A sheet the user has changed since it was opened, saved or brought back is not dropped unasked.
  form_.onMayClose = [this](rt::Window&) { return edits_.ConfirmDrop(form_.Hwnd()); };
  // The event sink is taken off the report here because it reads header controls that go away with
  // the form.
  form_.onDestroy = [this](rt::Window& w) {
    UnregisterModuleWindow(w.Hwnd());
    report_.SetEventSink(nullptr);
  };
  form_.onMessage = [this](rt::Window&, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == kCloseAtOnceMessage) {
      form_.Destroy();
      return 0;
    }
    return std::nullopt;
  };
}

// The viewer lets go of the report first. The form is then destroyed while the members are still
// alive, because its onDestroy handler uses report_.
TravelWindow::~TravelWindow() {
  viewer_.Attach(nullptr);
  if (form_.IsLoaded()) form_.Destroy();
}

bool TravelWindow::Open() { return form_.Load(nullptr); }

// Runs inside Load, through onCreate. The order matters: the skin window comes before the title
// and buttons, the grid and lists before the handlers that watch them, and the layout after
// everything it moves. Clearing edits_ comes last, so that nothing set up here counts as a change
// by the user.
void TravelWindow::OpenTravelWindow() {
  HWND hwnd = form_.Hwnd();
  RegisterModuleWindow(hwnd);
  SetModuleWindowEditsCheck(hwnd, [this] { return edits_.ConfirmDrop(form_.Hwnd()); });
  // 1. The claim table, made when the accounting folder has none.
  std::string error;
  EnsureClaimTable(TravelDatabase(), TravelClaimTablePath(), state_.Keys(), &error);
  // 2. The history's working table; the container's hooks.
  historyPath_ = ProgramPath("lsk\\clcx.edb");
  SkinWindow& sw = *objects_.skinWindow;
  // The skin objects are made once for the module while windows come and go, so each opening
  // points the handlers at the new window.
  sw.SetClickHandler(
      [this](HWND h, int32_t id, SkinControl* c, int32_t kind) { OnTravelClick(h, id, c, kind); });
  sw.SetSizeHandler([this](HWND, int32_t, int32_t) { LayoutTravelWindow(); });
  // 3. The skin, also shown by the sheet.
  const std::string skin =
      ReadIniText(ProgramPath("dycc.ini"), "皮肤", form_.Caption(), ProgramPath("skin\\bk\\3.jpg"));
  const std::string picture = FileBytesOrEmpty(skin);
  SkinWindowOptions options;
  options.themeColour = RGB(255, 255, 255);
  options.captionButtonBits = kCaptionCloseBit + kCaptionSkinBit;
  sw.CreateSkinWindow(hwnd, picture, options);
  sw.SetCaptionButtonState(kCaptionSkinBit, 2, std::string("点我可以换肤哟"));
  form_[kSheet].SetPicture(picture);
  // 4. Title and buttons, placed by the layout.
  objects_.titleLabel->CreateLabel(hwnd, "    Kelvra软件差旅费专项管理中心", 16, 22, 500, 30,
                                   ColorToArgb(RGB(255, 255, 255), 250), {}, {}, {}, {}, 22);
  // The order must match TravelCommand, because OnTravelClick turns a button's index into its
  // command.
  const char* captions[6] = {"插入行", "删除行", "清空数据", "保存", "查询", "打印"};
  const uint32_t white = ColorToArgb(RGB(255, 255, 255), 200);
  // The position 10, 10 is only a start; LayoutTravelWindow places the buttons.
  for (int i = 0; i < 6; ++i)
    objects_.buttons[i]->CreatePushButton(hwnd, captions[i], 10, 10, 80, i < 3 ? 26 : 32, white);
  for (size_t i = 0; i < form_.ControlCount(); ++i) {
    rt::Control& c = form_.ControlAt(i);
    if (c.Kind() == rt::ControlKind::TransparentLabel) c.SetColors(RGB(255, 255, 255));
  }
  // 5. The expense grid and the pick lists.
  SetUpGridAndPickLists();
  for (const char* name : {"出差日期框", "回来日期框"}) {
    form_[name].onChange = [this](rt::Control&) {
      if (!guarding_) edits_.Mark();
      UpdateTravelDays();
    };
  }
  form_["填制日期框"].onChange = [this](rt::Control&) {
    if (!guarding_) edits_.Mark();
  };
  form_["编辑框1"].onChange = [this](rt::Control&) {
    if (!guarding_) edits_.Mark();
  };
  for (const char* name : kGuardedFields) {
    rt::Control& c = form_[name];
    // Seeds the fallback, so that the first refused text already has something to return to.
    acceptedTexts_[name] = c.Text();
    auto guard = [this, name](rt::Control&) { GuardHeaderText(name); };
    if (c.Kind() == rt::ControlKind::Combo) {
      c.onEdited = guard;
      c.onSelect = [this](rt::Control&) {
        if (!guarding_) edits_.Mark();
      };
    } else {
      c.onChange = guard;
    }
  }
  // Fills in the days for the starting dates without a message box, as the user has not entered
  // anything yet.
  UpdateTravelDays(false);
  // 6. The claim form and its viewer, never shown.
  PrepareTravelReport();
  LayoutTravelWindow();
  // 7.
  sw.RepaintWindowControls();
  edits_.Clear();
}

// The grid is a child of the sheet, so it follows when the sheet moves. The two grid handlers work
// as a pair: entering a cell remembers its text in cellBefore_, and UpdateRowSubtotal puts that
// text back when an edit is refused.
void TravelWindow::SetUpGridAndPickLists() {
  HWND sheet = form_[kSheet].Hwnd();
  grid_.Create(sheet, form_.NewControlId(), kGridX, kGridY, kGridWidth, kGridHeight);
  SetUpTravelGrid(grid_);
  grid_.onCurrentCellChanged = [this](int row, int col) { cellBefore_ = grid_.CellText(row, col); };
  grid_.onCellChanged = [this](int row, int col) { UpdateRowSubtotal(row, col); };

  const std::string ini = ProgramPath("dycc.ini");
  // Must list the picks in the order of their enum values: the loop stores entry i at picks_[i],
  // while the other code reads picks_ by the value of the pick.
  const TravelPick order[kTravelPickCount] = {TravelPick::kDepartment, TravelPick::kName,
                                              TravelPick::kPost, TravelPick::kFrom,
                                              TravelPick::kTo};
  for (int i = 0; i < kTravelPickCount; ++i) {
    picks_[i] = TravelPickList(ini, order[i]);
    picks_[i].Load();
  }
  const struct {
    TravelPick pick;
    const char* combo;
  } combos[] = {{TravelPick::kDepartment, "部门框"},
                {TravelPick::kName, "姓名框"},
                {TravelPick::kPost, "职务框"}};
  for (const auto& c : combos) {
    rt::Control& box = form_[c.combo];
    box.ClearItems();
    for (const std::string& v : picks_[static_cast<int>(c.pick)].Values()) box.AddItem(v);
  }
  grid_.SetColumnItems(kTravelFrom, picks_[static_cast<int>(TravelPick::kFrom)].Values());
  grid_.SetColumnItems(kTravelTo, picks_[static_cast<int>(TravelPick::kTo)].Values());
}

void TravelWindow::PrepareTravelReport() {
  std::string error;
  const std::string& text =
      TravelFormTextOverride().empty() ? TravelFormDefinition() : TravelFormTextOverride();
  if (!LoadTravelForm(report_, text, ProgramPath("grf\\bb.grf"), &events_, &error)) {
    // Without its claim form the window cannot print: it closes at once, saying why.
    ShowMessageBox(form_.Hwnd(), "差旅费报销单无法准备：" + error + "，窗口将关闭", kButtonsOk,
                   "提示：", kIconError);
    // Posted, not sent, because this runs while the form is still being created; the form is
    // destroyed only once the message loop gets to it. Returning here leaves the viewer without a
    // window, which LayoutTravelWindow and PrintTravelReport check for.
    PostMessageW(form_.Hwnd(), kCloseAtOnceMessage, 0, 0);
    return;
  }
  // The size is a placeholder that the layout replaces. The viewer stays hidden and serves only to
  // run the form for printing.
  viewer_.Create(form_.Hwnd(), form_.NewControlId(), 0, 0, 10, 10);
  TellPrintFailuresOf(viewer_);
  ShowWindow(viewer_.Window(), SW_HIDE);
  viewer_.Attach(&report_);
  viewer_.Start();
}

// Centres the sheet and places the rest from its edges. With a client width of 1024 and the title
// at its created place, sheetLeft is (1024 - 1000) / 2 = 12, sheetTop is 22 + 30 + 10 = 62 and
// sheetBottom is 534. The row buttons then start at x 22, 102 and 182, the others at 542, 622 and
// 702, and the number field at 860. A client narrower than 1000 gives a negative sheetLeft, so
// both sides of the sheet are cut off equally.
void TravelWindow::LayoutTravelWindow() {
  // Size events may arrive while there is no loaded form to look controls up in.
  if (!form_.IsLoaded()) return;
  SIZE client = form_.ClientSize();
  const int w = client.cx, h = client.cy;
  SkinLabel& title = *objects_.titleLabel;
  rt::Control& sheet = form_[kSheet];
  const int sheetLeft = (w - kSheetWidth) / 2;
  const int sheetTop = title.ControlTop() + title.ControlHeight() + 10;
  sheet.Move(sheetLeft, sheetTop, kSheetWidth, kSheetHeight);
  const int sheetBottom = sheetTop + kSheetHeight;
  for (int n = 1; n <= 6; ++n) {
    SkinPushButton& b = *objects_.buttons[n - 1];
    if (n <= 3)
      b.MoveControl(sheetLeft + 10 + (n - 1) * 80, sheetBottom);
    else
      b.MoveControl(sheetLeft + 530 + (n - 4) * 80, sheetBottom + 6);
  }
  rt::Control& number = form_["编辑框1"];
  const int numberLeft = sheetLeft + kSheetWidth - kNumberWidth - 32;
  const int numberTop = sheetTop - 30;
  number.Move(numberLeft, numberTop, kNumberWidth, 22);
  form_["透明标签12"].Move(numberLeft - kNumberLabelWidth, numberTop + 3, kNumberLabelWidth, 20);
  if (viewer_.Window()) {
    SkinPushButton& first = *objects_.buttons[0];
    const int top = first.ControlTop() + first.ControlHeight() + 20;
    // The viewer gets the height left below the buttons. In a low window the difference turns
    // negative, so it is held at 0.
    viewer_.Move(sheetLeft, top, kSheetWidth, std::max(0, h - top - 10));
  }
  // The cast drops the fraction: a share of 0.1 gives 97 of the 971 pixels.
  for (int col = 0; col < kTravelColumns; ++col)
    grid_.SetColumnWidth(col, static_cast<int>(kGridWidth * TravelColumnShare(col)));
}

void TravelWindow::OnTravelClick(HWND, int32_t controlId, SkinControl*, int32_t kind) {
  if (kind == KindPushButton) {
    for (int i = 0; i < 6; ++i) {
      if (objects_.buttons[i]->GetControlId() == controlId) {
        // Commands count from 1 and buttons from 0, so buttons[3] gives command 4, kSave.
        RunTravelButton(static_cast<TravelCommand>(i + 1));
        return;
      }
    }
  } else if (kind == KindCaptionButton) {
    if (objects_.skinWindow->GetCaptionButtonIdByControl(controlId) == kCaptionSkinBit)
      ChangeSkin();
  }
}

void TravelWindow::RunTravelButton(TravelCommand command) {
  // Ends an open cell edit before any command, so that no row is deleted, cleared or saved under a
  // cell still being edited.
  if (grid_.IsEditing()) grid_.EndEdit(true);
  switch (command) {
    case TravelCommand::kInsertRow:
      edits_.Mark();
      grid_.AppendRow();
      // The new row brings computed cells of its own, which have to be locked like those of the
      // other rows.
      LockComputedCells(grid_);
      break;
    case TravelCommand::kDeleteRow: {
      const int row = DeletableExpenseRow(grid_);
      // A negative row means that nothing deletable is selected; the sheet is then left unmarked,
      // as nothing changed.
      if (row < 0) {
        ShowMessageBox(form_.Hwnd(), "请先选中要删除的费用行", kButtonsOk, "提示：", kIconWarning);
        return;
      }
      grid_.DeleteRow(row);
      edits_.Mark();
      break;
    }
    case TravelCommand::kClearRows:
      edits_.Mark();
      ClearTravelRows(grid_);
      LockComputedCells(grid_);
      break;
    case TravelCommand::kSave: SaveTravelSheet(); break;
    case TravelCommand::kFind:
      if (openHistory_) openHistory_();
      break;
    case TravelCommand::kPrint: PrintTravelReport(); break;
  }
}

// Draws one of pictures 1 to 6, which may be the one already shown, and gives the same bytes to
// the window and the sheet so that their backgrounds match. The path is stored for the next
// opening.
void TravelWindow::ChangeSkin() {
  const int n = RandomInRange(1, 6);
  const std::string path = ProgramPath("skin\\bk\\" + std::to_string(n) + ".jpg");
  const std::string picture = FileBytesOrEmpty(path);
  objects_.skinWindow->RedrawSkinWindow(picture);
  form_[kSheet].SetPicture(picture);
  WriteIniText(ProgramPath("dycc.ini"), "皮肤", form_.Caption(), path);
  // This transparent label lies on the form and not on the sheet, so it is redrawn to show the new
  // background.
  InvalidateRect(form_["透明标签12"].Hwnd(), nullptr, TRUE);
}

// Writes the days between the two dates into the days field. A negative result means the return is
// before the departure: the field is emptied and, unless the caller asked for silence, the user is
// told.
void TravelWindow::UpdateTravelDays(bool sayWhenRefused) {
  const int days = TravelDaysBetween(DateOf(form_["出差日期框"]), DateOf(form_["回来日期框"]));
  rt::Control& box = form_["天数框"];
  // The earlier value is restored instead of plain false, because ShowClaim sets dates while
  // holding the guard itself. Dropping it here would make the rest of its loading count as edits
  // by the user.
  const bool wasGuarding = guarding_;
  guarding_ = true;
  box.SetText(days < 0 ? std::string() : std::to_string(days));
  // GuardHeaderText returns at once under the guard, so the accepted text has to be brought up to
  // date here.
  acceptedTexts_["天数框"] = box.Text();
  guarding_ = wasGuarding;
  if (days < 0 && sayWhenRefused)
    ShowMessageBox(form_.Hwnd(), "回来日期不能早于出差日期", kButtonsOk, "提示：", kIconWarning);
}

// Lets a typed header text stand or puts back the last accepted one. The text is restored before
// the message appears, and under guarding_, so that this write does not come back in as a new
// edit. Only a text that differs from the accepted one marks the sheet as changed.
void TravelWindow::GuardHeaderText(const char* name) {
  if (guarding_) return;
  rt::Control& c = form_[name];
  const std::string text = c.Text();
  if (auto fault = HeaderTextFault(text)) {
    guarding_ = true;
    c.SetText(acceptedTexts_[name]);
    guarding_ = false;
    ShowMessageBox(form_.Hwnd(), *fault, kButtonsOk, "提示：", kIconWarning);
    return;
  }
  if (acceptedTexts_[name] != text) edits_.Mark();
  acceptedTexts_[name] = text;
}

// Checks the changed cell before anything is calculated: a refused text is replaced by
// cellBefore_, and the row's subtotal stays as it was.
void TravelWindow::UpdateRowSubtotal(int row, int col) {
  if (auto fault = CellTextFault(grid_.CellText(row, col))) {
    grid_.SetCellText(row, col, cellBefore_);
    ShowMessageBox(form_.Hwnd(), *fault, kButtonsOk, "提示：", kIconWarning);
    return;
  }
  if (!guarding_) edits_.Mark();
  // The same cell can be edited again without the current cell changing, so the accepted text
  // becomes the one to return to.
  cellBefore_ = grid_.CellText(row, col);
  // The qualifier is needed: inside the class, the member of the same name hides the free function
  // that does the sum.
  kelvra::UpdateRowSubtotal(grid_, row);
}

// Serves both the save and the claim form, so a print shows the controls as they are, whether or
// not the sheet has been saved.
TravelSheetHeader TravelWindow::ReadHeader() {
  rt::Window& f = form_;
  TravelSheetHeader h;
  h.filled = DateOf(f["填制日期框"]);
  h.departure = DateOf(f["出差日期框"]);
  h.back = DateOf(f["回来日期框"]);
  h.name = f["姓名框"].Text();
  h.post = f["职务框"].Text();
  h.department = f["部门框"].Text();
  h.documents = f["张数框"].Text();
  h.purpose = f["事由框"].Text();
  h.advance = f["预支框"].Text();
  h.days = f["天数框"].Text();
  return h;
}

// Checks the number first, then the header and grid, and builds the record only when both pass. A
// cancelled or failed save returns before edits_ is cleared, so closing the window still asks
// about the changes.
void TravelWindow::SaveTravelSheet() {
  HWND hwnd = form_.Hwnd();
  if (grid_.IsEditing()) grid_.EndEdit(true);
  int32_t number = 0;
  std::string message;
  if (!ParseClaimNumber(form_["编辑框1"].Text(), &number, &message)) {
    ShowMessageBox(hwnd, message, kButtonsOk, "提示：",
                   TrimText(form_["编辑框1"].Text()).empty() ? kIconNone : kIconWarning);
    return;
  }
  const TravelSheetHeader header = ReadHeader();
  if (auto fault = CheckTravelSheet(header, grid_)) {
    ShowMessageBox(hwnd, *fault, kButtonsOk, "提示：", kIconWarning);
    return;
  }
  TravelSheetRecord record;
  record.number = number;
  record.date = header.filled;
  record.header = BuildTravelHeaderText(header);
  // ShowClaim splits with the same two separators. Changing them in one place only would make
  // stored claims unreadable.
  record.content = TravelGridToText(grid_, "&", "!");
  std::string error;
  ClaimSaveResult result = SaveClaim(
      TravelDatabase(), TravelClaimTablePath(), state_.Keys(), record,
      [&] { return ShowMessageBox(hwnd, "编号存在，要替换吗？", kButtonsCancelOk) == kResultOk; },
      &error);
  if (result == ClaimSaveResult::kCancelled) return;
  if (result == ClaimSaveResult::kFailed) {
    ShowMessageBox(hwnd, "保存失败", kButtonsOk, "提示：", kIconError);
    return;
  }
  edits_.Clear();
  AddSavedPickValues();
  ShowMessageBox(hwnd, "保存成功");
}

// Called only after a successful save, so that values from a refused or cancelled sheet do not get
// into the pick lists.
void TravelWindow::AddSavedPickValues() {
  AddComboPickValue(TravelPick::kName, "姓名框", form_["姓名框"].Text());
  AddComboPickValue(TravelPick::kPost, "职务框", form_["职务框"].Text());
  AddComboPickValue(TravelPick::kDepartment, "部门框", form_["部门框"].Text());
  for (int row = kTravelFirstDataRow; row < grid_.RowCount(); ++row) {
    AddGridPickValue(TravelPick::kTo, kTravelTo, grid_.CellText(row, kTravelTo));
    AddGridPickValue(TravelPick::kFrom, kTravelFrom, grid_.CellText(row, kTravelFrom));
  }
}

void TravelWindow::AddComboPickValue(TravelPick pick, const char* comboName,
                                     const std::string& value) {
  // The control gets the value only when Add reports it as taken, which keeps the list on screen
  // in step with the stored one.
  if (picks_[static_cast<int>(pick)].Add(value)) form_[comboName].AddItem(value);
}

void TravelWindow::AddGridPickValue(TravelPick pick, int col, const std::string& value) {
  if (picks_[static_cast<int>(pick)].Add(value)) grid_.AddColumnItem(col, value);
}

void TravelWindow::PrintTravelReport() {
  if (!viewer_.Window()) return;
  // Refreshed before each print, because the sheet may have changed since the form last ran.
  viewer_.Refresh();
  // A failure is told by the viewer, as for every print of the program.
  PrintOptions target = TravelPrintTarget();
  target.owner = form_.Hwnd();
  viewer_.Print(false, target);
}

// Replaces the whole sheet with a stored claim. If the user keeps the unsaved changes, it returns
// before touching anything. The rest runs under guarding_, so that filling the controls is not
// taken for typing.
void TravelWindow::ShowClaim(const std::string& numberText, const TravelSheetRecord& record) {
  if (!edits_.ConfirmDrop(form_.Hwnd())) return;
  guarding_ = true;
  TravelTextToGrid(grid_, record.content, "&", "!");
  // The parts are read by position and must match what BuildTravelHeaderText writes: p[0] to
  // p[15], so at least sixteen. The order is not regular, since the department at p[6] sits inside
  // the departure date, made of p[5], p[7] and p[8]. Parts that give no date leave that date box
  // as it was.
  const std::vector<std::string> p = SplitTravelHeaderText(record.header);
  if (auto d = DateFromParts(p[0], p[1], p[2])) SetDateOf(form_["填制日期框"], *d);
  form_["编辑框1"].SetText(numberText);
  form_["姓名框"].SetText(p[3]);
  form_["职务框"].SetText(p[4]);
  form_["部门框"].SetText(p[6]);
  if (auto d = DateFromParts(p[5], p[7], p[8])) SetDateOf(form_["出差日期框"], *d);
  if (auto d = DateFromParts(p[9], p[10], p[11])) SetDateOf(form_["回来日期框"], *d);
  form_["张数框"].SetText(p[12]);
  form_["事由框"].SetText(p[13]);
  form_["预支框"].SetText(p[14]);
  // Set after both dates, so that the stored days replace a count worked out from them.
  form_["天数框"].SetText(p[15]);
  // The guard skipped these fields while they were filled. Without this, a refused edit would
  // bring back text from the claim shown before.
  for (const char* name : kGuardedFields) acceptedTexts_[name] = form_[name].Text();
  LockComputedCells(grid_);
  guarding_ = false;
  edits_.Clear();
}

}  // namespace kelvra
