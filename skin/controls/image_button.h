// SkinImageButton: the windowless tile button (kind 7): an icon with its caption below or
// beside it on the window background; hover, press, selection and the disabled state add
// translucent frames and a vertical gradient that fade in.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "skin/base/skin_image.h"
#include "skin/controls/control_common.h"

namespace kelvra {

enum ImageButtonLook : int32_t {
  TileResting = 0,
  TileSelected = 1,
  TileHover = 2,
  TilePressed = 3,
  TileDisabled = 4,
};

// The seven values of a look: outer ARGB, inner ARGB, fill top ARGB, fill bottom ARGB, fade start.
struct TileLookColours {
  uint32_t outer, inner, fillTop, fillBottom;
  int32_t fadeAlpha;
};
TileLookColours ImageButtonLookColours(int32_t look);
int32_t ChooseImageButtonLook(uint32_t message, bool disabled, bool selected);

// Icon and caption rectangles of a tile (L, T, W, H) with an icon of iw x ih (hasIcon false: no icon).
struct TileLayout {
  RectF icon, text;
};
TileLayout ImageButtonLayout(const RectF& r, bool hasIcon, bool vertical, int32_t iw, int32_t ih);

class SkinImageButton : public SkinControl {
 public:
  explicit SkinImageButton(SkinKit& kit) : SkinControl(kit) {}
  ~SkinImageButton() override = default;  // DestroyImageButton
  std::unique_ptr<SkinControl> Copy() const override;  // CopyImageButton

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandleImageButtonMessage

  int32_t CreateImageButton(HWND window, const std::string& caption, int32_t x, int32_t y,
                            int32_t width, int32_t height, std::optional<int32_t> selected = {},
                            std::optional<std::string> image = {},
                            std::optional<int32_t> vertical = {},
                            std::optional<uint32_t> textColour = {},
                            std::optional<std::string> fontFamily = {},
                            std::optional<int32_t> fontSize = {},
                            std::optional<int32_t> fontStyle = {},
                            std::optional<int32_t> textFormat = {},
                            std::optional<int32_t> formatFlags = {},
                            std::optional<int32_t> trimming = {},
                            std::optional<int32_t> hotkeyPrefix = {},
                            std::optional<int32_t> textEffect = {},
                            std::optional<int32_t> roundedCorners = {},
                            std::optional<int32_t> visible = {});
  int32_t ImageButtonSelected(std::optional<int32_t> value = std::nullopt);
  std::string ImageButtonCaption(std::optional<std::string> text = std::nullopt);
  void SetImageButtonImage(const std::string& imageBytes);
  void SetImageButtonTextColour(uint32_t argb);
  int32_t ImageButtonAutoContrast(std::optional<int32_t> value = std::nullopt);

  int32_t lastMessage = 0;
  std::unique_ptr<SkinImage> image = std::make_unique<SkinImage>();
  int32_t vertical = 0;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t fadeAlpha = 0;
  std::string caption;
  GpFont* font = nullptr;
  int32_t formatFlags = 0;
  int32_t trimming = 0;
  int32_t textFormat = 0;
  int32_t hotkeyPrefix = 0;
  int32_t textEffect = 0;
  uint32_t textColour = 0;
  int32_t selected = 0;
  int32_t autoContrast = 0;
  int32_t roundedCorners = 0;
  int32_t lastLook = 0;  // the look of the last repaint (tests)

 private:
  KeptControlDrawing kept_;
};

}  // namespace kelvra
