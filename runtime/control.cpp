// The standard controls of runtime windows: making and forgetting the window, and the
// properties every kind has (text, place, visibility, font, colours, date, value, timer,
// picture). What a kind does differently is looked up in the kind table (control_kinds.h).
#include "runtime/control.h"

#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>
#include <objidl.h>
#include <uxtheme.h>

#include <cstdlib>
#include <string>

#include "runtime/control_kinds.h"
#include "runtime/picture.h"
#include "runtime/window.h"

namespace kelvra::rt {
namespace {

// Created once and shared by all controls that have no font of their own, so no control may delete
// it; ownFont_ tells the two cases apart.
HFONT DefaultFont() {
  static HFONT font = [] {
    LOGFONTW lf = {};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy(lf.lfFaceName, L"\u5b8b\u4f53");  // 宋体
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

}  // namespace

// The measurements are thrown away. What remains is the default font, created by this call if need
// be and already realised by GDI for the measuring.
void PrepareControlFont() {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, DefaultFont());
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  SIZE size;
  GetTextExtentPoint32W(dc, L"\u59d3\u540d", 2, &size);  // 姓名
  SelectObject(dc, old);
  DeleteDC(dc);
}

Control::Control(Window* window, ControlSpec spec) : window_(window), spec_(std::move(spec)) {
  pendingItems_ = spec_.items;
  checked_ = (spec_.options & kChecked) != 0;
  rangeLow_ = spec_.rangeLow;
  rangeHigh_ = spec_.rangeHigh;
  timerRunning_ = false;
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  if (kind.prepare) kind.prepare(*this);
  // Sized after prepare has run, so that the ticks match the items as that hook leaves them.
  if (kind.itemTicks) itemChecks_.assign(pendingItems_.size(), false);
}

Control::~Control() {
  ReleasePicture();
  if (ownFont_ && font_) DeleteObject(font_);
  if (backBrush_) DeleteObject(backBrush_);
}

void Control::ReleasePicture() {
  // The cast gives delete the real type, so that the Bitmap destructor runs. Clearing both
  // pointers makes a second call harmless.
  delete static_cast<Gdiplus::Bitmap*>(picture_);
  picture_ = nullptr;
  if (pictureBitmap_) DeleteObject(pictureBitmap_);
  pictureBitmap_ = nullptr;
}

void Control::CreateHandle(HWND parent, int id) {
  id_ = id;
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  // Such a kind builds its window entirely by itself; none of the steps below, such as the
  // subclass or the font, are done for it here.
  if (kind.createOwn) {
    kind.createOwn(*this, parent, id);
    return;
  }
  const uint32_t o = spec_.options;
  DWORD style = WS_CHILD | ((o & kHidden) ? 0 : WS_VISIBLE) | ((o & kDisabled) ? WS_DISABLED : 0);
  DWORD ex = kind.exStyle;
  style |= kind.style;
  if (kind.optionStyles) kind.optionStyles(spec_, style, ex);
  std::wstring text = Wide(spec_.text);
  // The height passed for a kind with a drop-down list includes the list, so a control 20 high
  // with a dropDownHeight of 100 is created 120 high. Move adds the same amount.
  hwnd_ = CreateWindowExW(ex, kind.windowClass, text.c_str(), style, spec_.x, spec_.y, spec_.width,
                          spec_.height + kind.dropDownHeight, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return;
  SetWindowSubclass(hwnd_, ControlSubclass, kControlSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ApplyFont();
  // Stays on while the window is being filled and shown, as it does around the message in SetDate,
  // and has to be off again at the end.
  suppressEvents_ = true;
  if (kind.setUp) kind.setUp(*this, parent);
  if (!(o & kHidden) && spec_.page >= 0) ShowForTab();
  suppressEvents_ = false;
}

// Saves the state and drops the handles without destroying a window. It has to run while the
// windows still answer messages, since both keep and the spin position are read from them; the
// handles are cleared last for that reason.
void Control::ForgetHandle() {
  if (custom_ && hwnd_) custom_->Destroyed();
  // keep what the window showed, for the next load
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  if (hwnd_ && kind.keep) kind.keep(*this);
  // a running timer runs again at the next load (its kStopped option is clear)
  if (spin_) value_ = static_cast<int>(SendMessageW(spin_, UDM_GETPOS32, 0, 0));
  hwnd_ = nullptr;
  editChild_ = nullptr;
  spin_ = nullptr;
}

void Control::ApplyFont() {
  if (!hwnd_) return;
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : DefaultFont()), TRUE);
}

void Control::SetFont(const std::string& face, int points, bool bold) {
  // An empty face or a size of zero or less keeps the earlier choice, while bold is replaced on
  // each call.
  if (!face.empty()) fontFace_ = face;
  if (points > 0) fontPoints_ = points;
  fontBold_ = bold;
  LOGFONTW lf = {};
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  // Converts points to pixels: 9 points at 96 dpi give 9 * 96 / 72 = 12, so the height is -12, the
  // same as the default font's.
  lf.lfHeight = -MulDiv(fontPoints_ > 0 ? fontPoints_ : 9, dpi, 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::wstring f = Wide(fontFace_.empty() ? std::string("\xCB\xCE\xCC\xE5") : fontFace_);  // 宋体
  // Copies at most 31 characters; the zeroed structure supplies the terminator.
  wcsncpy(lf.lfFaceName, f.c_str(), LF_FACESIZE - 1);
  HFONT nf = CreateFontIndirectW(&lf);
  if (!nf) return;
  // The old font is deleted only after ApplyFont has given the control the new one, and only if
  // this control owned it.
  HFONT old = ownFont_ ? font_ : nullptr;
  font_ = nf;
  ownFont_ = true;
  ApplyFont();
  if (old) DeleteObject(old);
}

void Control::SetColors(COLORREF text, COLORREF background) {
  textColor_ = text;
  backColor_ = background;
  if (backBrush_) DeleteObject(backBrush_);
  // CLR_INVALID stands for no colour of its own, and then there is no brush either.
  backBrush_ = background != CLR_INVALID ? CreateSolidBrush(background) : nullptr;
  if (hwnd_) {
    const ControlKindInfo& kind = KindInfo(spec_.kind);
    if (kind.colors) kind.colors(*this, text, background);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

// For a page-behind kind this holds only while it has no background colour of its own and its
// named parent is found and has pages.
bool Control::DrawsParentBackground() const {
  const Background background = KindInfo(spec_.kind).background;
  if (background == Background::kParentAlways) return true;
  // a label, check or option box on a tab page shows the page behind it
  if (background != Background::kPageBehind || backColor_ != CLR_INVALID || spec_.parent.empty())
    return false;
  Control* p = window_->Find(spec_.parent);
  return p && KindInfo(p->Kind()).pages;
}

// Sets up the device context and returns the brush for the control's background. Null means that
// no colour is set and nothing was changed.
HBRUSH Control::HandleColor(HDC dc) {
  if (DrawsParentBackground()) {
    if (KindInfo(spec_.kind).background != Background::kParentAlways && hwnd_) {
      RECT rc;
      GetClientRect(hwnd_, &rc);
      // The page is painted here first; the hollow brush returned below then leaves it in place.
      DrawThemeParentBackground(hwnd_, dc, &rc);
    }
    SetBkMode(dc, TRANSPARENT);
    if (textColor_ != CLR_INVALID) SetTextColor(dc, textColor_);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  if (textColor_ == CLR_INVALID && !backBrush_) return nullptr;
  if (textColor_ != CLR_INVALID) SetTextColor(dc, textColor_);
  if (backBrush_) {
    SetBkColor(dc, backColor_);
    return backBrush_;
  }
  // text colour only: keep the usual background
  if (KindInfo(spec_.kind).windowBackground && !(spec_.options & kReadOnly)) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return GetSysColorBrush(COLOR_BTNFACE);
}

std::string Control::Text() const {
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  if (kind.text) return kind.text(*this);
  return hwnd_ ? WindowTextOf(hwnd_) : spec_.text;
}

void Control::SetText(const std::string& text) {
  // The spec keeps the text in every case, so that a window created later starts with it.
  spec_.text = text;
  if (!hwnd_) return;
  const ControlKindInfo& kind = KindInfo(spec_.kind);
  if (kind.setText)
    kind.setText(*this, text);
  else
    SetWindowTextW(hwnd_, Wide(text).c_str());
}

void Control::Move(int x, int y, int width, int height) {
  spec_.x = x;
  spec_.y = y;
  spec_.width = width < 0 ? 0 : width;
  spec_.height = height < 0 ? 0 : height;
  if (!hwnd_) return;
  int h = spec_.height + KindInfo(spec_.kind).dropDownHeight;
  SetWindowPos(hwnd_, nullptr, x, y, spec_.width, h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (spin_)
    SendMessageW(spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);  // follows the box
}

bool Control::Visible() const {
  if (KindInfo(spec_.kind).timer) return false;
  if (!hwnd_) return !(spec_.options & kHidden);
  // Reads the control's own style bit, so a control on a hidden parent still counts as visible.
  return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::SetVisible(bool visible) {
  if (visible)
    spec_.options &= ~kHidden;
  else
    spec_.options |= kHidden;
  if (!hwnd_) return;
  // On a tab page, ShowForTab takes over instead of a plain show.
  if (visible && spec_.page >= 0) {
    ShowForTab();
    return;
  }
  ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  if (spin_) ShowWindow(spin_, visible ? SW_SHOWNA : SW_HIDE);
}

bool Control::Enabled() const {
  if (KindInfo(spec_.kind).timer) return timerRunning_;
  if (!hwnd_) return !(spec_.options & kDisabled);
  return IsWindowEnabled(hwnd_) != 0;
}

void Control::SetEnabled(bool enabled) {
  if (KindInfo(spec_.kind).timer) {
    enabled ? Start() : Stop();
    return;
  }
  if (enabled)
    spec_.options &= ~kDisabled;
  else
    spec_.options |= kDisabled;
  if (hwnd_) EnableWindow(hwnd_, enabled);
  if (spin_) EnableWindow(spin_, enabled);
}

void Control::SetReadOnly(bool readOnly) {
  if (!KindInfo(spec_.kind).editBox) return;
  if (readOnly)
    spec_.options |= kReadOnly;
  else
    spec_.options &= ~kReadOnly;
  if (hwnd_) {
    SendMessageW(hwnd_, EM_SETREADONLY, readOnly, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

void Control::Focus() {
  if (hwnd_) SetFocus(editChild_ ? editChild_ : hwnd_);
}

void Control::BringToFront() {
  if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Control::HasFocus() const {
  HWND f = GetFocus();
  return f && (f == hwnd_ || f == editChild_ || (hwnd_ && IsChild(hwnd_, f)));
}

// ---------------------------------------------------------------- date, progress, timer

CivilDate Control::Date() const {
  if (!hwnd_) return date_;
  SYSTEMTIME st = {};
  CivilDate d;
  // If the picker holds no date, the default CivilDate is returned and not the stored one.
  if (SendMessageW(hwnd_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID) {
    d.year = st.wYear;
    d.month = st.wMonth;
    d.day = st.wDay;
  }
  return d;
}

void Control::SetDate(const CivilDate& date) {
  date_ = date;
  // Without a window the date is just stored, and Date returns it from there.
  dateSet_ = true;
  if (!hwnd_) return;
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(date.year);
  st.wMonth = static_cast<WORD>(date.month);
  st.wDay = static_cast<WORD>(date.day);
  suppressEvents_ = true;
  SendMessageW(hwnd_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  suppressEvents_ = false;
}

void Control::SetRange(int low, int high) {
  rangeLow_ = low;
  rangeHigh_ = high;
  spec_.rangeLow = low;
  spec_.rangeHigh = high;
  const ValueMessages* shown = KindInfo(spec_.kind).value;
  if (hwnd_ && shown) SendMessageW(hwnd_, shown->setRange, low, high);
  if (spin_) SendMessageW(spin_, UDM_SETRANGE32, low, high);
}

int Control::Value() const {
  const ValueMessages* shown = KindInfo(spec_.kind).value;
  if (hwnd_ && shown) return static_cast<int>(SendMessageW(hwnd_, shown->getValue, 0, 0));
  if (spin_) {
    // what the box shows, typed or stepped, within the range
    int v = atoi(Text().c_str());
    return v < rangeLow_ ? rangeLow_ : v > rangeHigh_ ? rangeHigh_ : v;
  }
  return value_;
}

void Control::SetValue(int value) {
  value_ = value;
  const ValueMessages* shown = KindInfo(spec_.kind).value;
  if (hwnd_ && shown) SendMessageW(hwnd_, shown->setValue, value, 0);
  if (spin_) SendMessageW(spin_, UDM_SETPOS32, 0, value);
}

void Control::SetInterval(int milliseconds) {
  if (milliseconds <= 0) {
    Stop();
    return;
  }
  spec_.interval = milliseconds;
  // Setting a timer with the same id replaces the running one, so the new interval counts from
  // now. A stopped timer just remembers it for Start.
  if (timerRunning_ && window_->Hwnd())
    SetTimer(window_->Hwnd(), timerId_, spec_.interval, nullptr);
}

void Control::SetPeriod(int milliseconds) {
  if (milliseconds <= 0) {
    Stop();
    return;
  }
  SetInterval(milliseconds);
  if (!timerRunning_) Start();
}

void Control::Start() {
  if (!KindInfo(spec_.kind).timer) return;
  timerRunning_ = true;
  spec_.options &= ~kStopped;
  // An interval of zero or less is passed on as 1. Before the window exists only the state is
  // recorded.
  if (window_->Hwnd())
    SetTimer(window_->Hwnd(), timerId_, spec_.interval > 0 ? spec_.interval : 1, nullptr);
}

void Control::Stop() {
  if (!KindInfo(spec_.kind).timer) return;
  timerRunning_ = false;
  spec_.options |= kStopped;
  if (window_->Hwnd()) KillTimer(window_->Hwnd(), timerId_);
}

void Control::HandleTimerTick() {
  // KillTimer does not remove a tick already in the message queue, so one that arrives after Stop
  // is dropped here.
  if (timerRunning_ && onTimer) onTimer(*this);
}

// ---------------------------------------------------------------- picture

bool Control::SetPicture(const std::string& bytes) {
  // Empty bytes mean the picture already held, which is applied to the window again. New bytes are
  // decoded before the old picture is released, so a failure leaves the old one in place.
  if (!bytes.empty()) {
    Gdiplus::Bitmap* bmp = DecodePicture(bytes);
    if (!bmp) return false;
    ReleasePicture();
    picture_ = bmp;
  }
  auto* bmp = static_cast<Gdiplus::Bitmap*>(picture_);
  if (!bmp) return false;
  if (KindInfo(spec_.kind).buttonPicture && hwnd_) {
    if (pictureBitmap_) DeleteObject(pictureBitmap_);
    pictureBitmap_ = nullptr;
    bmp->GetHBITMAP(Gdiplus::Color(255, 240, 240, 240), &pictureBitmap_);
    LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    // The bitmap style is added only for a button without text.
    if (spec_.text.empty()) SetWindowLongW(hwnd_, GWL_STYLE, style | BS_BITMAP);
    SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(pictureBitmap_));
  }
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
  return true;
}

void Control::PaintPicture(HDC dc, const RECT& rc) {
  HBRUSH bg = backBrush_ ? backBrush_ : GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &rc, bg);
  auto* bmp = static_cast<Gdiplus::Bitmap*>(picture_);
  if (!bmp) return;
  Gdiplus::Graphics g(dc);
  int w = static_cast<int>(bmp->GetWidth()), h = static_cast<int>(bmp->GetHeight());
  if (spec_.options & kStretch) {
    g.DrawImage(bmp, 0, 0, rc.right - rc.left, rc.bottom - rc.top);
  } else {
    // Passing the pixel size draws the picture one to one; without it GDI+ would scale by the
    // resolution stored in the picture. With kStretch it fills the rectangle and its proportions
    // may change.
    g.DrawImage(bmp, 0, 0, w, h);
  }
}

}  // namespace kelvra::rt
