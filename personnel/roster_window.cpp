/*
 * Shows the whole staff roster in a skinned window and turns its toolbar, buttons and menu into
 * commands on the selected person, the columns and the printing. Creation fills the shared
 * PersonnelState, builds report_ through events_ and hands it to viewer_. The first read takes
 * only the shown columns; the rest follow on a timer after the first paint, or sooner when a
 * command needs them. Rows are known by their place, so commands that act on a row first call
 * EnsureAllColumnsRead. The record card is reached only through PersonnelWindowHooks, where an
 * unset hook means the step is skipped.
 */
#include "personnel/roster_window.h"

#include <algorithm>

#include "core/card/default_card.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/text/text.h"
#include "personnel/birthday_window.h"
#include "personnel/column_window.h"
#include "personnel/department_window.h"
#include "personnel/field_design_window.h"
#include "personnel/optional_values_window.h"
#include "personnel/query_print_window.h"
#include "personnel/query_window.h"
#include "personnel/rules/roster_view.h"
#include "print_services/page_settings_dialog.h"
#include "print_services/print_job.h"
#include "report/model/report_page_settings.h"
#include "shell/login_state.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/skin_types.h"

namespace kelvra {

using namespace personnel;

namespace {

// Holds the one roster window for the open, find and close functions at the end. As a
// function-local static it is built on first use.
OwnedModuleWindow<RosterWindow>& Slot() {
  static OwnedModuleWindow<RosterWindow> window;
  return window;
}

// The toolbar strip starts at 32 and is 100 high, and the small buttons at 110 are 22 high, so
// both end at 132; the grid starts 6 pixels below.
constexpr int kViewerTop = 138;
constexpr UINT kReadFailedMessage = WM_APP + 0x171;
// The timer that reads the hidden columns: timer messages come after every pending paint, so it
// runs once the first screen is drawn.
constexpr UINT_PTR kFillTimer = 0x5172;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The order is the command order: the click handler turns position 1 to 8 straight into a
// RosterCommand, so moving a caption here without its command makes the button do something else.
const char* const kToolCaptions[8] = {"新建",     "修改", "删除",     "打印",
                                      "打印设置", "查询", "表格扩展", "列调整"};
const char* const kButtonCaptions[5] = {"设置栏目", "设置卡片", "设置部门", "设置选填内容",
                                        "应用扩展"};
const int kButtonWidths[5] = {70, 70, 70, 80, 75};

rt::WindowSpec RosterSpec() {
  rt::WindowSpec spec;
  spec.caption = kRosterCaption;
  spec.width = 1024;
  spec.height = 700;
  // Made maximised: built at its final size and drawn once, as it is shown.
  spec.options = rt::kWindowMinimize | rt::kWindowMaximize | rt::kWindowSizable |
                 rt::kWindowCentre | rt::kWindowMaximized;
  // The position of a menu and of its items is what onMenu receives, so a reordering here has to
  // be matched there.
  spec.menu = {{"设置项目", {"设置栏目", "设置卡片", "设置部门", "设置选填内容"}},
               {"唤醒", {"生日唤醒"}}};
  return spec;
}

std::string IconBytes(int n) {
  return FileBytesOrEmpty(ProgramPath("skin\\rs\\" + std::to_string(n) + ".png"));
}

}  // namespace

// Only the control objects are made here; their windows come in OnRosterWindowCreated. Until then
// code that may run early has to ask IsControlCreated.
RosterObjects::RosterObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)),
      picture(std::make_unique<SkinPicture>(kit)),
      titleLabel(std::make_unique<SkinLabel>(kit)),
      countLabel(std::make_unique<SkinLabel>(kit)),
      queryLabel(std::make_unique<SkinLabel>(kit)) {
  for (auto& b : imageButtons) b = std::make_unique<SkinImageButton>(kit);
  for (auto& b : buttons) b = std::make_unique<SkinPushButton>(kit);
}

