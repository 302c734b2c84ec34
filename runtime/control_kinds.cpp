// The table of control kinds and the routines of its rows: styles, set-up once the window
// exists, items, ticks, texts and the notifications of each kind.
#include "runtime/control_kinds.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>

#include "runtime/custom_controls.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

// Turns each control kind into calls on Win32 windows through a constant table of function
// pointers that KindInfo indexes by the enumeration's value. A row's style routines add to the
// window styles, and its setUp routine then pushes what the Control kept (items, selection, ticks,
// range) into the new window. From then on the item and tick routines ask the window itself by
// message, and the command and notify routines turn its codes into the Control's handlers. Custom
// controls go another way: FindFactory looks their maker up in a name map shared under this mutex,
// and CreateCustom lets the result make its own window.
std::mutex g_factoryMutex;
// The map is a local static, so it is built on first use and a registration made during static
// initialisation in another source file finds it ready. Callers hold g_factoryMutex for as long as
// they use the returned reference.
std::map<std::string, CustomControlFactory>& Factories() {
  static std::map<std::string, CustomControlFactory> f;
  return f;
}

// Combo box and list box: the same list operations under their own message numbers.
struct StringListMessages {
  // Every field is a UINT, so two values swapped in one of the tables below would still compile
  // and send the wrong message. Keep both tables in exactly this order.
  UINT add, insert, remove, reset, count, textLength, text, getSelection, setSelection, find;
};
constexpr StringListMessages kComboMessages{
    CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,
    CB_GETLBTEXTLEN, CB_GETLBTEXT,    CB_GETCURSEL,    CB_SETCURSEL,    CB_FINDSTRINGEXACT};
constexpr StringListMessages kListBoxMessages{
    LB_ADDSTRING,  LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,
    LB_GETTEXTLEN, LB_GETTEXT,      LB_GETCURSEL,    LB_SETCURSEL,    LB_FINDSTRINGEXACT};

// The message table is a template argument rather than a stored value, so each routine is a plain
// function whose address fits an ItemList pointer, with a separate set for combo boxes and for
// list boxes.
template <const StringListMessages& m>
struct StringList {
  static int Count(const Control& c) {
    return static_cast<int>(SendMessageW(c.Hwnd(), m.count, 0, 0));
  }
  // A sorted list must get the add message, because the insert message puts the text at the given
  // index without sorting. The add message ignores the index, so the caller has to use Find to
  // learn where the item went. Without sorting, index -1 appends.
  static void Insert(Control& c, int index, const std::wstring& text) {
    SendMessageW(c.Hwnd(), (c.Spec().options & kSorted) ? m.add : m.insert, index,
                 reinterpret_cast<LPARAM>(text.c_str()));
  }
  static void Remove(Control& c, int index) { SendMessageW(c.Hwnd(), m.remove, index, 0); }
  static void Clear(Control& c) { SendMessageW(c.Hwnd(), m.reset, 0, 0); }
  static std::optional<std::wstring> Text(const Control& c, int index) {
    // The length message answers -1 for an index that does not exist, which becomes nullopt here.
    // A valid length leaves out the terminating null, hence the one extra character in the buffer.
    LRESULT n = SendMessageW(c.Hwnd(), m.textLength, index, 0);
    if (n < 0) return std::nullopt;
    std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(c.Hwnd(), m.text, index, reinterpret_cast<LPARAM>(buf.data()));
    // The reported length may be larger than the real text, so the string is cut at the null the
    // window wrote. A reported 8 with a text of 5 characters gives a buffer of 9 and a result of
    // 5.
    buf.resize(wcslen(buf.c_str()));
    return buf;
  }
  // Gives -1 when nothing is selected, which is also the index that makes Select clear the
  // selection.
  static int Selected(const Control& c) {
    return static_cast<int>(SendMessageW(c.Hwnd(), m.getSelection, 0, 0));
  }
  static void Select(Control& c, int index) { SendMessageW(c.Hwnd(), m.setSelection, index, 0); }
  // Starting from -1 searches the whole list from its first item. The match is on the full text
  // without regard to case, and -1 means no such item.
  static int Find(const Control& c, const std::wstring& text) {
    return static_cast<int>(SendMessageW(c.Hwnd(), m.find, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str())));
  }
  static constexpr ItemList kItems{Count, Insert, Remove, Clear, Text, Selected, Select, Find};
};

}  // namespace

// Registering a name again replaces its factory, and passing an empty factory takes the name out.
// Controls that were already made keep the object they got.
void RegisterControlFactory(const std::string& name, CustomControlFactory factory) {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  if (factory)
    Factories()[name] = std::move(factory);
  else
    Factories().erase(name);
}

