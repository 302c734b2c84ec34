// The title-bar button: looks from the caption strip, fades, and the close / maximise-restore /
// minimise requests.
#include "skin/base/caption_button.h"

#include "skin/base/drawing.h"
#include "skin/base/skin_kit.h"

namespace kelvra {

// Draws a title-bar button and turns its clicks into window commands. The looks lie side by side
// in one strip image, and a cell's position is computed from the button id and the look.
// HandleMessage picks the look and calls Draw, which composes the button between the kit's
// background and finishing steps; later timer messages blend the result onto the window. The fade
// alpha and the last message carry state from one message to the next.
RectF CaptionButtonCell(int32_t buttonId, CaptionLook look, bool maximised) {
  int32_t base = -1, width = 28, step = 29;
  switch (buttonId) {
    case 4: base = 0; width = 39; step = 40; break;
    // A maximised window takes the restore cells at 207 instead of the maximise cells at 120.
    case 8: base = maximised ? 207 : 120; break;
    case 16: base = 294; break;
    case 32: base = 381; break;
    case 64: base = 468; break;
    case 128: base = 555; break;
    case 256: base = 642; break;
    // Width 0 makes Draw skip the image, leaving only the background.
    default: return RectF{};
  }
  // Close pressed is 0 + 40 * 2 = 80; restore hovered is 207 + 29 * 1 = 236.
  const int32_t x = base + step * static_cast<int32_t>(look);
  return RectF{static_cast<float>(x), 2, static_cast<float>(width), 19};
}

SkinCaptionButton::~SkinCaptionButton() = default;

std::unique_ptr<SkinControl> SkinCaptionButton::Copy() const {
  return std::unique_ptr<SkinControl>(new SkinCaptionButton(*this));
}

int32_t SkinCaptionButton::CreateCaptionButton(HWND hwnd, int32_t x, int32_t y, int32_t width,
                                               int32_t height, int32_t id, int32_t visible) {
  buttonId = id;
  RectF r;
  MakeRectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
            static_cast<float>(height), r);
  RegisterControl(hwnd, r, KindCaptionButton, visible, 1);
  // A failed registration leaves the control id 0, and then nothing is painted.
  if (visible != 0 && GetControlId() != 0) RedrawControl();
  return GetControlId();
}

int32_t SkinCaptionButton::GetWord(int n) const {
  switch (n) {
    case WordLastMessage: return lastMessage;
    case WordCaptionFadeAlpha: return fadeAlpha;
    case WordButtonId: return buttonId;
    default: return SkinControl::GetWord(n);
  }
}

bool SkinCaptionButton::SetWord(int n, int32_t value) {
  switch (n) {
    case WordLastMessage: lastMessage = value; return true;
    case WordCaptionFadeAlpha: fadeAlpha = value; return true;
    case WordButtonId: buttonId = value; return true;
    default: return SkinControl::SetWord(n, value);
  }
}

void SkinCaptionButton::Draw(HWND hwnd, int32_t w, int32_t c, int32_t standalone,
                             CaptionLook look, int32_t newAlpha, int32_t presentFirst,
                             const RectF& r) {
  SkinKit& kit = Kit();
  // With a nonzero alpha from an unfinished fade, the old look is first presented in full, so the
  // new fade starts from a complete picture.
  kit.PaintBackgroundUnder(w, c, r, presentFirst, standalone);
  RectF source = CaptionButtonCell(buttonId, look, IsZoomed(hwnd) != FALSE);
  WindowRecord* win = kit.Window(w);
  if (win && source.width > 0) {
    DrawImagePart(win->composeGraphics, kit.CaptionSprite.GetImageHandle(), r, source, 1);
  }
  // Set before the finishing step, whose timer continues the fade from this value.
  fadeAlpha = newAlpha;
  kit.FinishControlPaint(w, c, r, 0, standalone);
}

int32_t SkinCaptionButton::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam,
                                         LPARAM lParam, int32_t w, int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  const int32_t a = fadeAlpha;
  ControlRecord* rec = kit.Control(w, c);
  const RectF r = rec ? rec->rect : rect;
  switch (message) {
    case WM_TIMER:
      // From 102 the ticks present at 153, 204 and 255; the next one resets the alpha to 0 and
      // stops the timer. A press starts at 153 and so needs one tick fewer.
      if (a < 255) {
        fadeAlpha = a + 51;
        kit.PresentAreaBlended(w, r, fadeAlpha);
      } else {
        fadeAlpha = 0;
        kit.StopTimer(hwnd, static_cast<uint32_t>(wParam));
      }
      break;
    // Ids 32 to 256 post nothing here; a handler in the control's event table can act on them
    // after this returns.
    case MsgControlClick:
      if (disabled != 0) break;
      if (buttonId == 4) {
        // Posted, not sent, so this handler has returned before the window starts to close.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
      } else if (buttonId == 8) {
        PostMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
      } else if (buttonId == 16) {
        if (!IsIconic(hwnd)) PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      }
      break;
    case WM_PAINT:
      Draw(hwnd, w, c, standalone, CaptionLook::Normal, 102, a, r);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (disabled == 1) return 0;
      // Keeps the pressed look while this control is the pressed one, and paints once for two
      // equal messages in a row.
      if (kit.GetWindowField(w, WordPressedControl) == c ||
          lastMessage == static_cast<int32_t>(message)) {
        break;
      }
      Draw(hwnd, w, c, standalone, CaptionLook::Hover, 102, a, r);
      break;
    case WM_LBUTTONDOWN:
      if (disabled == 1) return 0;
      if (lastMessage == WM_LBUTTONDOWN) break;
      Draw(hwnd, w, c, standalone, CaptionLook::Pressed, 153, a, r);
      break;
    default:
      break;
  }
  lastMessage = static_cast<int32_t>(message);
  return 0;
}

}  // namespace kelvra
