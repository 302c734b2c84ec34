// The runtime's own dialogs and services: message box, input box, folder and file choice,
// popup menu. Texts are GBK.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvra::rt {

// Message box styles: the icon values the program uses, plus the usual button sets.
enum MessageStyle : unsigned {
  kMsgOk = 0,                 // MB_OK
  kMsgOkCancel = 1,           // MB_OKCANCEL
  kMsgYesNoCancel = 3,        // MB_YESNOCANCEL
  kMsgYesNo = 4,              // MB_YESNO
  kMsgIconError = 16,         // MB_ICONERROR
  kMsgIconQuestion = 32,      // MB_ICONQUESTION
  kMsgIconWarning = 48,       // MB_ICONWARNING
  kMsgIconInformation = 64,   // MB_ICONINFORMATION
};
// Answers (the Win32 values).
enum MessageAnswer { kAnswerOk = IDOK, kAnswerCancel = IDCANCEL, kAnswerYes = IDYES, kAnswerNo = IDNO };

// The runtime's message box (modal to the owner, which may be nullptr). Title "" gives "提示".
int RuntimeMessageBox(HWND owner, const std::string& text, const std::string& title = "",
                      unsigned style = kMsgOk);

struct InputBoxResult {
  bool ok = false;   // 确定 pressed (or Enter); false for 取消, Esc and closing the box
  std::string text;  // the typed text (the initial text when not changed); "" when cancelled
};
// A modal input box: the prompt above a one-line edit box with the initial text selected,
// buttons 确定 and 取消. Masked: the typed characters show as "*".
InputBoxResult InputBox(HWND owner, const std::string& prompt, const std::string& title,
                        const std::string& initial = "", bool masked = false);

// Folder-browse dialog; the chosen folder's full path, "" when cancelled.
std::string BrowseForFolder(HWND owner, const std::string& title);

// Open-file dialog. `filter` pairs a description with patterns ("*.JPG;*.BMP;*.GIF"); an empty
// filter shows every file. The chosen file's full path, "" when cancelled.
std::string OpenFileDialog(HWND owner, const std::string& title,
                           const std::vector<std::pair<std::string, std::string>>& filter,
                           const std::string& initial_folder = "");

// A popup menu at the screen point (or at the cursor when x, y are both -1). Items "-" are
// separators; an item starting with "!" is shown greyed. Returns the chosen item's index
// (counting separators), -1 when nothing was chosen.
int PopupMenu(HWND owner, const std::vector<std::string>& items, int x = -1, int y = -1);
// Tests replace the menu's modal loop through this seam; nullptr restores the real menu.
void SetPopupMenuSeam(std::function<int(const std::vector<std::string>& items)> seam);

}  // namespace kelvra::rt