// Wires the callbacks; nothing is shown until the form is loaded. events_ is constructed from
// files_, so files_ must stay declared before it in the class. The callbacks capture this, so the
// object must stay at its address.
RosterWindow::RosterWindow(RosterObjects& objects)
    : objects_(objects),
      form_(RosterSpec()),
      files_(PersonnelFiles()),
      events_(PersonnelDatabase(), files_, PersonnelState(),
              RosterReportEvents::Use::kRosterWindow) {
  form_.onCreate = [this](rt::Window&) { OnRosterWindowCreated(); };
  form_.onMenu = [this](rt::Window&, int menu, int item) {
    // Menu items count from 0 and commands from 1: the third item, 设置部门, arrives as 2 and becomes
    // command 3.
    if (menu == 0) OnRosterMenuCommand(static_cast<RosterMenuCommand>(item + 1));
    if (menu == 1 && item == 0) OnRosterMenuCommand(RosterMenuCommand::kBirthdays);
  };
  // The record card it owns goes with it: the card's unsaved edits are asked about first.
  form_.onMayClose = [](rt::Window&) {
    auto& hooks = PersonnelWindowHooks();
    return !hooks.recordCardMayClose || hooks.recordCardMayClose();
  };
  form_.onDestroy = [this](rt::Window&) {
    UnregisterModuleWindow(form_.Hwnd());
    RosterLinkEnded(this);
    // Detaches the report so that the viewer no longer refers to it once the window is gone.
    viewer_.Attach(nullptr);
  };
  events_.onCounted = [this](const std::string& count) {
    if (objects_.countLabel->IsControlCreated()) objects_.countLabel->LabelText(count);
  };
  // A failed read is told once the report is built (not from inside its generation).
  events_.onReadFailed = [this](const std::string&) {
    // The flag keeps one message in the queue at a time, so several failed reads before it is
    // handled give a single box.
    if (form_.Hwnd() && !readFailurePosted_) {
      readFailurePosted_ = true;
      PostMessageW(form_.Hwnd(), kReadFailedMessage, 0, 0);
    }
  };
  viewer_.onNeedAllValues = [this] { return EnsureAllColumnsRead(); };
  // Runs after paints, but clearing the flag first makes it start the timer once only.
  viewer_.onPainted = [this] {
    if (!fillAfterPaint_) return;
    fillAfterPaint_ = false;
    SetTimer(form_.Hwnd(), kFillTimer, USER_TIMER_MINIMUM, nullptr);
  };
  form_.onMessage = [this](rt::Window&, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_TIMER && wp == kFillTimer) {
      EnsureAllColumnsRead();
      return 0;
    }
    if (msg != kReadFailedMessage) return std::nullopt;
    // Lowered before the box opens, so that a read failing while the box is up can post its own
    // message. The error text is fetched now, and an empty one shows nothing.
    readFailurePosted_ = false;
    if (!events_.ReadError().empty())
      ShowMessageBox(form_.Hwnd(), events_.ReadError(), kButtonsOk, "提示：", kIconError);
    return 0;
  };
}

RosterWindow::~RosterWindow() {
  // Its end runs the same clean-up as a close by the user (onDestroy).
  if (form_.IsLoaded()) form_.Destroy();
  // Destroy has already ended the link through onDestroy, so RosterLinkEnded has to bear a second
  // call for the same window.
  RosterLinkEnded(this);
}

