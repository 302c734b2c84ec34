/*
 * Builds a modal box in a fixed order: hidden window, handlers, size fitted to the text, owner's
 * look, buttons, label, caller's routine, then show and wait. The push button and Esc handlers do
 * not end the wait themselves; they enable the owner and post WM_CLOSE, and the loop in
 * ShowMessageBox stops once the window is gone. Values reach the handlers through tags and a
 * window property: a button's tag carries its result code, the label's tag the owner handle, the
 * property the icon number. All of them must therefore be written before the loop dispatches
 * input.
 */
#include "skin/controls/message_box.h"

#include <memory>

#include "skin/base/skin_image.h"
#include "skin/controls/control_assets.h"
#include "skin/controls/label.h"
#include "skin/controls/push_button.h"
#include "skin/window/skin_window.h"

namespace kelvra {

namespace {
// The property's handle slot holds the icon number itself, not a pointer, so there is nothing to
// free when it is removed.
constexpr wchar_t kIconProperty[] = L"msg_wnd";
constexpr double kEps = 1e-7;
// Raised only after the window exists and lowered at the end of the wait, so a box that could not
// be made is not counted.
int32_t g_openBoxes = 0;

// The owner handle is kept as decimal text in the label's tag. An empty tag, text that is no
// number or a number out of range gives a null handle, which EnableOwner takes as no owner.
HWND OwnerOf(SkinLabel& label) {
  std::string tag = label.ControlTag().value_or(std::string());
  long long v = 0;
  try {
    v = tag.empty() ? 0 : std::stoll(tag);
  } catch (...) {
    v = 0;
  }
  return reinterpret_cast<HWND>(static_cast<intptr_t>(v));
}

// What one call of the box owns: its window, label, buttons and result (kept per call, so that
// a box opened while another is open never builds into the open box).
struct MessageBoxState {
  explicit MessageBoxState(SkinKit& kit)
      : window(kit), label(kit), button1(kit), button2(kit), button3(kit) {}
  SkinWindow window;
  SkinLabel label;
  SkinPushButton button1, button2, button3;
  // Only a push button click changes this, so every other way of closing the box returns
  // ResultCancel.
  int32_t result = ResultCancel;
  // Whether this box disabled its owner (a box opened over another box of the same owner
  // leaves the owner to the box below it).
  bool ownsOwner = false;
  // May run twice for one box, in a handler and again after the loop; enabling an enabled window
  // changes nothing. The handlers call it before the box goes away, because Windows cannot
  // activate a disabled owner and would bring another window forward.
  void EnableOwner() {
    if (!ownsOwner) return;
    if (HWND o = OwnerOf(label)) EnableWindow(o, TRUE);
  }
  SkinPushButton* Button(int k) { return k == 1 ? &button1 : k == 2 ? &button2 : &button3; }
};

void PaintMessageBox(SkinKit& kit, HWND hwnd, GpGraphics* g, int32_t width, int32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  auto white = [](int a) { return ColorToArgb(0xFFFFFF, a); };
  // The bands follow the height: at h = 150 they cover 5 to 45, 44 to 110 and 110 to 145, and the
  // line at 110 marks the top of the button strip.
  FillGradientRect(g, RectF{5, 5, w - 10, 40.1f}, white(1), white(190), 1);
  FillGradientRect(g, RectF{5, 44, w - 10, h - 84}, white(188), white(240), 1);
  FillGradientRect(g, RectF{5, h - 40, w - 10, 35}, white(190), white(1), 1);
  DrawSolidLine(g, white(210), 6, h - 40, w - 6, h - 40, 1.0f);
  // A missing property reads as 0, the same as a box without an icon.
  const int32_t icon = static_cast<int32_t>(reinterpret_cast<intptr_t>(GetPropW(hwnd, kIconProperty)));
  if (icon != 0) {
    SkinImage strip;
    if (GpImage* img = strip.LoadImageFromBytes(MessageBoxIconStripPng())) {
      gp::GdipDrawImageRectRect(g, img, 30, 40, 40, 40, static_cast<float>(MessageBoxIconCell(icon)),
                                0, 40, 40, Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
    }
  }
  (void)kit;
}

// Also runs while the box is being built, when a size change can arrive before the buttons exist;
// a control id of 0 marks a button not created, which is skipped. At width 320 the buttons go to x
// = 235, 155 and 75.
void LayoutMessageBoxButtons(MessageBoxState& call, int32_t width, int32_t height) {
  for (int k = 1; k <= 3; ++k) {
    SkinPushButton* b = call.Button(k);
    if (b->GetControlId() != 0) b->MoveControl(width - MessageBoxButtonInset(k, true), height - 36);
  }
}

void OnMessageBoxClick(MessageBoxState& call, HWND h, int32_t id, int32_t kind) {
  if (kind == KindCaptionButton) {
    call.EnableOwner();  // the close button closes the box itself
  } else if (kind == KindPushButton) {
    SkinKit& k = call.window.Kit();
    const int32_t wi = k.FindWindowIndex(h);
    const int32_t ci = k.FindControlIndex(wi, id);
    if (ControlRecord* r = k.Control(wi, ci); r && r->control && r->control->tag) {
      try {
        // The tag is the code written by CreateMessageBoxButton. If it does not parse, the result
        // stays as it was, ResultCancel on a first click.
        call.result = std::stoi(*r->control->tag);
      } catch (...) {
      }
    }
    RemovePropW(h, kIconProperty);
    call.EnableOwner();
    // Posted, not sent, so that the window and the clicked button still exist while this handler
    // returns; the loop in ShowMessageBox picks the message up later.
    PostMessageW(h, WM_CLOSE, 0, 0);
  }
}

// Leaves the result alone, so Esc gives ResultCancel even for a set that has no such button, for
// example set 4.
int32_t OnMessageBoxKey(MessageBoxState& call, HWND h, WPARAM key) {
  if (key != VK_ESCAPE) return kHookPass;
  call.EnableOwner();
  PostMessageW(h, WM_CLOSE, 0, 0);
  return 0;
}

void CreateMessageBoxButton(MessageBoxState& call, int k, HWND box, const MessageBoxButtonSpec& spec,
                            int32_t width, int32_t height) {
  SkinPushButton* b = call.Button(k);
  b->CreatePushButton(box, spec.caption, width - MessageBoxButtonInset(k, false), height - 36, 70, 24);
  b->ControlTag(std::to_string(spec.code));
}

}  // namespace

// The order is right to left on screen: set 3 reads yes, no, cancel from the left. At most three
// entries may be returned, because MessageBoxState has three buttons.
std::vector<MessageBoxButtonSpec> MessageBoxButtons(int32_t set) {
  switch (set) {
    case 0: return {{"确认", ResultOk}};
    case 1: return {{"取消", ResultCancel}, {"确认", ResultOk}};
    case 2: return {{"放弃", ResultAbort}, {"重试", ResultRetry}, {"忽略", ResultIgnore}};
    case 3: return {{"取消", ResultCancel}, {"否", ResultNo}, {"是", ResultYes}};
    case 4: return {{"否", ResultNo}, {"是", ResultYes}};
    case 5: return {{"取消", ResultCancel}, {"重试", ResultRetry}};
    default: return {};
  }
}

// With buttons 70 wide, the creation insets leave 5 pixels between neighbours and the later ones
// 10. A k outside 1 to 3 gives 0.
int32_t MessageBoxButtonInset(int32_t k, bool afterResize) {
  static const int32_t created[3] = {83, 158, 233}, laid[3] = {85, 165, 245};
  if (k < 1 || k > 3) return 0;
  return afterResize ? laid[k - 1] : created[k - 1];
}

// Cells are 40 pixels wide. A nonzero icon that is not listed falls back to the first cell, so an
// unknown number still shows a picture.
int32_t MessageBoxIconCell(int32_t icon) {
  switch (icon) {
    case 0: return -1;
    case 48: return 40;
    case 32: return 80;
    case 64: return 120;
    case 128: return 160;
    default: return 0;
  }
}

// The box only grows, never below 320 x 150. Without an icon, a text of 300 x 80 gives hMargin 60
// and vMargin 100, so a 360 x 180 box and a 310 x 85 text rectangle, slightly larger than the
// measured text.
MessageBoxLayout FitMessageBox(bool hasIcon, bool measured, float W, float H) {
  MessageBoxLayout l;
  l.text = hasIcon ? RectF{85, 43, 200, 50} : RectF{30, 43, 260, 50};
  const float hMargin = 320 - l.text.width, vMargin = 150 - l.text.height;
  if (!measured) {
    l.text.y += 4;
    return l;
  }
  if (W > l.text.width) {
    l.width = Trunc(W + hMargin);
    l.text.width = W + 10;
  }
  if (H > l.text.height) {
    l.height = Trunc(H + vMargin);
    l.text.height = H + 5;
  }
  // A text lower than 30 is moved down 4 pixels, from y = 43 to 47; a height of exactly 30 is not
  // moved.
  if (H - 30 < -kEps) l.text.y += 4;
  return l;
}

int32_t OpenMessageBoxCount() { return g_openBoxes; }

int32_t ShowMessageBox(SkinKit& kit, HWND owner, const std::string& text,
                       std::optional<int32_t> buttonsArg, std::optional<std::string> titleArg,
                       std::optional<int32_t> iconArg, SkinSubroutine routine,
                       std::optional<bool> beepArg) {
  const int32_t buttons = buttonsArg.value_or(0);
  const std::string title = titleArg.value_or("提示：");
  const int32_t icon = iconArg.value_or(0);
  const bool beep = beepArg.value_or(true);

  // The handlers below keep a raw pointer to this state, so it must live until the window is
  // destroyed; the code after the loop sees to that before the pointer goes out of scope.
  auto call = std::make_unique<MessageBoxState>(kit);
  call->result = ResultCancel;
  const int32_t sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int32_t boxW = 320, boxH = 150;
  std::wstring wtitle = AnsiToWide(title);
  HWND box = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_TOPMOST, kSkinWindowClassName, wtitle.c_str(),
                             WS_POPUP | WS_BORDER | WS_SYSMENU, (sw - boxW) / 2, (sh - boxH) / 2,
                             boxW, boxH, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!box) return ResultCancel;
  ++g_openBoxes;
  if (owner) {
    SendMessageW(box, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(GetWindowIcon(owner)));
  }
  SetPropW(box, kIconProperty, reinterpret_cast<HANDLE>(static_cast<intptr_t>(icon)));

