// Services of the program shell that every window of the program uses: the program folder, the
// message box, the input box, ending the program, starting another program, and the seams that
// the Wine tests replace to answer modal boxes and to see what the shell would have started.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/dialogs.h"

namespace kelvra {

// The folder of the running program (GBK, no trailing "\"); tests may set another one.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);
// <program folder>\<relative>
std::string ProgramPath(const std::string& relative);

using MessageBoxFn = std::function<int(HWND owner, const std::string& text, int buttons,
                                       const std::string& title, int icon)>;
using InputBoxFn = std::function<rt::InputBoxResult(HWND owner, const std::string& prompt,
                                                    const std::string& title, bool masked)>;

struct ShellSeams {
  // The modal message box (button sets 0-5, results 0 确认 .. 6 否); empty: the program's box.
  MessageBoxFn messageBox;
  // The input box; empty: the runtime's input box.
  InputBoxFn inputBox;
  // Ends the program with the exit code (the end-of-program routine runs first); empty: the
  // process ends.
  std::function<void(int code)> endProgram;
  // Starts a program by its full path; empty: rt::SpawnProgram.
  std::function<bool(const std::string& path, const std::string& arguments)> spawn;
  // The runtime's own message box (help file missing); empty: rt::RuntimeMessageBox.
  std::function<void(HWND owner, const std::string& text)> runtimeMessage;
  // A launcher ran whose module window comes with a later module: the module's name.
  std::function<void(const std::string& module)> moduleLaunched;
  // The popup menu of the main window (index of the chosen item, -1 none); empty: the runtime's.
  std::function<int(HWND owner, const std::vector<std::string>& items)> popupMenu;
};
ShellSeams& Seams();

// Starts the five modules' toolkit instances in order: main window, personnel, system windows,
// travel expenses, payroll (each once).
void InitModuleSkinKits();
// Starts only the two toolkits the windows before the login use (main window, system windows);
// InitModuleSkinKits starts the others later.
void InitLoginSkinKits();

// ShowMessageBox of the program (owner, text, button set, title, icon).
int ShowMessageBox(HWND owner, const std::string& text, int buttons = 0,
                   const std::string& title = "提示：", int icon = 0);
rt::InputBoxResult AskInput(HWND owner, const std::string& prompt, const std::string& title,
                            bool masked);
bool StartProgram(const std::string& path, const std::string& arguments);

// Module windows open beside the main window. A lock or a log-out closes every one of them, so
// no window stays usable with the rights of the operator who left.
void RegisterModuleWindow(HWND hwnd);
void UnregisterModuleWindow(HWND hwnd);
// Destroys every registered window that still exists; the number closed.
int CloseModuleWindows();

// The end of the program: the end-of-program routine, then the exit code.
void SetExitRoutine(std::function<void()> routine);
void RunExitRoutineOnce();
[[noreturn]] void ExitProgramNow(int code);
void EndProgramWith(int code);

}  // namespace kelvra
