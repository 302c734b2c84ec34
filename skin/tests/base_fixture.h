// Test rig of the toolkit base: a kit started once, plain windows entered into its window table
// with surfaces whose pixels the tests read, and a test control class that records what it is
// sent and paints itself through the control paint pipeline.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "skin/base/caption_button.h"
#include "skin/base/drawing.h"
#include "skin/base/skin_control.h"
#include "skin/base/skin_kit.h"

namespace kelvra::test {

// The kit every base test uses (started on first use).
SkinKit& BaseKit();

// A memory surface: DC, top-down 32-bit DIB section (bits readable) and a GDI+ graphics.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  GpGraphics* graphics = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  void Make(int w, int h);
  void Release();
  uint32_t Pixel(int x, int y) const;  // 0xAARRGGBB as stored
  void FillAll(uint32_t argb);
};

struct TestWindowOptions {
  int width = 400;
  int height = 300;
  int32_t alpha = -1;  // -1 ordinary, else layered
  int32_t drawOption = 0;
  int32_t cornerRadius = 5;
  bool tooltip = false;
  uint32_t background = 0xFF336699;  // background cache colour
};

// A real window entered into BaseKit's window table. Its "window DC" is a memory surface
// (`screen`), so what the toolkit presents can be read back pixel by pixel.
class TestWindow {
 public:
  explicit TestWindow(const TestWindowOptions& options = {});
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  int32_t Index() const { return object.windowIndex; }
  WindowRecord& Record() const;
  HWND hwnd = nullptr;
  SkinWindowObject object;
  Surface screen, back, background, layered;
  std::map<int32_t, int32_t> mnemonics;  // control id -> key code, as the window answers
};

struct Delivered {
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
  int32_t w, c, standalone;
};

// A control that records every message and paints a solid rectangle through the pipeline.
class TestControl : public SkinControl {
 public:
  explicit TestControl(SkinKit& kit, uint32_t colour = 0xFFFF0000) : SkinControl(kit), colour(colour) {}
  int32_t Create(HWND hwnd, float x, float y, float w, float h, int32_t visible = 1,
                 int32_t kind = KindPushButton, int32_t tabStop = 1) {
    RegisterControl(hwnd, RectF{x, y, w, h}, kind, visible, tabStop);
    return GetControlId();
  }
  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;
  int Count(uint32_t message) const;
  std::vector<Delivered> log;
  uint32_t colour;
  int32_t noFade = 1, presentNow = 0, noPresent = 0, presentFirst = 0;
  int32_t result = 7;
  float inset = 0;  // paints its rectangle set in by this much (a see-through control)
  SkinSubroutine OwnMethod(int n) override;
};

// Pumps the thread's messages for about `ms` milliseconds.
void Pump(int ms);
// Whether a posted message of that number is waiting for the window (removes it).
bool TakePosted(HWND hwnd, UINT message, WPARAM* wParam = nullptr);

inline int Alpha(uint32_t p) { return static_cast<int>(p >> 24); }
inline int Red(uint32_t p) { return static_cast<int>((p >> 16) & 255); }
inline int Green(uint32_t p) { return static_cast<int>((p >> 8) & 255); }
inline int Blue(uint32_t p) { return static_cast<int>(p & 255); }
inline uint32_t Rgb(uint32_t p) { return p & 0xFFFFFFu; }

}  // namespace kelvra::test