// The routines of the rows; a friend of Control.
struct ControlKinds {
  // ------------------------------------------------------------ styles

  static void LabelStyles(const ControlSpec& spec, DWORD& style, DWORD&) {
    const uint32_t o = spec.options;
    // Centre is tested first and so wins when both kCentre and kRight are set. The alignments are
    // values of one type field, not separate flags, so only one of them may be put in.
    style |= (o & kCentre) ? SS_CENTER : (o & kRight) ? SS_RIGHT : SS_LEFT;
    if (o & kBorder) style |= SS_SUNKEN;
  }

  static void EditStyles(const ControlSpec& spec, DWORD& style, DWORD&) {
    const uint32_t o = spec.options;
    if (o & kMultiLine) {
      // ES_WANTRETURN makes Enter start a new line in a dialog instead of pressing the default
      // button. The scroll bar can be left out with kNoScroll while the text still scrolls with
      // the caret.
      style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
      if (!(o & kNoScroll)) style |= WS_VSCROLL;
    } else {
      style |= ES_AUTOHSCROLL;
    }
    if (o & kPassword) style |= ES_PASSWORD;
    if (o & kReadOnly) style |= ES_READONLY;
    // A box with spin arrows takes digits only even without kInteger, because the arrows read its
    // text as a number.
    if (o & (kInteger | kSpin)) style |= ES_NUMBER;
  }

  static void ComboStyles(const ControlSpec& spec, DWORD& style, DWORD&) {
    const uint32_t o = spec.options;
    // CBS_DROPDOWNLIST shares bits with CBS_DROPDOWN, so the two are alternatives and exactly one
    // is chosen. Only the editable form has an edit field, which is why just that one gets the
    // auto scroll style.
    style |= (o & kEditable) ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST;
    if (o & kSorted) style |= CBS_SORT;
  }

  static void ListBoxStyles(const ControlSpec& spec, DWORD& style, DWORD&) {
    if (spec.options & kSorted) style |= LBS_SORT;
  }

  static void PictureStyles(const ControlSpec& spec, DWORD&, DWORD& exStyle) {
    if (spec.options & kBorder) exStyle |= WS_EX_CLIENTEDGE;
  }

  static void OptionStyles(const ControlSpec& spec, DWORD& style, DWORD&) {
    if (spec.options & kGroupStart) style |= WS_GROUP;
  }

  static void ShapeStyles(const ControlSpec& spec, DWORD& style, DWORD&) {
    style |= (spec.height <= 4 || spec.width <= 4) ? SS_ETCHEDHORZ : SS_ETCHEDFRAME;
  }

  // ------------------------------------------------------------ kinds without a standard window

  static void FindFactory(Control& c) {
    if (c.spec_.custom.empty()) return;
    // the grid, the tree box and the card table are known to every window
    static std::once_flag standard;
    // This has to come before the lock below: RegisterControlFactory takes the same mutex, and a
    // std::mutex must not be locked twice by one thread.
    std::call_once(standard, [] { RegisterStandardCustomControls(); });
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    auto it = Factories().find(c.spec_.custom);
    // The factory is called with the mutex held, so it must not register or remove factories
    // itself, or it would wait for its own thread.
    if (it != Factories().end() && it->second) c.custom_ = it->second(c.spec_);
  }

  static void CreateCustom(Control& c, HWND parent, int id) {
    if (!c.custom_) return;
    const ControlSpec& s = c.spec_;
    // RECT holds edges rather than a size: x 10, y 20, width 100 and height 30 become 10, 20, 110,
    // 50.
    RECT rc = {s.x, s.y, s.x + s.width, s.y + s.height};
    c.hwnd_ = c.custom_->Create(parent, id, rc, s);
  }

  static void CreateTimer(Control& c, HWND, int) {
    c.hwnd_ = nullptr;
    // A timer starts unless kStopped is set, but one whose timerRunning_ flag is still set is
    // started again even with kStopped. The flag is cleared first so that Start does not find the
    // timer marked as running.
    if (!(c.spec_.options & kStopped) || c.timerRunning_) {
      c.timerRunning_ = false;
      c.Start();
    }
  }

  // ------------------------------------------------------------ set-up once the window exists

  static void SetUpButton(Control& c, HWND) {
    if (c.picture_) c.SetPicture(std::string());  // re-applies the kept picture
  }

