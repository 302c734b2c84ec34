/*
 * Edits one line of text in a control that has no window of its own. The text is kept as bytes in
 * which a byte from 0x80 up starts a two-byte character, while caret and anchor count characters.
 * Mouse messages turn the cursor position into a caret position; characters and key commands go
 * through HandleEditKey to the insert and delete methods, which finish in MoveEditCaret to
 * measure, scroll and repaint. Painting and caret placement share textExtent, lineHeight,
 * scrollOffset and caretX, so a change of text must be followed by MeasureEditText before they are
 * used again.
 */
#include "skin/controls/edit_box.h"

#include <algorithm>
#include <map>

#include "runtime/clipboard.h"

namespace kelvra {

namespace {
// Tolerance for comparing float pixel positions, so that rounding does not count as a move.
constexpr double kEps = 1e-7;
constexpr int32_t kBlinkInterval = 500;

// Has a meaning only at the start of a character: the second byte of a pair may be from 0x80 up as
// well.
bool Lead(unsigned char b) { return b >= 0x80; }

// Byte offsets (0-based) of every character start, plus the byte length at the end.
std::vector<size_t> CharStarts(const std::string& t) {
  std::vector<size_t> s;
  size_t i = 0;
  while (i < t.size()) {
    s.push_back(i);
    // A two-byte character between "A" and "B" gives 0, 1, 3, 4. A first byte with nothing after
    // it counts as a character of one byte, so the walk stays inside the text.
    i += (Lead(static_cast<unsigned char>(t[i])) && i + 1 < t.size()) ? 2 : 1;
  }
  s.push_back(t.size());
  return s;
}

// Owns none of its three pointers; SkinEditBox::Measurer fills them in again before handing the
// object out.
class GdiplusEditMeasurer : public EditMeasurer {
 public:
  GpGraphics* graphics = nullptr;
  GpFont* font = nullptr;
  GpStringFormat* format = nullptr;

