/*
 * Gives the maintenance windows their look: the caption selects a picture path in the ini file,
 * the picture's bytes build the skin, and the background held in the skin's record is later copied
 * under the controls.
 */
#include "maintenance/guard_window_skin.h"

#include "core/files/files.h"
#include "core/files/ini.h"
#include "core/text/text.h"
#include "shell/shell.h"
#include "skin/window/window_rules.h"

namespace kelvra {

std::string GuardWindowSkinPath(const std::string& caption) {
  // A Chinese character takes two GBK bytes, so the 8-byte key holds four: "数据修复" is used whole.
  return ReadIniText(ProgramPath("dycc.ini"), "皮肤", GbkLeft(caption, 8),
                     ProgramPath("skin\\bk\\2.jpg"));
}

std::string AttachGuardWindowSkin(rt::Window& form, SkinWindow& skinWindow,
                                  const std::string& skinCaption) {
  const std::string bytes = FileBytesOrEmpty(GuardWindowSkinPath(skinCaption));
  SkinWindowOptions options;
  options.themeColour = RGB(255, 255, 255);
  options.captionButtonBits = kCaptionCloseBit;
  skinWindow.CreateSkinWindow(form.Hwnd(), bytes, options);
  return bytes;
}

void PaintGuardBackground(SkinWindow& skinWindow, HDC dc, const RECT& rc) {
  // Without a record or a background picture nothing is drawn.
  WindowRecord* rec = skinWindow.Record();
  if (rec && rec->backgroundDc)
    BitBlt(dc, 0, 0, rc.right - rc.left, rc.bottom - rc.top, rec->backgroundDc, 0, 0, SRCCOPY);
}

}  // namespace kelvra
