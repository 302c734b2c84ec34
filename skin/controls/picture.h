// SkinPicture: the windowless picture (kind 4): one image stretched to its rectangle, a still
// image or one whose frames (an animated GIF) it steps with a window timer, each frame for its
// own delay.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skin/base/drawing.h"
#include "skin/base/skin_image.h"
#include "skin/controls/control_common.h"

namespace kelvra {

// The delay (hundredths of a second) of a frame that the image gives none for.
constexpr int32_t kMissingFrameDelay = 10;

class SkinPicture : public SkinControl {
 public:
  explicit SkinPicture(SkinKit& kit) : SkinControl(kit) {}
  ~SkinPicture() override = default;                   // DestroyPicture
  std::unique_ptr<SkinControl> Copy() const override;  // CopyPicture

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandlePictureMessage

  int32_t CreatePicture(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                        const std::string& imageBytes, std::optional<int32_t> animate = {},
                        std::optional<int32_t> replaceZeroDelays = {},
                        std::optional<uint32_t> frameStyle = {},
                        std::optional<int32_t> visible = {});
  int32_t CreateIconPicture(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                            HICON icon, std::optional<uint32_t> frameStyle = {},
                            std::optional<int32_t> visible = {});
  int32_t PictureAnimate(std::optional<int32_t> flag = std::nullopt);
  void SetPictureImage(const std::string& imageBytes, std::optional<int32_t> redraw = {});
  void PaintPictureFrame(int32_t w, int32_t c, const RectF& rect, int32_t standalone);

  // The delay of frame k in hundredths of a second (kMissingFrameDelay when none is known).
  int32_t FrameDelay(int32_t k) const;

  std::unique_ptr<SkinImage> image = std::make_unique<SkinImage>();
  int32_t animate = 0;
  uint32_t frameStyle = 0;
  int32_t currentFrame = 0;
  int32_t frameCount = 0;
  int32_t animationStarted = 0;
  std::vector<int32_t> frameDelays;
  int32_t lastTimerInterval = -1;  // the interval the frame timer was last armed with (tests)
  int32_t framesDrawn = 0;         // frames drawn since creation (tests)

 private:
  void ReadFrames();
  // Holds the picture of these bytes, sharing the decode of `window`'s background when it is
  // the same picture.
  void LoadPictureBytes(HWND window, const std::string& bytes);
  // A still picture drawn again over the same pixels (the window's next full redraw at the same
  // size and skin) is copied from its last drawing instead of being scaled again.
  AreaDrawingMemo stillDrawing_;
};

}  // namespace kelvra