// Builds the window in a fixed order: link, skin, controls, shared state, then report and viewer.
// The state must be filled before events_ builds the report, and the viewer's callbacks are set
// before Start so that they are in place for the first rows.
void RosterWindow::OnRosterWindowCreated() {
  HWND hwnd = form_.Hwnd();
  RosterObjects& o = objects_;
  RosterState& state = PersonnelState();
  // The windows it opens reach it from now on.
  RosterLinkLoaded(this);
  // 1-2: the background and the skin.
  const std::string skin = ReadSkinChoice(ProgramFolder(), ProgramPath("skin\\bk\\3.jpg"));
  const std::string background = FileBytesOrEmpty(skin);
  // The handlers are in place before the skin window is created, so a size event can come before
  // the controls exist; LayoutRosterWindow returns early in that case.
  o.skinWindow->SetSizeHandler([this](HWND, int32_t, int32_t) { LayoutRosterWindow(); });
  o.skinWindow->SetClickHandler([this](HWND h, int32_t id, SkinControl* c, int32_t kind) {
    OnRosterWindowNotify(h, id, c, kind);
  });
  SkinWindowOptions options;
  options.captionButtonBits =
      kCaptionCloseBit | kCaptionMaximizeBit | kCaptionMinimizeBit | kCaptionSkinBit;
  o.skinWindow->CreateSkinWindow(hwnd, background, options);
  o.skinWindow->SetCaptionButtonState(kCaptionSkinBit, 2, std::string("点我可以换肤哟"));

  // 3: the controls.
  SIZE sz = form_.ClientSize();
  const uint32_t white = ColorToArgb(kWhite, 200);
  o.picture->CreatePicture(hwnd, 0, 32, sz.cx, 100, background);
  o.queryLabel->CreateLabel(hwnd, "", 210, 110, 300, 24, white, {}, {}, {}, {}, 12);
  int x = sz.cx - 399;
  for (int i = 1; i <= 8; ++i) {
    // Four-character captions take a smaller size so that they fit the 62-pixel buttons.
    const int size = std::string(kToolCaptions[i - 1]).size() > 4 ? 12 : 14;
    o.imageButtons[i - 1]->CreateImageButton(hwnd, kToolCaptions[i - 1], sz.cx - 500 + (i - 1) * 62,
                                             32, 62, 60, {}, IconBytes(i), 1, white, {}, size);
    if (i <= 5) {
      // Dark captions: the buttons' light face leaves white text unreadable.
      o.buttons[i - 1]->CreatePushButton(hwnd, kButtonCaptions[i - 1], x, 110, kButtonWidths[i - 1],
                                         22, ColorToArgb(RGB(0, 0, 0), 200), {}, i == 4 ? 11 : 12);
      x += kButtonWidths[i - 1];
    }
  }
  const LoginState& login = ModuleLoginState(SkinModule::Personnel);
  o.titleLabel->CreateLabel(hwnd, login.FirmName + "职工花名册", 16, 39, 800, 30, white, {}, {}, {},
                            std::string("黑体"), 22);
  o.countLabel->CreateLabel(hwnd, "", 16, 110, 184, 24, white, {}, {}, {}, {}, 14);
  // The loop gave button i picture i; these two lines swap the pictures of the fourth and seventh
  // buttons, 打印 and 表格扩展.
  o.imageButtons[3]->SetImageButtonImage(IconBytes(7));
  o.imageButtons[6]->SetImageButtonImage(IconBytes(4));

  // 4-8: the card files, the layout ini, the column list, the page settings, the view.
  std::string error;
  WriteDefaultCardFilesIfMissing(files_.hrFolder, &error);
  state.layoutIniPath = files_.LayoutIniPath();
  state.fieldTable = LoadFieldTable(PersonnelDatabase(), files_);
  state.pageSettings = LoadRosterPageSettings(files_);
  state.viewMode = RosterView::kWholeRoster;
  state.titleText = o.titleLabel->LabelText();
  state.queryText.clear();
  state.countText.clear();

  // 9-10: the report and its viewer.
  viewer_.Create(hwnd, form_.NewControlId(), 8, kViewerTop, sz.cx - 16, sz.cy - kViewerTop - 8);
  TellPrintFailuresOf(viewer_);
  viewer_.onDoubleClick = [this](int row) { OpenRecordFromRoster(row); };
  viewer_.onSelectionChanged = [this](int row) { OnRosterSelectionChanged(row); };
  viewer_.onColumnChosen = [this](int column, bool shown) { ChooseRosterColumn(column, shown); };
  events_.Build(report_);
  viewer_.Attach(&report_);
  // The first screen needs only the shown columns; the others follow right after it.
  events_.ReadShownColumnsFirst();
  viewer_.Start();
  // When no column is hidden nothing is left unread, the flag stays false and no timer is started.
  fillAfterPaint_ = report_.DetailGrid().recordset.HasUnreadFields();

  // 11: the window was made maximised to the work area; one layout at that size.
  LayoutRosterWindow();
  o.skinWindow->RepaintWindowControls();
  RegisterModuleWindow(hwnd);
}

