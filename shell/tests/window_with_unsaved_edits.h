// For the Wine tests: an open module window holding edits that were not saved, as the shell
// knows it while the object lives (its check asks the program's question over it).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "runtime/window.h"
#include "shell/shell.h"
#include "shell/unsaved_edits.h"

namespace kelvra::testing_unsaved {

struct WindowWithUnsavedEdits {
  explicit WindowWithUnsavedEdits(std::string heldWhat = "工资表")
      : what(std::move(heldWhat)), form(Spec()) {
    EXPECT_TRUE(form.Load(nullptr));
    RegisterModuleWindow(form.Hwnd());
    SetModuleWindowEditsCheck(form.Hwnd(), [this] { return AskDropUnsavedEdits(form.Hwnd(), what); });
  }
  ~WindowWithUnsavedEdits() { UnregisterModuleWindow(form.Hwnd()); }
  WindowWithUnsavedEdits(const WindowWithUnsavedEdits&) = delete;
  WindowWithUnsavedEdits& operator=(const WindowWithUnsavedEdits&) = delete;

  static rt::WindowSpec Spec() {
    rt::WindowSpec spec;
    spec.caption = "模块窗口";
    return spec;
  }
  // The question it asks, as the shell's message box gets it (GBK).
  std::string Question() const { return UnsavedEditsQuestion(what); }

  std::string what;
  rt::Window form;
};

}  // namespace kelvra::testing_unsaved
