// The lifetime that module windows opened beside the main window share: the one open window of a
// kind, its place in the registry of open module windows, and an end by its destructor that runs
// the same clean-up as a close by the user.
#pragma once
#include "runtime/window.h"
#include "shell/shell.h"

namespace kelvra {

// The one open window of a kind W. A window takes the slot in its constructor, in place of any
// window that held it before; only the window that holds the slot lets it go, so the end of a
// replaced window never empties the slot of the window that followed it.
template <class W>
class ModuleWindowSlot {
 public:
  // The window that holds the slot, or nullptr.
  W* Get() const { return window_; }

  // From the window's constructor.
  void Take(W* window) { window_ = window; }

  // The end of the window's form (its onDestroy): the form leaves the registry of open module
  // windows, then the window lets the slot go.
  void FormEnded(W* window, rt::Window& form) {
    UnregisterModuleWindow(form.Hwnd());
    Release(window);
  }

  // From the window's destructor: a loaded form is destroyed, so that its end runs the same
  // clean-up as a close by the user, then the window lets the slot go.
  void Close(W* window, rt::Window& form) {
    if (form.IsLoaded()) form.Destroy();
    Release(window);
  }

 private:
  void Release(W* window) {
    if (window_ == window) window_ = nullptr;
  }

  W* window_ = nullptr;
};

}  // namespace kelvra
