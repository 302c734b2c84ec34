/*
 * Gives the program's windows one way to reach the program folder, message and input boxes, other
 * programs and the end of the program. Boxes, program starts and the program's end first look for
 * a replacement in Seams() and use the real service when there is none. Open module windows are
 * kept in a registry that CloseModuleWindows empties in one sweep. The shared state sits in
 * function-local statics, built on first use.
 */
#include "shell/shell.h"

#include <algorithm>
#include <initializer_list>

#include "core/files/files.h"
#include "runtime/process.h"
#include "runtime/window.h"
#include "shell/names.h"
#include "shell/unsaved_edits.h"
#include "skin/controls/message_box.h"

namespace kelvra {
namespace {

std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

std::vector<HWND>& ModuleWindows() {
  static std::vector<HWND> windows;
  return windows;
}

std::function<void()>& ExitRoutineSlot() {
  static std::function<void()> routine;
  return routine;
}

// The program's box until the skinned one is bound: the system box with the same button sets
// and results.
int SystemMessageBox(HWND owner, const std::string& text, int buttons, const std::string& title,
                     int icon) {
  // Indexed by the kButtons constants, so the order must match theirs: kButtonsCancelNoYes is 3
  // and picks MB_YESNOCANCEL. A number outside 0 to 5 falls back to the OK box.
  static const UINT kSets[] = {MB_OK,          MB_OKCANCEL, MB_ABORTRETRYIGNORE,
                               MB_YESNOCANCEL, MB_YESNO,    MB_RETRYCANCEL};
  UINT style = kSets[(buttons >= 0 && buttons <= 5) ? buttons : 0];
  if (icon == kIconError) style |= MB_ICONHAND;
  if (icon == kIconQuestion) style |= MB_ICONQUESTION;
  if (icon == kIconWarning) style |= MB_ICONEXCLAMATION;
  if (icon == kIconInformation) style |= MB_ICONASTERISK;
  int r = MessageBoxW(owner, rt::Wide(text).c_str(), rt::Wide(title).c_str(), style | MB_TASKMODAL);
  switch (r) {
    case IDOK: return kResultOk;
    case IDABORT: return kResultAbort;
    case IDRETRY: return kResultRetry;
    case IDIGNORE: return kResultIgnore;
    case IDYES: return kResultYes;
    case IDNO: return kResultNo;
    // Covers IDCANCEL and also the 0 that MessageBoxW returns when it fails, so a box that never
    // opened counts as cancelled.
    default: return kResultCancel;
  }
}

}  // namespace

std::string ProgramFolder() {
  if (!FolderOverride().empty()) return FolderOverride();
  wchar_t buf[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
  std::wstring path(buf, n);
  size_t slash = path.find_last_of(L"\\/");
  // Cuts the file name and the slash before it: C:\app\main.exe becomes C:\app.
  if (slash != std::wstring::npos) path.resize(slash);
  return rt::Narrow(path);
}

void SetProgramFolder(const std::string& folder) { FolderOverride() = folder; }

std::string ProgramPath(const std::string& relative) { return JoinPath(ProgramFolder(), relative); }

namespace {

void InitSkinKitsOf(std::initializer_list<SkinModule> modules) {
  for (SkinModule m : modules) {
    SkinKit& kit = ModuleSkinKit(m);
    if (!kit.GdiplusToken) kit.InitSkinKit();  // a started toolkit holds its GDI+ token
  }
}

}  // namespace

void InitModuleSkinKits() {
  InitSkinKitsOf({SkinModule::Main, SkinModule::Personnel, SkinModule::SystemWindows,
                  SkinModule::Travel, SkinModule::Payroll});
}

// A later InitModuleSkinKits skips these two, because their tokens are already set.
void InitLoginSkinKits() { InitSkinKitsOf({SkinModule::Main, SkinModule::SystemWindows}); }

ShellSeams& Seams() {
  static ShellSeams seams;
  return seams;
}

int ShowMessageBox(HWND owner, const std::string& text, int buttons, const std::string& title,
                   int icon) {
  if (Seams().messageBox) return Seams().messageBox(owner, text, buttons, title, icon);
  // The box belongs to the module whose toolkit holds the owner window; the main window's
  // toolkit otherwise.
  SkinKit* found = &ModuleSkinKit(SkinModule::Main);
  if (owner) {
    for (SkinModule m : {SkinModule::SystemWindows, SkinModule::Personnel, SkinModule::Payroll,
                         SkinModule::Travel, SkinModule::Main}) {
      // The first toolkit that knows the owner wins; an index of 0 or less counts as not found.
      if (ModuleSkinKit(m).FindWindowIndex(owner) > 0) {
        found = &ModuleSkinKit(m);
        break;
      }
    }
  }
  SkinKit& kit = *found;
  // Before the chosen toolkit has started, the system box answers with the same result numbers, so
  // callers need not know which one was shown.
  if (!kit.GdiplusToken) return SystemMessageBox(owner, text, buttons, title, icon);
  return kelvra::ShowMessageBox(kit, owner, text, buttons, title,
                                icon ? std::optional<int32_t>(icon) : std::nullopt);
}

rt::InputBoxResult AskInput(HWND owner, const std::string& prompt, const std::string& title,
                            bool masked) {
  if (Seams().inputBox) return Seams().inputBox(owner, prompt, title, masked);
  return rt::InputBox(owner, prompt, title, "", masked);
}

bool StartProgram(const std::string& path, const std::string& arguments) {
  if (Seams().spawn) return Seams().spawn(path, arguments);
  return rt::SpawnProgram(path, arguments);
}

void RegisterModuleWindow(HWND hwnd) {
  auto& w = ModuleWindows();
  // Null and repeated handles are ignored, so CloseModuleWindows meets each window once.
  if (hwnd && std::find(w.begin(), w.end(), hwnd) == w.end()) w.push_back(hwnd);
}

void UnregisterModuleWindow(HWND hwnd) {
  auto& w = ModuleWindows();
  w.erase(std::remove(w.begin(), w.end(), hwnd), w.end());
  // The edits check goes with the window, since Windows may give the same handle value to a later
  // window.
  SetModuleWindowEditsCheck(hwnd, nullptr);
}

int CloseModuleWindows() {
  std::vector<HWND> windows;
  // The list is taken out first, because destroying a window can run its end handler, which calls
  // UnregisterModuleWindow and would otherwise erase from the vector this loop walks.
  windows.swap(ModuleWindows());
  int closed = 0;
  for (HWND h : windows) {
    // Dropped before the window is destroyed, so its check is not left behind for a window that is
    // gone.
    SetModuleWindowEditsCheck(h, nullptr);
    // A window may have ended already, for example along with one closed earlier in this loop; it
    // is not counted.
    if (!IsWindow(h)) continue;
    if (rt::Window* w = rt::Window::FromHandle(h)) {
      w->Destroy();
    } else {
      DestroyWindow(h);
    }
    ++closed;
  }
  return closed;
}

void SetExitRoutine(std::function<void()> routine) { ExitRoutineSlot() = std::move(routine); }

void RunExitRoutineOnce() {
  std::function<void()> routine;
  // Emptying the slot before the call means that a routine which itself ends the program does not
  // start a second time.
  routine.swap(ExitRoutineSlot());
  if (routine) routine();
}

void ExitProgramNow(int code) {
  RunExitRoutineOnce();
  ExitProcess(static_cast<UINT>(code));
}

void EndProgramWith(int code) {
  // A replacement may return, so code after a call to EndProgramWith can still run; the exit
  // routine then stays in its slot unless the replacement runs it.
  if (Seams().endProgram) {
    Seams().endProgram(code);
    return;
  }
  ExitProgramNow(code);
}

}  // namespace kelvra