  bool MeasureString(const std::wstring& s, RectF& bounds) override {
    if (!graphics || !font) return false;
    Gdiplus::RectF layout(0, 0, 0, 0), out;
    if (gp::GdipMeasureString(graphics, s.c_str(), static_cast<INT>(s.size()), font, &layout,
                              format, &out, nullptr, nullptr) != GpOk) {
      return false;
    }
    bounds = RectF{out.X, out.Y, out.Width, out.Height};
    return true;
  }
  // The range counts wide characters of s. It is set on the format object, measured into a region,
  // and the region's bounding box is the result.
  bool MeasureRange(const std::wstring& s, const RectF& layout, int32_t first, int32_t length,
                    RectF& bounds) override {
    if (!graphics || !font || !format) return false;
    Gdiplus::CharacterRange range(first, length);
    if (gp::GdipSetStringFormatMeasurableCharacterRanges(format, 1, &range) != GpOk) return false;
    Gdiplus::GpRegion* region = nullptr;
    gp::GdipCreateRegion(&region);
    Gdiplus::RectF lay(layout.x, layout.y, layout.width, layout.height);
    GpStatus st = gp::GdipMeasureCharacterRanges(graphics, s.c_str(), static_cast<INT>(s.size()),
                                                 font, lay, format, 1, &region);
    Gdiplus::RectF b;
    if (st == GpOk) gp::GdipGetRegionBounds(region, graphics, &b);
    // Freed before the status is tested, so a failed measurement does not leak the region.
    gp::GdipDeleteRegion(region);
    if (st != GpOk) return false;
    bounds = RectF{b.X, b.Y, b.Width, b.Height};
    return true;
  }
  float FontHeight() override {
    float h = 0;
    if (font) gp::GdipGetFontHeight(font, graphics, &h);
    return h;
  }
};
}  // namespace

// ---- character model ----

int32_t CountDoubleByteChars(const std::string& t) {
  int32_t n = 0;
  for (size_t i = 0; i < t.size();) {
    if (Lead(static_cast<unsigned char>(t[i]))) {
      ++n;
      i += 2;
    } else {
      ++i;
    }
  }
  return n;
}

// The list has one entry more than there are characters, for the end; an empty text gives 1 - 1 =
// 0.
int32_t EditCharCount(const std::string& t) {
  return static_cast<int32_t>(CharStarts(t).size()) - 1;
}

// The result is 1-based and 0 means no such character. The position after the last character also
// gives 0, so callers must treat the end of the text separately. With "A", a two-byte character
// and "B", k = 2 gives 4.
int32_t CharToBytePos(const std::string& t, int32_t k) {
  std::vector<size_t> s = CharStarts(t);
  if (k < 0 || k >= static_cast<int32_t>(s.size()) - 1) return 0;
  return static_cast<int32_t>(s[static_cast<size_t>(k)]) + 1;
}

// The two positions may come in either order and are clamped to the text. For "A", a two-byte
// character and "B", positions 3 and 1 give the last three bytes with start 2 and end 5, where end
// is one past the slice. Equal positions return early and leave start and end untouched.
std::string EditTextSlice(const std::string& t, int32_t a, int32_t b, int32_t* start,
                          int32_t* end) {
  if (a == b) return std::string();
  std::vector<size_t> s = CharStarts(t);
  const int32_t n = static_cast<int32_t>(s.size()) - 1;
  int32_t lo = std::clamp(std::min(a, b), 0, n), hi = std::clamp(std::max(a, b), 0, n);
  const size_t bs = s[static_cast<size_t>(lo)], be = s[static_cast<size_t>(hi)];
  if (start) *start = static_cast<int32_t>(bs) + 1;
  if (end) *end = static_cast<int32_t>(be) + 1;
  return t.substr(bs, be - bs);
}

// Keeps the largest character boundary within the limit: two two-byte characters cut to 3 bytes
// leave 2.
std::string CutToWholeChars(const std::string& t, size_t maxBytes) {
  if (t.size() <= maxBytes) return t;
  std::vector<size_t> s = CharStarts(t);
  size_t keep = 0;
  for (size_t v : s) {
    if (v <= maxBytes) keep = v;
  }
  return t.substr(0, keep);
}

// Returned by reference, so a caller can put its own functions in place; ResetEditBoxClipboard
// brings back the system clipboard.
EditClipboard& EditBoxClipboard() {
  static EditClipboard c = [] {
    EditClipboard d;
    d.get = [](HWND h) { return rt::GetClipboardText(h); };
    d.set = [](HWND h, const std::string& s) { return rt::SetClipboardText(h, s); };
    return d;
  }();
  return c;
}

void ResetEditBoxClipboard() {
  EditBoxClipboard().get = [](HWND h) { return rt::GetClipboardText(h); };
  EditBoxClipboard().set = [](HWND h, const std::string& s) { return rt::SetClipboardText(h, s); };
}

// The first byte of a two-byte character waits here for its second one. It is kept per kit, not
// per box, and a new entry starts at 0, which means nothing is waiting.
uint8_t& PendingLeadByte(SkinKit& kit) {
  static std::map<SkinKit*, uint8_t> pending;
  return pending[&kit];
}

// ---- object ----

SkinEditBox::SkinEditBox(SkinKit& kit) : SkinControl(kit) {}

SkinEditBox::~SkinEditBox() = default;

// Text, look, selection and scroll state are carried over. The control id, window index and
// blinking state are not.
std::unique_ptr<SkinControl> SkinEditBox::Copy() const {
  auto p = std::make_unique<SkinEditBox>(Kit());
  p->disabled = disabled;
  p->tooltip = tooltip;
  p->cursor = cursor;
  p->tag = tag;
  p->rect = rect;
  p->lastMessage = lastMessage;
  p->font = font;
  p->backColour = backColour;
  p->frameStyle = frameStyle;
  p->inputMode = inputMode;
  p->maskChar = maskChar;
  p->maxLength = maxLength;
  p->stringFormat = stringFormat->CopyStringFormat();
  p->caretX = caretX;
  p->textTop = textTop;
  p->lineHeight = lineHeight;
  p->text = text;
  p->doubleByteCount = doubleByteCount;
  p->caretPen = caretPen;
  p->textBrush = textBrush;
  p->textArea = textArea;
  p->textExtent = textExtent;
  p->scrollOffset = scrollOffset;
  p->anchor = anchor;
  p->caret = caret;
  p->selectedText = selectedText;
  p->paintHandler = paintHandler;
  return p;
}

HWND SkinEditBox::WindowHandle(int32_t w) const {
  WindowRecord* rec = Kit().Window(w);
  return rec ? rec->hwnd : nullptr;
}

// An override takes precedence. Otherwise the box's own measurer is made on first use and pointed
// at the current back buffer, font and format on each call, since these can change between calls.
EditMeasurer* SkinEditBox::Measurer(int32_t w) {
  if (measurerOverride_) return measurerOverride_;
  if (!gdiMeasurer_) gdiMeasurer_ = std::make_unique<GdiplusEditMeasurer>();
  auto* m = static_cast<GdiplusEditMeasurer*>(gdiMeasurer_.get());
  m->graphics = BackBuffer(Kit(), w);
  m->font = font;
  m->format = stringFormat->GetFormatHandle();
  return m;
}

// Applied before measuring text and before drawing it, so that measured positions agree with the
// drawn characters.
void SkinEditBox::SetSingleLineFormat() {
  stringFormat->SetFormatFlags(4096 | 2048);
  stringFormat->SetFormatAlign(0);
  stringFormat->SetFormatTrimming(0);
  stringFormat->SetFormatHotkeyPrefix(0);
}

// A password shows one mask per byte, so a two-byte character appears as two masks.
// MeasureCharRange relies on this.
std::wstring SkinEditBox::DisplayText() const {
  if (inputMode != EditPassword) return AnsiToWide(text);
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) shown += maskChar;
  return AnsiToWide(shown);
}

