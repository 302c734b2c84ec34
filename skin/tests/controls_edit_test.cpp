// The edit box: the GBK character model, typing and deleting by character, the input modes,
// the maximum length, selection keys, the clipboard, password masks and the hit test, first with
// a fake measurer on a box outside any window, then in a real window with real messages.
#include "core/text/text_convert.h"
#include "runtime/clipboard.h"
#include "skin/controls/edit_box.h"
#include "skin/tests/controls_fixture.h"

namespace kelvra::test {
namespace {

const std::string kGong = "\xB9\xA4";  // 工
const std::string kZi = "\xD7\xCA";    // 资

TEST(EditModel, CharacterRoutines) {
  const std::string t = "ab" + kGong;
  EXPECT_EQ(CountDoubleByteChars(t), 1);
  EXPECT_EQ(EditCharCount(t), 3);
  EXPECT_EQ(CharToBytePos(t, 0), 1);
  EXPECT_EQ(CharToBytePos(t, 1), 2);
  EXPECT_EQ(CharToBytePos(t, 2), 3);
  EXPECT_EQ(CharToBytePos(t, 3), 0);
  int32_t s = -1, e = -1;
  EXPECT_EQ(EditTextSlice(t, 3, 1, &s, &e), "b" + kGong);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 5);
  s = e = 9;
  EXPECT_EQ(EditTextSlice(t, 2, 2, &s, &e), "");
  EXPECT_EQ(s, 9);  // left as passed
  // A lead byte takes its follower whatever it is.
  EXPECT_EQ(EditCharCount("\x81\x40x"), 2);
  EXPECT_EQ(CutToWholeChars("ab" + kGong, 3), "ab");
  EXPECT_EQ(CutToWholeChars("ab" + kGong, 4), "ab" + kGong);
}

class EditLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    box.SetMeasurer(&fake);
    box.textArea = RectF{2, 2, 96, 20};
    box.maskChar = "*";
    box.EditText("");
    PendingLeadByte(BaseKit()) = 0;
    clip.clear();
    EditBoxClipboard().get = [this](HWND) { return std::optional<std::string>(clip); };
    EditBoxClipboard().set = [this](HWND, const std::string& s) {
      clip = s;
      return true;
    };
    SetShift(false);
  }
  void TearDown() override {
    ResetEditBoxClipboard();
    SetShift(false);
  }
  void Type(const std::string& bytes) {
    for (unsigned char b : bytes) box.HandleEditKey(0, 0, b, 1, 1);
  }
  void Key(WPARAM k) { box.HandleEditKey(0, 0, k, SyntheticInputMarker, 1); }
  static void SetShift(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  FakeMeasurer fake;
  SkinEditBox box{BaseKit()};
  std::string clip;
};

TEST_F(EditLogic, DigitModesFilterEachByte) {
  struct Case {
    int mode;
    std::string typed, result;
  } cases[] = {
      {EditDigits, "1a2.3", "123"},
      {EditDigitsPoint, "1a2.3", "12.3"},
      {EditDigitsPoint, "...", "..."},
      {EditDigits, kGong + "7", "7"},
      {EditNormal,
       "a\r\t\x1b"
       "b",
       "ab"},  // Enter, Tab and Esc insert nothing
  };
  for (const Case& c : cases) {
    box.EditInputMode(c.mode);
    box.EditText("");
    Type(c.typed);
    EXPECT_EQ(box.text, c.result) << c.mode << " " << U8(c.typed);
  }
}

TEST_F(EditLogic, TwoByteCharactersTypeAndDeleteWhole) {
  Type("ab" + kGong);
  EXPECT_EQ(box.text, "ab" + kGong);
  EXPECT_EQ(box.caret, 3);
  EXPECT_EQ(box.CharCount(), 3);
  EXPECT_FLOAT_EQ(box.textExtent.width, 7 + 7 + 12);
  EXPECT_FLOAT_EQ(box.caretX, 2 + 26);  // behind the last character
  Type("\b");
  EXPECT_EQ(box.text, "ab");
  EXPECT_EQ(box.caret, 2);
  // A second byte below 0x80 still pairs with the waiting first byte.
  Type("\x81\x40");
  EXPECT_EQ(box.text, "ab\x81\x40");
  EXPECT_EQ(box.caret, 3);
  Type("\b");
  EXPECT_EQ(box.text, "ab");
  // Delete removes the character before the caret, like Backspace.
  box.EditText("x" + kGong + "y");
  box.caret = box.anchor = 2;
  Key(VK_DELETE);
  EXPECT_EQ(box.text, "xy");
  EXPECT_EQ(box.caret, 1);
  // Backspace at position 0 and on an empty text leaves the text.
  box.caret = box.anchor = 0;
  Type("\b");
  EXPECT_EQ(box.text, "xy");
  box.EditText("");
  Type("\b");
  EXPECT_EQ(box.text, "");
}

