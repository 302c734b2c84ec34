// SkinLabel: the windowless static text (kind 3): one text in its own font, colour and format,
// optionally over a gradient fill and inside a frame, with an optional black-or-white choice
// from the brightness of the window background behind it. It takes no input.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "skin/controls/control_common.h"

namespace kelvra {

class SkinLabel : public SkinControl {
 public:
  explicit SkinLabel(SkinKit& kit) : SkinControl(kit) {}
  ~SkinLabel() override = default;  // DestroyLabel (the font is deleted on WM_DESTROY)
  std::unique_ptr<SkinControl> Copy() const override;  // CopyLabel

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandleLabelMessage

  // The control id, 0 when the window has no skinned container of this kit.
  int32_t CreateLabel(
      HWND window, const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height,
      std::optional<uint32_t> textColour = {}, std::optional<int32_t> gradientMode = {},
      std::optional<int64_t> gradientStart = {}, std::optional<int64_t> gradientEnd = {},
      std::optional<std::string> fontFamily = {}, std::optional<int32_t> fontSize = {},
      std::optional<int32_t> fontStyle = {}, std::optional<int32_t> textFormat = {},
      std::optional<int32_t> formatFlags = {}, std::optional<int32_t> trimming = {},
      std::optional<int32_t> hotkeyPrefix = {}, std::optional<int32_t> textEffect = {},
      std::optional<uint32_t> frameStyle = {}, std::optional<int32_t> visible = {});
  std::string LabelText(std::optional<std::string> text = std::nullopt);
  void SetLabelTextColour(uint32_t argb);
  int32_t LabelAutoContrast(std::optional<int32_t> flag = std::nullopt);
  int64_t LabelGradientStart(std::optional<int64_t> argb = std::nullopt);
  int64_t LabelGradientEnd(std::optional<int64_t> argb = std::nullopt);
  int32_t LabelGradientMode(std::optional<int32_t> mode = std::nullopt);

  std::string text;
  GpFont* font = nullptr;
  int32_t textFormat = 0;
  int32_t formatFlags = 0;
  int32_t trimming = 0;
  int32_t hotkeyPrefix = 0;
  uint32_t textColour = 0;
  int32_t gradientMode = 0;
  int64_t gradientStart = 0;  // ARGB, or -1 for transparent black
  int64_t gradientEnd = 0;
  int32_t textEffect = 0;
  uint32_t frameStyle = 0;
  int32_t autoContrast = 0;

 private:
  SkinLabel(const SkinLabel&) = default;
  void Paint(int32_t w, int32_t c, int32_t standalone);
  void Draw(int32_t w, GpGraphics* g, RectF r);
  KeptControlDrawing kept_;
};

}  // namespace kelvra
