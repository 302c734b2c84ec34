// The standard controls of runtime windows: creation per kind, properties and events.
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <uxtheme.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "runtime/custom_controls.h"
#include "runtime/picture.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

// PictureProc serves this class. CreateHandle creates Picture controls with it, so
// RegisterPictureClass has to run first; with an unregistered class CreateWindowExW fails and the
// control stays without a window.
const wchar_t kPictureClass[] = L"KelvraRuntimePicture";
// The subclass is identified by the pair of ControlSubclass and this id. Removal must name the
// same pair, and setting it twice on one window replaces the stored pointer instead of stacking a
// second subclass.
constexpr UINT_PTR kSubclassId = 0x4B52;  // 'KR'

// Guards the map behind Factories(). The registration function and the Control constructor both
// hold it while they touch the map.
std::mutex g_factory_mutex;
// The map lives inside the function so that it is built on first use, even if a registration runs
// during static initialisation of another source file. Callers take g_factory_mutex first.
std::map<std::string, CustomControlFactory>& Factories() {
  static std::map<std::string, CustomControlFactory> f;
  return f;
}

// Creates the font once and shares it between controls that have no font of their own. It must not
// be deleted with a control, which is why the destructor checks own_font_ before DeleteObject.
HFONT DefaultFont() {
  static HFONT font = [] {
    LOGFONTW lf = {};
    // A negative height asks for a character height of 12 pixels; a positive one would mean the
    // cell height, which includes internal leading.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy(lf.lfFaceName, L"\u5b8b\u4f53");  // 宋体
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

// Messages a control that holds other controls hands on to the runtime window.
bool IsForwarded(UINT msg) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return true;
  }
  return false;
}

// Entry point for messages of the native controls. The Control sees each message first, and what
// it does not mark as handled goes on to the control's usual procedure. The reference data is a
// raw Control pointer, so the Control must outlive the window or the subclass.
LRESULT CALLBACK ControlSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* c = reinterpret_cast<Control*>(ref);
  bool handled = false;
  LRESULT r = c->SubclassProc(hwnd, msg, wp, lp, &handled);
  if (handled) return r;
  // WM_NCDESTROY is the last message a window gets, so the subclass is taken off here, before the
  // message is passed on for the final time.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlSubclass, kSubclassId);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// Window procedure of the picture class. It finds its Control through GWLP_USERDATA, which
// CreateHandle fills in after the window exists; mouse events are handled in SubclassProc instead.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Claims the background is already erased. PaintPicture fills the whole client area itself, so
    // a separate erase would only add flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      // Null until CreateHandle has stored the pointer. A paint that arrives before then gets the
      // plain button-face fill below.
      auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (c) c->PaintPicture(dc, rc);
      else FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Reports the sunken border as client area too, so presses on the edge arrive as ordinary
    // client mouse messages.
    case WM_NCHITTEST:
      return HTCLIENT;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterPictureClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, on which the picture's onDoubleClick depends. The
  // two redraw styles repaint the whole picture when its size changes, which a stretched image
  // needs.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PictureProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kPictureClass;
  RegisterClassExW(&wc);
}

// Adds a factory under the name, or replaces the one already there. An empty factory removes the
// name, and removing an unknown name does nothing.
void RegisterControlFactory(const std::string& name, CustomControlFactory factory) {
  std::lock_guard<std::mutex> lock(g_factory_mutex);
  if (factory) Factories()[name] = std::move(factory);
  else Factories().erase(name);
}

// ---------------------------------------------------------------- control

Control::Control(Window* window, ControlSpec spec) : window_(window), spec_(std::move(spec)) {
  pending_items_ = spec_.items;
  checked_ = (spec_.options & kChecked) != 0;
  range_low_ = spec_.rangeLow;
  range_high_ = spec_.rangeHigh;
  timer_running_ = false;
  if (spec_.kind == ControlKind::Custom && !spec_.custom.empty()) {
    // the grid, the tree box and the card table are known to every window
    static std::once_flag standard;
    // Has to stay ahead of the lock below. A registration through RegisterControlFactory takes the
    // same mutex, and one thread cannot lock a std::mutex twice.
    std::call_once(standard, [] { RegisterStandardCustomControls(); });
    std::lock_guard<std::mutex> lock(g_factory_mutex);
    auto it = Factories().find(spec_.custom);
    // The factory runs while the mutex is held, so it must not register or remove factories
    // itself. An unknown name leaves custom_ empty, and CreateHandle then makes no window.
    if (it != Factories().end() && it->second) custom_ = it->second(spec_);
  }
  // For a checked list, item_checks_ runs parallel to pending_items_, one flag per item.
  // InsertItem and RemoveItem keep the two in step while there is no window.
  if (spec_.kind == ControlKind::CheckedListBox) item_checks_.assign(pending_items_.size(), false);
}

// Frees the GDI and GDI+ objects this control owns. It does not destroy the native window.
Control::~Control() {
  ReleasePicture();
  if (own_font_ && font_) DeleteObject(font_);
  if (back_brush_) DeleteObject(back_brush_);
}

// Frees the decoded image and the bitmap handle made from it for buttons. Both pointers are
// cleared, so a second call does nothing. GDI+ must still be running when the Bitmap is deleted.
void Control::ReleasePicture() {
  delete static_cast<Gdiplus::Bitmap*>(picture_);
  picture_ = nullptr;
  if (picture_hbitmap_) DeleteObject(picture_hbitmap_);
  picture_hbitmap_ = nullptr;
}

