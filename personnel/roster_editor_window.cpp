/*
 * Shows one person's record on a card sheet and lets the user add, change, delete, print and page
 * through records. The card comes with a reference sheet of the same layout, whose cells tell
 * which editor a card cell gets and where photo and department belong. In-place typing is caught
 * by editWatch_, which has PlaceCellEditor lay a combo, date box, memo or tree over the cell;
 * these write back through WriteCurrentCell. edits_ marks unsaved changes, and steps that replace
 * the card ask through ConfirmDropCardEdits first. The open roster supplies the selected row and
 * is refreshed after each write.
 */
#include "personnel/roster_editor_window.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <algorithm>
#include <iterator>
#include <tuple>

#include "core/card/default_card.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/table/tree_stream.h"
#include "core/text/datetime.h"
#include "personnel/personnel_state.h"
#include "personnel/rules/card_records.h"
#include "personnel/rules/card_window_size.h"
#include "personnel/rules/departments.h"
#include "personnel/rules/optional_values.h"
#include "personnel/rules/roster_view.h"
#include "personnel/scaling_window.h"
#include "report/report_print.h"
#include "runtime/card_print.h"
#include "runtime/dialogs.h"
#include "runtime/picture.h"
#include "shell/module_handoff.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/skin_types.h"
#include "skin/window/window_rules.h"

namespace kelvra {

using namespace personnel;

namespace {

constexpr char kCaption[] = "花名册编辑";
constexpr int kCardTop = 138;

const char* const kCaptions[8] = {"新建", "修改",   "删除",   "打印",
                                  "保存", "上一个", "下一个", "窗口调整"};

OwnedModuleWindow<RosterEditorWindow>& Slot() {
  static OwnedModuleWindow<RosterEditorWindow> window;
  return window;
}

// The command of each image button, in the order of the buttons.
constexpr RosterEditorCommand kButtonCommands[8] = {
    RosterEditorCommand::NewCard, RosterEditorCommand::Modify,       RosterEditorCommand::Delete,
    RosterEditorCommand::Print,   RosterEditorCommand::Save,         RosterEditorCommand::Previous,
    RosterEditorCommand::Next,    RosterEditorCommand::WindowScaling};
// OnRosterEditorNotify uses a button's index to look up its command, so a button added without a
// command must not compile.
static_assert(std::size(kButtonCommands) ==
              std::tuple_size_v<decltype(RosterEditorObjects::imageButtons)>);

rt::WindowSpec EditorSpec(const CardWindowSize& size) {
  rt::WindowSpec spec;
  spec.caption = kCaption;
  spec.width = size.width;
  spec.height = size.height;
  spec.options = rt::kWindowSizable | rt::kWindowMinimize;
  spec.menu = {{"表格操作", {"上一个", "下一个", "-", "打印编辑表", "-", "保存编辑表"}}};
  // The three cell editors start hidden at 0, 0; PlaceCellEditor moves them over the cell being
  // edited. The department tree joins them later, as it is created in code.
  spec.controls = {
      rt::ControlSpec(rt::ControlKind::Combo, "组合框1", 0, 0, 120, 200, "",
                      rt::kHidden | rt::kEditable),
      rt::ControlSpec(rt::ControlKind::DateBox, "日期框1", 0, 0, 120, 24, "", rt::kHidden),
      rt::ControlSpec(rt::ControlKind::Edit, "超级编辑框1", 0, 0, 200, 80, "",
                      rt::kHidden | rt::kMultiLine),
  };
  return spec;
}

std::string IconBytes(int n) {
  return FileBytesOrEmpty(ProgramPath("skin\\rs\\" + std::to_string(n) + ".png"));
}

// The picture bytes of a file, or "" when it is missing or holds no picture.
std::string PictureBytesOf(const std::string& path) {
  if (path.empty()) return "";
  std::string bytes = FileBytesOrEmpty(path);
  if (bytes.empty()) return "";
  // The decoded bitmap only proves that the bytes are a picture. The card is given the file's own
  // bytes.
  Gdiplus::Bitmap* bitmap = rt::DecodePicture(bytes);
  if (!bitmap) return "";
  delete bitmap;
  return bytes;
}

RosterLink* Roster() { return OpenRosterLink(); }

}  // namespace

RosterEditorObjects::RosterEditorObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)), picture(std::make_unique<SkinPicture>(kit)) {
  for (auto& b : imageButtons) b = std::make_unique<SkinImageButton>(kit);
}

