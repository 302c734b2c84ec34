/*
 * Shows one image in a rectangle and drives its frames from its own painting. Creating or
 * replacing a picture loads the image, reads its frame count and delays, then asks for a redraw.
 * For an animated picture the first WM_PAINT draws a frame, and PaintPictureFrame arms the
 * control's timer with that frame's delay; each WM_TIMER then draws the next one. A still picture
 * is drawn on every WM_PAINT and copied from a kept drawing when nothing it depends on has
 * changed.
 */
#include "skin/controls/picture.h"

#include <cstring>

namespace kelvra {

// The copy gets its own image object and the same animation position. The kept drawing, the frame
// counter and the last timer interval are not taken over and start fresh.
std::unique_ptr<SkinControl> SkinPicture::Copy() const {
  auto p = std::make_unique<SkinPicture>(Kit());
  p->disabled = disabled;
  p->tooltip = tooltip;
  p->cursor = cursor;
  p->tag = tag;
  p->rect = rect;
  p->image = image->CopyImageObject();
  p->animate = animate;
  p->frameStyle = frameStyle;
  p->currentFrame = currentFrame;
  p->frameCount = frameCount;
  p->animationStarted = animationStarted;
  p->frameDelays = frameDelays;
  return p;
}

// Call after the image is loaded. currentFrame is left alone; PaintPictureFrame wraps it if the
// new image has fewer frames.
void SkinPicture::ReadFrames() {
  frameCount = image->GetImageFrameCount();
  // An image without delays must not keep the delays of the image it replaced.
  if (!image->GetImageFrameDelays(frameDelays)) frameDelays.clear();
}

int32_t SkinPicture::FrameDelay(int32_t k) const {
  if (k < 0 || k >= static_cast<int32_t>(frameDelays.size())) return kMissingFrameDelay;
  return frameDelays[static_cast<size_t>(k)];
}

int32_t SkinPicture::CreatePicture(HWND window, int32_t x, int32_t y, int32_t width,
                                   int32_t height, const std::string& bytes,
                                   std::optional<int32_t> anim, std::optional<int32_t> replace,
                                   std::optional<uint32_t> frame, std::optional<int32_t> visible) {
  // The control is not registered yet, so the window is passed in instead of being looked up from
  // the control.
  LoadPictureBytes(window, bytes);
  animate = anim.value_or(0);
  frameStyle = frame.value_or(0);
  const int32_t show = visible.value_or(1);
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindPicture, show, 1);
  ReadFrames();
  if (replace.value_or(0)) {
    // With the replace flag, a delay of 0 becomes 10 hundredths, a tenth of a second per frame.
    for (int32_t& d : frameDelays)
      if (d == 0) d = 10;
  }
  if (show) RedrawControl();
  return GetControlId();
}

int32_t SkinPicture::CreateIconPicture(HWND window, int32_t x, int32_t y, int32_t width,
                                       int32_t height, HICON icon, std::optional<uint32_t> frame,
                                       std::optional<int32_t> visible) {
  image->LoadImageFromIcon(icon);
  animate = 0;
  frameStyle = frame.value_or(0);
  const int32_t show = visible.value_or(1);
  RegisterControl(window,
                  RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height)},
                  KindPicture, show, 1);
  frameCount = image->GetImageFrameCount();
  if (show) RedrawControl();
  return GetControlId();
}

// Without a flag this only reports the current state; with one it also goes back to the first
// frame.
int32_t SkinPicture::PictureAnimate(std::optional<int32_t> flag) {
  if (flag) {
    currentFrame = 0;
    animate = *flag;
    // Cleared so that the next WM_PAINT after switching on again starts the frames. A timer still
    // running is ended by WM_TIMER, which finds animate at 0.
    if (*flag == 0) animationStarted = 0;
    RedrawControl();
  }
  return animate;
}

void SkinPicture::LoadPictureBytes(HWND window, const std::string& bytes) {
  // A picture of the window's own background (the top band of a module window) takes a copy of
  // the window's decoded picture instead of decoding the same bytes a second time.
  SkinKit& kit = Kit();
  // Index 0 stands for no window, in which case the bytes are simply decoded.
  const int32_t w = window ? kit.FindWindowIndex(window) : 0;
  if (SkinWindowObject* owner = w > 0 ? kit.WindowObject(w) : nullptr)
    image->LoadImageFromBytesLike(bytes, owner->backgroundImage);
  else
    image->LoadImageFromBytes(bytes);
}

void SkinPicture::SetPictureImage(const std::string& bytes, std::optional<int32_t> redraw) {
  WindowRecord* win = Kit().Window(GetControlWindow());
  LoadPictureBytes(win ? win->hwnd : nullptr, bytes);
  ReadFrames();
  if (redraw.value_or(1)) RedrawControl();
}