void RosterWindow::LayoutRosterWindow() {
  RosterObjects& o = objects_;
  // countLabel is the last skin control to be created, so once it exists the others moved here
  // exist too.
  if (!o.countLabel->IsControlCreated()) return;
  RECT rc{};
  GetWindowRect(form_.Hwnd(), &rc);
  const int w = rc.right - rc.left;
  SIZE inner = form_.ClientSize();
  o.picture->MoveControl({}, {}, w);
  // The title ends before the toolbar, so that it never lies over the first buttons.
  o.titleLabel->MoveControl({}, {}, std::max(0, std::min(800, w - 500 - 24)));
  for (int i = 1; i <= 8; ++i) o.imageButtons[i - 1]->MoveControl(w - 500 + (i - 1) * 62);
  // The fourth button starts at w - 160 and is 80 wide, not 70, so it ends at w - 80; that is why
  // the fifth is placed on its own at w - 79.
  for (int i = 1; i <= 4; ++i) o.buttons[i - 1]->MoveControl(w - 370 + (i - 1) * 70);
  o.buttons[4]->MoveControl(w - 79);
  viewer_.Move(8, kViewerTop, inner.cx - 16, inner.cy - kViewerTop - 8);
}

void RosterWindow::OnRosterWindowNotify(HWND, int32_t controlId, SkinControl*, int32_t kind) {
  RosterObjects& o = objects_;
  // While a window it opened modally is up, the roster takes no command.
  if (!IsWindowEnabled(form_.Hwnd())) return;
  if (kind == KindImageButton) {
    for (int i = 1; i <= 8; ++i)
      if (o.imageButtons[i - 1]->GetControlId() == controlId)
        return RunRosterCommand(static_cast<RosterCommand>(i));
  } else if (kind == KindPushButton) {
    for (int i = 1; i <= 5; ++i)
      if (o.buttons[i - 1]->GetControlId() == controlId)
        return OnRosterMenuCommand(static_cast<RosterMenuCommand>(i));
  } else if (kind == KindCaptionButton) {
    if (o.skinWindow->GetCaptionButtonIdByControl(controlId) == kCaptionSkinBit) ChangeSkin();
  }
}

void RosterWindow::ChangeSkin() {
  const int n = RandomInRange(1, 6);
  const std::string path = ProgramPath("skin\\bk\\" + std::to_string(n) + ".jpg");
  const std::string bytes = FileBytesOrEmpty(path);
  // The bytes are read once and given to both the window and the toolbar strip, so the two show
  // the same background.
  objects_.skinWindow->RedrawSkinWindow(bytes);
  objects_.picture->SetPictureImage(bytes);
  WriteIniText(ProgramPath("dycc.ini"), "皮肤", "子窗", path);
}