TEST_F(EditLogic, MaximumLengthKeepsWholeCharacters) {
  box.EditMaxLength(4);
  Type("abcd");
  Type("e");
  EXPECT_EQ(box.text, "abcd");
  EXPECT_EQ(box.caret, 4);
  box.EditText("ab");
  Key(VK_END);
  box.EditMaxLength(3);
  Type(kGong);  // would need bytes 3 and 4
  EXPECT_EQ(box.text, "ab");
  Type("c");
  EXPECT_EQ(box.text, "abc");
  // A text set from outside is cut at a character boundary.
  box.EditText("a" + kGong + kZi);
  EXPECT_EQ(box.text, "a" + kGong);
  // Typing in the middle of a full text drops nothing from its end.
  box.EditMaxLength(4);
  box.EditText("abcd");
  box.caret = box.anchor = 1;
  Type("x");
  EXPECT_EQ(box.text, "abcd");
}

TEST_F(EditLogic, SelectionKeysAndClipboard) {
  box.EditText("abcdef");
  box.caret = box.anchor = 1;
  SetShift(true);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(box.GetEditSelectedText(), "bcd");
  EXPECT_EQ(box.anchor, 1);
  EXPECT_EQ(box.caret, 4);
  Key(VK_LEFT);
  EXPECT_EQ(box.GetEditSelectedText(), "bc");
  SetShift(false);
  Key('C');
  EXPECT_EQ(clip, "bc");
  Key(VK_LEFT);  // collapses the selection and steps left
  EXPECT_EQ(box.GetEditSelectedText(), "");
  EXPECT_EQ(box.caret, 2);
  Key('C');
  EXPECT_EQ(clip, "");
  // Ctrl+A then a letter replaces everything.
  Key('A');
  EXPECT_EQ(box.GetEditSelectedText(), "abcdef");
  Type("z");
  EXPECT_EQ(box.text, "z");
  // Cut and paste; paste skips what the mode refuses.
  box.EditText("12ab");
  Key('A');
  Key('X');
  EXPECT_EQ(clip, "12ab");
  EXPECT_EQ(box.text, "");
  box.EditInputMode(EditDigits);
  Key('V');
  EXPECT_EQ(box.text, "12");
  clip = "x" + kGong + "\r\n9";
  Key('V');
  EXPECT_EQ(box.text, "129");
}

TEST_F(EditLogic, HomeEndScrollAndReadOnly) {
  box.EditText("abcdefghijklmnopqrst");  // 140 px in a 96-px area
  Key(VK_END);
  EXPECT_EQ(box.caret, 20);
  EXPECT_FLOAT_EQ(box.scrollOffset, -(140 - 96));
  EXPECT_FLOAT_EQ(box.caretX, 2 + 96);  // at the right edge of the text area
  Key(VK_HOME);
  EXPECT_EQ(box.caret, 0);
  EXPECT_FLOAT_EQ(box.scrollOffset, 0);
  EXPECT_FLOAT_EQ(box.caretX, 2);

  box.EditInputMode(EditReadOnly);
  Type("x\b");
  EXPECT_EQ(box.text, "abcdefghijklmnopqrst");
  Key(VK_DELETE);
  EXPECT_EQ(box.text.size(), 20u);
  Key('A');
  Key('C');
  EXPECT_EQ(clip, "abcdefghijklmnopqrst");
  clip = "zz";
  Key('V');
  Key('X');
  EXPECT_EQ(box.text.size(), 20u);
  EXPECT_EQ(clip, "zz");
}

TEST_F(EditLogic, PasswordModeMeasuresTheMask) {
  box.EditInputMode(EditPassword);
  Type("ab" + kGong);
  EXPECT_EQ(box.DisplayText(), L"****");  // one mask per byte
  // The caret and the extent follow the masks (9 px each), not the real characters.
  EXPECT_FLOAT_EQ(box.textExtent.width, 36);
  EXPECT_FLOAT_EQ(box.caretX, 2 + 36);
  box.caret = box.anchor = 2;
  box.PlaceCaretBefore(0, 2);
  EXPECT_FLOAT_EQ(box.caretX, 2 + 18);
  Key('A');
  RectF s;
  box.EditSelectionRect(0, s);
  EXPECT_FLOAT_EQ(s.width, 36);
  clip = "kept";
  Key('C');
  Key('X');
  EXPECT_EQ(clip, "kept");
  EXPECT_EQ(box.text, "ab" + kGong);
  clip = "9";
  Key('V');  // replaces the selection
  EXPECT_EQ(box.text, "9");
}

