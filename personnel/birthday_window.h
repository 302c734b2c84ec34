// The birthday reminder "生日唤醒": the people whose birthday is today, with the age they reach.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "runtime/window.h"
#include "skin/controls/label.h"
#include "skin/controls/list_view.h"
#include "skin/window/skin_window.h"

namespace kelvra {

struct BirthdayObjects {
  explicit BirthdayObjects(SkinKit& kit);
  std::unique_ptr<SkinWindow> skinWindow;  // BirthdaySkinWindow
  std::unique_ptr<SkinLabel> label;        // BirthdayLabel
  std::unique_ptr<SkinListView> list;      // BirthdayList
};

class BirthdayWindow {
 public:
  BirthdayWindow(BirthdayObjects& objects, HWND roster);
  ~BirthdayWindow();
  rt::Window& Form() { return form_; }
  BirthdayObjects& Objects() { return objects_; }

  void ShowBirthdays();
  void OnBirthdayClick(HWND hwnd, int32_t controlId, SkinControl* control, int32_t kind);

 private:
  BirthdayObjects& objects_;
  rt::Window form_;
  HWND roster_;
};

// Opens the reminder non-modally beside the roster window (or brings it to the front).
void OpenBirthdayWindow(HWND roster);
BirthdayWindow* OpenBirthdayWindowInstance();
void CloseBirthdayWindow();
// The reminder's skinned objects, made with the module's (personnel_module.cpp).
BirthdayObjects& PersonnelBirthdayObjects();

}  // namespace kelvra
