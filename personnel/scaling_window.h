// The window-scaling window "窗口显示调整": the size of a card window and the display scale of its
// card table, applied at once and saved as the window's defaults.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "runtime/card_table.h"
#include "runtime/window.h"

namespace kelvra {

// What the scaling window acts on: the card window (the record card or the card designer, whose
// caption names its section of the layout ini) and its card table.
struct ScalingTarget {
  HWND window = nullptr;
  CardTable* table = nullptr;
};

class ScalingWindow {
 public:
  explicit ScalingWindow(ScalingTarget target);
  rt::Window& Form() { return form_; }

  void OpenScalingWindow();
  void ScaleWidth();
  void ScaleHeight();
  void ScaleTable();
  void SaveScaling();

 private:
  void PlaceTable();
  ScalingTarget target_;
  std::string section_;
  rt::Window form_;
};

// Opens the window modally over the target window.
void OpenScalingWindow(const ScalingTarget& target);
ScalingWindow* OpenScalingWindowInstance();
void SetScalingShownHook(std::function<void(ScalingWindow&)> hook);

// A card window's size changed: the open scaling window shows its new outer size, and the size is
// kept in the layout ini under the window's caption unless the window is minimised.
void FollowCardWindowSize(HWND window, const std::string& layoutIni, const std::string& caption);

}  // namespace kelvra