  MessageBoxState* self = call.get();
  SkinWindow& win = self->window;
  win.SetPaintBackgroundHandler(
      [&kit](HWND h, GpGraphics* g, HDC, int32_t w, int32_t hh) { PaintMessageBox(kit, h, g, w, hh); });
  win.SetSizeHandler([self](HWND, int32_t w, int32_t h) { LayoutMessageBoxButtons(*self, w, h); });
  SkinWindowOptions options;
  options.themeColour = static_cast<uint32_t>(0 | (136 << 8) | (255 << 16));
  options.captionButtonBits = 6;
  options.alpha = 170;
  options.drawOption = 0;
  options.resizeLocked = 1;
  options.dragLocked = 0;
  options.sliceRect = RectI{};
  win.CreateSkinWindow(box, std::string(), options);
  win.SetClickHandler([self](HWND h, int32_t id, SkinControl*, int32_t kind) {
    OnMessageBoxClick(*self, h, id, kind);
  });
  win.SetKeyDownHandler([self](HWND h, int32_t, WPARAM key, LPARAM) -> int32_t {
    return OnMessageBoxKey(*self, h, key);
  });
  // A box without buttons has no focused control, so the key hook never sees its keys: Esc
  // still closes it.
  win.SetWindowMessageHook(
      [self](HWND h, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        // Acts only when no control has the focus; with a focused control the key handler above
        // deals with Esc, and the key is not handled twice.
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE && self->window.focusedControl == 0) {
          OnMessageBoxKey(*self, h, VK_ESCAPE);
        }
        return kHookPass;
      },
      true);

