// SkinPushButton: the windowless text button (kind 2): a translucent face, gradient and double
// frame in five looks (disabled, normal, hover, pressed, focused), each faded in when the window
// fades its controls, with a centred one-line caption whose "&" letter is its mnemonic.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "skin/controls/control_common.h"

namespace kelvra {

enum PushButtonLook : int32_t {
  LookDisabled = -1,
  LookNormal = 0,
  LookHover = 1,
  LookPressed = 2,
  LookFocused = 3,
};

// True for a caption colour (ARGB) light enough to need a dark face under it.
bool IsLightCaption(uint32_t argb);
// The five ARGB colours of a look: face wash, gradient top, gradient bottom, outer and inner frame.
// A light caption gets a dark face; a dark caption the light one. Every look keeps its caption
// readable (a contrast of at least 4.5:1) over the program's background pictures.
std::array<uint32_t, 5> PushButtonPalette(int32_t look, bool lightCaption = false);
// The caption colour of the disabled look.
uint32_t DisabledCaptionColour(bool lightCaption);

// Which look a paint or mouse message gives, and the fade alpha it starts from.
struct LookChoice {
  int32_t look;
  int32_t fadeAlpha;
};
LookChoice ChoosePushButtonLook(uint32_t message, bool disabled, bool focused);

class SkinPushButton : public SkinControl {
 public:
  explicit SkinPushButton(SkinKit& kit) : SkinControl(kit) {}
  ~SkinPushButton() override = default;                // DestroyPushButton
  std::unique_ptr<SkinControl> Copy() const override;  // CopyPushButton

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandlePushButtonMessage

  int32_t CreatePushButton(HWND window, const std::string& caption, int32_t x, int32_t y,
                           int32_t width, int32_t height, std::optional<uint32_t> textColour = {},
                           std::optional<std::string> fontName = {},
                           std::optional<int32_t> fontSize = {},
                           std::optional<int32_t> fontStyle = {},
                           std::optional<int32_t> textEffect = {},
                           std::optional<int32_t> roundedCorners = {},
                           std::optional<int32_t> visible = {});
  std::string PushButtonCaption(std::optional<std::string> caption = std::nullopt);

  int32_t lastMessage = 0;
  std::string caption;
  GpFont* font = nullptr;
  int32_t textEffect = 0;
  int32_t fadeAlpha = 0;
  uint32_t textColour = 0;
  int32_t roundedCorners = 0;
  int32_t lastLook = 0;  // the look of the last repaint (for tests)

 private:
  SkinPushButton(const SkinPushButton&) = default;
  void PaintPushButton(GpGraphics* g, const RectF& r, int32_t look);
  KeptControlDrawing kept_;
};

}  // namespace kelvra