// The position after the last character is out of range here, which is why PlaceCaretAfter
// measures the character before it instead. The result lacks the text area's left edge and the
// scroll offset; callers add both.
bool SkinEditBox::MeasureCharRange(int32_t w, int32_t first, int32_t length, RectF& bounds) {
  const int32_t n = CharCount();
  if (first < 0 || first >= n || length < 0 || first + length > n) return false;
  // Positions count characters; the measured string may hold the mask, one per byte, so the
  // range is taken over the bytes the characters occupy.
  int32_t uf = first, ul = length;
  if (inputMode == EditPassword) {
    // With "*" as mask and "A", a two-byte character and "B" as text, character 1 covers bytes 1
    // to 3 and so becomes start 1, length 2 in the masked string.
    const int32_t per = static_cast<int32_t>(AnsiToWide(maskChar).size());
    std::vector<size_t> s = CharStarts(text);
    const size_t b0 = s[static_cast<size_t>(first)], b1 = s[static_cast<size_t>(first + length)];
    uf = static_cast<int32_t>(b0) * per;
    ul = static_cast<int32_t>(b1 - b0) * per;
    if (per == 0) return false;
  }
  return Measurer(w)->MeasureRange(DisplayText(), textExtent, uf, ul, bounds);
}

void SkinEditBox::ReleaseGdiObjects() {
  ReleaseControlFont(Kit(), font);
  if (caretPen) gp::GdipDeletePen(caretPen);
  if (textBrush) gp::GdipDeleteBrush(textBrush);
  caretPen = nullptr;
  textBrush = nullptr;
}

// ---- creation and properties ----

int32_t SkinEditBox::CreateEditBox(HWND window, const std::string& newText, int32_t x, int32_t y,
                                   int32_t width, int32_t height, std::optional<int32_t> multi,
                                   std::optional<int32_t> mode, std::optional<std::string> mask,
                                   std::optional<uint32_t> colour,
                                   std::optional<uint32_t> back,
                                   std::optional<std::string> family,
                                   std::optional<int32_t> size, std::optional<int32_t> style,
                                   std::optional<uint32_t> frame,
                                   std::optional<int32_t> visible) {
  SkinKit& kit = Kit();
  font = MakeControlFont(kit, FontChoice{family, size, style});
  stringFormat->CreateTypographicFormat();
  stringFormat->SetFormatFlags(multi.value_or(0) ? 0 : 4096);
  stringFormat->SetFormatTrimming(0);
  stringFormat->SetFormatAlign(0);
  if (caretPen) gp::GdipDeletePen(caretPen);
  if (textBrush) gp::GdipDeleteBrush(textBrush);
  caretPen = MakePen(ColorToArgb(0, 255), 1.0f);
  textBrush = MakeSolidBrush(colour.value_or(ColorToArgb(0, 230)));
  text = newText;
  ClampToMaxLength();
  backColour = back.value_or(ColorToArgb(0xFFFFFF, 160));
  frameStyle = frame.value_or(1);
  inputMode = mode.value_or(0);
  maskChar = mask.value_or("*");
  RectF r;
  MakeRectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
            static_cast<float>(height), r);
  textArea = r;
  // Leaves 2 pixels on each side: a box at (10, 10) of 100 x 24 gets a text area at (12, 12) of 96
  // x 20.
  AdjustRectF(2, 2, -4, -4, textArea);
  const int32_t show = visible.value_or(1);
  RegisterControl(window, r, KindEditBox, show, 1, CursorIBeam);
  caret = anchor = 0;
  scrollOffset = 0;
  // Needs the registration above, which supplies the window whose back buffer is measured on, and
  // the text, mode and mask set before it.
  MeasureEditText(GetControlWindow());
  caretX = textArea.x;
  if (show) RedrawControl();
  return GetControlId();
}

std::string SkinEditBox::EditText(std::optional<std::string> value) {
  if (value) {
    text = *value;
    selectedText.clear();
    ClampToMaxLength();
    // The old positions could lie behind the end of the new text, so caret, selection and
    // scrolling start over.
    caret = anchor = 0;
    scrollOffset = 0;
    MeasureEditText(GetControlWindow());
    caretX = textArea.x;
    RedrawControl();
  }
  return text;
}

void SkinEditBox::SetEditTextColour(uint32_t argb) {
  // The colour is held only in the brush, so a new colour needs a new brush.
  if (textBrush) gp::GdipDeleteBrush(textBrush);
  textBrush = MakeSolidBrush(argb);
  RedrawControl();
}

int32_t SkinEditBox::EditInputMode(std::optional<int32_t> mode) {
  if (mode) inputMode = *mode;
  return inputMode;
}

