// The slot of the one open module window of a kind: who takes it, who may let it go, and what
// the end of the window's form and of the window object do to the registry of module windows.
#include "shell/module_window.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "runtime/tests/test_support.h"
#include "runtime/window.h"
#include "shell/shell.h"

namespace kelvra {
namespace {

// A module window the way the program's windows use the slot.
class ProbeWindow {
 public:
  explicit ProbeWindow(ModuleWindowSlot<ProbeWindow>& slot) : slot_(slot), form_(Spec()) {
    form_.onCreate = [this](rt::Window&) { RegisterModuleWindow(form_.Hwnd()); };
    form_.onDestroy = [this](rt::Window&) { slot_.FormEnded(this, form_); };
    slot_.Take(this);
  }
  ~ProbeWindow() { slot_.Close(this, form_); }
  rt::Window& Form() { return form_; }

 private:
  static rt::WindowSpec Spec() {
    rt::WindowSpec spec;
    spec.caption = "模块窗口";
    spec.width = 200;
    spec.height = 120;
    return spec;
  }
  ModuleWindowSlot<ProbeWindow>& slot_;
  rt::Window form_;
};

class ModuleWindowSlotTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseModuleWindows();
    rt::test::Pump(20);
  }
  ModuleWindowSlot<ProbeWindow> slot_;
};

TEST_F(ModuleWindowSlotTest, ALaterWindowTakesTheSlotAndOnlyItsHolderLetsItGo) {
  EXPECT_EQ(slot_.Get(), nullptr);
  auto first = std::make_unique<ProbeWindow>(slot_);
  EXPECT_EQ(slot_.Get(), first.get());
  auto second = std::make_unique<ProbeWindow>(slot_);
  EXPECT_EQ(slot_.Get(), second.get());
  // Neither the end of the first window's form nor of the window itself empties the slot.
  ASSERT_TRUE(first->Form().Load());
  DestroyWindow(first->Form().Hwnd());
  EXPECT_FALSE(first->Form().IsLoaded());
  EXPECT_EQ(slot_.Get(), second.get());
  first.reset();
  EXPECT_EQ(slot_.Get(), second.get());
  second.reset();
  EXPECT_EQ(slot_.Get(), nullptr);
}

TEST_F(ModuleWindowSlotTest, EveryEndLeavesTheRegistryAndTheSlotEmpty) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<ProbeWindow>&)> end;
  };
  const Case cases[] = {
      {"closed by the user",
       [](std::unique_ptr<ProbeWindow>& w) {
         SendMessageW(w->Form().Hwnd(), WM_CLOSE, 0, 0);
         rt::test::Pump(20);
       }},
      {"closed with the module windows",
       [](std::unique_ptr<ProbeWindow>&) { EXPECT_EQ(CloseModuleWindows(), 1); }},
      {"window object destroyed", [](std::unique_ptr<ProbeWindow>& w) { w.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = std::make_unique<ProbeWindow>(slot_);
    ASSERT_TRUE(window->Form().Load());
    ASSERT_EQ(slot_.Get(), window.get());
    c.end(window);
    if (window) {
      EXPECT_FALSE(window->Form().IsLoaded());
    }
    EXPECT_EQ(slot_.Get(), nullptr);
    // Nothing is left in the registry for a lock to close.
    EXPECT_EQ(CloseModuleWindows(), 0);
    // A window whose form has ended goes without a second end.
    window.reset();
    EXPECT_EQ(slot_.Get(), nullptr);
  }
}

// A window the slot owns: brought to the front while loaded, replaced by a new one otherwise, the
// old one ending after the new one exists.
TEST_F(ModuleWindowSlotTest, AnOwnedWindowIsBroughtToTheFrontOrMadeAnew) {
  OwnedModuleWindow<ProbeWindow> owned;
  EXPECT_EQ(owned.Get(), nullptr);
  EXPECT_FALSE(owned.BringToFront());
  ProbeWindow& first = owned.Make(slot_);
  EXPECT_EQ(owned.Loaded(), nullptr);  // made, not loaded
  EXPECT_FALSE(owned.BringToFront());
  ASSERT_TRUE(first.Form().Load());
  EXPECT_EQ(owned.Loaded(), &first);
  EXPECT_TRUE(owned.BringToFront());
  first.Form().Close();
  rt::test::Pump(20);
  EXPECT_EQ(owned.Loaded(), nullptr);
  ProbeWindow& second = owned.Make(slot_);
  EXPECT_EQ(owned.Get(), &second);
  EXPECT_EQ(slot_.Get(), &second);  // the old window's end left the new one's slot alone
  owned.Reset();
  EXPECT_EQ(owned.Get(), nullptr);
  EXPECT_EQ(slot_.Get(), nullptr);
}

// The shown hook of a kind runs when a window calls it and does nothing when none is set.
TEST_F(ModuleWindowSlotTest, TheShownHookOfAKindRunsFromTheWindowsShownEvent) {
  ProbeWindow w(slot_);
  int seen = 0;
  w.Form().onShown = [&w](rt::Window&) { RunShownHook(w); };
  ShownHookOf<ProbeWindow>() = [&](ProbeWindow& shown) {
    EXPECT_EQ(&shown, &w);
    ++seen;
  };
  ASSERT_TRUE(w.Form().Load());
  rt::test::Pump(20);
  EXPECT_EQ(seen, 1);
  ShownHookOf<ProbeWindow>() = nullptr;
  w.Form().Destroy();
  ASSERT_TRUE(w.Form().Load());
  rt::test::Pump(20);
  EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace kelvra
