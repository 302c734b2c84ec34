/*
 * Asks for a text and reports a runtime error through the shell's test seams when they are set,
 * otherwise through the runtime's own boxes.
 */
#include "personnel/personnel_dialogs.h"

#include "shell/shell.h"

namespace kelvra {

rt::InputBoxResult AskPersonnelText(HWND owner, const std::string& prompt, const std::string& title,
                                    const std::string& initial) {
  // The seam is not handed `initial`.
  if (Seams().inputBox) return Seams().inputBox(owner, prompt, title, false);
  return rt::InputBox(owner, prompt, title, initial);
}

void PersonnelRuntimeError(HWND owner, const std::string& text, const std::string& title) {
  if (Seams().runtimeMessage) {
    Seams().runtimeMessage(owner, text);
    return;
  }
  rt::RuntimeMessageBox(owner, text, title, rt::kMsgIconError);
}

}  // namespace kelvra