int32_t SkinEditBox::EditMaxLength(std::optional<int32_t> length) {
  if (length) maxLength = *length;
  return maxLength;
}

// The limit counts bytes and 0 means none. With a limit of 5, three two-byte characters are cut to
// two, 4 bytes. Returns 0 when the text was cut and 1 when it fitted.
int32_t SkinEditBox::ClampToMaxLength() {
  if (maxLength != 0 && text.size() > static_cast<size_t>(maxLength)) {
    // Whole characters only: a two-byte character is never cut in half.
    text = CutToWholeChars(text, static_cast<size_t>(maxLength));
    return 0;
  }
  return 1;
}

// ---- measuring and caret ----

void SkinEditBox::MeasureEditText(int32_t w) {
  doubleByteCount = CountDoubleByteChars(text);
  EditMeasurer* m = Measurer(w);
  if (text.empty()) {
    // An empty text has nothing to measure, so the font gives the height the caret needs.
    lineHeight = m->FontHeight();
    caretX = textArea.x;
  } else {
    SetSingleLineFormat();
    RectF b;
    // A failed measurement keeps the extent of the previous one.
    if (m->MeasureString(DisplayText(), b)) textExtent = b;
    lineHeight = textExtent.height;
  }
  // Centres the line: an area 20 high with a line of 15 puts it (20 - 15 + 1) / 2 = 3 below the
  // top.
  textTop = textArea.y + (textArea.height - lineHeight + 1) / 2;
}

// scrollOffset runs from -excess to 0. With an area from 12 to 108 and a text 150 wide, excess is
// 54; a caretX of 120 moves the offset 12 to the left, stopping at -54. caretX itself is not
// changed, so the caller has to work it out again.
void SkinEditBox::ScrollCaretIntoView() {
  if (!(textExtent.width > textArea.width)) return;
  const float right = textArea.x + textArea.width;
  const float excess = textExtent.width - textArea.width;
  if (caretX - right > kEps) {
    scrollOffset -= caretX - right;
    if (std::fabs(scrollOffset) - excess > kEps) scrollOffset = -excess;
  } else if (caretX < textArea.x) {
    scrollOffset -= caretX - textArea.x;
    if (scrollOffset > kEps) scrollOffset = 0;
  }
}

// Puts the caret at the left edge of character k. When k cannot be measured, as at the end of a
// text, it returns false and the caret stays where it was.
bool SkinEditBox::PlaceCaretBefore(int32_t w, int32_t k) {
  if (text.empty()) {
    scrollOffset = 0;
    DrawEditCaret(w, 0);
    ScrollCaretIntoView();
    caretX = textArea.x;
    DrawEditCaret(w, 1);
    return true;
  }
  SetSingleLineFormat();
  RectF r;
  if (!MeasureCharRange(w, k, 1, r)) return false;
  // Hiding restores the pixels at the current caretX, so it has to come before caretX changes;
  // otherwise the old caret would stay on screen.
  DrawEditCaret(w, 0);
  ScrollCaretIntoView();
  caretX = r.x + textArea.x + scrollOffset;
  DrawEditCaret(w, 1);
  return true;
}

// Here k is the number of characters before the caret: the right edge of character k - 1 is used,
// which also works at the end of the text.
bool SkinEditBox::PlaceCaretAfter(int32_t w, int32_t k) {
  if (text.empty() || k == 0) return false;
  SetSingleLineFormat();
  RectF r;
  if (!MeasureCharRange(w, k - 1, 1, r)) return false;
  DrawEditCaret(w, 0);
  ScrollCaretIntoView();
  caretX = r.x + r.width + textArea.x + scrollOffset;
  DrawEditCaret(w, 1);
  return true;
}

// The caret is drawn onto the window's surface and not into the back buffer, so hiding it means
// copying that one column back from the buffer.
void SkinEditBox::DrawEditCaret(int32_t w, int32_t show) {
  if (!caretDrawing) return;
  WindowRecord* win = Kit().Window(w);
  if (!win) return;
  const int32_t x = Trunc(caretX), y = Trunc(textTop), h = Trunc(lineHeight);
  if (win->alpha == -1) {
    if (!win->windowDc) return;
    if (show) {
      MoveToEx(win->windowDc, x, y, nullptr);
      LineTo(win->windowDc, x, y + h);
    } else if (win->composeDc) {
      // Drawing still held back by GDI+ would be missing from the copied column.
      gp::GdipFlush(win->composeGraphics, Gdiplus::FlushIntentionSync);
      BitBlt(win->windowDc, x, y, 1, h + 1, win->composeDc, x, y, SRCCOPY);
    }
  } else {
    if (!win->layeredDc) return;
    if (show) {
      if (win->layeredGraphics && caretPen) {
        gp::GdipDrawLine(win->layeredGraphics, caretPen, caretX, textTop, caretX,
                         textTop + lineHeight - 2);
        gp::GdipFlush(win->layeredGraphics, Gdiplus::FlushIntentionSync);
      }
    } else if (win->composeDc) {
      BitBlt(win->layeredDc, x, y, 1, h + 1, win->composeDc, x, y, SRCCOPY);
    }
    // A layered window shows the change only once its surface is handed over again.
    UpdateLayeredSurface(win->hwnd, win->layeredDc, win->Width(), win->Height());
  }
}

