// SkinEditBox: the windowless single-line text entry (kind 9). It keeps a GBK text with a caret
// and a selection, counted in characters (a byte of 0x80 or more starts a two-byte character
// with the byte after it), shows the text or a mask per byte, scrolls so that the caret stays
// visible and draws a blinking caret straight onto the screen. Input modes: 0 normal,
// 1 read-only, 2 password, 3 digits, 4 digits and point.
//
// All measuring goes through an EditMeasurer: GDI+ on the window's back buffer in the program,
// any other implementation in tests.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "skin/base/skin_string_format.h"
#include "skin/controls/control_common.h"

namespace kelvra {

enum EditInputModeValue : int32_t {
  EditNormal = 0,
  EditReadOnly = 1,
  EditPassword = 2,
  EditDigits = 3,
  EditDigitsPoint = 4,
};

// ---- the character model ----
// Number of two-byte characters.
int32_t CountDoubleByteChars(const std::string& text);
// Number of characters.
int32_t EditCharCount(const std::string& text);
// 1-based byte index where the character at position k starts; 0 when k is not below N.
int32_t CharToBytePos(const std::string& text, int32_t k);
// The characters between positions a and b (either order); start and end are the 1-based byte
// indexes of the two positions (byte length + 1 for N). An empty slice leaves them as passed.
std::string EditTextSlice(const std::string& text, int32_t a, int32_t b, int32_t* start = nullptr,
                          int32_t* end = nullptr);
// The longest prefix of whole characters that has at most maxBytes bytes.
std::string CutToWholeChars(const std::string& text, size_t maxBytes);

// Text measurement of an edit box (UTF-16 text, GDI+ units).
class EditMeasurer {
 public:
  virtual ~EditMeasurer() = default;
  // Bounds of the whole text on one line; false when it cannot be measured.
  virtual bool MeasureString(const std::wstring& text, RectF& bounds) = 0;
  // Bounds of the UTF-16 range (first, length) laid out in `layout`; false on failure.
  virtual bool MeasureRange(const std::wstring& text, const RectF& layout, int32_t first,
                            int32_t length, RectF& bounds) = 0;
  virtual float FontHeight() = 0;
};

// The clipboard the edit boxes use (the runtime's GBK clipboard unless replaced).
struct EditClipboard {
  std::function<std::optional<std::string>(HWND)> get;
  std::function<bool(HWND, const std::string&)> set;
};
EditClipboard& EditBoxClipboard();
void ResetEditBoxClipboard();

// The first byte of a two-byte character typed into an edit box of the kit, 0 when none.
uint8_t& PendingLeadByte(SkinKit& kit);

class SkinEditBox : public SkinControl {
 public:
  explicit SkinEditBox(SkinKit& kit);
  ~SkinEditBox() override;  // DestroyEditBox
  std::unique_ptr<SkinControl> Copy() const override;  // CopyEditBox

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandleEditBoxMessage

  // ---- display, measuring and caret ----
  void PaintEditText(int32_t w, int32_t c, int32_t standalone);
  int32_t CaretFromPoint(int32_t w, LPARAM lParam = 0);
  void EditSelectionRect(int32_t w, RectF& out);
  void MeasureEditText(int32_t w);
  void FollowControlRect();
  void DrawEditCaret(int32_t w, int32_t show);
  void ScrollCaretIntoView();
  bool PlaceCaretBefore(int32_t w, int32_t k);
  bool PlaceCaretAfter(int32_t w, int32_t k);
  // ---- input and editing ----
  void HandleEditKey(int32_t w, int32_t c, WPARAM code, LPARAM lParam, int32_t standalone);
  void DeleteEditText(int32_t w, int32_t c, int32_t standalone);
  void ReplaceEditSelection(int32_t w, int32_t c, int32_t standalone, const std::string& piece);
  void MoveEditCaret(int32_t w, int32_t c, int32_t standalone, int32_t forward);
  int32_t ClampToMaxLength();
  // ---- creation and properties ----
  int32_t CreateEditBox(HWND window, const std::string& text, int32_t x, int32_t y,
                        int32_t width, int32_t height, std::optional<int32_t> multiLine = {},
                        std::optional<int32_t> inputMode = {},
                        std::optional<std::string> mask = {},
                        std::optional<uint32_t> textColour = {},
                        std::optional<uint32_t> backColour = {},
                        std::optional<std::string> fontFamily = {},
                        std::optional<int32_t> fontSize = {},
                        std::optional<int32_t> fontStyle = {},
                        std::optional<uint32_t> frameStyle = {},
                        std::optional<int32_t> visible = {});
  std::string EditText(std::optional<std::string> text = std::nullopt);
  void SetEditTextColour(uint32_t argb);
  int32_t EditInputMode(std::optional<int32_t> mode = std::nullopt);
  int32_t EditMaxLength(std::optional<int32_t> length = std::nullopt);
  std::string GetEditSelectedText() const { return selectedText; }
  // The hook receives (window index, control index) after background and frame are drawn.
  void SetEditPaintHandler(SkinSubroutine handler) { paintHandler = std::move(handler); }

  // Measures with `m` instead of GDI+ (tests); nullptr returns to GDI+.
  void SetMeasurer(EditMeasurer* m) { measurerOverride_ = m; }
  int32_t CharCount() const { return EditCharCount(text); }
  // The string drawn (and measured): the text, or the mask once per byte in password mode.
  std::wstring DisplayText() const;

  int32_t lastMessage = 0;
  GpFont* font = nullptr;
  uint32_t backColour = 0;
  uint32_t frameStyle = 0;
  int32_t inputMode = 0;
  std::string maskChar;
  int32_t maxLength = 0;
  std::unique_ptr<SkinStringFormat> stringFormat = std::make_unique<SkinStringFormat>();
  float caretX = 0;
  float textTop = 0;
  float lineHeight = 0;
  std::string text;
  int32_t doubleByteCount = 0;
  GpPen* caretPen = nullptr;
  GpSolidFill* textBrush = nullptr;
  RectF textArea;
  RectF textExtent;
  float scrollOffset = 0;
  int32_t anchor = 0;
  int32_t caret = 0;
  std::string selectedText;
  int32_t blinkCount = 0;
  int32_t doubleClicked = 0;
  int32_t caretDrawing = 0;
  int32_t blinkTimerOn = 0;
  SkinSubroutine paintHandler;

 private:
  EditMeasurer* Measurer(int32_t w);
  void SetSingleLineFormat();
  bool MeasureCharRange(int32_t w, int32_t first, int32_t length, RectF& bounds);
  void ReleaseGdiObjects();
  HWND WindowHandle(int32_t w) const;

  EditMeasurer* measurerOverride_ = nullptr;
  std::unique_ptr<EditMeasurer> gdiMeasurer_;
};

}  // namespace kelvra