RosterEditorWindow::RosterEditorWindow(RosterEditorObjects& objects, HWND roster, int addMode)
    : objects_(objects),
      roster_(roster),
      addMode_(addMode),
      form_(EditorSpec(LoadCardWindowSize(PersonnelFiles().LayoutIniPath(), kCaption))),
      files_(PersonnelFiles()),
      editWatch_([this] { PlaceCellEditor(); }) {
  form_.onCreate = [this](rt::Window&) { OnRosterEditorCreated(); };
  form_.onResize = [this](rt::Window&, int, int) { LayoutRosterEditor(); };
  form_.onMenu = [this](rt::Window&, int menu, int item) {
    // Separators take an index as well, which is why 2 and 4 have no case below.
    if (menu != 0) return;
    // 上一个, 下一个, -, 打印编辑表, -, 保存编辑表.
    switch (item) {
      case 0: RunRosterEditorCommand(RosterEditorCommand::Previous); break;
      case 1: RunRosterEditorCommand(RosterEditorCommand::Next); break;
      case 3: RunRosterEditorCommand(RosterEditorCommand::Print); break;
      case 5: RunRosterEditorCommand(RosterEditorCommand::Save); break;
      default: break;
    }
  };
  // A card the user changed and did not write is not dropped unasked.
  form_.onMayClose = [this](rt::Window&) { return ConfirmDropCardEdits(); };
  form_.onDestroy = [this](rt::Window&) {
    UnregisterModuleWindow(form_.Hwnd());
    editWatch_.Stop();
    // The card table belongs to the window that is ending; the null pointer is what the other
    // methods test before they touch it.
    table_ = nullptr;
  };
}

RosterEditorWindow::~RosterEditorWindow() {
  // Its end runs the same clean-up as a close by the user (onDestroy).
  if (form_.IsLoaded()) form_.Destroy();
}

// Prefers the roster that is loaded now, since the one that opened the editor may have been
// replaced; the stored handle serves only when none is loaded.
HWND RosterEditorWindow::RosterHwnd() const {
  RosterLink* r = Roster();
  return r ? r->RosterHandle() : roster_;
}

void RosterEditorWindow::Say(const std::string& text, int icon) {
  ShowMessageBox(form_.Hwnd(), text, kButtonsOk, "提示：", icon);
}