void SkinEditBox::EditSelectionRect(int32_t w, RectF& out) {
  const int32_t start = std::min(anchor, caret), end = std::max(anchor, caret);
  RectF r;
  MeasureCharRange(w, start, end - start, r);
  // The band reaches 2 pixels above the line and 1 below: a line of 15 at 15 gives 13 to 31.
  out = RectF{textArea.x + r.x + scrollOffset, textTop - 2, r.width, lineHeight + 3};
}

// The text area keeps to the control when the control has been moved or sized since it was
// made (a window's layout routine moves its boxes after every resize).
void SkinEditBox::FollowControlRect() {
  if (GetControlId() == 0) return;
  RectF area = GetControlRect();
  AdjustRectF(2, 2, -4, -4, area);
  if (std::fabs(area.x - textArea.x) <= kEps && std::fabs(area.y - textArea.y) <= kEps &&
      std::fabs(area.width - textArea.width) <= kEps &&
      std::fabs(area.height - textArea.height) <= kEps)
    return;
  // The text keeps its place relative to the area, so shifting the caret by the same distance
  // spares a new measurement.
  caretX += area.x - textArea.x;
  textArea = area;
  textTop = textArea.y + (textArea.height - lineHeight + 1) / 2;
}

void SkinEditBox::PaintEditText(int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  GpGraphics* g = BackBuffer(kit, w);
  if (!g) return;
  // Comes first because the clip, the selection and the text below are placed by textArea.
  FollowControlRect();
  RectF r = GetControlRect();
  kit.PaintBackgroundUnder(w, c, r, 0, standalone);
  if (backColour != 0) FillRectSolid(g, r, backColour);
  if (frameStyle != 0) DrawRectFrame(g, r, frameStyle);
  // Runs after the background and frame but before the selection and text, so what the handler
  // draws lies under them.
  CallSubroutine(paintHandler, {w, c});
  const std::wstring shown = DisplayText();
  SetSingleLineFormat();
  // Scrolled text is wider than the area and would run over the frame without the clip. It is
  // reset below because the window's other controls draw through the same graphics.
  SetGraphicsClipRect(g, textArea, 0);
  if (!text.empty()) {
    RectF s;
    EditSelectionRect(w, s);
    if (s.width > 0) FillRectSolid(g, s, ColorToArgb(0 | (136 << 8) | (255 << 16), 155));
  }
  Gdiplus::RectF layout(textArea.x + scrollOffset, textTop, textExtent.width, lineHeight);
  if (font && textBrush && !shown.empty()) {
    gp::GdipDrawString(g, shown.c_str(), static_cast<INT>(shown.size()), font, &layout,
                       stringFormat->GetFormatHandle(), textBrush);
  }
  ResetGraphicsClip(g);
  kit.FinishControlPaint(w, c, r, 1, standalone, 1, 0);
}

// ---- message procedure ----

