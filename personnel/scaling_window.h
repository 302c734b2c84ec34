// The window-scaling window "窗口显示调整": the size of a card window and the display scale of its
// card table, applied at once and saved as the window's defaults.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "runtime/card_table.h"
#include "runtime/window.h"
#include "shell/unsaved_edits.h"

namespace kelvra {

// What the scaling window acts on: the card window (the record card or the card designer, whose
// caption names its section of the layout ini) and its card table.
struct ScalingTarget {
  HWND window = nullptr;
  CardTable* table = nullptr;
};

// What the question about an unsaved scale calls it.
inline constexpr const char* kUnsavedScalingWhat = "窗口显示调整";

class ScalingWindow {
 public:
  explicit ScalingWindow(ScalingTarget target);
  rt::Window& Form() { return form_; }

  void OpenScalingWindow();
  void ScaleWidth();
  void ScaleHeight();
  void ScaleTable();
  void SaveScaling();
  // True when a typed scale is shown but not saved as the window's default (the sizes are kept
  // as the window follows them).
  bool HasUnsavedEdits() const { return edits_.Any(); }

  // The target window was resized (by the user or by this window): the size boxes show its new
  // outer size, except a box whose typed value is not applied yet, and except while this window
  // applies a typed value itself (the box keeps what the user typed). The caret stays.
  void ShowTargetSize(int width, int height);

  // How long the boxes wait after the last key before a typed value applies.
  static constexpr int kTypingPauseMs = 700;

 private:
  enum Box { kWidthBox, kHeightBox, kScaleBox, kBoxCount };
  // A typed value applies when it is whole: Enter, leaving the box, or a pause in typing.
  void Typed(Box box);
  void ApplyTyped(Box box);
  void ApplyAllTyped();
  void PlaceTable();
  ScalingTarget target_;
  std::string section_;
  rt::Window form_;
  bool pending_[kBoxCount] = {false, false, false};
  bool applying_ = false;
  UnsavedEdits edits_{kUnsavedScalingWhat};
};

// Opens the window modally over the target window.
void OpenScalingWindow(const ScalingTarget& target);
ScalingWindow* OpenScalingWindowInstance();
void SetScalingShownHook(std::function<void(ScalingWindow&)> hook);

// A card window's size changed: the open scaling window shows its new outer size, and the size is
// kept in the layout ini under the window's caption unless the window is minimised.
void FollowCardWindowSize(HWND window, const std::string& layoutIni, const std::string& caption);

}  // namespace kelvra