  // Fit the box to the text.
  MessageBoxLayout layout = FitMessageBox(icon != 0, false, 0, 0);
  // Takes back the 4 pixels that the unmeasured layout adds, so y is 43 if no window record is
  // found and the fit below is skipped.
  layout.text.y -= 4;
  const int32_t wi = kit.FindWindowIndex(box);
  if (WindowRecord* rec = kit.Window(wi)) {
    RectF bounds;
    bool ok = rec->composeGraphics &&
              MeasureText(rec->composeGraphics, text, kit.DefaultFont, nullptr, RectF{}, bounds) == 1;
    layout = FitMessageBox(icon != 0, ok, bounds.width, bounds.height);
    if (layout.width != boxW || layout.height != boxH) {
      boxW = layout.width;
      boxH = layout.height;
      // Centres the box again at its new size. This happens before the buttons are created, so
      // they are placed from the final width and height.
      MoveWindow(box, (sw - boxW) / 2, (sh - boxH) / 2, boxW, boxH, FALSE);
    }
  }

  // Take the owner's look.
  if (owner) {
    GpImage* image = reinterpret_cast<GpImage*>(SendMessageW(owner, MsgGetBackgroundImage, 0, 0));
    const uint32_t colour = static_cast<uint32_t>(SendMessageW(owner, MsgGetThemeColour, 0, 0));
    const int32_t corner = kit.GetWindowField(kit.FindWindowIndex(owner), WordCornerRadius);
    // An owner that reports neither picture nor colour, or whose corner value is 1, leaves the box
    // with the look set in the options above.
    if ((image || colour) && corner != 1) {
      GpImage* copy = nullptr;
      if (image) {
        Gdiplus::PixelFormat format = PixelFormat32bppARGB;
        UINT iw = 0, ih = 0;
        gp::GdipGetImagePixelFormat(image, &format);
        gp::GdipGetImageWidth(image, &iw);
        gp::GdipGetImageHeight(image, &ih);
        GpBitmap* clone = nullptr;
        // The picture still belongs to the owner, so the box needs a copy of its own; handing over
        // the owner's handle would let the box release it. If cloning fails, copy stays null and
        // only colour and corner are taken over.
        if (gp::GdipCloneBitmapArea(0, 0, static_cast<float>(iw), static_cast<float>(ih), format,
                                    static_cast<GpBitmap*>(image), &clone) == GpOk) {
          copy = clone;
        }
      }
      // The box's background image object releases the copy with the box.
      win.backgroundImage.ReleaseImage();
      win.WindowBackgroundImage(copy);
      win.WindowCornerRadius(corner, 0);
      win.RedrawSkinWindow(std::nullopt, static_cast<int64_t>(colour), 0);
    }
  }

