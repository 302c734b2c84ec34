/*
 * Runs the modal window in which the registration card is designed. design_ holds the card and its
 * reference grid; the table is bound to that card, so commands change design_ and then refresh the
 * table. A button click passes through OnCardDesignClick to RunCardDesignCommand, while a field
 * chosen in the combo goes to PickCardField. Changes are marked in edits_, which makes closing ask
 * first until a save succeeds. OpenCardDesigner must have made table_ before the handlers act;
 * most of them return while it is null.
 */
#include "personnel/card_designer_window.h"

#include <commctrl.h>

#include <functional>
#include <iterator>
#include <tuple>

#include "core/card/default_card.h"
#include "core/files/files.h"
#include "core/files/ini.h"
#include "personnel/personnel_state.h"
#include "personnel/rules/card_records.h"
#include "personnel/rules/card_window_size.h"
#include "personnel/scaling_window.h"
#include "runtime/card_print.h"
#include "runtime/print_failure.h"
#include "shell/module_window.h"
#include "shell/names.h"
#include "shell/shell.h"
#include "skin/base/skin_types.h"
#include "skin/window/window_rules.h"

namespace kelvra {

using namespace personnel;

namespace {

constexpr char kCaption[] = "人事登记卡设计";
// Leaves 4 pixels below the buttons, which start at 32 and are 28 high.
constexpr int kCardTop = 64;

// Same order as kButtonCommands: caption and command of a button share one index, and nothing
// checks that the orders agree.
const char* const kCaptions[11] = {"上插入行", "下插入行", "删除行",   "前插入列",
                                   "后插入列", "删除列",   "合并行列", "分开合并",
                                   "保存",     "预览",     "窗口调整"};

// The open designer, from its construction to its end (the modal run lies between).
ModuleWindowSlot<CardDesignerWindow>& Current() {
  // The slot refers to a window living on the stack of OpenCardDesignerWindow, so it must be
  // emptied before that function returns; FormEnded and Close see to it.
  static ModuleWindowSlot<CardDesignerWindow> slot;
  return slot;
}

// The command of each push button, in the order of the buttons.
constexpr CardDesignCommand kButtonCommands[11] = {CardDesignCommand::InsertRowAbove,
                                                   CardDesignCommand::InsertRowBelow,
                                                   CardDesignCommand::DeleteRow,
                                                   CardDesignCommand::InsertColumnBefore,
                                                   CardDesignCommand::InsertColumnAfter,
                                                   CardDesignCommand::DeleteColumn,
                                                   CardDesignCommand::Merge,
                                                   CardDesignCommand::Split,
                                                   CardDesignCommand::Save,
                                                   CardDesignCommand::Preview,
                                                   CardDesignCommand::WindowScaling};
// OnCardDesignClick indexes the commands by button number, so a button without a command must not
// compile.
static_assert(std::size(kButtonCommands) ==
              std::tuple_size_v<decltype(CardDesignerObjects::buttons)>);

rt::WindowSpec DesignerSpec(const CardWindowSize& size) {
  rt::WindowSpec spec;
  spec.caption = kCaption;
  spec.width = size.width;
  spec.height = size.height;
  spec.options = rt::kWindowSizable;
  // Made hidden; PlaceFieldPicker shows it once a cell is being edited.
  spec.controls = {
      rt::ControlSpec(rt::ControlKind::Combo, "组合框1", 0, 0, 120, 300, "", rt::kHidden)};
  return spec;
}

}  // namespace

CardDesignerObjects::CardDesignerObjects(SkinKit& kit)
    : skinWindow(std::make_unique<SkinWindow>(kit)) {
  for (auto& b : buttons) b = std::make_unique<SkinPushButton>(kit);
}

// form_ is declared before files_ and so initialised first, which is why its size is read through
// a fresh PersonnelFiles() and not through files_.
CardDesignerWindow::CardDesignerWindow(CardDesignerObjects& objects, HWND roster)
    : objects_(objects),
      roster_(roster),
      form_(DesignerSpec(LoadCardWindowSize(PersonnelFiles().LayoutIniPath(), kCaption))),
      files_(PersonnelFiles()),
      editWatch_([this] { PlaceFieldPicker(); }) {
  form_.onCreate = [this](rt::Window&) { OpenCardDesigner(); };
  form_.onResize = [this](rt::Window&, int, int) { LayoutCardDesigner(); };
  form_.onShown = [this](rt::Window&) { RunShownHook(*this); };
  // The design is not dropped unasked until 保存 has written it.
  form_.onMayClose = [this](rt::Window&) {
    // Typed text still in the cell editor is committed first, so that it is marked through
    // onCellEdited before the question is decided.
    if (table_ && table_->IsEditing()) table_->EndEdit(true);
    return edits_.ConfirmDrop(form_.Hwnd());
  };
  form_.onDestroy = [this](rt::Window&) {
    // The watch stops before table_ is cleared; from then on the null pointer makes late layout or
    // picker calls return.
    editWatch_.Stop();
    table_ = nullptr;
    Current().FormEnded(this, form_);
  };
  Current().Take(this);
}

// Its end runs the same clean-up as a close by the user (onDestroy).
CardDesignerWindow::~CardDesignerWindow() { Current().Close(this, form_); }

// Runs from onCreate. The order matters: the card is loaded before the table binds to it, and the
// field list is filled before a current cell is set, because FollowCardCell searches that list.
void CardDesignerWindow::OpenCardDesigner() {
  HWND hwnd = form_.Hwnd();
  CardDesignerObjects& o = objects_;
  const CardWindowSize size = LoadCardWindowSize(files_.LayoutIniPath(), kCaption);
  // 1: level with the roster window's top, at its right edge.
  if (roster_) {
    RECT rc{};
    GetWindowRect(roster_, &rc);
    SetWindowPos(hwnd, nullptr, std::max<LONG>(0, (rc.right - rc.left) - size.width), rc.top,
                 size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // 2: the skin.
  const std::string skin = ReadSkinChoice(ProgramFolder(), ProgramPath("skin\\bk\\3.jpg"));
  o.skinWindow->SetClickHandler([this](HWND h, int32_t id, SkinControl* c, int32_t kind) {
    OnCardDesignClick(h, id, c, kind);
  });
  o.skinWindow->SetSizeHandler([this](HWND, int32_t, int32_t) { LayoutCardDesigner(); });
  SkinWindowOptions options;
  options.captionButtonBits = kCaptionIconBit | kCaptionTextBit | kCaptionCloseBit;
  o.skinWindow->CreateSkinWindow(hwnd, FileBytesOrEmpty(skin), options);

  // 3: the buttons.
  SIZE sz = form_.ClientSize();
  // The row is set from the right edge: eleven buttons of 60 take 660, so the last ends 20 short
  // of it. A client width of 1000 puts the first at 320 and the last at 920.
  for (int n = 1; n <= 11; ++n)
    o.buttons[n - 1]->CreatePushButton(hwnd, kCaptions[n - 1], sz.cx - 680 + (n - 1) * 60, 32, 60,
                                       28, ColorToArgb(RGB(0, 0, 0), 200), {}, 12);

  // 4-5: the card and its reference grid, marked for design.
  std::string bad = LoadCardFiles(files_.hrFolder, &design_.card, &design_.reference);
  if (!bad.empty()) {
    // A card that cannot be read or does not fit its reference grid: start from the default.
    ShowMessageBox(hwnd, bad + "，已改用默认的人事登记卡，保存后生效", kButtonsOk, "提示：",
                   kIconWarning);
    // Card and reference grid are both replaced, so a half-read pair is never kept.
    BuildDefaultCard(DefaultCardFields(), DefaultCardClauses(), &design_.card, &design_.reference);
  }
  MarkCardCellsForDesign(&design_.card, design_.reference);
  table_ = CardTable::Create(hwnd, form_.NewControlId(), 16, kCardTop, sz.cx - 32,
                             sz.cy - kCardTop - 32);
  if (table_) {
    // The table gets the address of design_.card, so it and the commands work on one card.
    table_->Bind(&design_.card);
    table_->SetZoom(size.scale);
    table_->onCurrentCellChanged = [this](int, int) { FollowCardCell(); };
    table_->onCellEdited = [this](int, int, const std::string&) { edits_.Mark(); };
    // The picker is placed once per edit and would not follow the cell, so a click or a turn of
    // the wheel hides it.
    table_->onLeftButtonDown = [this](POINT) { HideFieldPicker(); };
    table_->onWheel = [this](int) { HideFieldPicker(); };
  }

  // 6: the field list and the type codes, one empty entry at the end.
  rt::Control& combo = form_["组合框1"];
  combo.ClearItems();
  // Cleared together with the combo's items: fieldCodes_[i] must stay the type code of entry i.
  fieldCodes_.clear();
  for (const FieldDef& f : RosterFieldDefs(PersonnelDatabase(), files_)) {
    combo.AddItem(f.name);
    fieldCodes_.push_back(std::to_string(static_cast<int>(f.type)));
  }
  combo.AddItem("");
  // With 14 fields this is entry 14 in both lists; picking it hands PickField an empty name and an
  // empty code.
  fieldCodes_.push_back("");
  combo.onSelect = [this](rt::Control& c) { PickCardField(c.Selected()); };

  // 7: the field picker on the card.
  if (table_) {
    editWatch_.Watch(table_);
    // Row 2 is the first row that FollowCardCell and PlaceFieldPicker accept.
    table_->SetCurrentCell(2, 2);
  }
  LayoutCardDesigner();
  o.skinWindow->RepaintWindowControls();
  RegisterModuleWindow(hwnd);
}

void CardDesignerWindow::LayoutCardDesigner() {
  // Size changes can arrive while the window is still being built; they are ignored until the
  // table exists, and OpenCardDesigner calls this again at its end.
  if (!table_) return;
  FollowCardWindowSize(form_.Hwnd(), files_.LayoutIniPath(), kCaption);
  SIZE sz = form_.ClientSize();
  // A client area of 900 by 600 gives a table of 868 by 504. The floor of 0 keeps a very small
  // window from producing a negative size.
  MoveWindow(table_->Window(), 16, kCardTop, std::max<LONG>(0, sz.cx - 32),
             std::max<LONG>(0, sz.cy - kCardTop - 32), TRUE);
}

void CardDesignerWindow::OnCardDesignClick(HWND, int32_t controlId, SkinControl*, int32_t kind) {
  if (kind != KindPushButton) return;
  for (size_t i = 0; i < objects_.buttons.size(); ++i)
    if (objects_.buttons[i]->GetControlId() == controlId)
      return RunCardDesignCommand(kButtonCommands[i]);
}

void CardDesignerWindow::RunCardDesignCommand(CardDesignCommand command) {
  if (!table_) return;
  HideFieldPicker();
  // Typed text is committed while the row and column numbers still point to its cell; an insertion
  // or deletion would shift them.
  table_->EndEdit(true);
  const int r = table_->CurrentRow(), c = table_->CurrentColumn();
  // The design commands need a valid current cell and do nothing without one; save, preview and
  // window scaling run regardless.
  const bool cell = design_.card.Valid(r, c);
  using enum CardDesignCommand;
  // Every command but these changes the design of a chosen cell.
  if (cell && command != Save && command != Preview && command != WindowScaling) edits_.Mark();
  switch (command) {
    case InsertRowAbove:
      if (cell) design_.InsertRowAbove(r);
      break;
    case InsertRowBelow:
      if (cell) design_.InsertRowBelow(r);
      break;
    case DeleteRow:
      // Deleting the last row would leave the current cell outside the card: after row 8 of 8
      // goes, min(8, 7) selects row 7. Deleting row 3 keeps 3, now the row that followed.
      if (cell && design_.DeleteRow(r))
        table_->SetCurrentCell(std::min(r, design_.card.RowCount()), c);
      break;
    case InsertColumnBefore:
      if (cell) design_.InsertColumnBefore(c);
      break;
    case InsertColumnAfter:
      if (cell) design_.InsertColumnAfter(c);
      break;
    case DeleteColumn:
      // The column is held inside the card in the same way, with the row unchanged.
      if (cell && design_.DeleteColumn(c))
        table_->SetCurrentCell(r, std::min(c, design_.card.ColumnCount()));
      break;
    case Merge:
      // The area runs from the current cell to the end of the table's selection.
      if (cell) design_.Merge(r, c, table_->SelectionEndRow(), table_->SelectionEndColumn());
      break;
    case Split:
      if (cell) design_.Split(r, c, table_->SelectionEndRow(), table_->SelectionEndColumn());
      break;
    case Save: SaveCardLayout(); break;
    case Preview:
      // Previews the card in memory, unsaved changes included; the callback reports a failure over
      // the owner window it is given.
      PreviewCardSheet(form_.Hwnd(), design_.card, [](HWND owner, const std::string& text) {
        ShowMessageBox(owner, text, kButtonsOk, kPrintFailureTitle, kIconError);
      });
      break;
    case WindowScaling: OpenScalingWindow({form_.Hwnd(), table_}); break;
  }
  // Repaints after every command, since the changes were made to design_ without going through the
  // table.
  table_->Refresh();
}

void CardDesignerWindow::SaveCardLayout() {
  const std::string bad = SaveCardFiles(files_, design_);
  // Done before the result is looked at, so that the card is marked for design after a failed save
  // as well.
  MarkCardCellsForDesign(&design_.card, design_.reference);
  if (!bad.empty()) {
    ShowMessageBox(form_.Hwnd(), bad, kButtonsOk, "提示：", kIconError);
    return;
  }
  // Reached only when the save succeeded; after a failure the marks stay and closing still asks.
  edits_.Clear();
  ShowMessageBox(form_.Hwnd(), "保存完成！");
}

void CardDesignerWindow::PickCardField(int entry) {
  rt::Control& combo = form_["组合框1"];
  // Rejects an entry of -1 as well as one past the end, since entry indexes both the combo and
  // fieldCodes_.
  if (!table_ || entry < 0 || entry >= combo.ItemCount()) return;
  // The in-place edit's text would write over the choice.
  table_->EndEdit(false);
  const int r = table_->CurrentRow(), c = table_->CurrentColumn();
  design_.PickField(r, c, combo.ItemText(entry), fieldCodes_[static_cast<size_t>(entry)]);
  edits_.Mark();
  // The newly bound cell needs its design mark before the table is redrawn.
  MarkCardCellsForDesign(&design_.card, design_.reference);
  combo.SetVisible(false);
  table_->Refresh();
}

// Preselects the entry whose name equals the current cell's text, so the picker opens on the bound
// field. An empty cell matches the empty entry at the end; a fixed text that is no field name
// leaves -1, no selection.
void CardDesignerWindow::FollowCardCell() {
  rt::Control& combo = form_["组合框1"];
  combo.SetVisible(false);
  if (!table_ || table_->CurrentRow() <= 1) return;
  const std::string& text = design_.card.CellText(table_->CurrentRow(), table_->CurrentColumn());
  int found = -1;
  for (int i = 0; i < combo.ItemCount(); ++i)
    if (combo.ItemText(i) == text) found = i;
  combo.SetSelected(found);
}

void CardDesignerWindow::HideFieldPicker() { form_["组合框1"].SetVisible(false); }

void CardDesignerWindow::PlaceFieldPicker() {
  if (!table_ || !table_->IsEditing() || table_->CurrentRow() <= 1) return;
  RECT er{};
  GetWindowRect(table_->EditorWindow(), &er);
  // The editor's rectangle is in screen coordinates, while the combo is placed in the form's;
  // mapping two points converts both corners.
  MapWindowPoints(nullptr, form_.Hwnd(), reinterpret_cast<POINT*>(&er), 2);
  const int r = table_->CurrentRow(), c = table_->CurrentColumn();
  // Below the cell, so that a fixed text can still be typed into the cell itself.
  rt::Control& combo = form_["组合框1"];
  // The cell's width follows the table's zoom but never drops below 80: 150 at 80 percent gives
  // 120, 60 at 100 percent gives 80.
  combo.Move(er.left, er.bottom + 2,
             std::max(80, CellEditorWidth(design_.card, r, c, 0) * table_->Zoom() / 100), 300);
  combo.SetVisible(true);
  combo.BringToFront();
}

void OpenCardDesignerWindow(HWND roster) {
  // A second request only raises the open designer, so two designs never compete for the same card
  // files.
  if (CardDesignerWindow* open = Current().Get()) {
    SetForegroundWindow(open->Form().Hwnd());
    return;
  }
  CardDesignerWindow window(PersonnelDesignerObjects(), roster);
  // LoadModal returns when the designer is closed, so the local object lives exactly as long as
  // the modal run needs it.
  window.Form().LoadModal(roster);
}

CardDesignerWindow* OpenCardDesignerInstance() { return Current().Get(); }

void SetCardDesignerShownHook(std::function<void(CardDesignerWindow&)> hook) {
  // Replaces the earlier hook; RunShownHook, called from onShown, runs it.
  ShownHookOf<CardDesignerWindow>() = std::move(hook);
}

}  // namespace kelvra
