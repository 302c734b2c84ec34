// SkinScrollBar: the windowless scroll bar (kind 13, shared with the tab control): two 12-px
// arrow boxes, a track and a rounded thumb showing an integer value between a minimum and a
// maximum; arrows repeat by timer, the thumb drags, the wheel steps; every change goes to a
// change handler, called with the owning control first when one is bound.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "skin/controls/control_common.h"

namespace kelvra {

enum ScrollOrientation : int32_t { ScrollHorizontal = 1, ScrollVertical = 2 };
enum ScrollPart : int32_t { PartNone = 0, PartFirstArrow = 1, PartSecondArrow = 2, PartThumb = 3 };

// The boxes of a bar of that rectangle.
struct ScrollGeometry {
  RectF inner, first, second, track;
};
ScrollGeometry ComputeScrollGeometry(const RectF& control, bool horizontal);

// The value/pixel arithmetic of a bar (start and length along the bar).
struct ScrollScale {
  float trackStart = 0, trackLength = 0, thumbLength = 30;
  int32_t minimum = 1, maximum = 100;
  // 0 when the thumb fills the track or the range is empty.
  float Ratio() const;
  int32_t ValueToPixel(int32_t v) const;
  int32_t PixelToValue(float c) const;
};
// The thumb length for a content length L over a track of T pixels (at least 30).
float ThumbLengthFor(float trackLength, float contentLength);

// The six points of a chevron, in polygon order, for arrow 1 (first) or 2 (second).
std::vector<std::pair<float, float>> ChevronPoints(const ScrollGeometry& g, bool horizontal,
                                                   int arrow);

class SkinScrollBar : public SkinControl {
 public:
  explicit SkinScrollBar(SkinKit& kit) : SkinControl(kit) {}
  ~SkinScrollBar() override = default;  // DestroyScrollBar
  std::unique_ptr<SkinControl> Copy() const override;  // CopyScrollBar

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandleScrollBarMessage

  int32_t CreateScrollBar(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                          std::optional<int32_t> orientation = {},
                          std::optional<uint32_t> baseColour = {},
                          std::optional<uint32_t> backgroundColour = {},
                          std::optional<int32_t> visible = {});
  int32_t ScrollPosition(std::optional<int32_t> v = std::nullopt);
  int32_t ScrollMinimum(std::optional<int32_t> v = std::nullopt);
  int32_t ScrollMaximum(std::optional<int32_t> v = std::nullopt);
  int32_t ScrollSpareValue(std::optional<int32_t> v = std::nullopt);
  int32_t ScrollStep(std::optional<int32_t> v = std::nullopt);
  int32_t ScrollLiveTracking(std::optional<int32_t> v = std::nullopt);
  int32_t ScrollBarOrientation(std::optional<int32_t> v = std::nullopt);
  int32_t SetScrollRange(int32_t ownerWindow, int32_t ownerControl, int32_t contentLength,
                         std::optional<int32_t> redraw = {});
  // The handler receives (owner, position) when an owner is bound, else (position).
  SkinSubroutine SetScrollChangeHandler(SkinSubroutine handler);
  int32_t ScrollValueToPixel(int32_t v) const;
  int32_t ScrollPixelToValue(float c) const;
  void ClampScrollValue();
  void FireScrollChange();

  bool Horizontal() const { return orientation == ScrollHorizontal; }
  ScrollScale Scale() const;

  int32_t lastMessage = 0;
  int32_t position = 0;
  int32_t orientation = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t spareValue = 0;
  int32_t step = 0;
  int32_t liveTracking = 0;
  int32_t fadeAlpha = 0;
  uint32_t backgroundColour = 0;
  uint32_t baseColour = 0;
  float thumbLength = 0;
  int32_t pressedPart = 0;
  RectF track;
  int32_t grabOffset = 0;
  SkinSubroutine changeHandler;
  SkinControl* owner = nullptr;

 private:
  SkinScrollBar(const SkinScrollBar&) = default;
  void PaintPath(HWND hwnd, uint32_t message, int32_t w, int32_t c, int32_t standalone);
  void SelfPaint(int32_t w, int32_t c, HWND hwnd);
};

}  // namespace kelvra