int32_t SkinEditBox::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam,
                                   int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  const uint32_t timerId = ControlTimerId(w, c);
  switch (message) {
    case WM_DESTROY:
      ReleaseGdiObjects();
      caret = anchor = 0;
      scrollOffset = 0;
      lineHeight = textTop = 0;
      text.clear();
      selectedText.clear();
      stringFormat->DeleteStringFormat();
      kit.StopTimer(hwnd, timerId);
      blinkTimerOn = 0;
      caretDrawing = 0;
      return 0;
    case WM_TIMER:
      // The timer ends itself on the first tick after the focus has gone or the box was disabled.
      if (!IsControlFocused() || disabled) {
        blinkCount = 0;
        kit.StopTimer(hwnd, static_cast<uint32_t>(wParam));
        blinkTimerOn = 0;
      } else {
        ++blinkCount;
        // Odd counts show the caret and even ones hide it. A left press sets the count to 1 with
        // the caret shown, so the next tick hides it.
        DrawEditCaret(w, blinkCount % 2 == 1 ? 1 : 0);
        blinkTimerOn = 1;
      }
      return 0;
    case WM_CHAR:
      HandleEditKey(w, c, wParam, lParam, standalone);
      return 0;
    // The Windows double-click message, WM_LBUTTONDBLCLK. It only sets the flag that the button-up
    // branch reads and a button-down clears.
    case 515:
      doubleClicked = 1;
      return 0;
    case WM_PAINT:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      break;
    default:
      return 0;
  }
  if (message != WM_PAINT && disabled) return 0;
  // The test for 0 is needed because a pressed control of 0 means none.
  const bool pressed = kit.GetWindowField(w, WordPressedControl) == c && c != 0;
  // While dragging, the anchor stays and the caret follows the mouse, which widens or narrows the
  // painted selection. This comes before the test for repeated messages, which would stop after
  // the first move. selectedText is brought up to date on button-up.
  if (message == WM_MOUSEMOVE && pressed) {
    caretDrawing = 0;
    caret = CaretFromPoint(w, lParam);
    ScrollCaretIntoView();
    PaintEditText(w, c, standalone);
    lastMessage = WM_MOUSEMOVE;
    return 0;
  }
  if (static_cast<int32_t>(message) == lastMessage && message != WM_PAINT) return 0;
  caretDrawing = 1;
  const int32_t n = CharCount();
  switch (message) {
    case WM_PAINT:
      // Other lParam values leave the text unpainted and deal with the caret alone.
      if (lParam == -1 || lParam == 2) PaintEditText(w, c, standalone);
      if (IsControlFocused() && !blinkTimerOn) {
        DrawEditCaret(w, 1);
        kit.StartControlTimer(hwnd, timerId, kBlinkInterval);
      }
      // With 2 the box is left without a caret and without a running blink timer.
      if (lParam == 2) {
        DrawEditCaret(w, 0);
        caretDrawing = 0;
        blinkTimerOn = 0;
        KillTimer(hwnd, timerId);
      }
      break;
    case WM_LBUTTONDOWN:
      doubleClicked = 0;
      anchor = CaretFromPoint(w, lParam);
      blinkTimerOn = 1;
      DrawEditCaret(w, 1);
      blinkCount = 1;
      kit.StartControlTimer(hwnd, timerId, kBlinkInterval);
      break;
    case WM_LBUTTONUP:
      if (doubleClicked) {
        anchor = 0;
        caret = n;
        // Scrolls to the end of the text: 150 wide in an area of 96 gives -54. A text that fits
        // gives a positive value, which becomes 0.
        scrollOffset = -(textExtent.width - textArea.width);
        if (scrollOffset > kEps) scrollOffset = 0;
        PlaceCaretAfter(w, n);
      } else {
        caret = CaretFromPoint(w, lParam);
      }
      PaintEditText(w, c, standalone);
      selectedText = EditTextSlice(text, anchor, caret);
      break;
    default:
      break;
  }
  lastMessage = static_cast<int32_t>(message);
  return 0;
}

// Works from the current cursor position instead of the message's coordinates. It guesses a
// character, walks to the one under x, picks its nearer side and places the caret there.
int32_t SkinEditBox::CaretFromPoint(int32_t w, LPARAM) {
  if (text.empty()) {
    caretX = textArea.x;
    return 0;
  }
  const POINT cur = CursorInWindow(Kit(), w);
  // Taking off the scroll offset gives a position in the unscrolled text: a cursor at 60 with an
  // offset of -54 becomes 114.
  const float x = static_cast<float>(Trunc(static_cast<float>(cur.x) - scrollOffset));
  const int32_t n = CharCount();
  // Estimate from the average character width; a text narrower than one pixel per character
  // starts the search at its first character.
  const int32_t average = Trunc(textExtent.width / static_cast<float>(n));
  int32_t k = 0;
  if (average > 0) {
    // With an area starting at 12 and an average of 7, x = 114 gives 102 / 7, so the search starts
    // at character 14.
    k = Trunc((x - textArea.x) / static_cast<float>(average));
    if (k >= n) k = Trunc(k - doubleByteCount);
  }
  k = std::clamp(k, 0, n - 1);
  SetSingleLineFormat();
  RectF r;
  // Each step moves one character toward x; 2N + 2 steps reach any position.
  for (int32_t guard = 0; guard < 2 * n + 2; ++guard) {
    RectF m;
    // Stepping past the last character fails here and leaves r on that last character, which the
    // half-width test below then uses.
    if (!MeasureCharRange(w, k, 1, m)) break;
    r = m;
    const float left = r.x + textArea.x, right = r.x + r.width + textArea.x;
    if (left - x <= kEps && right - x >= -kEps) break;
    if (left - x > kEps) {
      --k;
    } else {
      ++k;
    }
    if (k < 0 || k > n) break;
  }
  if (k > n) {
    k = n;
    PlaceCaretAfter(w, n);
  } else if (k < 0) {
    k = 0;
    PlaceCaretBefore(w, 0);
  } else {
    // For a character from 110 to 120 the middle is 115: x = 114 puts the caret before it, x = 117
    // behind it.
    if (r.x + r.width / 2 + textArea.x - x < -kEps) ++k;
    if (k >= n) {
      // Behind the last character: the caret goes after it.
      PlaceCaretAfter(w, n);
      return n;
    }
    PlaceCaretBefore(w, k);
  }
  if (caretX < textArea.x) {
    ++k;
  } else if (caretX - (textArea.x + textArea.width) > kEps) {
    --k;
  }
  k = std::clamp(k, 0, n);
  PlaceCaretBefore(w, k);
  return k;
}

