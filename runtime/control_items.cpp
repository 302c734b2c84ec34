// The items of the list kinds (combo box, list box, checked list), ticks, tabs, the status bar's
// panels and the toolbar's buttons. Before the control has a window it keeps its items itself;
// with a window, the kind's ItemList (control_kinds.h) works on the window's own list.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "runtime/control.h"
#include "runtime/control_kinds.h"
#include "runtime/window.h"

namespace kelvra::rt {

// ---------------------------------------------------------------- lists

int Control::AddItem(const std::string& text) {
  int n = ItemCount();
  InsertItem(n, text);
  // Without a window the items stay in the order they were added, even with kSorted, so the end
  // index is right.
  if (!(spec_.options & kSorted) || !hwnd_) return n;
  // a sorted list put the item in its place
  const ItemList* items = KindInfo(spec_.kind).items;
  return items && items->find ? items->find(*this, Wide(text)) : n;
}

void Control::InsertItem(int index, const std::string& text) {
  int n = ItemCount();
  // An index out of range means the end: with 3 items, both -1 and 7 become 3.
  if (index < 0 || index > n) index = n;
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  if (!hwnd_) {
    pendingItems_.insert(pendingItems_.begin() + index, text);
    // The ticks run parallel to pendingItems_, so both must be changed at the same index.
    if (kind.itemTicks) itemChecks_.insert(itemChecks_.begin() + index, false);
    return;
  }
  if (kind.items && kind.items->insert) kind.items->insert(*this, index, Wide(text));
}

void Control::RemoveItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  if (!hwnd_) {
    pendingItems_.erase(pendingItems_.begin() + index);
    // Kinds without item ticks leave itemChecks_ empty, hence the separate length check.
    if (index < static_cast<int>(itemChecks_.size()))
      itemChecks_.erase(itemChecks_.begin() + index);
    return;
  }
  const ItemList* items = KindInfo(spec_.kind).items;
  if (items && items->remove) items->remove(*this, index);
}

void Control::ClearItems() {
  selected_ = -1;
  if (!hwnd_) {
    pendingItems_.clear();
    itemChecks_.clear();
    return;
  }
  const ItemList* items = KindInfo(spec_.kind).items;
  if (items && items->clear) items->clear(*this);
}

int Control::ItemCount() const {
  if (!hwnd_) return static_cast<int>(pendingItems_.size());
  const ItemList* items = KindInfo(spec_.kind).items;
  if (items && items->count) return items->count(*this);
  // Kinds without an ItemList count, such as those whose entries AddTab and SetPanelText keep up
  // to date, are answered from pendingItems_ even with a window.
  return static_cast<int>(pendingItems_.size());
}

std::string Control::ItemText(int index) const {
  // Checking against ItemCount first keeps the direct indexing of pendingItems_ below within
  // bounds.
  if (index < 0 || index >= ItemCount()) return {};
  if (!hwnd_) return pendingItems_[index];
  const ItemList* items = KindInfo(spec_.kind).items;
  if (!items || !items->text)
    return index < static_cast<int>(pendingItems_.size()) ? pendingItems_[index] : std::string();
  std::optional<std::wstring> text = items->text(*this, index);
  return text ? Narrow(*text) : std::string();
}

int Control::Selected() const {
  if (!hwnd_) return selected_;
  const ItemList* items = KindInfo(spec_.kind).items;
  return items && items->selected ? items->selected(*this) : selected_;
}

void Control::SetSelected(int index) {
  // Remembered even without a window, where Selected() answers from it; no range check is made
  // here.
  selected_ = index;
  if (!hwnd_) return;
  const ItemList* items = KindInfo(spec_.kind).items;
  // Mutes HandleCommand and HandleNotify while the list changes, so that onSelect does not fire
  // for a selection made by the program.
  suppressEvents_ = true;
  if (items && items->select) items->select(*this, index);
  suppressEvents_ = false;
}

// CheckedListBox items, CheckBox and OptionBox (index ignored for those two)
bool Control::Checked(int index) const {
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  // A kind that has no ticks reads as unticked.
  return kind.checked ? kind.checked(*this, index) : false;
}

void Control::SetItemChecked(int index, bool checked) {
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  if (kind.setChecked) kind.setChecked(*this, index, checked);
}

// ---------------------------------------------------------------- tabs

