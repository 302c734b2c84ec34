// Test rig of the controls: real top-level windows skinned by the container of the test kit,
// mouse and key input sent as the window receives it (with the cursor placed where the message
// says), back-buffer pixels, a fake text measurer for the edit box and PNG output.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "skin/controls/edit_box.h"
#include "skin/tests/base_fixture.h"
#include "skin/window/skin_window.h"

namespace kelvra::test {

// A skinned window at (100, 100), shown, fading nothing unless asked.
class SkinnedWindow {
 public:
  explicit SkinnedWindow(int width = 420, int height = 300, SkinWindowOptions options = Plain(),
                         const std::string& background = std::string());
  ~SkinnedWindow();
  SkinnedWindow(const SkinnedWindow&) = delete;
  SkinnedWindow& operator=(const SkinnedWindow&) = delete;
  static SkinWindowOptions Plain();

  int32_t Index() const;
  WindowRecord& Record() const;
  // Back-buffer pixel as 0xAARRGGBB.
  uint32_t Back(int x, int y) const;
  // Places the cursor over the client point and sends the mouse message there.
  void Mouse(UINT message, int x, int y, WPARAM keys = 0);
  void Click(int x, int y);
  void Key(WPARAM vk);
  void Char(wchar_t ch);
  // Saves the back buffer (over a light ground) as a PNG in the build folder.
  bool Save(const std::string& fileName) const;

  HWND hwnd = nullptr;
  std::unique_ptr<SkinWindow> skin;
};

// Widths: ASCII 7 px, two-byte characters 12 px, mask characters 9 px; line height 14.
class FakeMeasurer : public EditMeasurer {
 public:
  int calls = 0;
  bool failAll = false;
  float Width(wchar_t c) const;
  bool MeasureString(const std::wstring& text, RectF& bounds) override;
  bool MeasureRange(const std::wstring& text, const RectF& layout, int32_t first, int32_t length,
                    RectF& bounds) override;
  float FontHeight() override { return 14; }
};

// Back-buffer pixel (0xAARRGGBB) of any attached window, and the back buffer saved as a PNG in
// the build folder over a blue-grey ground.
uint32_t BackPixel(const WindowRecord& rec, int x, int y);
bool SaveBackBuffer(const WindowRecord& rec, const std::string& fileName);

// Pumps for about ms milliseconds (messages of every window of the thread).
void PumpFor(int ms);
// UTF-8 view of a GBK text for failure messages.
std::string U8(const std::string& gbk);

}  // namespace kelvra::test

namespace kelvra::test {
// A PNG (as bytes) of w x h: a vertical gradient between two ARGB colours, optionally with a
// rounded white-edged tile drawn in the middle (an icon).
std::string GradientPng(int w, int h, uint32_t top, uint32_t bottom, bool tile = false);
// A two-frame 1 x 1 GIF whose frames last `first` and `second` hundredths of a second.
std::string TwoFrameGif(uint8_t first, uint8_t second);
}  // namespace kelvra::test