void RosterWindow::RunRosterCommand(RosterCommand command) {
  HWND hwnd = form_.Hwnd();
  switch (command) {
    case RosterCommand::kNewPerson:
    case RosterCommand::kModifyPerson:
      // The card opens on a row by its place: the rows must be the table's as it is now.
      if (command == RosterCommand::kModifyPerson && !EnsureAllColumnsRead()) break;
      PersonnelState().editorAddMode = command == RosterCommand::kNewPerson ? 1 : 0;
      if (PersonnelWindowHooks().openRecordCard)
        PersonnelWindowHooks().openRecordCard(hwnd, PersonnelState().editorAddMode);
      break;
    case RosterCommand::kDeletePerson: DeleteSelectedPerson(); break;
    case RosterCommand::kPrint: {
      // The settings go into the report just before printing, so changes from the page settings
      // dialog apply without building the report again.
      ApplyPrinterSettings(report_, PersonnelState().pageSettings);
      PrintFromWindow(hwnd, report_, PersonnelPrintOptions());
      break;
    }
    case RosterCommand::kPageSettings: {
      std::vector<std::string> none;
      PreparePrintSettings(hwnd, files_.LayoutIniPath(), kRosterCaption, kMarginKey, {}, none,
                           nullptr, true);
      // The dialog works on the layout ini, not on the copy in PersonnelState, so that copy is
      // loaded again afterwards.
      ReadPageSettingsAgain();
      break;
    }
    case RosterCommand::kQuery: OpenQueryWindow(hwnd); break;
    case RosterCommand::kQueryPrint:
      ReadPageSettingsAgain();
      OpenQueryPrintWindow(hwnd);
      break;
    case RosterCommand::kColumns:
      if (EnsureAllColumnsRead()) OpenColumnWindow(hwnd);
      break;
  }
}

void RosterWindow::ReadPageSettingsAgain() {
  PersonnelState().pageSettings = LoadRosterPageSettings(files_);
}

void RosterWindow::OnRosterMenuCommand(RosterMenuCommand command) {
  HWND hwnd = form_.Hwnd();
  switch (command) {
    case RosterMenuCommand::kFieldDesign: OpenFieldDesignWindow(hwnd); break;
    case RosterMenuCommand::kCardDesign:
      if (PersonnelWindowHooks().openCardDesigner) PersonnelWindowHooks().openCardDesigner(hwnd);
      break;
    case RosterMenuCommand::kDepartments: OpenDepartmentWindow(hwnd); break;
    case RosterMenuCommand::kOptionalValues: OpenOptionalValuesWindow(hwnd); break;
    case RosterMenuCommand::kBirthdays: OpenBirthdayWindow(hwnd); break;
  }
}

void RosterWindow::DeleteSelectedPerson() {
  HWND hwnd = form_.Hwnd();
  // It deletes by the row's place: the rows must be the table's as it is now.
  if (!EnsureAllColumnsRead()) return;
  const int row = viewer_.SelectedRow();
  if (row < 0) {
    ShowMessageBox(hwnd, "请选择删除对象", kButtonsOk, "提示：", kIconQuestion);
    return;
  }
  if (ShowMessageBox(hwnd, "确定要删除当前选中记录吗?", kButtonsCancelOk) != kResultOk) return;
  // The row number counts within the current view, so the view mode goes along with it to find the
  // right person.
  std::string bad = DeleteRosterRow(PersonnelDatabase(), files_, PersonnelState().viewMode, row);
  if (!bad.empty()) ShowMessageBox(hwnd, bad, kButtonsOk, "提示：", kIconError);
  // Refreshed after a failure too, so the grid shows what the table really holds.
  viewer_.Refresh();
  viewer_.SetSelectedRow(RowAfterDelete(row, viewer_.RowCount()));
  // The same row number can now stand for another person, so an open card is told explicitly.
  FollowSelection();
}

// An open card just moves to the row; otherwise the modify command opens one in edit mode, where
// the second column check returns at once.
void RosterWindow::OpenRecordFromRoster(int row) {
  if (!EnsureAllColumnsRead()) return;
  PersonnelState().editorAddMode = 0;
  if (PersonnelWindowHooks().showRecordRow && PersonnelWindowHooks().recordCardOpen &&
      PersonnelWindowHooks().recordCardOpen())
    PersonnelWindowHooks().showRecordRow(form_.Hwnd(), row);
  else
    RunRosterCommand(RosterCommand::kModifyPerson);
}

// Passes the row to the record card if one is open. The row can be negative when nothing is
// selected, as after deleting the last person.
void RosterWindow::OnRosterSelectionChanged(int row) {
  if (PersonnelWindowHooks().showRecordRow && PersonnelWindowHooks().recordCardOpen &&
      PersonnelWindowHooks().recordCardOpen())
    PersonnelWindowHooks().showRecordRow(form_.Hwnd(), row);
}

