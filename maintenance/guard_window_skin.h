// What the backup, transfer, repair, cleanup and help-manual download windows share: the skin from
// dycc.ini (key: the first 8 bytes of the caption, default skin\bk\2.jpg), white theme, a close
// button only, and the skinned background under their transparent labels.
#pragma once
#include <string>

#include "runtime/window.h"
#include "skin/window/skin_window.h"

namespace kelvra {

// The background picture of a window with this caption.
std::string GuardWindowSkinPath(const std::string& caption);
// Skins the loaded window; returns the picture bytes used.
std::string AttachGuardWindowSkin(rt::Window& form, SkinWindow& skinWindow,
                                  const std::string& skinCaption);
// Draws the skinned background for the runtime's transparent labels.
void PaintGuardBackground(SkinWindow& skinWindow, HDC dc, const RECT& rc);

}  // namespace kelvra
