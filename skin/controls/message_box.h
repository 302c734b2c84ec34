// ShowMessageBox: the program's own modal message box, a layered skinned pop-up window with the
// message in a label, up to three push buttons, its icon and light bands, which takes over its
// owner's look, disables the owner while it is open and runs its own message loop. Each call
// keeps its own window, label, buttons and result, so a box opened while another box of the same
// kit is open (from a timer or another window) is a box of its own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "skin/controls/control_common.h"

namespace kelvra {

enum MessageBoxResult : int32_t {
  ResultOk = 0,      // "确认"
  ResultCancel = 1,  // "取消"; also Esc, the close button and a box that could not be made
  ResultAbort = 2,   // "放弃"
  ResultRetry = 3,   // "重试"
  ResultIgnore = 4,  // "忽略"
  ResultYes = 5,     // "是"
  ResultNo = 6,      // "否"
};

struct MessageBoxButtonSpec {
  std::string caption;
  int32_t code;
};
// The buttons of a set, button 1 (rightmost) first; none for a set outside 0-5.
std::vector<MessageBoxButtonSpec> MessageBoxButtons(int32_t set);
// Distance from the box's right edge at creation (83, 158, 233) and after a resize (85, 165,
// 245) of button k (1-3).
int32_t MessageBoxButtonInset(int32_t k, bool afterResize);
// The x of the icon's cell in the icon strip; -1 for icon 0.
int32_t MessageBoxIconCell(int32_t icon);

// The box size and text rectangle for a text measured W x H (measured false: measuring failed).
struct MessageBoxLayout {
  int32_t width = 320, height = 150;
  RectF text;
};
MessageBoxLayout FitMessageBox(bool hasIcon, bool measured, float W, float H);

// Routine run after the box is built, before it is shown: (box window, width, height).
int32_t ShowMessageBox(SkinKit& kit, HWND owner, const std::string& text,
                       std::optional<int32_t> buttons = {},
                       std::optional<std::string> title = {}, std::optional<int32_t> icon = {},
                       SkinSubroutine routine = {}, std::optional<bool> beep = {});

// How many boxes are open now (all kits).
int32_t OpenMessageBoxCount();

}  // namespace kelvra
