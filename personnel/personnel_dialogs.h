// The boxes the personnel windows ask and tell with: the program's message box (answered by the
// shell's seams in tests) and the runtime's input box with an initial text.
#pragma once
#include <windows.h>

#include <string>

#include "runtime/dialogs.h"

namespace kelvra {

// The runtime's input box; in tests the shell's input seam answers it.
rt::InputBoxResult AskPersonnelText(HWND owner, const std::string& prompt, const std::string& title,
                                    const std::string& initial);
// The runtime's own error box (the tree's refusals); in tests the shell's seam records it.
void PersonnelRuntimeError(HWND owner, const std::string& text, const std::string& title);

}  // namespace kelvra
