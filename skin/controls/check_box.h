// SkinCheckBox: the windowless check box (kind 10): a 17 x 17 glyph cut from the shared sprite
// and a caption. The click message turns the checked state over (unless disabled) before the
// window's click hook runs, so the hook sees the new state.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "skin/base/skin_image.h"
#include "skin/controls/control_common.h"

namespace kelvra {

// The kit's shared glyph sprite (empty until the first check box loads it).
SkinImage& CheckGlyphSprite(SkinKit& kit);
// The sprite cell x for a state and message (15: plain cells, mouse messages: hot cells).
int32_t CheckGlyphCell(bool checked, uint32_t message);
// The glyph rectangle of a box of that rectangle and text format.
RectF CheckGlyphRect(const RectF& r, int32_t textFormat);

class SkinCheckBox : public SkinControl {
 public:
  explicit SkinCheckBox(SkinKit& kit) : SkinControl(kit) {}
  ~SkinCheckBox() override = default;  // DestroyCheckBox
  std::unique_ptr<SkinControl> Copy() const override;  // CopyCheckBox

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;  // HandleCheckBoxMessage

  int32_t CreateCheckBox(HWND window, const std::string& caption, int32_t x, int32_t y,
                         int32_t width, int32_t height, std::optional<int32_t> checked = {},
                         std::optional<uint32_t> textColour = {},
                         std::optional<uint32_t> backgroundColour = {},
                         std::optional<std::string> fontFamily = {},
                         std::optional<int32_t> fontSize = {},
                         std::optional<int32_t> fontStyle = {},
                         std::optional<int32_t> textFormat = {},
                         std::optional<int32_t> textEffect = {},
                         std::optional<uint32_t> frameStyle = {},
                         std::optional<int32_t> visible = {});
  std::string CheckBoxCaption(std::optional<std::string> text = std::nullopt);
  int32_t CheckBoxChecked(std::optional<int32_t> value = std::nullopt);
  void SetCheckBoxTextColour(uint32_t argb);

  int32_t lastMessage = 0;
  std::string caption;
  GpFont* font = nullptr;
  int32_t textFormat = 0;
  uint32_t textColour = 0;
  uint32_t backgroundColour = 0;
  int32_t textEffect = 0;
  uint32_t frameStyle = 0;
  int32_t checked = 0;
  int32_t fadeAlpha = 0;
  int32_t lastCell = -1;  // the sprite cell of the last paint (tests)

 private:
  SkinCheckBox(const SkinCheckBox&) = default;
  void PaintPath(uint32_t message, int32_t w, int32_t c, int32_t standalone);
};

}  // namespace kelvra