  // Buttons, button 1 first, then the label.
  std::vector<MessageBoxButtonSpec> specs = MessageBoxButtons(buttons);
  for (size_t k = 0; k < specs.size(); ++k) {
    CreateMessageBoxButton(*self, static_cast<int>(k) + 1, box, specs[k], boxW, boxH);
  }
  self->label.CreateLabel(box, text, Trunc(layout.text.x), Trunc(layout.text.y),
                          Trunc(layout.text.width), Trunc(layout.text.height), ColorToArgb(0, 210),
                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, 0, 2048);
  // Must be set before EnableOwner can run; without it OwnerOf gives null and the owner would stay
  // disabled.
  self->label.ControlTag(std::to_string(reinterpret_cast<intptr_t>(owner)));

  // The routine receives the box handle and may even destroy the box, which is why IsWindow is
  // asked before the focus is set and before each wait.
  if (routine) CallSubroutine(routine, {reinterpret_cast<intptr_t>(box), boxW, boxH});
  // The icon number doubles as the sound type for MessageBeep.
  if (icon != 0 && beep) MessageBeep(static_cast<UINT>(icon));
  if (IsWindow(box)) win.FocusWindowControl(self->button1.GetControlId());
  ShowWindow(box, SW_SHOWNORMAL);
  // Must be read before the owner is disabled on the next line. A second box over the same owner
  // finds it already disabled, gets false here, and so leaves it disabled for the first box when
  // it closes.
  self->ownsOwner = owner && IsWindowEnabled(owner);
  if (owner) EnableWindow(owner, FALSE);

  MSG msg;
  bool quit = false;
  WPARAM quitCode = 0;
  // Fetches messages for every window of the thread, so timers and other windows keep working and
  // can open further boxes from inside DispatchMessageW.
  while (IsWindow(box)) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    // 0 means WM_QUIT and -1 an error; only a quit is posted again below, with its exit code.
    if (r == 0 || r == -1) {
      quit = r == 0;
      quitCode = msg.wParam;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // However the loop ended, the owner works again and no box stays behind; a quit message that
  // ended it goes on to the loop that waits for it.
  self->EnableOwner();
  if (IsWindow(box)) DestroyWindow(box);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  --g_openBoxes;
  return self->result;
}

}  // namespace kelvra