// Builds the native window from spec_ and the stored state in two passes: the first switch picks
// class and styles, the second fills the new window. Timer and Custom leave early, so they get
// neither the subclass nor the font set here. ForgetHandle is the counterpart that returns the
// control to its windowless state.
void Control::CreateHandle(HWND parent, int id) {
  id_ = id;
  const uint32_t o = spec_.options;
  DWORD style = WS_CHILD | ((o & kHidden) ? 0 : WS_VISIBLE) | ((o & kDisabled) ? WS_DISABLED : 0);
  DWORD ex = 0;
  const wchar_t* cls = nullptr;
  int height = spec_.height;
  std::wstring text = Wide(spec_.text);
  switch (spec_.kind) {
    case ControlKind::Button:
      cls = WC_BUTTONW;
      style |= BS_PUSHBUTTON | WS_TABSTOP;
      break;
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      cls = WC_STATICW;
      // SS_NOTIFY makes a static control send STN_CLICKED and STN_DBLCLK, which HandleCommand
      // turns into click events. If both alignment options are set, centring wins.
      style |= SS_NOTIFY | ((o & kCentre) ? SS_CENTER : (o & kRight) ? SS_RIGHT : SS_LEFT);
      if (o & kBorder) style |= SS_SUNKEN;
      break;
    case ControlKind::Edit:
      cls = WC_EDITW;
      style |= WS_TABSTOP;
      ex |= WS_EX_CLIENTEDGE;
      if (o & kMultiLine) {
        style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
        if (!(o & kNoScroll)) style |= WS_VSCROLL;
      } else {
        style |= ES_AUTOHSCROLL;
      }
      if (o & kPassword) style |= ES_PASSWORD;
      if (o & kReadOnly) style |= ES_READONLY;
      // With ES_NUMBER the box takes digits alone from the keyboard, not even a minus sign.
      // Decimal input is filtered separately in SubclassProc.
      if (o & (kInteger | kSpin)) style |= ES_NUMBER;
      break;
    case ControlKind::Combo:
      cls = WC_COMBOBOXW;
      style |= WS_TABSTOP | WS_VSCROLL | ((o & kEditable) ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST);
      if (o & kSorted) style |= CBS_SORT;
      // The height given for a combo box covers the opened list as well. A box with a spec height
      // of 24 is created with 224, while spec_.height stays 24; Move adds the same 200.
      height = spec_.height + 200;  // the drop-down list
      break;
    case ControlKind::ListBox:
      cls = WC_LISTBOXW;
      style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
      if (o & kSorted) style |= LBS_SORT;
      ex |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::CheckedListBox:
      cls = WC_LISTVIEWW;
      style |= WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
      ex |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::DateBox:
      cls = DATETIMEPICK_CLASSW;
      style |= WS_TABSTOP | DTS_SHORTDATEFORMAT;
      break;
    case ControlKind::Progress:
      cls = PROGRESS_CLASSW;
      break;
    case ControlKind::Timer:
      hwnd_ = nullptr;
      // A timer has no window of its own and runs on the runtime window. The flag is cleared and
      // Start sets it again, which registers the timer with the current window handle, also after
      // a reload.
      if (!(o & kStopped) || timer_running_) {
        timer_running_ = false;
        Start();
      }
      return;
    case ControlKind::Picture:
      cls = kPictureClass;
      if (o & kBorder) ex |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::GroupBox:
      cls = WC_BUTTONW;
      // kept behind the controls it frames, and never painting over them
      style |= BS_GROUPBOX | WS_CLIPSIBLINGS;
      break;
    case ControlKind::TabBox:
      cls = WC_TABCONTROLW;
      style |= WS_TABSTOP | WS_CLIPSIBLINGS;
      break;
    case ControlKind::CheckBox:
      cls = WC_BUTTONW;
      style |= BS_AUTOCHECKBOX | WS_TABSTOP;
      break;
    case ControlKind::OptionBox:
      cls = WC_BUTTONW;
      // WS_GROUP marks the first option of a group. SetItemChecked looks for this style to find
      // where the group starts and ends.
      style |= BS_AUTORADIOBUTTON | WS_TABSTOP | ((o & kGroupStart) ? WS_GROUP : 0);
      break;
    case ControlKind::Toolbar:
      cls = TOOLBARCLASSNAMEW;
      // Toolbars and status bars normally dock themselves to an edge of the parent. These CCS
      // styles turn that off so the position and size from the spec apply.
      style |= TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
      break;
    case ControlKind::StatusBar:
      cls = STATUSCLASSNAMEW;
      style |= CCS_NOPARENTALIGN | CCS_NORESIZE;
      break;
    case ControlKind::Shape:
      cls = WC_STATICW;
      style |= (spec_.height <= 4 || spec_.width <= 4) ? SS_ETCHEDHORZ : SS_ETCHEDFRAME;
      break;
    case ControlKind::Custom: {
      // No factory was found for this name, so there is nothing to create.
      if (!custom_) return;
      RECT rc = {spec_.x, spec_.y, spec_.x + spec_.width, spec_.y + spec_.height};
      hwnd_ = custom_->Create(parent, id, rc, spec_);
      return;
    }
  }
  // For a child window the menu parameter carries the control id, which comes back in WM_COMMAND
  // and WM_NOTIFY.
  hwnd_ = CreateWindowExW(ex, cls, text.c_str(), style, spec_.x, spec_.y, spec_.width, height, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  // After a failed creation the control goes on as if not yet created: its methods test hwnd_ and
  // fall back to the stored fields.
  if (!hwnd_) return;
  // PictureProc reads this pointer when it paints.
  if (spec_.kind == ControlKind::Picture) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowSubclass(hwnd_, ControlSubclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ApplyFont();
  // Filling the control can raise change notifications. HandleCommand and HandleNotify drop them
  // while this flag is set, so loading a window does not look like user input.
  suppress_events_ = true;
  switch (spec_.kind) {
    case ControlKind::Edit:
      if (o & kSpin) {
        // the arrows sit at the box's right edge and keep its text a number within the range
        spin_ = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                                WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS |
                                    ((o & kHidden) ? 0 : WS_VISIBLE) | ((o & kDisabled) ? WS_DISABLED : 0),
                                0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (spin_) {
          // The buddy and the range come before the position: setting the position writes the
          // number into the buddy box, and the up-down control holds it within the range it knows
          // at that moment.
          SendMessageW(spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
          SendMessageW(spin_, UDM_SETRANGE32, range_low_, range_high_);
          // A text in the spec takes precedence over value_. A start outside the range falls back
          // to the lower end: with a range of 1 to 99, the text "150" starts at 1, not at 99.
          int start = value_;
          if (!spec_.text.empty()) start = atoi(spec_.text.c_str());
          if (start < range_low_ || start > range_high_) start = range_low_;
          SendMessageW(spin_, UDM_SETPOS32, 0, start);
        }
      }
      break;
    case ControlKind::Combo: {
      COMBOBOXINFO info = {};
          info.cbSize = sizeof(info);
      // In an editable combo box the inner edit window receives the keys and the focus, not the
      // combo itself. It gets the same subclass and the same Control, so key events work there and
      // Focus knows where to go.
      if ((o & kEditable) && GetComboBoxInfo(hwnd_, &info) && info.hwndItem) {
        edit_child_ = info.hwndItem;
        SetWindowSubclass(edit_child_, ControlSubclass, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
      }
      // the closed height of the box
      SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), spec_.height > 6 ? spec_.height - 6 : spec_.height);
      // The items go in before the selection is set, because the selected index must already
      // exist. In a sorted box that index counts in sorted order.
      for (auto& item : pending_items_) SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
      if (selected_ >= 0) SendMessageW(hwnd_, CB_SETCURSEL, selected_, 0);
      // Choosing an item replaces the text of the edit field, so the spec's own text is put back
      // last.
      if ((o & kEditable) && !spec_.text.empty()) SetWindowTextW(hwnd_, text.c_str());
      break;
    }
    case ControlKind::ListBox:
      for (auto& item : pending_items_) SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
      if (selected_ >= 0) SendMessageW(hwnd_, LB_SETCURSEL, selected_, 0);
      break;
    case ControlKind::CheckedListBox: {
      // The check box style has to be on before the items are inserted and their check states set.
      ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
      LVCOLUMNW col = {};
      col.mask = LVCF_WIDTH;
      // Leaves room for a vertical scroll bar, so that a long list does not also need a horizontal
      // one. With a list 200 wide and a bar of 17 the column is 179.
      col.cx = spec_.width - GetSystemMetrics(SM_CXVSCROLL) - 4;
      // A list view in report mode shows no items until it has a column, even though the header is
      // hidden.
      SendMessageW(hwnd_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
      for (size_t i = 0; i < pending_items_.size(); ++i) {
        std::wstring w = Wide(pending_items_[i]);
        LVITEMW it = {};
        it.mask = LVIF_TEXT;
        it.iItem = static_cast<int>(i);
        it.pszText = w.data();
        SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        if (i < item_checks_.size()) ListView_SetCheckState(hwnd_, static_cast<int>(i), item_checks_[i]);
      }
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::OptionBox:
      SendMessageW(hwnd_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case ControlKind::Progress:
      SendMessageW(hwnd_, PBM_SETRANGE32, range_low_, range_high_);
      SendMessageW(hwnd_, PBM_SETPOS, value_, 0);
      break;
    case ControlKind::DateBox:
      // Without a date of its own the picker keeps what it starts with, the current day.
      if (date_set_) SetDate(date_);
      break;
    case ControlKind::TabBox:
      for (auto& item : pending_items_) {
        std::wstring w = Wide(item);
        TCITEMW ti = {};
        ti.mask = TCIF_TEXT;
        ti.pszText = w.data();
        // Inserting at the current count appends, so the tabs keep the order of pending_items_.
        int n = static_cast<int>(SendMessageW(hwnd_, TCM_GETITEMCOUNT, 0, 0));
        SendMessageW(hwnd_, TCM_INSERTITEMW, n, reinterpret_cast<LPARAM>(&ti));
      }
      if (selected_ >= 0) SendMessageW(hwnd_, TCM_SETCURSEL, selected_, 0);
      break;
    case ControlKind::Toolbar: {
      // The toolbar must learn the structure size before the first button is added.
      SendMessageW(hwnd_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
      // Zero image size, since the buttons carry text and no images.
      SendMessageW(hwnd_, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
      for (auto& item : pending_items_) {
        TBBUTTON b = {};
        // The item "-" stands for a separator. For a separator iBitmap is its width in pixels, not
        // an image index.
        if (item == "-") {
          b.fsStyle = BTNS_SEP;
          b.iBitmap = 8;
        } else {
          std::wstring w = Wide(item);
          // TB_ADDSTRINGW expects a list of strings closed by an extra null character. c_str()
          // supplies one null and this supplies the other.
          w.push_back(L'\0');
          b.iBitmap = I_IMAGENONE;
          // A button sends WM_COMMAND with this id, not with the id of the toolbar. Ids are drawn
          // anew whenever the toolbar window is created.
          b.idCommand = window_->NewControlId();
          b.fsState = TBSTATE_ENABLED;
          b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
          b.iString = SendMessageW(hwnd_, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(w.c_str()));
        }
        SendMessageW(hwnd_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
      }
      break;
    }
    case ControlKind::StatusBar: {
      // Without set widths the bar is split evenly and the last panel takes the rest. Three items
      // in a bar 300 wide give 100, 100 and -1. The test for items also keeps the division away
      // from zero.
      if (panel_widths_.empty() && !pending_items_.empty()) {
        int each = spec_.width / static_cast<int>(pending_items_.size());
        for (size_t i = 0; i < pending_items_.size(); ++i) panel_widths_.push_back(each);
        panel_widths_.back() = -1;
      }
      if (!panel_widths_.empty()) SetPanels(panel_widths_);
      for (size_t i = 0; i < pending_items_.size(); ++i)
        SendMessageW(hwnd_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(Wide(pending_items_[i]).c_str()));
      // A bar without items shows the spec's text in its first panel.
      if (pending_items_.empty() && !spec_.text.empty())
        SendMessageW(hwnd_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
      break;
    }
    case ControlKind::Button:
      if (picture_) SetPicture(std::string());  // re-applies the kept picture
      break;
    case ControlKind::GroupBox:
      // behind the controls it frames
      SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    default:
      break;
  }
  // A control on a tab page was created visible; this hides it again unless its page is the
  // current one.
  if (!(o & kHidden) && spec_.page >= 0) ShowForTab();
  suppress_events_ = false;
}

// Detaches the control from its window without destroying it. Call it while the window still
// exists, because check state and spin position are read from it by messages.
void Control::ForgetHandle() {
  if (custom_ && hwnd_) custom_->Destroyed();
  if (hwnd_) {
    // keep what the window showed, for the next load
    switch (spec_.kind) {
      case ControlKind::CheckBox:
      case ControlKind::OptionBox:
        checked_ = SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
        break;
      default:
        break;
    }
  }
  // a running timer runs again at the next load (its kStopped option is clear)
  if (spin_) value_ = static_cast<int>(SendMessageW(spin_, UDM_GETPOS32, 0, 0));
  // With the handles cleared, the methods work on the stored fields again until the next
  // CreateHandle.
  hwnd_ = nullptr;
  edit_child_ = nullptr;
  spin_ = nullptr;
}

// Gives the window the control's own font, or the shared default. CreateHandle and SetFont both
// come through here, and without a window the font simply waits in font_.
void Control::ApplyFont() {
  if (!hwnd_) return;
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : DefaultFont()), TRUE);
}

// An empty face or a size of zero or less keeps the earlier choice, whereas bold is replaced on
// every call. If the font cannot be created, the font in use stays.
void Control::SetFont(const std::string& face, int points, bool bold) {
  if (!face.empty()) font_face_ = face;
  if (points > 0) font_points_ = points;
  font_bold_ = bold;
  LOGFONTW lf = {};
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  // Converts points to pixels at the screen's resolution. The fallback of 9 points at 96 dpi gives
  // 9 * 96 / 72 = 12, so the height is -12, the same as the default font.
  lf.lfHeight = -MulDiv(font_points_ > 0 ? font_points_ : 9, dpi, 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::wstring f = Wide(font_face_.empty() ? std::string("\xCB\xCE\xCC\xE5") : font_face_);  // 宋体
  // Copies at most 31 characters. The structure was zeroed, so the last place stays null even for
  // a longer name.
  wcsncpy(lf.lfFaceName, f.c_str(), LF_FACESIZE - 1);
  HFONT nf = CreateFontIndirectW(&lf);
  if (!nf) return;
  HFONT old = own_font_ ? font_ : nullptr;
  font_ = nf;
  own_font_ = true;
  ApplyFont();
  // The old font is deleted after ApplyFont has handed over the new one, so the window does not
  // keep a deleted font. The shared default font does not get here.
  if (old) DeleteObject(old);
}

// CLR_INVALID means no colour of its own. Progress bars and checked lists are coloured by messages
// here; the kinds that ask through WM_CTLCOLOR messages get theirs from HandleColor.
void Control::SetColors(COLORREF text, COLORREF background) {
  text_color_ = text;
  back_color_ = background;
  if (back_brush_) DeleteObject(back_brush_);
  back_brush_ = background != CLR_INVALID ? CreateSolidBrush(background) : nullptr;
  if (hwnd_) {
    if (spec_.kind == ControlKind::Progress) {
      SendMessageW(hwnd_, PBM_SETBARCOLOR, 0, text == CLR_INVALID ? CLR_DEFAULT : text);
      SendMessageW(hwnd_, PBM_SETBKCOLOR, 0, background == CLR_INVALID ? CLR_DEFAULT : background);
    } else if (spec_.kind == ControlKind::CheckedListBox) {
      ListView_SetTextColor(hwnd_, text == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : text);
      COLORREF bk = background == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : background;
      ListView_SetBkColor(hwnd_, bk);
      ListView_SetTextBkColor(hwnd_, bk);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

// Decides whether the parent's background shows through. HandleColor and the WM_ERASEBKGND branch
// of SubclassProc both rely on the answer, so the text and the area around it match. A background
// colour set by SetColors turns the effect off for everything but transparent labels.
bool Control::DrawsParentBackground() const {
  if (spec_.kind == ControlKind::TransparentLabel) return true;
  // a label, check or option box on a tab page shows the page behind it
  bool plain = spec_.kind == ControlKind::Label || spec_.kind == ControlKind::CheckBox ||
               spec_.kind == ControlKind::OptionBox;
  if (!plain || back_color_ != CLR_INVALID || spec_.parent.empty()) return false;
  Control* p = window_->Find(spec_.parent);
  return p && p->Kind() == ControlKind::TabBox;
}

// Sets the text colours in the device context and returns the brush for the background. Null means
// the control has no colours of its own. The brush stays owned by this control or the system, so
// the caller must not delete it.
HBRUSH Control::HandleColor(HDC dc) {
  if (DrawsParentBackground()) {
    if (spec_.kind != ControlKind::TransparentLabel && hwnd_) {
      RECT rc;
      GetClientRect(hwnd_, &rc);
      // Paints the page into the control first. The null brush returned below then keeps the
      // control from covering it with a plain colour.
      DrawThemeParentBackground(hwnd_, dc, &rc);
    }
    SetBkMode(dc, TRANSPARENT);
    if (text_color_ != CLR_INVALID) SetTextColor(dc, text_color_);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  if (text_color_ == CLR_INVALID && !back_brush_) return nullptr;
  if (text_color_ != CLR_INVALID) SetTextColor(dc, text_color_);
  if (back_brush_) {
    SetBkColor(dc, back_color_);
    return back_brush_;
  }
  // text colour only: keep the usual background
  bool edit_like = spec_.kind == ControlKind::Edit || spec_.kind == ControlKind::Combo ||
                   spec_.kind == ControlKind::ListBox;
  // A read-only edit box normally has the grey button face, so it drops through to the last case;
  // other edit boxes and lists keep the window colour.
  if (edit_like && !(spec_.options & kReadOnly)) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return GetSysColorBrush(COLOR_BTNFACE);
}

// Lists give the text of the selected item, or an empty string when nothing is selected. A status
// bar gives its first panel. Other kinds read the live window, so typed text is included, and use
// spec_.text when there is no window.
std::string Control::Text() const {
  switch (spec_.kind) {
    case ControlKind::ListBox:
    case ControlKind::CheckedListBox: {
      int s = Selected();
      return s >= 0 ? ItemText(s) : std::string();
    }
    case ControlKind::StatusBar:
      return PanelText(0);
    case ControlKind::Timer:
    case ControlKind::Custom:
      return hwnd_ ? WindowTextOf(hwnd_) : spec_.text;
    default:
      return hwnd_ ? WindowTextOf(hwnd_) : spec_.text;
  }
}

void Control::SetText(const std::string& text) {
  spec_.text = text;
  if (!hwnd_) return;
  switch (spec_.kind) {
    case ControlKind::StatusBar:
      SetPanelText(0, text);
      return;
    case ControlKind::ListBox:
    case ControlKind::CheckedListBox:
      return;  // lists show their items
    case ControlKind::Combo:
      if (!(spec_.options & kEditable)) {
        // a drop-down list shows only its items: choose the item with this text
        int i = static_cast<int>(SendMessageW(hwnd_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(Wide(text).c_str())));
        // If no item has exactly this text, the search returns -1, and setting that index clears
        // the selection.
        SendMessageW(hwnd_, CB_SETCURSEL, i, 0);
        return;
      }
      break;
    default:
      break;
  }
  SetWindowTextW(hwnd_, Wide(text).c_str());
  if (spec_.kind == ControlKind::TransparentLabel) {
    // the parent paints under a transparent label
    HWND parent = GetParent(hwnd_);
    RECT rc;
    GetWindowRect(hwnd_, &rc);
    // GetWindowRect gives screen coordinates and RedrawWindow wants the parent's. The rectangle is
    // converted as two points, its corners.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    // The label draws no background of its own, so without this the new text would appear on top
    // of the old one.
    RedrawWindow(parent, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

// Negative sizes become 0. The combo's 200 extra pixels for its list are added for the window
// alone, so spec_.height keeps the closed height.
void Control::Move(int x, int y, int width, int height) {
  spec_.x = x;
  spec_.y = y;
  spec_.width = width < 0 ? 0 : width;
  spec_.height = height < 0 ? 0 : height;
  if (!hwnd_) return;
  int h = spec_.kind == ControlKind::Combo ? spec_.height + 200 : spec_.height;
  SetWindowPos(hwnd_, nullptr, x, y, spec_.width, h, SWP_NOZORDER | SWP_NOACTIVATE);
  // Setting the buddy again makes the up-down control place itself at the box's right edge once
  // more.
  if (spin_) SendMessageW(spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);  // follows the box
}

// Reads the window's own style bit. It stays true when just a parent is hidden, and is false for a
// control on a tab page that is not showing, even though kHidden is clear.
bool Control::Visible() const {
  if (spec_.kind == ControlKind::Timer) return false;
  if (!hwnd_) return !(spec_.options & kHidden);
  return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::SetVisible(bool visible) {
  if (visible) spec_.options &= ~kHidden;
  else spec_.options |= kHidden;
  if (!hwnd_) return;
  // On a tab page the wish to be visible is not enough: ShowForTab also checks that the page is
  // current.
  if (visible && spec_.page >= 0) {
    ShowForTab();
    return;
  }
  ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  if (spin_) ShowWindow(spin_, visible ? SW_SHOWNA : SW_HIDE);
}

bool Control::Enabled() const {
  if (spec_.kind == ControlKind::Timer) return timer_running_;
  if (!hwnd_) return !(spec_.options & kDisabled);
  return IsWindowEnabled(hwnd_) != 0;
}

// For a timer, enabled means running, so this starts or stops it. For other kinds the option bit
// is kept as well, so that a window created later has the same state.
void Control::SetEnabled(bool enabled) {
  if (spec_.kind == ControlKind::Timer) {
    enabled ? Start() : Stop();
    return;
  }
  if (enabled) spec_.options &= ~kDisabled;
  else spec_.options |= kDisabled;
  if (hwnd_) EnableWindow(hwnd_, enabled);
  if (spin_) EnableWindow(spin_, enabled);
}

void Control::SetReadOnly(bool read_only) {
  if (spec_.kind != ControlKind::Edit) return;
  if (read_only) spec_.options |= kReadOnly;
  else spec_.options &= ~kReadOnly;
  if (hwnd_) {
    SendMessageW(hwnd_, EM_SETREADONLY, read_only, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

void Control::Focus() {
  // The inner edit window of an editable combo box is where typing goes.
  if (hwnd_) SetFocus(edit_child_ ? edit_child_ : hwnd_);
}

void Control::BringToFront() {
  if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Control::HasFocus() const {
  HWND f = GetFocus();
  // GetFocus returns null when no window of this thread has the focus. Without the first test that
  // null would match an empty hwnd_. IsChild covers windows nested inside the control.
  return f && (f == hwnd_ || f == edit_child_ || (hwnd_ && IsChild(hwnd_, f)));
}

// ---------------------------------------------------------------- lists

int Control::AddItem(const std::string& text) {
  int n = ItemCount();
  InsertItem(n, text);
  return spec_.options & kSorted && hwnd_ ? static_cast<int>(
      SendMessageW(hwnd_, spec_.kind == ControlKind::Combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                   static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Wide(text).c_str())))
                                          : n;
}

// An index outside 0 to the count appends: with three items, both -1 and 7 become 3. Without a
// window the item goes into pending_items_; with one, the native list holds it and pending_items_
// is left alone.
void Control::InsertItem(int index, const std::string& text) {
  int n = ItemCount();
  if (index < 0 || index > n) index = n;
  if (!hwnd_) {
    pending_items_.insert(pending_items_.begin() + index, text);
    if (spec_.kind == ControlKind::CheckedListBox) item_checks_.insert(item_checks_.begin() + index, false);
    return;
  }
  std::wstring w = Wide(text);
  switch (spec_.kind) {
    case ControlKind::Combo:
      // The insert message ignores the sort style, so a sorted box needs the add message, which
      // finds the place itself and disregards the index.
      SendMessageW(hwnd_, (spec_.options & kSorted) ? CB_ADDSTRING : CB_INSERTSTRING, index,
                   reinterpret_cast<LPARAM>(w.c_str()));
      break;
    case ControlKind::ListBox:
      SendMessageW(hwnd_, (spec_.options & kSorted) ? LB_ADDSTRING : LB_INSERTSTRING, index,
                   reinterpret_cast<LPARAM>(w.c_str()));
      break;
    case ControlKind::CheckedListBox: {
      LVITEMW it = {};
      it.mask = LVIF_TEXT;
      it.iItem = index;
      it.pszText = w.data();
      // Inserting a row makes the list view report state changes. The flag keeps them from
      // reaching onItemCheck and onSelect.
      suppress_events_ = true;
      SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
      suppress_events_ = false;
      break;
    }
    default:
      break;
  }
}

void Control::RemoveItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  if (!hwnd_) {
    pending_items_.erase(pending_items_.begin() + index);
    // The flags exist for checked lists; for other kinds the vector is normally empty, and the
    // test avoids erasing past its end.
    if (index < static_cast<int>(item_checks_.size())) item_checks_.erase(item_checks_.begin() + index);
    return;
  }
  switch (spec_.kind) {
    case ControlKind::Combo: SendMessageW(hwnd_, CB_DELETESTRING, index, 0); break;
    case ControlKind::ListBox: SendMessageW(hwnd_, LB_DELETESTRING, index, 0); break;
    case ControlKind::CheckedListBox: SendMessageW(hwnd_, LVM_DELETEITEM, index, 0); break;
    default: break;
  }
}

void Control::ClearItems() {
  selected_ = -1;
  if (!hwnd_) {
    pending_items_.clear();
    item_checks_.clear();
    return;
  }
  switch (spec_.kind) {
    case ControlKind::Combo:
      SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
      break;
    case ControlKind::ListBox: SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0); break;
    case ControlKind::CheckedListBox: SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0); break;
    default: break;
  }
}

int Control::ItemCount() const {
  if (!hwnd_) return static_cast<int>(pending_items_.size());
  switch (spec_.kind) {
    case ControlKind::Combo: return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0));
    case ControlKind::ListBox: return static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0));
    case ControlKind::CheckedListBox: return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
    case ControlKind::TabBox: return static_cast<int>(SendMessageW(hwnd_, TCM_GETITEMCOUNT, 0, 0));
    default: return static_cast<int>(pending_items_.size());
  }
}

// An index out of range gives an empty string. For the list kinds the buffer is made too large on
// purpose and cut at the first null at the end.
std::string Control::ItemText(int index) const {
  if (index < 0 || index >= ItemCount()) return {};
  if (!hwnd_) return pending_items_[index];
  std::wstring buf;
  switch (spec_.kind) {
    case ControlKind::Combo: {
      LRESULT n = SendMessageW(hwnd_, CB_GETLBTEXTLEN, index, 0);
      if (n < 0) return {};
      // The length excludes the closing null that the next message writes, hence one more
      // character.
      buf.assign(static_cast<size_t>(n) + 1, L'\0');
      SendMessageW(hwnd_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buf.data()));
      break;
    }
    case ControlKind::ListBox: {
      LRESULT n = SendMessageW(hwnd_, LB_GETTEXTLEN, index, 0);
      if (n < 0) return {};
      buf.assign(static_cast<size_t>(n) + 1, L'\0');
      SendMessageW(hwnd_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buf.data()));
      break;
    }
    case ControlKind::CheckedListBox: {
      buf.assign(1024, L'\0');
      LVITEMW it = {};
      it.iSubItem = 0;
      it.pszText = buf.data();
      // List view text is cut at this buffer size, so texts longer than about a thousand
      // characters come back shortened.
      it.cchTextMax = 1023;
      SendMessageW(hwnd_, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&it));
      break;
    }
    default:
      return index < static_cast<int>(pending_items_.size()) ? pending_items_[index] : std::string();
  }
  buf.resize(wcslen(buf.c_str()));
  return Narrow(buf);
}

int Control::Selected() const {
  if (!hwnd_) return selected_;
  switch (spec_.kind) {
    case ControlKind::Combo: return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
    case ControlKind::ListBox: return static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0));
    case ControlKind::CheckedListBox:
      // Starting from -1 searches from the first row. The result is -1 when nothing is selected,
      // the same value the combo and list box messages give.
      return static_cast<int>(SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    case ControlKind::TabBox: return CurrentTab();
    default: return selected_;
  }
}

// Selects without raising onSelect. The index is stored even without a window and applied by
// CreateHandle; -1 clears the selection in the list kinds.
void Control::SetSelected(int index) {
  selected_ = index;
  if (!hwnd_) return;
  suppress_events_ = true;
  switch (spec_.kind) {
    case ControlKind::Combo: SendMessageW(hwnd_, CB_SETCURSEL, index, 0); break;
    case ControlKind::ListBox: SendMessageW(hwnd_, LB_SETCURSEL, index, 0); break;
    case ControlKind::CheckedListBox: {
      // Item index -1 applies the change to the whole list, so the old selection is gone before
      // the new row is set.
      ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
      if (index >= 0) {
        ListView_SetItemState(hwnd_, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(hwnd_, index, FALSE);
      }
      break;
    }
    case ControlKind::TabBox:
      // SetCurrentTab does its own work and needs no suppression. The flag is cleared before it
      // runs because this branch returns early.
      suppress_events_ = false;
      SetCurrentTab(index);
      return;
    default: break;
  }
  suppress_events_ = false;
}

// A check or option box ignores the index. For a checked list, an index out of range counts as not
// checked.
bool Control::Checked(int index) const {
  switch (spec_.kind) {
    case ControlKind::CheckBox:
    case ControlKind::OptionBox:
      return hwnd_ ? SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED : checked_;
    case ControlKind::CheckedListBox:
      if (!hwnd_) return index >= 0 && index < static_cast<int>(item_checks_.size()) && item_checks_[index];
      return index >= 0 && index < ItemCount() && ListView_GetCheckState(hwnd_, index) != 0;
    default:
      return false;
  }
}

void Control::SetItemChecked(int index, bool checked) {
  switch (spec_.kind) {
    case ControlKind::CheckBox:
    case ControlKind::OptionBox:
      checked_ = checked;
      if (hwnd_) SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
      // BM_SETCHECK changes just the one button; the automatic clearing of the others happens on a
      // user's click. With options A, B and C where A and C start groups, ticking B walks back to
      // A, clears A, skips B and stops at C.
      if (hwnd_ && checked && spec_.kind == ControlKind::OptionBox) {
        // untick the other options of the group
        HWND parent = GetParent(hwnd_);
        HWND first = hwnd_;
        // Walks in Z order to the nearest window with WS_GROUP, or to the first sibling if none
        // has it. Changing the Z order of options can therefore change which ones belong together.
        while (!(GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) {
          HWND prev = GetWindow(first, GW_HWNDPREV);
          if (!prev) break;
          first = prev;
        }
        for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
          if (h != first && (GetWindowLongW(h, GWL_STYLE) & WS_GROUP)) break;
          if (h != hwnd_ && GetParent(h) == parent) {
            Control* other = window_->ControlByHwnd(h);
            // The group may also contain labels or edit boxes, so just the windows known as option
            // boxes are cleared.
            if (other && other->Kind() == ControlKind::OptionBox) SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
          }
        }
      }
      break;
    case ControlKind::CheckedListBox:
      if (!hwnd_) {
        if (index >= 0 && index < static_cast<int>(item_checks_.size())) item_checks_[index] = checked;
        return;
      }
      if (index < 0 || index >= ItemCount()) return;
      suppress_events_ = true;
      ListView_SetCheckState(hwnd_, index, checked);
      suppress_events_ = false;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- date, progress, timer

CivilDate Control::Date() const {
  if (!hwnd_) return date_;
  SYSTEMTIME st = {};
  CivilDate d;
  if (SendMessageW(hwnd_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID) {
    d.year = st.wYear;
    d.month = st.wMonth;
    d.day = st.wDay;
  }
  return d;
}

void Control::SetDate(const CivilDate& date) {
  date_ = date;
  date_set_ = true;
  if (!hwnd_) return;
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(date.year);
  st.wMonth = static_cast<WORD>(date.month);
  st.wDay = static_cast<WORD>(date.day);
  suppress_events_ = true;
  SendMessageW(hwnd_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  suppress_events_ = false;
}

// The limits are stored twice, in the fields used by the methods here and in the spec, so both
// describe the same range.
void Control::SetRange(int low, int high) {
  range_low_ = low;
  range_high_ = high;
  spec_.rangeLow = low;
  spec_.rangeHigh = high;
  if (hwnd_ && spec_.kind == ControlKind::Progress) SendMessageW(hwnd_, PBM_SETRANGE32, low, high);
  if (spin_) SendMessageW(spin_, UDM_SETRANGE32, low, high);
}

int Control::Value() const {
  if (hwnd_ && spec_.kind == ControlKind::Progress) return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0));
  if (spin_) {
    // what the box shows, typed or stepped, within the range
    int v = atoi(Text().c_str());
    return v < range_low_ ? range_low_ : v > range_high_ ? range_high_ : v;
  }
  return value_;
}

void Control::SetValue(int value) {
  value_ = value;
  if (hwnd_ && spec_.kind == ControlKind::Progress) SendMessageW(hwnd_, PBM_SETPOS, value, 0);
  if (spin_) SendMessageW(spin_, UDM_SETPOS32, 0, value);
}

// Zero or less stops the timer. Otherwise the interval is stored, and a running timer is set again
// under the same id, which restarts its countdown. A stopped timer stays stopped; SetPeriod is the
// variant that also starts it.
void Control::SetInterval(int milliseconds) {
  if (milliseconds <= 0) {
    Stop();
    return;
  }
  spec_.interval = milliseconds;
  if (timer_running_ && window_->Hwnd()) SetTimer(window_->Hwnd(), timer_id_, spec_.interval, nullptr);
}

void Control::SetPeriod(int milliseconds) {
  if (milliseconds <= 0) {
    Stop();
    return;
  }
  SetInterval(milliseconds);
  if (!timer_running_) Start();
}

// Without a runtime window this records the wish, and CreateHandle starts the timer later because
// kStopped is clear. Starting a running timer replaces it, since window and id are the same.
void Control::Start() {
  if (spec_.kind != ControlKind::Timer) return;
  timer_running_ = true;
  spec_.options &= ~kStopped;
  if (window_->Hwnd()) SetTimer(window_->Hwnd(), timer_id_, spec_.interval > 0 ? spec_.interval : 1, nullptr);
}

void Control::Stop() {
  if (spec_.kind != ControlKind::Timer) return;
  timer_running_ = false;
  spec_.options |= kStopped;
  if (window_->Hwnd()) KillTimer(window_->Hwnd(), timer_id_);
}

void Control::HandleTimerTick() {
  // KillTimer does not remove a WM_TIMER already in the queue. The flag drops such a late tick
  // after Stop.
  if (timer_running_ && onTimer) onTimer(*this);
}

// ---------------------------------------------------------------- picture

bool Control::SetPicture(const std::string& bytes) {
  if (!bytes.empty()) {
    Gdiplus::Bitmap* bmp = DecodePicture(bytes);
    if (!bmp) return false;
    // The old picture is released once the new one has been decoded, so bytes that cannot be read
    // leave the current picture in place.
    ReleasePicture();
    picture_ = bmp;
  }
  auto* bmp = static_cast<Gdiplus::Bitmap*>(picture_);
  if (!bmp) return false;
  if (spec_.kind == ControlKind::Button && hwnd_) {
    if (picture_hbitmap_) DeleteObject(picture_hbitmap_);
    picture_hbitmap_ = nullptr;
    // A button needs a GDI bitmap. The colour given here is blended behind transparent parts of
    // the image.
    bmp->GetHBITMAP(Gdiplus::Color(255, 240, 240, 240), &picture_hbitmap_);
    LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    // BS_BITMAP shows the image alone, so it is set just for a button without text.
    if (spec_.text.empty()) SetWindowLongW(hwnd_, GWL_STYLE, style | BS_BITMAP);
    SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_hbitmap_));
  }
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
  return true;
}

void Control::PaintPicture(HDC dc, const RECT& rc) {
  HBRUSH bg = back_brush_ ? back_brush_ : GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &rc, bg);
  auto* bmp = static_cast<Gdiplus::Bitmap*>(picture_);
  if (!bmp) return;
  Gdiplus::Graphics g(dc);
  int w = static_cast<int>(bmp->GetWidth()), h = static_cast<int>(bmp->GetHeight());
  if (spec_.options & kStretch) {
    // Fills the whole area, so the proportions of the image may change.
    g.DrawImage(bmp, 0, 0, rc.right - rc.left, rc.bottom - rc.top);
  } else {
    // Width and height are passed on purpose. Without them GDI+ would scale the image by the
    // resolution stored in it instead of drawing one image pixel per screen pixel.
    g.DrawImage(bmp, 0, 0, w, h);
  }
}

// ---------------------------------------------------------------- tabs

int Control::AddTab(const std::string& caption) {
  if (!hwnd_) {
    pending_items_.push_back(caption);
    return static_cast<int>(pending_items_.size()) - 1;
  }
  std::wstring w = Wide(caption);
  TCITEMW ti = {};
  ti.mask = TCIF_TEXT;
  ti.pszText = w.data();
  int n = static_cast<int>(SendMessageW(hwnd_, TCM_GETITEMCOUNT, 0, 0));
  SendMessageW(hwnd_, TCM_INSERTITEMW, n, reinterpret_cast<LPARAM>(&ti));
  pending_items_.push_back(caption);
  return n;
}

int Control::CurrentTab() const {
  // Before a window exists, a box with tabs but no choice counts as showing its first page, index
  // 0. Without tabs the stored index is returned as it is.
  if (!hwnd_) return selected_ < 0 && !pending_items_.empty() ? 0 : selected_;
  return static_cast<int>(SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0));
}

// Selects the tab and then shows or hides the controls whose parent name matches this box.
// TCM_SETCURSEL sends no TCN_SELCHANGE, so onTabChange is not called from here and HandleNotify
// can use this method without looping.
void Control::SetCurrentTab(int index) {
  selected_ = index;
  if (!hwnd_) return;
  SendMessageW(hwnd_, TCM_SETCURSEL, index, 0);
  for (size_t i = 0; i < window_->ControlCount(); ++i) {
    Control& c = window_->ControlAt(i);
    if (c.Spec().parent == spec_.name && c.Spec().page >= 0) c.ShowForTab();
  }
}

// Combines the control's own kHidden option with the state of its tab box. A hidden control stays
// hidden on the current page, and a control whose parent is not a tab box follows kHidden alone.
void Control::ShowForTab() {
  if (!hwnd_) return;
  Control* tab = spec_.parent.empty() ? nullptr : window_->Find(spec_.parent);
  bool show = !(spec_.options & kHidden);
  if (tab && tab->Kind() == ControlKind::TabBox && spec_.page >= 0) show = show && tab->CurrentTab() == spec_.page;
  ShowWindow(hwnd_, show ? SW_SHOWNA : SW_HIDE);
  if (spin_) ShowWindow(spin_, show ? SW_SHOWNA : SW_HIDE);
}

// ---------------------------------------------------------------- status bar, toolbar

void Control::SetPanels(const std::vector<int>& widths) {
  panel_widths_ = widths;
  if (!hwnd_ || widths.empty()) return;
  std::vector<int> edges;
  int x = 0;
  for (int w : widths) {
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
  if (!hwnd_) return index >= 0 && index < static_cast<int>(pending_items_.size()) ? pending_items_[index] : std::string();
  LRESULT len = SendMessageW(hwnd_, SB_GETTEXTLENGTHW, index, 0);
  // The low word of the result is the text length, without the closing null that the next message
  // writes.
  std::wstring buf(LOWORD(len) + 1, L'\0');
  SendMessageW(hwnd_, SB_GETTEXTW, index, reinterpret_cast<LPARAM>(buf.data()));
  buf.resize(wcslen(buf.c_str()));
  return Narrow(buf);
}

void Control::SetPanelText(int index, const std::string& text) {
  if (index < 0) return;
  // Grows the list with empty texts up to the index. With one item, setting panel 3 makes four
  // items, two of them blank.
  if (index >= static_cast<int>(pending_items_.size())) pending_items_.resize(index + 1);
  pending_items_[index] = text;
  if (hwnd_) SendMessageW(hwnd_, SB_SETTEXTW, index, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

// Separators count as buttons, both in the item list and in the toolbar.
int Control::ToolButtonCount() const {
  if (!hwnd_) return static_cast<int>(pending_items_.size());
  return static_cast<int>(SendMessageW(hwnd_, TB_BUTTONCOUNT, 0, 0));
}

// ---------------------------------------------------------------- notifications

void Control::HandleCommand(int code) {
  // A custom control gets its codes directly, even while suppress_events_ is set.
  if (custom_) {
    custom_->OnCommand(code);
    return;
  }
  if (suppress_events_) return;
  switch (spec_.kind) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::OptionBox:
      if (code == BN_CLICKED) {
        // The stored state is refreshed before the handlers run. onClick comes first, then
        // onChange for check and option boxes.
        if (spec_.kind != ControlKind::Button) checked_ = Checked();
        if (onClick) onClick(*this);
        if (spec_.kind != ControlKind::Button && onChange) onChange(*this);
      } else if (code == BN_DOUBLECLICKED && onDoubleClick) {
        onDoubleClick(*this);
      }
      break;
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      if (code == STN_CLICKED && onClick) onClick(*this);
      if (code == STN_DBLCLK && onDoubleClick) onDoubleClick(*this);
      break;
    case ControlKind::Edit:
      if (code == EN_CHANGE && onChange) onChange(*this);
      if (code == EN_SETFOCUS && onFocus) onFocus(*this);
      if (code == EN_KILLFOCUS && onBlur) onBlur(*this);
      break;
    case ControlKind::Combo:
      if (code == CBN_SELCHANGE && onSelect) onSelect(*this);
      if (code == CBN_EDITCHANGE) {
        if (onEdited) onEdited(*this);
        if (onChange) onChange(*this);
      }
      if (code == CBN_SETFOCUS && onFocus) onFocus(*this);
      if (code == CBN_KILLFOCUS && onBlur) onBlur(*this);
      break;
    case ControlKind::ListBox:
      if (code == LBN_SELCHANGE && onSelect) onSelect(*this);
      if (code == LBN_DBLCLK && onDoubleClick) onDoubleClick(*this);
      break;
    default:
      break;
  }
}

// An empty result means the control has no answer of its own for the notification. Custom controls
// decide for themselves and bypass the suppression flag.
std::optional<LRESULT> Control::HandleNotify(NMHDR* header) {
  if (custom_) return custom_->OnNotify(header);
  if (suppress_events_) return std::nullopt;
  switch (spec_.kind) {
    case ControlKind::DateBox:
      if (header->code == DTN_DATETIMECHANGE && onChange) onChange(*this);
      break;
    case ControlKind::TabBox:
      if (header->code == TCN_SELCHANGE) {
        int t = CurrentTab();
        // The native control has already switched. The call is needed to store the index and swap
        // the page's controls, and it is done before the handlers run so that they see the new
        // page.
        SetCurrentTab(t);
        if (onTabChange) onTabChange(*this, t);
        if (onChange) onChange(*this);
      }
      break;
    case ControlKind::CheckedListBox:
      if (header->code == LVN_ITEMCHANGED) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
        if ((nm->uChanged & LVIF_STATE) && nm->iItem >= 0) {
          // The check box state sits in bits 12 to 15 as an image number: 1 is empty, 2 is ticked.
          // Ticking a row goes from 0x1000 to 0x2000, and 0x2000 >> 12 is 2, so onItemCheck
          // receives true.
          UINT old_check = nm->uOldState & LVIS_STATEIMAGEMASK;
          UINT new_check = nm->uNewState & LVIS_STATEIMAGEMASK;
          // state image 0 is "no box yet" when the item is inserted
          if (old_check != new_check && old_check != 0 && onItemCheck)
            onItemCheck(*this, nm->iItem, (new_check >> 12) == 2);
          // Moving the selection reports one row losing it and another gaining it. Testing for the
          // gain raises onSelect once.
          if (!(nm->uOldState & LVIS_SELECTED) && (nm->uNewState & LVIS_SELECTED) && onSelect) onSelect(*this);
        }
      } else if (header->code == NM_DBLCLK && onDoubleClick) {
        onDoubleClick(*this);
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Sees messages for the control and for the inner edit window of a combo box, so hwnd may differ
// from hwnd_. Unless handled is set, the return value is ignored and ControlSubclass passes the
// message on.
LRESULT Control::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  // Containers (picture box, group box, tab box) hand their children's notifications on.
  if (hwnd == hwnd_ && IsForwarded(msg) && window_->Hwnd() && (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lp)->hwndFrom != hwnd_)) {
    bool from_child = false;
    // For these messages lParam is the window of the sending child. It is null when a command
    // comes from a menu or accelerator, and such commands are not passed on.
    if (msg == WM_COMMAND || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC)) from_child = lp != 0 && reinterpret_cast<HWND>(lp) != hwnd_;
    else if (msg == WM_NOTIFY) from_child = true;
    else if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM) from_child = wp != 0;
    else if (msg == WM_HSCROLL || msg == WM_VSCROLL) from_child = lp != 0;
    // A combo box gets messages from its own edit and list parts. It must process those itself, so
    // they are not forwarded.
    if (from_child && spec_.kind != ControlKind::Combo) {
      *handled = true;
      return SendMessageW(window_->Hwnd(), msg, wp, lp);
    }
  }
  switch (msg) {
    case WM_KEYDOWN:
      // The handler returns true to swallow the key; otherwise onEnter and the control's usual
      // handling still get it.
      if (onKeyDown && onKeyDown(*this, static_cast<int>(wp))) {
        *handled = true;
        return 0;
      }
      if (wp == VK_RETURN && onEnter) {
        bool single = !(spec_.kind == ControlKind::Edit && (spec_.options & kMultiLine));
        if (single) {
          // While the list is open, Enter belongs to the combo box, which accepts the choice and
          // closes the list.
          if (spec_.kind == ControlKind::Combo && SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0)) break;
          onEnter(*this);
          *handled = true;
          return 0;
        }
      }
      break;
    case WM_CHAR:
      // Codes below 32 are control characters such as Backspace and Ctrl+V, which must get through
      // the filter.
      if (spec_.kind == ControlKind::Edit && (spec_.options & kDecimal) && wp >= 32) {
        // a decimal number: digits, one point, a minus sign in front
        std::wstring now(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
        // The reported length can be larger than the real one, so the buffer is cut to the number
        // of characters actually copied.
        now.resize(static_cast<size_t>(GetWindowTextW(hwnd_, now.data(), static_cast<int>(now.size()))));
        DWORD from = 0, to = 0;
        SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        // When the whole text is selected, the typed character replaces it, so an existing point
        // or minus sign no longer counts. With "-1.5" a second point is refused, but with all of
        // "-1.5" selected it is accepted.
        bool replacing_all = from == 0 && to >= now.size();
        bool ok = (wp >= L'0' && wp <= L'9') ||
                  (wp == L'.' && (replacing_all || now.find(L'.') == std::wstring::npos)) ||
                  (wp == L'-' && from == 0 && (replacing_all || now.find(L'-') == std::wstring::npos));
        if (!ok) {
          MessageBeep(MB_OK);
          *handled = true;
          return 0;
        }
      }
      // the Enter and Escape that a single-line edit box would beep at
      if ((wp == L'\r' && onEnter) || (wp == 27 && onKeyDown)) {
        bool single = !(spec_.kind == ControlKind::Edit && (spec_.options & kMultiLine));
        if (single) {
          *handled = true;
          return 0;
        }
      }
      break;
    case WM_MOUSEWHEEL:
      if (onWheel) {
        int delta = GET_WHEEL_DELTA_WPARAM(wp);
        // One notch is 120, so 240 gives 2 steps. Fine wheels send less: 30 would divide to 0 and
        // is raised to one step in its direction.
        int step = delta / WHEEL_DELTA;
        if (step == 0 && delta != 0) step = delta > 0 ? 1 : -1;
        if (step != 0) onWheel(*this, step);
        *handled = true;
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if ((spec_.kind == ControlKind::Edit || spec_.kind == ControlKind::Combo) && onDoubleClick) {
        // The usual handling runs first, so the double-clicked word is already selected when the
        // handler looks at the box.
        LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        onDoubleClick(*this);
        *handled = true;
        return r;
      }
      if (spec_.kind == ControlKind::Picture && onDoubleClick) {
        onDoubleClick(*this);
        *handled = true;
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      // A double click on a picture produces two button releases, so onClick runs before and after
      // onDoubleClick.
      if (spec_.kind == ControlKind::Picture && onClick) {
        onClick(*this);
        *handled = true;
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // Edit and combo boxes report focus through notification codes in HandleCommand. Leaving
      // them out here, and for WM_KILLFOCUS below, avoids raising the event twice.
      if (spec_.kind != ControlKind::Edit && spec_.kind != ControlKind::Combo && onFocus) onFocus(*this);
      break;
    case WM_KILLFOCUS:
      if (spec_.kind != ControlKind::Edit && spec_.kind != ControlKind::Combo && onBlur) onBlur(*this);
      break;
    case WM_ERASEBKGND:
      // The group box fills its own area with its colour or the button face, since the native
      // frame does not paint its inside.
      if (spec_.kind == ControlKind::GroupBox) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH b = back_brush_ ? back_brush_ : GetSysColorBrush(COLOR_BTNFACE);
        FillRect(reinterpret_cast<HDC>(wp), &rc, b);
        *handled = true;
        return 1;
      }
      if (DrawsParentBackground()) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Has the parent draw its background into this control's device context, which makes the
        // label or box look transparent.
        DrawThemeParentBackground(hwnd, reinterpret_cast<HDC>(wp), &rc);
        *handled = true;
        return 1;
      }
      break;
    case WM_SETCURSOR:
      if (WaitCursorShown()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        *handled = true;
        // TRUE ends the cursor handling, so the window's usual cursor is not put back.
        return TRUE;
      }
      break;
  }
  return 0;
}

}  // namespace kelvra::rt