  static void SetUpEdit(Control& c, HWND parent) {
    const uint32_t o = c.spec_.options;
    if (!(o & kSpin)) return;
    // the arrows sit at the box's right edge and keep its text a number within the range
    c.spin_ = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                              WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS |
                                  UDS_NOTHOUSANDS | ((o & kHidden) ? 0 : WS_VISIBLE) |
                                  ((o & kDisabled) ? WS_DISABLED : 0),
                              0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!c.spin_) return;
    // The order of the next messages matters. The buddy comes first so that the position is
    // written into the edit box, and the range comes before the position because the arrows clamp
    // a position to the range they have at that moment.
    SendMessageW(c.spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(c.hwnd_), 0);
    SendMessageW(c.spin_, UDM_SETRANGE32, c.rangeLow_, c.rangeHigh_);
    int start = c.value_;
    // The row's text wins over value_ when there is one, and atoi reads a text that does not begin
    // with a number as 0.
    if (!c.spec_.text.empty()) start = atoi(c.spec_.text.c_str());
    // A start value outside the range falls back to the low end, not to the nearest end: with a
    // range of 1 to 10, a text of 50 starts at 1.
    if (start < c.rangeLow_ || start > c.rangeHigh_) start = c.rangeLow_;
    SendMessageW(c.spin_, UDM_SETPOS32, 0, start);
  }

  static void SetUpCombo(Control& c, HWND) {
    const uint32_t o = c.spec_.options;
    COMBOBOXINFO info = {};
    info.cbSize = sizeof(info);
    // The edit field of an editable combo box is a window of its own, and keys and mouse messages
    // inside it go there and not to the combo box. It therefore gets the same subclass procedure,
    // with this Control as its data, so the Control must stay at its address while the window
    // lives.
    if ((o & kEditable) && GetComboBoxInfo(c.hwnd_, &info) && info.hwndItem) {
      c.editChild_ = info.hwndItem;
      SetWindowSubclass(c.editChild_, ControlSubclass, kControlSubclassId,
                        reinterpret_cast<DWORD_PTR>(&c));
    }
    // the closed height of the box
    const int height = c.spec_.height;
    // Index -1 means the closed selection field rather than the rows of the list. Six pixels are
    // left for the frame around it, so a height of 24 gives a field of 18; a height of 6 or less
    // is used as it is.
    SendMessageW(c.hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                 height > 6 ? height - 6 : height);
    for (auto& item : c.pendingItems_)
      SendMessageW(c.hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    // The selection is an index into the list, so it can only be set once the items are in.
    if (c.selected_ >= 0) SendMessageW(c.hwnd_, CB_SETCURSEL, c.selected_, 0);
    // The text goes in last because choosing an item overwrites the edit field. When both a
    // selection and a text were given, the box shows the text.
    if ((o & kEditable) && !c.spec_.text.empty())
      SetWindowTextW(c.hwnd_, Wide(c.spec_.text).c_str());
  }

  static void SetUpListBox(Control& c, HWND) {
    for (auto& item : c.pendingItems_)
      SendMessageW(c.hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    if (c.selected_ >= 0) SendMessageW(c.hwnd_, LB_SETCURSEL, c.selected_, 0);
  }

  static void SetUpCheckedList(Control& c, HWND) {
    // The check box style must be on before the items come in, since it supplies the state images
    // that hold each item's tick.
    ListView_SetExtendedListViewStyle(c.hwnd_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNW col = {};
    col.mask = LVCF_WIDTH;
    // Room for the vertical scroll bar and the borders is taken off so that no horizontal scroll
    // bar appears. With a width of 200 and a 17 pixel scroll bar the column is 179 wide.
    col.cx = c.spec_.width - GetSystemMetrics(SM_CXVSCROLL) - 4;
    SendMessageW(c.hwnd_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    for (size_t i = 0; i < c.pendingItems_.size(); ++i) {
      std::wstring w = Wide(c.pendingItems_[i]);
      LVITEMW it = {};
      it.mask = LVIF_TEXT;
      it.iItem = static_cast<int>(i);
      it.pszText = w.data();
      SendMessageW(c.hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
      // There may be fewer kept ticks than items; the remaining items stay unticked.
      if (i < c.itemChecks_.size())
        ListView_SetCheckState(c.hwnd_, static_cast<int>(i), c.itemChecks_[i]);
    }
  }

  static void SetUpTick(Control& c, HWND) {
    SendMessageW(c.hwnd_, BM_SETCHECK, c.checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
  }

  static void SetUpProgress(Control& c, HWND) {
    // The range goes first, because the bar clamps a position to its current range and a kept
    // value beyond the default range would be cut.
    SendMessageW(c.hwnd_, PBM_SETRANGE32, c.rangeLow_, c.rangeHigh_);
    SendMessageW(c.hwnd_, PBM_SETPOS, c.value_, 0);
  }

  static void SetUpDate(Control& c, HWND) {
    // With no date set before, the picker is left on the one it starts with, the current date.
    if (c.dateSet_) c.SetDate(c.date_);
  }

  static void SetUpPicture(Control& c, HWND) {
    // the picture box's window procedure paints the control's picture
    SetWindowLongPtrW(c.hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
  }

  static void SetUpGroupBox(Control& c, HWND) {
    // behind the controls it frames
    SetWindowPos(c.hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  static void SetUpTabs(Control& c, HWND) {
    for (auto& item : c.pendingItems_) {
      std::wstring w = Wide(item);
      TCITEMW ti = {};
      ti.mask = TCIF_TEXT;
      ti.pszText = w.data();
      // Asking for the count each time appends the tab after those already there, which keeps the
      // order of the kept items.
      int n = static_cast<int>(SendMessageW(c.hwnd_, TCM_GETITEMCOUNT, 0, 0));
      SendMessageW(c.hwnd_, TCM_INSERTITEMW, n, reinterpret_cast<LPARAM>(&ti));
    }
    if (c.selected_ >= 0) SendMessageW(c.hwnd_, TCM_SETCURSEL, c.selected_, 0);
  }

  static void SetUpToolbar(Control& c, HWND) {
    // The toolbar needs the size of TBBUTTON before any button is added, as it tells the
    // structure's version by it. The bitmap size of 0 by 0 must also be set before the buttons; it
    // saves no room for images on these text buttons.
    SendMessageW(c.hwnd_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(c.hwnd_, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    for (auto& item : c.pendingItems_) {
      TBBUTTON b = {};
      if (item == "-") {
        b.fsStyle = BTNS_SEP;
        // For a separator this field is its width in pixels, not an image index.
        b.iBitmap = 8;
      } else {
        std::wstring w = Wide(item);
        // TB_ADDSTRINGW reads a list of strings that ends with an empty one, so a second null is
        // needed after the text. Without it the toolbar would read on past the buffer. The answer
        // is the index of the new string, which the button stores in place of a pointer.
        w.push_back(L'\0');
        b.iBitmap = I_IMAGENONE;
        b.idCommand = c.window_->NewControlId();
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
        b.iString = SendMessageW(c.hwnd_, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(w.c_str()));
      }
      SendMessageW(c.hwnd_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
    }
  }

  static void SetUpStatusBar(Control& c, HWND) {
    auto& items = c.pendingItems_;
    // Without given widths the bar is shared out evenly and the last panel is marked -1 instead of
    // a width: 300 pixels and three items give 100, 100, -1. The test for items also keeps the
    // division from running with a zero count.
    if (c.panelWidths_.empty() && !items.empty()) {
      int each = c.spec_.width / static_cast<int>(items.size());
      for (size_t i = 0; i < items.size(); ++i) c.panelWidths_.push_back(each);
      c.panelWidths_.back() = -1;
    }
    // The panels must exist before their texts are set, because a text can only go to a panel that
    // is there.
    if (!c.panelWidths_.empty()) c.SetPanels(c.panelWidths_);
    for (size_t i = 0; i < items.size(); ++i)
      SendMessageW(c.hwnd_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(Wide(items[i]).c_str()));
    if (items.empty() && !c.spec_.text.empty())
      SendMessageW(c.hwnd_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Wide(c.spec_.text).c_str()));
  }

  // ------------------------------------------------------------ texts

  static std::string SelectedItemText(const Control& c) {
    int s = c.Selected();
    return s >= 0 ? c.ItemText(s) : std::string();
  }

  static std::string FirstPanelText(const Control& c) { return c.PanelText(0); }

  static void SetFirstPanelText(Control& c, const std::string& text) { c.SetPanelText(0, text); }

  static void KeepItemsShown(Control&, const std::string&) {}  // lists show their items

  static void SetComboText(Control& c, const std::string& text) {
    if (!(c.spec_.options & kEditable)) {
      // a drop-down list shows only its items: choose the item with this text
      int i = static_cast<int>(SendMessageW(c.hwnd_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(Wide(text).c_str())));
      // When no item has this text the search gives -1, and setting that as the selection clears
      // the box.
      SendMessageW(c.hwnd_, CB_SETCURSEL, i, 0);
      return;
    }
    SetWindowTextW(c.hwnd_, Wide(text).c_str());
  }

  static void SetTransparentText(Control& c, const std::string& text) {
    SetWindowTextW(c.hwnd_, Wide(text).c_str());
    // the parent paints under a transparent label
    HWND parent = GetParent(c.hwnd_);
    RECT rc;
    GetWindowRect(c.hwnd_, &rc);
    // The window rectangle is in screen coordinates while the parent redraws in its own. Passing a
    // count of 2 converts both corners at once: with the parent's client area starting at 100, 80
    // on the screen, a corner at 130, 100 becomes 30, 20.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    // The label does not erase what was under it, so without the parent's erase the new text would
    // be drawn over the old. RDW_UPDATENOW has the repaint done before the call returns.
    RedrawWindow(parent, &rc, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

  // ------------------------------------------------------------ items of the checked list, tabs

  static int CheckedListCount(const Control& c) {
    return static_cast<int>(SendMessageW(c.hwnd_, LVM_GETITEMCOUNT, 0, 0));
  }

  static void CheckedListInsert(Control& c, int index, const std::wstring& text) {
    std::wstring w = text;
    LVITEMW it = {};
    it.mask = LVIF_TEXT;
    it.iItem = index;
    it.pszText = w.data();
    // Inserting makes the list view send change notifications for the new item's state; the flag
    // keeps them from being taken for something the user did.
    c.suppressEvents_ = true;
    SendMessageW(c.hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    c.suppressEvents_ = false;
  }

  static void CheckedListRemove(Control& c, int index) {
    SendMessageW(c.hwnd_, LVM_DELETEITEM, index, 0);
  }

  static void CheckedListClear(Control& c) { SendMessageW(c.hwnd_, LVM_DELETEALLITEMS, 0, 0); }

  // Unlike the text routine of the other lists this one never gives nullopt: an index without an
  // item comes back as an empty string. The size passed on includes the null, so a text longer
  // than 1022 characters is cut there.
  static std::optional<std::wstring> CheckedListText(const Control& c, int index) {
    std::wstring buf(1024, L'\0');
    LVITEMW it = {};
    it.iSubItem = 0;
    it.pszText = buf.data();
    it.cchTextMax = 1023;
    SendMessageW(c.hwnd_, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&it));
    buf.resize(wcslen(buf.c_str()));
    return buf;
  }

  static int CheckedListSelected(const Control& c) {
    return static_cast<int>(
        SendMessageW(c.hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }

  static void CheckedListSelect(Control& c, int index) {
    // Item -1 stands for all items, so this drops the old selection and focus first. A negative
    // index then stops here and leaves nothing selected.
    ListView_SetItemState(c.hwnd_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (index >= 0) {
      ListView_SetItemState(c.hwnd_, index, LVIS_SELECTED | LVIS_FOCUSED,
                            LVIS_SELECTED | LVIS_FOCUSED);
      ListView_EnsureVisible(c.hwnd_, index, FALSE);
    }
  }

  static int TabCount(const Control& c) {
    return static_cast<int>(SendMessageW(c.hwnd_, TCM_GETITEMCOUNT, 0, 0));
  }

  static int TabSelected(const Control& c) { return c.CurrentTab(); }

  static void TabSelect(Control& c, int index) {
    c.suppressEvents_ = false;  // choosing a tab shows its page's controls
    c.SetCurrentTab(index);
  }

  // ------------------------------------------------------------ ticks

  static bool BoxChecked(const Control& c, int) {
    // The window is the authority while it exists, because a click changes its tick before
    // checked_ hears of it.
    return c.hwnd_ ? SendMessageW(c.hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED : c.checked_;
  }

  static void SetBoxChecked(Control& c, int, bool checked) {
    c.checked_ = checked;
    if (c.hwnd_) SendMessageW(c.hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }

  static void SetOptionChecked(Control& c, int index, bool checked) {
    SetBoxChecked(c, index, checked);
    if (!c.hwnd_ || !checked) return;
    // untick the other options of the group
    HWND parent = GetParent(c.hwnd_);
    HWND first = c.hwnd_;
    // Walks back through the siblings to the option that opens the group. With A and D carrying
    // WS_GROUP in the order A, B, C, D, ticking C goes back to A, and the loop below then unticks
    // A and B and stops at D. If no window carries the style, the walk ends at the first sibling.
    while (!(GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) {
      HWND prev = GetWindow(first, GW_HWNDPREV);
      if (!prev) break;
      first = prev;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h != first && (GetWindowLongW(h, GWL_STYLE) & WS_GROUP)) break;
      if (h != c.hwnd_ && GetParent(h) == parent) {
        Control* other = c.window_->ControlByHwnd(h);
        // Other kinds of control may stand between the options, and their ticks must be left
        // alone. The message changes the window only; the other option's checked_ catches up in
        // KeepTick. It sends no click, so no handlers run for the options it unticks.
        if (other && other->Kind() == c.Kind()) SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }

  // Copies the tick out while the window can still be asked, so that SetUpTick can put it back
  // into the next window.
  static void KeepTick(Control& c) {
    c.checked_ = SendMessageW(c.hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  static bool ItemChecked(const Control& c, int index) {
    if (!c.hwnd_)
      return index >= 0 && index < static_cast<int>(c.itemChecks_.size()) && c.itemChecks_[index];
    // The range test is needed because ListView_GetCheckState subtracts one from the state image
    // number: an index without an item gives image 0, and the result is then not zero and would
    // count as ticked.
    return index >= 0 && index < c.ItemCount() && ListView_GetCheckState(c.hwnd_, index) != 0;
  }

  static void SetItemChecked(Control& c, int index, bool checked) {
    if (!c.hwnd_) {
      if (index >= 0 && index < static_cast<int>(c.itemChecks_.size()))
        c.itemChecks_[index] = checked;
      return;
    }
    // A negative index must not get through, since the list view takes item -1 as all items and
    // would tick or untick the whole list.
    if (index < 0 || index >= c.ItemCount()) return;
    c.suppressEvents_ = true;
    ListView_SetCheckState(c.hwnd_, index, checked);
    c.suppressEvents_ = false;
  }

  // ------------------------------------------------------------ colours

  static void ProgressColors(Control& c, COLORREF text, COLORREF background) {
    // CLR_INVALID stands for no colour chosen, and CLR_DEFAULT hands the bar back to its system
    // colour.
    SendMessageW(c.hwnd_, PBM_SETBARCOLOR, 0, text == CLR_INVALID ? CLR_DEFAULT : text);
    SendMessageW(c.hwnd_, PBM_SETBKCOLOR, 0, background == CLR_INVALID ? CLR_DEFAULT : background);
  }

  static void CheckedListColors(Control& c, COLORREF text, COLORREF background) {
    ListView_SetTextColor(c.hwnd_, text == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : text);
    COLORREF bk = background == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : background;
    // A list view keeps the colour behind its texts apart from that of its empty area, so both are
    // set to the same one; otherwise the items would show as strips.
    ListView_SetBkColor(c.hwnd_, bk);
    ListView_SetTextBkColor(c.hwnd_, bk);
  }

  // ------------------------------------------------------------ notifications

  static void ButtonCommand(Control& c, int code) {
    if (code == BN_CLICKED) {
      if (c.onClick) c.onClick(c);
    } else if (code == BN_DOUBLECLICKED && c.onDoubleClick) {
      c.onDoubleClick(c);
    }
  }

  static void TickCommand(Control& c, int code) {
    if (code == BN_CLICKED) {
      // The automatic button styles have already switched the tick when the click arrives, so the
      // new state is stored before the handlers run, and they see it. onClick comes before
      // onChange.
      c.checked_ = c.Checked();
      if (c.onClick) c.onClick(c);
      if (c.onChange) c.onChange(c);
    } else if (code == BN_DOUBLECLICKED && c.onDoubleClick) {
      c.onDoubleClick(c);
    }
  }

  // These codes arrive only because the label rows carry SS_NOTIFY; a static control without it
  // reports no clicks.
  static void LabelCommand(Control& c, int code) {
    if (code == STN_CLICKED && c.onClick) c.onClick(c);
    if (code == STN_DBLCLK && c.onDoubleClick) c.onDoubleClick(c);
  }

  static void EditCommand(Control& c, int code) {
    if (code == EN_CHANGE && c.onChange) c.onChange(c);
    if (code == EN_SETFOCUS && c.onFocus) c.onFocus(c);
    if (code == EN_KILLFOCUS && c.onBlur) c.onBlur(c);
  }

  static void ComboCommand(Control& c, int code) {
    // Choosing from the list raises onSelect alone, while typing in the edit field raises onEdited
    // and then onChange.
    if (code == CBN_SELCHANGE && c.onSelect) c.onSelect(c);
    if (code == CBN_EDITCHANGE) {
      if (c.onEdited) c.onEdited(c);
      if (c.onChange) c.onChange(c);
    }
    if (code == CBN_SETFOCUS && c.onFocus) c.onFocus(c);
    if (code == CBN_KILLFOCUS && c.onBlur) c.onBlur(c);
  }

  static void ListBoxCommand(Control& c, int code) {
    if (code == LBN_SELCHANGE && c.onSelect) c.onSelect(c);
    if (code == LBN_DBLCLK && c.onDoubleClick) c.onDoubleClick(c);
  }

  static void DateNotify(Control& c, NMHDR* header) {
    if (header->code == DTN_DATETIMECHANGE && c.onChange) c.onChange(c);
  }

  static void TabNotify(Control& c, NMHDR* header) {
    if (header->code != TCN_SELCHANGE) return;
    int t = c.CurrentTab();
    // The user's click has moved the tab already, but the page behind it still has to follow, so
    // the current tab is set again before the handlers run. They then find the new page in place.
    c.SetCurrentTab(t);
    if (c.onTabChange) c.onTabChange(c, t);
    if (c.onChange) c.onChange(c);
  }

  static void CheckedListNotify(Control& c, NMHDR* header) {
    if (header->code == LVN_ITEMCHANGED) {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
      if ((nm->uChanged & LVIF_STATE) && nm->iItem >= 0) {
        UINT oldCheck = nm->uOldState & LVIS_STATEIMAGEMASK;
        UINT newCheck = nm->uNewState & LVIS_STATEIMAGEMASK;
        // state image 0 is "no box yet" when the item is inserted
        if (oldCheck != newCheck && oldCheck != 0 && c.onItemCheck)
          c.onItemCheck(c, nm->iItem, (newCheck >> 12) == 2);
        // One selection move sends a notification for the item that loses it and another for the
        // item that gains it. Only the gain is reported, so onSelect runs once for a move.
        if (!(nm->uOldState & LVIS_SELECTED) && (nm->uNewState & LVIS_SELECTED) && c.onSelect)
          c.onSelect(c);
      }
    } else if (header->code == NM_DBLCLK && c.onDoubleClick) {
      c.onDoubleClick(c);
    }
  }
};

namespace {

using K = ControlKinds;

// The entries follow the field order of ItemList. There is no find routine because this list does
// not sort: an item stays at the index it was inserted at.
constexpr ItemList kCheckedListItems{
    K::CheckedListCount, K::CheckedListInsert,   K::CheckedListRemove, K::CheckedListClear,
    K::CheckedListText,  K::CheckedListSelected, K::CheckedListSelect, nullptr};
// Only the count and the selection are asked of the tab window; the null entries leave the tab
// texts to the items the control keeps.
constexpr ItemList kTabItems{
    .count = K::TabCount, .selected = K::TabSelected, .select = K::TabSelect};
constexpr ValueMessages kProgressValue{PBM_SETRANGE32, PBM_GETPOS, PBM_SETPOS};

// One row per ControlKind, in the order of the enumeration.
constexpr ControlKindInfo kKinds[] = {
    {.kind = ControlKind::Button,
     .windowClass = WC_BUTTONW,
     .style = BS_PUSHBUTTON | WS_TABSTOP,
     .setUp = K::SetUpButton,
     .buttonPicture = true,
     .command = K::ButtonCommand},
    {.kind = ControlKind::Label,
     .windowClass = WC_STATICW,
     .style = SS_NOTIFY,
     .optionStyles = K::LabelStyles,
     .background = Background::kPageBehind,
     .command = K::LabelCommand},
    {.kind = ControlKind::TransparentLabel,
     .windowClass = WC_STATICW,
     .style = SS_NOTIFY,
     .optionStyles = K::LabelStyles,
     .setText = K::SetTransparentText,
     .background = Background::kParentAlways,
     .command = K::LabelCommand},
    {.kind = ControlKind::Edit,
     .windowClass = WC_EDITW,
     .style = WS_TABSTOP,
     .exStyle = WS_EX_CLIENTEDGE,
     .optionStyles = K::EditStyles,
     .setUp = K::SetUpEdit,
     .windowBackground = true,
     .editBox = true,
     .textEntry = true,
     .command = K::EditCommand},
    {.kind = ControlKind::Combo,
     .windowClass = WC_COMBOBOXW,
     .style = WS_TABSTOP | WS_VSCROLL,
     .optionStyles = K::ComboStyles,
     .dropDownHeight = 200,
     .setUp = K::SetUpCombo,
     .setText = K::SetComboText,
     .items = &StringList<kComboMessages>::kItems,
     .windowBackground = true,
     .textEntry = true,
     .command = K::ComboCommand},
    {.kind = ControlKind::ListBox,
     .windowClass = WC_LISTBOXW,
     .style = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     .exStyle = WS_EX_CLIENTEDGE,
     .optionStyles = K::ListBoxStyles,
     .setUp = K::SetUpListBox,
     .text = K::SelectedItemText,
     .setText = K::KeepItemsShown,
     .items = &StringList<kListBoxMessages>::kItems,
     .windowBackground = true,
     .command = K::ListBoxCommand},
    {.kind = ControlKind::CheckedListBox,
     .windowClass = WC_LISTVIEWW,
     .style = WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     .exStyle = WS_EX_CLIENTEDGE,
     .setUp = K::SetUpCheckedList,
     .text = K::SelectedItemText,
     .setText = K::KeepItemsShown,
     .items = &kCheckedListItems,
     .itemTicks = true,
     .checked = K::ItemChecked,
     .setChecked = K::SetItemChecked,
     .colors = K::CheckedListColors,
     .notify = K::CheckedListNotify},
    {.kind = ControlKind::DateBox,
     .windowClass = DATETIMEPICK_CLASSW,
     .style = WS_TABSTOP | DTS_SHORTDATEFORMAT,
     .setUp = K::SetUpDate,
     .notify = K::DateNotify},
    {.kind = ControlKind::Progress,
     .windowClass = PROGRESS_CLASSW,
     .setUp = K::SetUpProgress,
     .value = &kProgressValue,
     .colors = K::ProgressColors},
    {.kind = ControlKind::Timer, .createOwn = K::CreateTimer, .timer = true},
    {.kind = ControlKind::Picture,
     .windowClass = kPictureClass,
     .optionStyles = K::PictureStyles,
     .setUp = K::SetUpPicture,
     .mouseClicks = true},
    {.kind = ControlKind::GroupBox,
     .windowClass = WC_BUTTONW,
     // kept behind the controls it frames, and never painting over them
     .style = BS_GROUPBOX | WS_CLIPSIBLINGS,
     .setUp = K::SetUpGroupBox,
     .fillsBackground = true},
    {.kind = ControlKind::TabBox,
     .windowClass = WC_TABCONTROLW,
     .style = WS_TABSTOP | WS_CLIPSIBLINGS,
     .setUp = K::SetUpTabs,
     .items = &kTabItems,
     .pages = true,
     .notify = K::TabNotify},
    {.kind = ControlKind::CheckBox,
     .windowClass = WC_BUTTONW,
     .style = BS_AUTOCHECKBOX | WS_TABSTOP,
     .setUp = K::SetUpTick,
     .keep = K::KeepTick,
     .checked = K::BoxChecked,
     .setChecked = K::SetBoxChecked,
     .background = Background::kPageBehind,
     .command = K::TickCommand},
    {.kind = ControlKind::OptionBox,
     .windowClass = WC_BUTTONW,
     .style = BS_AUTORADIOBUTTON | WS_TABSTOP,
     .optionStyles = K::OptionStyles,
     .setUp = K::SetUpTick,
     .keep = K::KeepTick,
     .checked = K::BoxChecked,
     .setChecked = K::SetOptionChecked,
     .background = Background::kPageBehind,
     .command = K::TickCommand},
    {.kind = ControlKind::Toolbar,
     .windowClass = TOOLBARCLASSNAMEW,
     .style = TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
     .setUp = K::SetUpToolbar},
    {.kind = ControlKind::StatusBar,
     .windowClass = STATUSCLASSNAMEW,
     .style = CCS_NOPARENTALIGN | CCS_NORESIZE,
     .setUp = K::SetUpStatusBar,
     .text = K::FirstPanelText,
     .setText = K::SetFirstPanelText},
    {.kind = ControlKind::Shape, .windowClass = WC_STATICW, .optionStyles = K::ShapeStyles},
    {.kind = ControlKind::Custom, .prepare = K::FindFactory, .createOwn = K::CreateCustom},
};

// Checked at compile time because KindInfo indexes the table without a test, so a row out of place
// would give one kind the routines of another.
constexpr bool RowsInKindOrder() {
  for (size_t i = 0; i < std::size(kKinds); ++i)
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  // The count is measured from Custom, so Custom has to stay the last enumerator; a new kind goes
  // before it, with its row at the same place in the table.
  return std::size(kKinds) == static_cast<size_t>(ControlKind::Custom) + 1;
}
static_assert(RowsInKindOrder(), "one row per ControlKind, in the order of the enumeration");

}  // namespace

// The kind must be one of the enumerators, as the index is not checked here. The row is a constant
// that lives as long as the program, so the reference may be kept.
const ControlKindInfo& KindInfo(ControlKind kind) { return kKinds[static_cast<size_t>(kind)]; }

}  // namespace kelvra::rt