// Reads the rows again without telling the record card; ShowNewRows does both.
void RosterWindow::RefreshRoster() { viewer_.Refresh(); }

void RosterWindow::ShowNewRows() {
  viewer_.Refresh();
  FollowSelection();
}

void RosterWindow::FollowSelection() { OnRosterSelectionChanged(viewer_.SelectedRow()); }

// Returns true only when every column of the rows has been read; on false the caller must drop its
// action. It stops the pending timer first, so whichever comes first, the timer or a command, does
// the read. A timer message already on its way then finds nothing unread and returns.
bool RosterWindow::EnsureAllColumnsRead() {
  KillTimer(form_.Hwnd(), kFillTimer);
  fillAfterPaint_ = false;
  if (!report_.DetailGrid().recordset.HasUnreadFields()) return true;
  // Refreshing and following the selection reach the viewer and the card, which can ask for all
  // columns again. The inner call gets false instead of starting a second read within the first.
  if (filling_) return false;
  filling_ = true;
  const RosterReportEvents::Remaining got = events_.ReadRemainingColumns(report_);
  if (got == RosterReportEvents::Remaining::kChanged) {
    // The table changed since the first read: read it whole again, never mixing the two.
    viewer_.Refresh();
    FollowSelection();
  }
  filling_ = false;
  if (got == RosterReportEvents::Remaining::kFailed) {
    ShowMessageBox(form_.Hwnd(), events_.RemainingError(), kButtonsOk, "提示：", kIconError);
    return false;
  }
  return !report_.DetailGrid().recordset.HasUnreadFields();
}

// Shows or hides one column and saves the choice. The index counts the report's columns, which
// need not match the field table's order, so the field is found by name.
void RosterWindow::ChooseRosterColumn(int column, bool shown) {
  if (!EnsureAllColumnsRead()) return;
  const ReportDetailGrid& grid = report_.DetailGrid();
  if (column < 0 || static_cast<size_t>(column) >= grid.columns.size()) return;
  FieldTable& table = PersonnelState().fieldTable;
  // The change is made on a copy that replaces the shared table only after the ini is written, so
  // a failed save leaves memory and file agreeing.
  FieldTable changed = table;
  bool found = false;
  for (FieldColumn& f : changed)
    if (f.name == grid.columns[static_cast<size_t>(column)].name) {
      f.shown = shown ? "1" : "0";
      found = true;
    }
  if (!found) return;
  if (!WriteIniText(files_.LayoutIniPath(), kDesignSection, kFieldTableKey,
                    FieldTableToText(changed))) {
    ShowMessageBox(form_.Hwnd(), "保存失败！", kButtonsOk, "提示：", kIconError);
    return;
  }
  table = std::move(changed);
  viewer_.Refresh();
}

// Goes back to the whole roster with no query and builds the report anew. The viewer is detached
// during the build so that it never draws from a report whose columns are being replaced.
void RosterWindow::RebuildRosterColumns() {
  RosterState& state = PersonnelState();
  state.viewMode = RosterView::kWholeRoster;
  SetQueryText("");
  viewer_.Attach(nullptr);
  events_.Build(report_);
  viewer_.Attach(&report_);
  viewer_.Start();
  FollowSelection();
}

// Keeps the state's query text and the label on the window the same; setting only one would let
// them drift apart.
void RosterWindow::SetQueryText(const std::string& text) {
  PersonnelState().queryText = text;
  objects_.queryLabel->LabelText(text);
}

// A roster that is already open is only brought to the front, and the objects passed in are then
// not used.
void OpenRosterWindowWith(RosterObjects& objects) {
  if (Slot().BringToFront()) return;
  Slot().Make(objects).Form().Load(nullptr);
}

RosterWindow* OpenRosterWindowInstance() { return Slot().Loaded(); }

void CloseRosterWindow() { Slot().Reset(); }

}  // namespace kelvra