int Control::AddTab(const std::string& caption) {
  if (!hwnd_) {
    pendingItems_.push_back(caption);
    return static_cast<int>(pendingItems_.size()) - 1;
  }
  // Must stay alive until TCM_INSERTITEMW returns, since the item structure only points into it.
  std::wstring w = Wide(caption);
  TCITEMW ti = {};
  ti.mask = TCIF_TEXT;
  ti.pszText = w.data();
  int n = static_cast<int>(SendMessageW(hwnd_, TCM_GETITEMCOUNT, 0, 0));
  SendMessageW(hwnd_, TCM_INSERTITEMW, n, reinterpret_cast<LPARAM>(&ti));
  // The captions are also kept here because ItemCount and ItemText fall back on this list.
  pendingItems_.push_back(caption);
  return n;
}

int Control::CurrentTab() const {
  // Before the window exists, the first tab counts as current if none was chosen: two tabs and
  // selected_ -1 give 0, no tabs give -1.
  if (!hwnd_) return selected_ < 0 && !pendingItems_.empty() ? 0 : selected_;
  return static_cast<int>(SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0));
}

void Control::SetCurrentTab(int index) {
  selected_ = index;
  if (!hwnd_) return;
  // TCM_SETCURSEL sends no selection-change notification, so the controls on the pages must be
  // shown and hidden by the loop below. It must come first, because ShowForTab asks the tab box
  // for its current tab.
  SendMessageW(hwnd_, TCM_SETCURSEL, index, 0);
  for (size_t i = 0; i < window_->ControlCount(); ++i) {
    Control& c = window_->ControlAt(i);
    if (c.Spec().parent == spec_.name && c.Spec().page >= 0) c.ShowForTab();
  }
}

void Control::ShowForTab() {
  if (!hwnd_) return;
  Control* tab = spec_.parent.empty() ? nullptr : window_->Find(spec_.parent);
  // kHidden wins over the page: a hidden control stays hidden when its tab comes up. A control
  // with page -1 shows on every tab.
  bool show = !(spec_.options & kHidden);
  if (tab && KindInfo(tab->Kind()).pages && spec_.page >= 0)
    show = show && tab->CurrentTab() == spec_.page;
  // SW_SHOWNA shows the control without activating it, so changing tabs does not move the focus.
  ShowWindow(hwnd_, show ? SW_SHOWNA : SW_HIDE);
  // The arrows are a window of their own and would stay visible without the edit box.
  if (spin_) ShowWindow(spin_, show ? SW_SHOWNA : SW_HIDE);
}

// ---------------------------------------------------------------- status bar, toolbar

void Control::SetPanels(const std::vector<int>& widths) {
  panelWidths_ = widths;
  if (!hwnd_ || widths.empty()) return;
  std::vector<int> edges;
  int x = 0;
  for (int w : widths) {
    // The status bar wants right edges, not widths: {100, 50, -1} becomes 100, 150, -1. An edge of
    // -1 reaches to the end of the bar, so widths after it are dropped.
    if (w < 0) {
      edges.push_back(-1);
      break;
    }
    x += w;
    edges.push_back(x);
  }
  SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

std::string Control::PanelText(int index) const {
  if (!hwnd_)
    return index >= 0 && index < static_cast<int>(pendingItems_.size()) ? pendingItems_[index]
                                                                        : std::string();
  LRESULT len = SendMessageW(hwnd_, SB_GETTEXTLENGTHW, index, 0);
  // The low word of the answer is the text length and the high word the drawing style; one more
  // place is needed for the terminating null.
  std::wstring buf(LOWORD(len) + 1, L'\0');
  SendMessageW(hwnd_, SB_GETTEXTW, index, reinterpret_cast<LPARAM>(buf.data()));
  buf.resize(wcslen(buf.c_str()));
  return Narrow(buf);
}

void Control::SetPanelText(int index, const std::string& text) {
  if (index < 0) return;
  // Panels skipped over get empty texts: setting index 4 with two entries stored makes five, with
  // 2 and 3 empty.
  if (index >= static_cast<int>(pendingItems_.size())) pendingItems_.resize(index + 1);
  pendingItems_[index] = text;
  // The temporary wide string lives until SendMessageW has returned, which is long enough for the
  // message.
  if (hwnd_) SendMessageW(hwnd_, SB_SETTEXTW, index, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

int Control::ToolButtonCount() const {
  if (!hwnd_) return static_cast<int>(pendingItems_.size());
  // TB_BUTTONCOUNT includes separators, so this is not the number of buttons that can be clicked.
  return static_cast<int>(SendMessageW(hwnd_, TB_BUTTONCOUNT, 0, 0));
}

}  // namespace kelvra::rt
