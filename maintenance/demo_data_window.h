// The demonstration data window: a small picture "正在加载初始数据，请稍候" shown while the
// demonstration data are generated in its creation handler; it closes itself.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "maintenance/rules/demo_run.h"
#include "runtime/tree_box.h"
#include "runtime/window.h"

namespace kelvra {

class DemoDataWindow {
 public:
  explicit DemoDataWindow(DemoDataInputs inputs);
  ~DemoDataWindow();

  // Loads the window modally without a parent; returns when it has closed. True when the
  // generation went through.
  bool RunModal();
  rt::Window& Form() { return form_; }

  void OnDemoDataWindowCreated();

 private:
  DemoDataInputs inputs_;
  rt::Window form_;
  TreeBox tree_;  // 本分类框, outside the visible area
  bool done_ = false;
};

// The seed of the runtime's random source for the next generations (tests); empty: unseeded.
void SetDemoDataSeed(std::optional<uint32_t> seed);
// Called after each generation with its result (tests).
void SetDemoDataFinishedHook(std::function<void(bool done)> hook);

}  // namespace kelvra