int32_t SkinPicture::HandleMessage(HWND hwnd, uint32_t message, WPARAM wParam, LPARAM, int32_t w,
                                   int32_t c, int32_t standalone) {
  SkinKit& kit = Kit();
  switch (message) {
    case WM_DESTROY:
      if (animate) {
        KillTimer(hwnd, ControlTimerId(w, c));
        currentFrame = 0;
        frameCount = 0;
        animate = 0;
        animationStarted = 0;
      }
      image->ReleaseImage();
      break;
    case WM_TIMER:
      if (animate && frameCount > 0) {
        PaintPictureFrame(w, c, RecordRect(kit, w, c, *this), standalone);
      } else {
        KillTimer(hwnd, wParam);
      }
      break;
    case WM_PAINT:
      if (!animate) {
        currentFrame = 0;
        // Each paint advances currentFrame, so it is set back first; otherwise an image with
        // several frames would show the next one at every repaint although it is not animated.
        PaintPictureFrame(w, c, RecordRect(kit, w, c, *this), standalone);
      } else if (!animationStarted) {
        // Only the first paint draws here. Later WM_PAINT messages are left to the timer, so
        // repaints do not speed up the animation.
        PaintPictureFrame(w, c, RecordRect(kit, w, c, *this), standalone);
        animationStarted = 1;
      }
      break;
    default:
      break;
  }
  return 0;
}

void SkinPicture::PaintPictureFrame(int32_t w, int32_t c, const RectF& r, int32_t standalone) {
  SkinKit& kit = Kit();
  WindowRecord* win = kit.Window(w);
  if (win && ControlVisible() != 0) {
    if (currentFrame >= frameCount) currentFrame = 0;
    // The background goes first, because transparent parts of a frame would otherwise show the
    // frame before it.
    kit.PaintBackgroundUnder(w, c, r, 0, standalone);
    image->SelectImageFrame(currentFrame);
    GpGraphics* g = win->composeGraphics;
    if (GpImage* img = image->GetImageHandle()) {
      RectF source{};
      const bool still = animate == 0 && currentFrame == 0;
      HBITMAP section = static_cast<HBITMAP>(GetCurrentObject(win->composeDc, OBJ_BITMAP));
      uint64_t key = 0;
      PixelRect area{};
      // Only a still picture takes part in the kept drawing; for animated ones the key stays 0 and
      // is not used.
      if (still && g) {
        // The drawing depends on the picture, the rectangle and the clip besides the pixels.
        Gdiplus::RectF clip{};
        gp::GdipGetClipBounds(g, &clip);
        key = image->PictureKey();
        for (float v : {r.x, r.y, r.width, r.height, clip.X, clip.Y, clip.Width, clip.Height}) {
          uint32_t b = 0;
          // The exact bits of each float are mixed in one after another, so the order counts and
          // swapping x and y gives another key. The clip is included because a drawing made under
          // a narrower clip would lack pixels.
          std::memcpy(&b, &v, sizeof b);
          key = (key ^ b) * 1099511628211ull;
        }
        const PixelRect p = ToPixelRect(r);
        // Two pixels wider on each side, to take in edge pixels outside the rounded rectangle: 10,
        // 10, 100 x 50 becomes 8, 8, 104 x 54.
        area = PixelRect{p.x - 2, p.y - 2, p.width + 4, p.height + 4};
        // GDI+ may hold drawing back; it must reach the bitmap before the pixels are compared, and
        // again before End keeps them.
        gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
      }
      if (!still || !g || !stillDrawing_.Replay(section, area, key)) {
        if (still && g) stillDrawing_.Begin(section, area, key);
        DrawImagePart(g, img, r, source, 0);
        if (still && g) {
          gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
          stillDrawing_.End(section);
        }
      }
    }
    // Drawn outside the kept drawing every time, so frameStyle does not have to be part of the
    // key.
    if (frameStyle != 0) DrawRectFrame(g, r, frameStyle);
    ++framesDrawn;
    if (frameCount == 0) {
      kit.FinishControlPaint(w, c, r, 0, standalone, 1, 0);
    } else {
      kit.FinishControlPaint(w, c, r, 0, standalone, 0, 1);
      const uint32_t id = ControlTimerId(w, c);
      KillTimer(win->hwnd, id);
      // Uses the frame just drawn, so it must come before currentFrame is advanced. Delays differ
      // between frames, hence the timer is armed anew each time; a delay of 7 gives 70 ms.
      lastTimerInterval = FrameDelay(currentFrame) * 10;
      kit.StartControlTimer(win->hwnd, id, lastTimerInterval);
      if (standalone == 1) kit.PresentAreaBlended(w, r, 255);
    }
  }
  // Advances even when the picture is hidden and nothing was drawn; the wrap at the next drawing
  // keeps the number in range.
  ++currentFrame;
}

}  // namespace kelvra
