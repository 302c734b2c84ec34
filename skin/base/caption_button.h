// SkinCaptionButton: the windowless title-bar button (close, maximise/restore, minimise and the
// user buttons 32, 64, 128, 256), drawn from the kit's CaptionSprite in a normal, hover and
// pressed look, each faded in.
#pragma once
#include <cstdint>
#include <memory>

#include "skin/base/skin_control.h"

namespace kelvra {

// The caption button's own integer fields as GetControlField / SetControlField number them
// (after the base fields of ControlWord).
enum CaptionButtonWord : int {
  WordLastMessage = 12,       // `lastMessage`: the last message the button handled
  WordCaptionFadeAlpha = 13,  // `fadeAlpha`: the alpha the running fade-in has reached
  WordButtonId = 14,          // `buttonId`: 4 close, 8 maximise/restore, 16 minimise, 32-256 user
};

enum class CaptionLook { Normal = 0, Hover = 1, Pressed = 2 };

// The strip cell (x, 2, width, 19) of a button id and look; width 0 for an id outside the strip.
RectF CaptionButtonCell(int32_t buttonId, CaptionLook look, bool maximised);

class SkinCaptionButton : public SkinControl {
 public:
  explicit SkinCaptionButton(SkinKit& kit) : SkinControl(kit) {}
  ~SkinCaptionButton() override;
  std::unique_ptr<SkinControl> Copy() const override;

  // Registers the button with that id in hwnd's skinned window at the rectangle (client
  // coordinates), as a tab stop, and paints it when visible. Returns the control id, 0 when
  // the window is not attached by this module's kit.
  int32_t CreateCaptionButton(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t buttonId, int32_t visible = 1);
  // The button id given at creation (4 close, 8 maximise/restore, 16 minimise, 32-256 user).
  int32_t GetCaptionButtonId() const { return buttonId; }

  int32_t HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM lParam, int32_t w,
                        int32_t c, int32_t standalone) override;
  int32_t GetWord(int n) const override;
  bool SetWord(int n, int32_t value) override;

  int32_t lastMessage = 0;
  int32_t fadeAlpha = 0;
  int32_t buttonId = 0;

 private:
  void Draw(HWND hwnd, int32_t w, int32_t c, int32_t standalone, CaptionLook look, int32_t newAlpha,
            int32_t presentFirst, const RectF& r);
};

}  // namespace kelvra