// ---- keys and characters ----

void SkinEditBox::HandleEditKey(int32_t w, int32_t c, WPARAM code, LPARAM lParam,
                                int32_t standalone) {
  // With the marker in lParam the code is a key command; without it the code is one byte of typed
  // text.
  const int32_t n = CharCount();
  if (lParam == SyntheticInputMarker) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND hwnd = WindowHandle(w);
    switch (code) {
      case 'A':
        anchor = 0;
        caret = n;
        selectedText = text;
        PaintEditText(w, c, standalone);
        break;
      case 'C':
        // A password is not put on the clipboard.
        if (inputMode != EditPassword) EditBoxClipboard().set(hwnd, selectedText);
        break;
      case 'V':
        if (inputMode != EditReadOnly) {
          std::string t = EditBoxClipboard().get(hwnd).value_or(std::string());
          // Pasted bytes take the same way as typed ones, so the mode's filter, the length limit
          // and the pairing of two-byte characters apply to them too. Line breaks match no case
          // and are dropped.
          for (unsigned char b : t) HandleEditKey(w, c, b, 0, standalone);
        }
        break;
      case 'X':
        if (inputMode != EditReadOnly && inputMode != EditPassword && !selectedText.empty()) {
          EditBoxClipboard().set(hwnd, selectedText);
          DeleteEditText(w, c, standalone);
        }
        break;
      case VK_HOME:
        if (!shift) {
          anchor = caret = 0;
          selectedText.clear();
          scrollOffset = 0;
          PlaceCaretBefore(w, 0);
          // Stepping back takes both positions from 0 to -1, which MoveEditCaret sets to 0 again.
          MoveEditCaret(w, c, standalone, 0);
        } else {
          caret = 0;
          selectedText = EditTextSlice(text, anchor, 0);
          scrollOffset = 0;
          PlaceCaretBefore(w, 0);
          PaintEditText(w, c, standalone);
        }
        break;
      case VK_END:
        if (!shift) {
          // One too far on purpose: the backward step in MoveEditCaret brings both to n.
          anchor = caret = n + 1;
          selectedText.clear();
          PlaceCaretBefore(w, n + 1);
          MoveEditCaret(w, c, standalone, 0);
        } else {
          caret = n;
          selectedText = EditTextSlice(text, anchor, n);
          scrollOffset = -(textExtent.width - textArea.width);
          if (scrollOffset > kEps) scrollOffset = 0;
          PlaceCaretAfter(w, n);
          PaintEditText(w, c, standalone);
        }
        break;
      case VK_LEFT:
        if (!shift) {
          anchor = caret;
          selectedText.clear();
        } else {
          caret = std::max(caret, 1);
          // MoveEditCaret takes 1 off both positions, so the anchor is raised first to stay in
          // place. Anchor 3 and caret 3 become 4 and 3, then 3 and 2, and the slice below already
          // uses those final positions.
          anchor += 1;
          selectedText = EditTextSlice(text, anchor - 1, caret - 1);
        }
        MoveEditCaret(w, c, standalone, 0);
        PlaceCaretBefore(w, caret);
        break;
      case VK_RIGHT:
        // Limits the caret so that the forward step in MoveEditCaret ends at n at the latest.
        caret = std::min(caret, n - 1);
        if (!shift) {
          anchor = caret;
          selectedText.clear();
        } else {
          // The counterpart of Shift + Left: the forward step gives this 1 back, so only the caret
          // moves.
          anchor -= 1;
          selectedText = EditTextSlice(text, anchor + 1, caret + 1);
        }
        MoveEditCaret(w, c, standalone, 1);
        PlaceCaretBefore(w, caret);
        break;
      case VK_DELETE:
        DeleteEditText(w, c, standalone);
        break;
      default:
        break;
    }
    return;
  }
  if (inputMode == EditReadOnly) return;
  const uint32_t ch = static_cast<uint32_t>(code) & 0xFFu;
  uint8_t& pending = PendingLeadByte(Kit());
  const bool textMode = inputMode == EditNormal || inputMode == EditPassword;
  if (pending != 0 && textMode) {
    // A waiting first byte takes the next byte as its second one (GBK second bytes run from
    // 0x40 up), so a two-byte character is never split into two.
    const uint8_t lead = pending;
    pending = 0;
    // When the byte cannot be a second one, the waiting byte is dropped and this one is handled by
    // itself: after a waiting byte, "5" (0x35) is inserted as a plain digit.
    if (ch >= 0x40 && ch != 0x7F && ch != 0xFF) {
      std::string piece;
      piece.push_back(static_cast<char>(lead));
      piece.push_back(static_cast<char>(ch));
      ReplaceEditSelection(w, c, standalone, piece);
      return;
    }
  }
  if (ch == 8) {
    DeleteEditText(w, c, standalone);
  } else if (ch >= 32 && ch <= 126) {
    bool ok = true;
    if (inputMode == EditDigits) ok = ch >= '0' && ch <= '9';
    if (inputMode == EditDigitsPoint) ok = (ch >= '0' && ch <= '9') || ch == '.';
    if (ok) ReplaceEditSelection(w, c, standalone, std::string(1, static_cast<char>(ch)));
  } else if (ch >= 128 && textMode) {
    // Nothing is inserted until the second byte arrives. The modes that take digits do not get
    // here.
    pending = static_cast<uint8_t>(ch);
  }
}

