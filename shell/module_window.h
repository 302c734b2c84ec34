// The lifetime that module windows opened beside the main window share: the one open window of a
// kind, its place in the registry of open module windows, and an end by its destructor that runs
// the same clean-up as a close by the user.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <utility>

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

// The one open window of a kind W that the slot itself owns (a window made by its launcher and
// kept until the module closes it). W has Form() giving its rt::Window.
template <class W>
class OwnedModuleWindow {
 public:
  // The window, loaded or not; nullptr before the first Make or after Reset.
  W* Get() const { return window_.get(); }
  // The window while its form is loaded, else nullptr.
  W* Loaded() const { return window_ && window_->Form().IsLoaded() ? window_.get() : nullptr; }
  // Brings a loaded window to the front; false when none is loaded (the launcher then makes one).
  bool BringToFront() const {
    W* w = Loaded();
    if (w) SetForegroundWindow(w->Form().Hwnd());
    return w != nullptr;
  }
  // A new window in place of the old one; the old one ends after the new one exists.
  template <class... Args>
  W& Make(Args&&... args) {
    window_ = std::make_unique<W>(std::forward<Args>(args)...);
    return *window_;
  }
  // Ends the window (its destructor runs the close's clean-up).
  void Reset() { window_.reset(); }

 private:
  std::unique_ptr<W> window_;
};

// What tests hook into the moment a window of kind W is on the screen (the window calls
// RunShownHook from its form's onShown). One per kind.
template <class W>
std::function<void(W&)>& ShownHookOf() {
  static std::function<void(W&)> hook;
  return hook;
}
template <class W>
void RunShownHook(W& window) {
  if (ShownHookOf<W>()) ShownHookOf<W>()(window);
}

}  // namespace kelvra

namespace kelvra {

// The end of a module window's form from the window's destructor, for a window whose end
// handler reads members that go with it: the handler is dropped first, then a loaded form
// leaves the registry of open module windows and is destroyed.
inline void EndOwnedModuleForm(rt::Window& form) {
  form.onDestroy = nullptr;
  if (form.IsLoaded()) {
    UnregisterModuleWindow(form.Hwnd());
    form.Destroy();
  }
}

}  // namespace kelvra