// Builds the window's contents in a fixed order: skin, card table and tree first, because
// ResetRecordCard hides the editors and binds the table; then the departments, the selected record
// and the layout. The edit marks are cleared near the end, after everything that fills cells.
void RosterEditorWindow::OnRosterEditorCreated() {
  HWND hwnd = form_.Hwnd();
  RosterEditorObjects& o = objects_;
  const CardWindowSize size = LoadCardWindowSize(files_.LayoutIniPath(), kCaption);
  // 1: beside the roster window's right edge, level with its top.
  if (roster_) {
    RECT rc{};
    GetWindowRect(roster_, &rc);
    SetWindowPos(hwnd, nullptr, (rc.right - rc.left) - size.width - 20, rc.top, size.width,
                 size.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // 3: the skin.
  const std::string skin = ReadSkinChoice(ProgramFolder(), ProgramPath("skin\\bk\\3.jpg"));
  const std::string background = FileBytesOrEmpty(skin);
  // The skin objects live outside this window and serve the next one too, so each opening binds
  // the handlers to its own `this`.
  o.skinWindow->SetClickHandler([this](HWND h, int32_t id, SkinControl* c, int32_t kind) {
    OnRosterEditorNotify(h, id, c, kind);
  });
  o.skinWindow->SetSizeHandler([this](HWND, int32_t, int32_t) { LayoutRosterEditor(); });
  SkinWindowOptions options;
  options.captionButtonBits =
      kCaptionIconBit | kCaptionTextBit | kCaptionCloseBit | kCaptionMinimizeBit;
  o.skinWindow->CreateSkinWindow(hwnd, background, options);

  // 4-5: the picture and the eight image buttons.
  SIZE sz = form_.ClientSize();
  const uint32_t white = ColorToArgb(RGB(255, 255, 255), 200);
  o.picture->CreatePicture(hwnd, 0, 32, sz.cx, 100, background);
  for (int i = 1; i <= 8; ++i) {
    // The size counts bytes, not characters; the longer captions get the smaller font so that they
    // fit the 62 wide button.
    const int font = std::string(kCaptions[i - 1]).size() > 6 ? 12 : 14;
    // The row of buttons hangs on the right edge: in a client area 900 wide the first starts at
    // 378 and the eighth at 812, ending at 874.
    o.imageButtons[i - 1]->CreateImageButton(hwnd, kCaptions[i - 1], sz.cx - 522 + (i - 1) * 62, 32,
                                             62, 60, {}, IconBytes(i), 1, white, {}, font);
  }
  // The loop gave each button the icon of its own number. The last three use other files: 8 and 9
  // for the two paging buttons, 6 for the window scaling.
  o.imageButtons[5]->SetImageButtonImage(IconBytes(8));
  o.imageButtons[6]->SetImageButtonImage(IconBytes(9));
  o.imageButtons[7]->SetImageButtonImage(IconBytes(6));

  // The card, the department tree and the editors' events.
  table_ = CardTable::Create(hwnd, form_.NewControlId(), 16, kCardTop, sz.cx - 32,
                             sz.cy - kCardTop - 32);
  tree_.Create(hwnd, form_.NewControlId(), 0, 0, 200, 220);
  tree_.Show(false);
  if (table_) {
    // The cell editors and the department tree lie over the card: its repaints leave them be.
    HWND card = table_->Window();
    SetWindowLongPtrW(card, GWL_STYLE, GetWindowLongPtrW(card, GWL_STYLE) | WS_CLIPSIBLINGS);
    table_->onCurrentCellChanged = [this](int, int) { OnCardCellChosen(); };
    table_->onCellEdited = [this](int, int, const std::string&) { edits_.Mark(); };
    // The editors are placed in window coordinates and do not move with the card's cells, so a
    // click or a turn of the wheel on the card puts them away.
    table_->onLeftButtonDown = [this](POINT) { HideCellEditors(); };
    table_->onWheel = [this](int) { HideCellEditors(); };
  }
  rt::Control& combo = form_["组合框1"];
  combo.onSelect = [this](rt::Control& c) {
    if (c.Selected() >= 0) WriteCurrentCell(c.ItemText(c.Selected()));
  };
  combo.onEdited = [this](rt::Control& c) { WriteCurrentCell(c.Text()); };
  combo.onEnter = [this](rt::Control& c) {
    c.SetVisible(false);
    if (table_) SetFocus(table_->Window());
  };
  rt::Control& date = form_["日期框1"];
  date.onChange = [this](rt::Control& c) {
    const CivilDate d = c.Date();
    WriteCurrentCell(DateToText(MakeDate(d.year, d.month, d.day)));
  };
  date.onEnter = [this](rt::Control& c) {
    c.SetVisible(false);
    if (table_) SetFocus(table_->Window());
  };
  rt::Control& memo = form_["超级编辑框1"];
  // Only a visible memo writes: PlaceCellEditor hides it while loading a cell's text, and that
  // load must not count as typing.
  memo.onChange = [this](rt::Control& c) {
    if (c.Visible()) WriteCurrentCell(c.Text());
  };
  memo.onDoubleClick = [this](rt::Control& c) {
    c.SetVisible(false);
    if (table_) SetFocus(table_->Window());
  };
  // The cell gets only the caption while departmentPath_ keeps the full path for saving. The edit
  // is marked here as well, because WriteCurrentCell ignores an equal caption, and a department of
  // the same name in another branch is still a change.
  auto chooseDepartment = [this](int index) {
    if (index < 0) return;
    WriteCurrentCell(tree_.ItemCaption(index));
    departmentPath_ = TreeNodePath(tree_, index);
    edits_.Mark();
    tree_.Show(false);
  };
  tree_.onSelectionChanged = [chooseDepartment](int index, int cause) {
    // A selection made by code, such as while the tree is loaded, must not write into the card.
    if (cause != kTreeByProgram) chooseDepartment(index);
  };
  tree_.onActivated = chooseDepartment;
  tree_.onEnter = [this, chooseDepartment](int index) {
    chooseDepartment(index);
    if (table_) SetFocus(table_->Window());
  };

  // 6-8: the empty card, its places, the cell editors on the card.
  ResetRecordCard();
  editWatch_.Watch(table_);
  // 9: the department tree.
  std::vector<TreeNodeRecord> items;
  const std::string treeBad =
      LoadTreeTable(PersonnelDatabase(), files_, files_.DepartmentsPath(), &items);
  if (!treeBad.empty()) {
    Say("部门表读取失败：" + treeBad, kIconError);
  } else if (!items.empty()) {
    tree_.LoadStream(EncodeTreeStream(items));
    for (int i = 0; i < tree_.ItemCount(); ++i) tree_.SetItemValue(i, i + 1);
  }
  // 10-11.
  if (addMode_ == 0) ShowRosterRecord();
  if (table_) {
    table_->SetZoom(size.scale);
    table_->SetCurrentCell(2, 2);
  }
  LayoutRosterEditor();
  o.skinWindow->RepaintWindowControls();
  // What opening showed is stored data, not an edit.
  edits_.Clear();
  // Registered last, so a check for unsaved edits from outside meets a finished window.
  RegisterModuleWindow(hwnd);
  SetModuleWindowEditsCheck(hwnd, [this] { return ConfirmDropCardEdits(); });
}

bool RosterEditorWindow::ConfirmDropCardEdits() { return edits_.ConfirmDrop(form_.Hwnd()); }

void RosterEditorWindow::LayoutRosterEditor() {
  // Resizes can arrive while the skin is being set up, before the table exists, and after the
  // window's end has cleared it.
  if (!table_) return;
  SIZE sz = form_.ClientSize();
  FollowCardWindowSize(form_.Hwnd(), files_.LayoutIniPath(), kCaption);
  objects_.picture->MoveControl({}, {}, sz.cx);
  // A very small window would give a negative width or height, so both stop at 0: a client height
  // of 150 leaves 150 - 138 - 32 = -20, which becomes 0.
  MoveWindow(table_->Window(), 16, kCardTop, std::max<LONG>(0, sz.cx - 32),
             std::max<LONG>(0, sz.cy - kCardTop - 32), TRUE);
}

// Finds the button by its control id and runs the command at the same index. Other kinds of
// notification and unknown ids do nothing.
void RosterEditorWindow::OnRosterEditorNotify(HWND, int32_t controlId, SkinControl*, int32_t kind) {
  if (kind != KindImageButton) return;
  for (size_t i = 0; i < objects_.imageButtons.size(); ++i)
    if (objects_.imageButtons[i]->GetControlId() == controlId)
      return RunRosterEditorCommand(kButtonCommands[i]);
}

// The single way in for image buttons, menu and OpenRosterEditor, so the questions and checks of a
// command hold wherever it was started.
void RosterEditorWindow::RunRosterEditorCommand(RosterEditorCommand command) {
  using enum RosterEditorCommand;
  switch (command) {
    case NewCard:
      if (!ConfirmDropCardEdits()) break;
      ResetRecordCard();
      shownNumber_.clear();
      break;
    case Modify: ModifyRosterRecord(); break;
    case Delete:
      if (shownNumber_.empty()) {
        Say("请选择删除对象");
        break;
      }
      if (ShowMessageBox(form_.Hwnd(), "确定要删除选中的记录吗?", kButtonsCancelOk) !=
          kResultCancel)
        DeleteRosterRecord();
      break;
    case Print: {
      HideCellEditors();
      // Ends an open in-place edit keeping its text, so that the print shows what was just typed.
      if (table_) table_->EndEdit(true);
      const PrintOptions& print = PersonnelPrintOptions();
      std::string error;
      // A printer named in the shared options goes together with their output file; with no name
      // set, PrintCardSheet takes the job.
      const bool ok = print.printerName.empty()
                          ? PrintCardSheet(form_.Hwnd(), card_, false, &error)
                          : PrintCardSheetOn(print.printerName, print.outputFile, card_, &error);
      if (!ok) Say(error.empty() ? std::string("打印失败") : error, kIconError);
      break;
    }
    case Save: SaveRosterRecord(); break;
    case Previous: ShowPreviousRecord(); break;
    case Next: ShowNextRecord(); break;
    case WindowScaling:
      if (table_) OpenScalingWindow({form_.Hwnd(), table_});
      break;
  }
}

// Reloads both sheets from the files and forgets the record shown. Callers ask about unsaved edits
// beforehand, because this clears the marks without a question. When the files cannot be used it
// offers the built-in card, once per window.
void RosterEditorWindow::ResetRecordCard() {
  HideCellEditors();
  // The in-place edit is dropped, not kept: its text belongs to the card being replaced.
  if (table_) table_->EndEdit(false);
  editWatch_.Forget();
  std::string bad = LoadCardFiles(files_.hrFolder, &card_, &reference_);
  cardUsable_ = bad.empty();
  if (!cardUsable_ && !defaultDeclined_) {
    const int answer = ShowMessageBox(form_.Hwnd(), bad + "。是否改用默认的人事登记卡？",
                                      kButtonsNoYes, "提示：", kIconWarning);
    CardDesign design;
    BuildDefaultCard(DefaultCardFields(), DefaultCardClauses(), &design.card, &design.reference);
    std::string failed;
    // The default is written to the files and then read back, so the card in use is the one a
    // later reset will load. A failed write or read counts as no card.
    if (answer == kResultYes) {
      failed = SaveCardFiles(files_.hrFolder, design);
      if (failed.empty()) failed = LoadCardFiles(files_.hrFolder, &card_, &reference_);
      if (!failed.empty()) ShowMessageBox(form_.Hwnd(), failed, kButtonsOk, "提示：", kIconError);
    }
    if (answer == kResultYes && failed.empty())
      cardUsable_ = true;
    else
      defaultDeclined_ = true;
  }
  if (!cardUsable_) {
    // Both sheets are emptied together, so no half-loaded card meets a reference that does not fit
    // it; cardUsable_ then keeps CardRecordValues from saving.
    card_ = CardSheet();
    reference_ = CardSheet();
  }
  // Worked out from the reference just loaded, so it must follow the loading and come before a
  // photo is placed.
  places_ = FindCardPlaces(reference_);
  if (table_) {
    table_->Bind(&card_);
    table_->Refresh();
  }
  photoPath_.clear();
  departmentPath_.clear();
  // A blank card has no record behind it: 修改 and 删除 refuse until a record is shown again.
  shownNumber_.clear();
  shownRow_ = -1;
  edits_.Clear();
}

void RosterEditorWindow::ShowPhoto(const std::string& path) {
  // Row 0 means that this card has no place for a photo; rows count from 1.
  if (places_.photoRow == 0) return;
  // An empty path or a file that is no picture gives empty bytes, so the photo of the person shown
  // before does not stay behind.
  card_.SetPicture(places_.photoRow, places_.photoCol, PictureBytesOf(path));
  if (table_) table_->Refresh();
}

// Returns false only when the user keeps the unsaved edits. With no roster, no selected row, an
// unusable card or an unreadable record it returns true and leaves the card blank.
bool RosterEditorWindow::ShowRosterRecord() {
  if (!ConfirmDropCardEdits()) return false;
  ResetRecordCard();
  RosterLink* roster = Roster();
  if (!roster || !cardUsable_) return true;
  // The roster counts rows from 0, the records are read from 1: row 0 is record 1.
  const int row = roster->SelectedRosterRow();
  if (row < 0) return true;
  PersonTexts person;
  if (!ReadPersonTexts(PersonnelDatabase(), files_, PersonnelState().sourcePath,
                       static_cast<uint32_t>(row + 1), &person))
    return true;
  // FillCard comes after the reset, which emptied the sheet, and before the paths and the number,
  // which say whose record the card now holds.
  FillCard(&card_, RosterFieldDefs(PersonnelDatabase(), files_), person);
  photoPath_ = person[kPhotoField];
  ShowPhoto(photoPath_);
  departmentPath_ = person[kDepartmentField];
  shownNumber_ = person[kNumberField];
  shownRow_ = row;
  if (table_) table_->Refresh();
  return true;
}

// Follows the roster's selection or, when the user keeps the edits, sends the selection back. With
// the card on row 4 and a click on row 7, keeping the edits selects row 4 again, provided record 5
// still has the number shown.
void RosterEditorWindow::FollowRosterRow() {
  if (ShowRosterRecord()) return;
  // Only while that row still holds the person the card shows (a delete or a query may have
  // moved the rows under it).
  RosterLink* roster = Roster();
  if (!roster || shownNumber_.empty() || shownRow_ < 0 || shownRow_ >= roster->RosterRowCount())
    return;
  PersonTexts person;
  if (ReadPersonTexts(PersonnelDatabase(), files_, PersonnelState().sourcePath,
                      static_cast<uint32_t>(shownRow_ + 1), &person) &&
      person[kNumberField] == shownNumber_)
    roster->SelectRosterRow(shownRow_);
}

// Reads the card into the values of a record; "" and the values, or the reason it may not be
// written.
static std::string CardRecordValues(bool usable, const CardPlaces& places, const CardSheet& card,
                                    const CardSheet& reference, const std::vector<FieldDef>& fields,
                                    const std::string& photo, const std::string& department,
                                    CardFieldValues* values) {
  // Checks go from the general to the particular: a usable card, a readable field list, then the
  // card's contents. The values are filled before that last check, so a caller may use them only
  // when the returned text is empty.
  if (!usable) return "人事登记卡与参照表不一致，不能保存，请在卡片设计中重新保存卡片";
  if (fields.empty()) return "花名册无法打开";
  *values = CardValues(card, CardBindings(card, reference, fields), fields, photo, department);
  return CheckCardForSave(places, card);
}

// Adds the card as a new person, even when it shows an existing record; ModifyRosterRecord is the
// one that changes a record in place.
void RosterEditorWindow::SaveRosterRecord() {
  HideCellEditors();
  if (table_) table_->EndEdit(true);
  CardFieldValues values;
  const std::vector<FieldDef> fields = RosterFieldDefs(PersonnelDatabase(), files_);
  std::string bad = CardRecordValues(cardUsable_, places_, card_, reference_, fields, photoPath_,
                                     departmentPath_, &values);
  if (bad.empty())
    bad = AddCardPerson(PersonnelDatabase(), files_, PersonnelState().viewMode, values);
  if (!bad.empty()) return Say(bad, kIconError);
  // From here on the card stands for the stored person, so a following 修改 or 删除 is aimed at this
  // number.
  shownNumber_ = NumberOf(values);
  edits_.Clear();
  if (RosterLink* roster = Roster()) {
    roster->RefreshRoster();
    // The added person is looked for at the end: 12 rows after the refresh make it row 11. The row
    // is then read back from the roster, not assumed.
    roster->SelectRosterRow(roster->RosterRowCount() - 1);
    shownRow_ = roster->SelectedRosterRow();
  }
  Say("保存完成！");
}

void RosterEditorWindow::ModifyRosterRecord() {
  HideCellEditors();
  if (table_) table_->EndEdit(true);
  RosterLink* roster = Roster();
  const int row = roster ? roster->SelectedRosterRow() : -1;
  CardFieldValues values;
  const std::vector<FieldDef> fields = RosterFieldDefs(PersonnelDatabase(), files_);
  // A card without a record behind it is refused before its cells are read.
  std::string bad = shownNumber_.empty()
                        ? std::string(kNotSavedText)
                        : CardRecordValues(cardUsable_, places_, card_, reference_, fields,
                                           photoPath_, departmentPath_, &values);
  if (bad.empty())
    bad = ModifyCardPerson(PersonnelDatabase(), files_, PersonnelState().viewMode, row,
                           shownNumber_, values);
  if (!bad.empty()) return Say(bad, kIconError);
  // The number itself may have been changed on the card, so it is taken from the values just
  // written.
  shownNumber_ = NumberOf(values);
  // Cleared before the roster is refreshed and a row selected: if that selection leads back to
  // FollowRosterRow, it must not ask about edits already written.
  edits_.Clear();
  if (roster) {
    roster->RefreshRoster();
    roster->SelectRosterRow(row);
    shownRow_ = roster->SelectedRosterRow();
  }
  Say("修改完成！");
}

// Deletes by the number on the card. The roster's row serves only to choose the selection
// afterwards, and is read before the delete because the refresh can move it.
void RosterEditorWindow::DeleteRosterRecord() {
  RosterLink* roster = Roster();
  const int row = roster ? roster->SelectedRosterRow() : -1;
  std::string bad =
      DeleteCardPerson(PersonnelDatabase(), files_, PersonnelState().viewMode, shownNumber_);
  if (!bad.empty())
    Say(bad, kIconError);
  else
    edits_.Clear();  // the user let the record go, with what the card held of it
  // Done after a failed delete as well, so the roster shows what is really stored.
  if (roster) {
    roster->RefreshRoster();
    roster->SelectRosterRow(RowAfterDelete(row, roster->RosterRowCount()));
  }
}

void RosterEditorWindow::ShowPreviousRecord() {
  RosterLink* roster = Roster();
  if (!roster) return;
  const int row = PreviousRosterRow(roster->SelectedRosterRow(), roster->RosterRowCount());
  if (row < 0) return Say("已经是第一条");
  // Asked before the roster moves, so that 否 keeps the card and the roster's row together.
  if (!ConfirmDropCardEdits()) return;
  // The question has been answered; with the marks gone ShowRosterRecord does not ask it a second
  // time.
  edits_.Clear();
  roster->SelectRosterRow(row);
  ShowRosterRecord();
}

void RosterEditorWindow::ShowNextRecord() {
  RosterLink* roster = Roster();
  if (!roster) return;
  const int row = NextRosterRow(roster->SelectedRosterRow(), roster->RosterRowCount());
  // A negative row means there is none after the selected one; card and roster stay as they are.
  if (row < 0) return Say("已经是最后一条");
  if (!ConfirmDropCardEdits()) return;
  edits_.Clear();
  roster->SelectRosterRow(row);
  ShowRosterRecord();
}

// Only hides: what was entered is already in the card, since the editors write on each change.
void RosterEditorWindow::HideCellEditors() {
  form_["日期框1"].SetVisible(false);
  form_["超级编辑框1"].SetVisible(false);
  form_["组合框1"].SetVisible(false);
  tree_.Show(false);
}

// Writes to the cell the editor was opened for, not to the table's current cell, which may have
// moved on.
void RosterEditorWindow::WriteCurrentCell(const std::string& text) {
  if (!card_.Valid(editRow_, editCol_)) return;
  // Setting an editor's text can raise its change event; an equal text must not mark the card as
  // edited.
  if (card_.CellText(editRow_, editCol_) == text) return;
  card_.SetCellText(editRow_, editCol_, text);
  edits_.Mark();
  if (table_) table_->Refresh();
}

// Runs when the current cell changes. It closes editors left over from another cell, opens the
// photo choice for a photo cell and prepares the list for a choice cell; the editors themselves
// appear only in PlaceCellEditor.
void RosterEditorWindow::OnCardCellChosen() {
  rt::Control& date = form_["日期框1"];
  if (date.Visible()) date.SetVisible(false);
  // Rows count from 1, so 0 or less means that no cell is current.
  if (!table_ || table_->CurrentRow() <= 0) return;
  const int r = table_->CurrentRow(), c = table_->CurrentColumn();
  // A cell chosen while an editor is open for another cell closes it.
  if (r != editRow_ || c != editCol_) {
    form_["超级编辑框1"].SetVisible(false);
    form_["组合框1"].SetVisible(false);
    tree_.Show(false);
  }
  const CellDescriptor d = DescriptorOf(reference_.CellText(r, c));
  if (d == CellDescriptor::Photo) {
    editRow_ = r;
    editCol_ = c;
    ChooseRecordPhoto();
  } else if (reference_.CellText(r, c) == "10") {
    editRow_ = r;
    editCol_ = c;
    FillOptionalValues(card_.CellText(r, c - 1));
  }
}

void RosterEditorWindow::ChooseRecordPhoto() {
  const std::string path =
      photoChooser ? photoChooser(form_.Hwnd())
                   : rt::OpenFileDialog(form_.Hwnd(), "照片", {{"图片", "*.JPG;*.BMP;*.GIF"}});
  // An empty path means nothing was chosen: the old photo stays and no edit is marked.
  if (path.empty()) return;
  // The path is what gets saved with the record; ShowPhoto only puts the picture on the card.
  photoPath_ = path;
  edits_.Mark();
  ShowPhoto(path);
}

void RosterEditorWindow::FillOptionalValues(const std::string& field) {
  rt::Control& combo = form_["组合框1"];
  combo.ClearItems();
  for (const std::string& v : OptionalValuesOf(files_, field)) combo.AddItem(v);
  // Clearing the list may leave the combo with the text of an earlier cell, so it is set from the
  // current one.
  if (table_) combo.SetText(card_.CellText(table_->CurrentRow(), table_->CurrentColumn()));
}

void RosterEditorWindow::PlaceDepartmentTree(int x, int y, int width, int cellHeight) {
  // Where it fits whole: over the cell and below it; else ending at the cell's foot, above it;
  // else on the side with more room, as high as that room; never past the window's edges.
  constexpr int kTreeHeight = 220;
  SIZE sz = form_.ClientSize();
  // With a window 600 high and a cell 24 high at y = 500, 100 is left below and 524 above: the
  // tree goes to top 304 and ends at 524. In a window 300 high with the cell at 150 neither 150
  // nor 174 is enough, so it fills the upper 174.
  const int below = sz.cy - y, above = y + cellHeight;
  int top = y, height = kTreeHeight;
  if (below < kTreeHeight) {
    if (above >= kTreeHeight) {
      top = above - kTreeHeight;
    } else if (above > below) {
      top = 0;
      height = above;
    } else {
      height = below;
    }
  }
  width = std::min<int>(width, sz.cx);
  // The width is cut to the window first, so the upper bound is never negative: in a window 800
  // wide, a tree 320 wide at x = 600 moves left to 480.
  const int left = std::clamp<int>(x, 0, std::max<int>(0, sz.cx - width));
  tree_.Move(left, top, width, height);
}

// Called by editWatch_. Replaces the table's in-place edit with the editor the reference sheet
// asks for, in the same spot and starting from the text already typed.
void RosterEditorWindow::PlaceCellEditor() {
  if (!table_ || !table_->IsEditing()) return;
  HWND edit = table_->EditorWindow();
  RECT er{};
  GetWindowRect(edit, &er);
  // The in-place edit's rectangle is in screen coordinates; the editors are children of the form
  // and need its client coordinates.
  MapWindowPoints(nullptr, form_.Hwnd(), reinterpret_cast<POINT*>(&er), 2);
  const int r = table_->CurrentRow(), c = table_->CurrentColumn();
  // Set before an editor is filled, so that a change event raised by the filling lands in this
  // cell and not in the one edited before.
  editRow_ = r;
  editCol_ = c;
  // The editors write into the card themselves: the in-place edit goes, its text is taken over.
  const int len = GetWindowTextLengthW(edit);
  // Room for the closing zero that GetWindowTextW writes: 3 characters need 4, and the resize cuts
  // the string back to 3.
  std::wstring w(static_cast<size_t>(len) + 1, L'\0');
  GetWindowTextW(edit, w.data(), len + 1);
  w.resize(static_cast<size_t>(len));
  const std::string typed = Narrow(w);
  const int x = er.left, y = er.top, ew = er.right - er.left, eh = er.bottom - er.top;
  switch (EditorOfCell(reference_, places_, r, c)) {
    // Cells without an editor and photo cells take no typing: the in-place edit is dropped with
    // its text.
    case CellEditor::None:
    case CellEditor::Photo:
      table_->EndEdit(false);
      form_["超级编辑框1"].SetVisible(false);
      form_["日期框1"].SetVisible(false);
      form_["组合框1"].SetVisible(false);
      break;
    case CellEditor::Department:
      table_->EndEdit(false);
      // The tree is at least 200 wide, for narrow cells, and at most 320.
      PlaceDepartmentTree(x, y, std::clamp(ew, 200, 320), eh);
      tree_.Show(true);
      tree_.BringToFront();
      tree_.Focus();
      break;
    case CellEditor::Choice: {
      table_->EndEdit(false);
      rt::Control& combo = form_["组合框1"];
      // The card's column widths are scaled by the zoom in percent: 120 at a zoom of 150 gives
      // 180.
      combo.Move(x, y, CellEditorWidth(card_, r, c, 4) * table_->Zoom() / 100, 200);
      combo.SetText(typed);
      WriteCurrentCell(typed);
      combo.SetVisible(true);
      combo.BringToFront();
      combo.Focus();
      // Typing goes on after what was typed on the cell.
      if (HWND inner = GetWindow(combo.Hwnd(), GW_CHILD))
        SendMessageW(inner, EM_SETSEL, 0xFFFF, 0xFFFF);
      break;
    }
    case CellEditor::Date: {
      table_->EndEdit(false);
      rt::Control& date = form_["日期框1"];
      DateValue d = 0;
      // A cell without a usable date leaves the date box on the day it last had.
      if (TextToDate(card_.CellText(r, c), &d) && !IsEmptyRosterDate(d)) date.SetDate(SplitDate(d));
      date.Move(x, y, CellEditorWidth(card_, r, c, 4) * table_->Zoom() / 100, eh - 2);
      date.SetVisible(true);
      date.BringToFront();
      date.Focus();
      break;
    }
    case CellEditor::Clause: {
      table_->EndEdit(false);
      rt::Control& memo = form_["超级编辑框1"];
      // Hidden while it is loaded, so that its change handler stays quiet; the typed text is then
      // written once, explicitly.
      memo.SetVisible(false);
      memo.SetText(typed);
      WriteCurrentCell(typed);
      memo.Move(x, y, std::max(0, ew - 2), std::max(0, eh - 2));
      memo.SetVisible(true);
      memo.BringToFront();
      memo.Focus();
      // Puts the caret behind the text by naming a position past its end, so further typing adds
      // to it.
      SendMessageW(memo.Hwnd(), EM_SETSEL, 0xFFFF, 0xFFFF);
      break;
    }
  }
}

// An open editor is reused: addMode empties its card, otherwise it follows the roster's row, and
// either way unsaved edits are asked about first. Only without one is a new window made and
// loaded.
void OpenRosterEditor(HWND roster, int addMode) {
  if (RosterEditorWindow* w = Slot().Loaded()) {
    if (addMode)
      w->RunRosterEditorCommand(RosterEditorCommand::NewCard);
    else
      w->FollowRosterRow();
    Slot().BringToFront();
    return;
  }
  Slot().Make(PersonnelEditorObjects(), roster, addMode).Form().Load(roster);
}

RosterEditorWindow* OpenRosterEditorInstance() { return Slot().Loaded(); }

void CloseRosterEditor() { Slot().Reset(); }

// Does nothing while no editor is loaded, so it may be called on any change of the roster's
// selection.
void FollowRosterSelection() {
  if (RosterEditorWindow* w = OpenRosterEditorInstance()) w->FollowRosterRow();
}

}  // namespace kelvra