TEST_F(EditLogic, HitTestWithoutAverageWidth) {
  box.EditText("aaaa");
  box.textArea = RectF{100, 2, 96, 20};
  box.textExtent.width = 2;  // narrower than one pixel per character
  box.caretDrawing = 0;
  SetCursorPos(100 + 15, 10);
  POINT p{};
  GetCursorPos(&p);
  if (p.x != 115) GTEST_SKIP() << "the cursor cannot be placed here";
  EXPECT_EQ(box.CaretFromPoint(0), 2);
  SetCursorPos(100 + 27, 10);  // right half of the last character
  EXPECT_EQ(box.CaretFromPoint(0), 4);
  EXPECT_FLOAT_EQ(box.caretX, 100 + 28);
}

// ---- in a window ----

// A box moved after it was made draws its text, and hit-tests its caret, at its new place.
TEST(EditWindow, AMovedBoxDrawsItsTextWhereItIs) {
  SkinnedWindow win;
  SkinEditBox edit(BaseKit());
  ASSERT_GT(edit.CreateEditBox(win.hwnd, "2024", 0, 0, 80, 22), 0);
  edit.MoveControl(150, 60, 90, 22);
  edit.RedrawControl();
  EXPECT_FLOAT_EQ(edit.textArea.x, 152);
  EXPECT_FLOAT_EQ(edit.textArea.width, 86);
  auto darkIn = [&](int x0, int y0, int x1, int y1) {
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y)
        if ((win.Back(x, y) & 0xFF) < 90) return true;
    return false;
  };
  EXPECT_TRUE(darkIn(152, 62, 200, 80));
  EXPECT_FALSE(darkIn(2, 2, 40, 20));
  win.Click(230, 70);
  EXPECT_EQ(edit.caret, 4);
}

TEST(EditWindow, TypingMasksDigitsAndFocus) {
  SkinnedWindow win;
  SkinKit& kit = BaseKit();
  SkinEditBox edit(kit), pass(kit), digits(kit), plain(kit);
  ASSERT_GT(edit.CreateEditBox(win.hwnd, "", 20, 40, 200, 22), 0);
  pass.CreateEditBox(win.hwnd, "", 20, 70, 200, 22, {}, EditPassword);
  digits.CreateEditBox(win.hwnd, "", 20, 100, 200, 22, {}, EditDigitsPoint);
  plain.CreateEditBox(win.hwnd, "****", 20, 130, 200, 22);
  EXPECT_EQ(edit.cursor, CursorIBeam);

  win.Click(30, 50);
  EXPECT_EQ(edit.IsControlFocused(), 1);
  for (wchar_t c : std::wstring(L"a工资")) win.Char(c);
  EXPECT_EQ(edit.text, "a工资") << U8(edit.text);
  EXPECT_EQ(edit.caret, 3);
  win.Char(L'\b');
  EXPECT_EQ(edit.text, "a工") << U8(edit.text);
  EXPECT_EQ(edit.caret, 2);
  // Home and Shift+End select through the window's key forwarding.
  win.Key(VK_HOME);
  EXPECT_EQ(edit.caret, 0);
  // The text is drawn: some back-buffer pixel of the text area is dark.
  bool dark = false;
  for (int x = 22; x < 60 && !dark; ++x)
    for (int y = 44; y < 58 && !dark; ++y) dark = (win.Back(x, y) & 0xFF) < 90;
  EXPECT_TRUE(dark);

  win.Click(30, 80);
  EXPECT_EQ(pass.IsControlFocused(), 1);
  EXPECT_EQ(edit.caretDrawing, 0);  // the box that lost the focus stopped its caret
  for (wchar_t c : std::wstring(L"ab工")) win.Char(c);
  EXPECT_EQ(pass.text, "ab\xB9\xA4");
  EXPECT_EQ(pass.DisplayText(), L"****");
  // Four masks measure exactly like the four asterisks of a plain box.
  EXPECT_NEAR(pass.textExtent.width, plain.textExtent.width, 0.01);

  // Ctrl+C and Ctrl+V through the window and the program's clipboard (GBK text).
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  win.Click(30, 50);
  win.Key('A');
  win.Key('C');
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(rt::GetClipboardText(win.hwnd).value_or(""), "a工");
  win.Key(VK_END);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  win.Key('V');
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(edit.text, "a工a工") << U8(edit.text);

  win.Click(30, 110);
  for (wchar_t c : std::wstring(L"1a2.3-")) win.Char(c);
  EXPECT_EQ(digits.text, "12.3");
  EXPECT_EQ(digits.EditText(), "12.3");
}

}  // namespace
}  // namespace kelvra::test