// The piece must be exactly one character, of one byte or two, because the caret moves on by one.
void SkinEditBox::ReplaceEditSelection(int32_t w, int32_t c, int32_t standalone,
                                       const std::string& piece) {
  if (!selectedText.empty()) DeleteEditText(w, c, standalone);
  const int32_t n = CharCount();
  std::string next;
  // CharToBytePos gives 0 for the end of the text, so appending has its own branch.
  if (caret >= n) {
    next = text + piece;
  } else {
    // In "ABC" with the caret at 1, b is 2 and the piece goes between "A" and "BC".
    const int32_t b = CharToBytePos(text, std::max(caret, 0));
    next = text.substr(0, static_cast<size_t>(b - 1)) + piece + text.substr(static_cast<size_t>(b - 1));
  }
  // A piece that does not fit the maximum length is refused whole: the text keeps its
  // characters (and its end) and no character is cut in half.
  if (maxLength != 0 && next.size() > static_cast<size_t>(maxLength)) return;
  text = next;
  MoveEditCaret(w, c, standalone, 1);
}

void SkinEditBox::DeleteEditText(int32_t w, int32_t c, int32_t standalone) {
  if (text.empty() || inputMode == EditReadOnly) {
    PlaceCaretBefore(w, caret);
    return;
  }
  if (!selectedText.empty()) {
    // EditTextSlice leaves these alone when both positions are equal; starting at 1 then removes
    // nothing.
    int32_t start = 1, end = 1;
    EditTextSlice(text, anchor, caret, &start, &end);
    text = text.substr(0, static_cast<size_t>(start - 1)) + text.substr(static_cast<size_t>(end - 1));
    selectedText.clear();
    // The backward step in MoveEditCaret takes the 1 off again: anchor 1 and caret 3 become 2,
    // then 1.
    anchor = caret = std::min(anchor, caret) + 1;
  } else if (caret > 0) {
    // The whole character before the caret goes, one byte or two.
    std::vector<size_t> s = CharStarts(text);
    const int32_t k = std::min(caret, static_cast<int32_t>(s.size()) - 1);
    const size_t from = s[static_cast<size_t>(k - 1)], to = s[static_cast<size_t>(k)];
    text.erase(from, to - from);
  }
  MoveEditCaret(w, c, standalone, 0);
}

// The common end of edits and caret keys. It moves caret and anchor by one in the given direction,
// so callers that want another result set them one off beforehand.
void SkinEditBox::MoveEditCaret(int32_t w, int32_t c, int32_t standalone, int32_t forward) {
  // Kept before measuring, since the scroll correction needs the width the edit has taken away.
  const float before = textExtent.width;
  MeasureEditText(w);
  // MeasureEditText leaves the old extent in place for an empty text.
  if (text.empty()) textExtent.width = 0;
  const int32_t d = forward ? 1 : -1;
  caret += d;
  anchor += d;
  if (textArea.width > textExtent.width) {
    scrollOffset = 0;
  } else {
    // Keeps the end of the text at the right edge after a deletion: a width going from 150 to 143
    // moves an offset of -54 to -47, which is again 96 - 143.
    if (!forward && scrollOffset <= kEps) scrollOffset = scrollOffset + before - textExtent.width;
    if (scrollOffset > kEps) scrollOffset = 0;
  }
  const int32_t n = CharCount();
  if (anchor < 0) {
    anchor = caret = 0;
  } else {
    caret = std::clamp(caret, 0, n);
    anchor = std::clamp(anchor, 0, n);
    auto place = [&] {
      if (caret == n && caret != 0) {
        PlaceCaretAfter(w, caret);
      } else {
        PlaceCaretBefore(w, caret);
      }
    };
    place();
    // The first call scrolled by the old caretX. If the new one lies past the right edge, a second
    // call scrolls by it and brings the caret into view.
    if (caretX - (textArea.x + textArea.width) > kEps) place();
  }
  // Painted last, when the scroll offset and both positions are final.
  PaintEditText(w, c, standalone);
}

}  // namespace kelvra
