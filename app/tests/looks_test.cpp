// What a user reads on the landed windows: every push-button caption stands out from its face,
// in every look, on the login, the operators window and the main window.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/tests/program_fixture.h"
#include "operators/login_window.h"
#include "operators/users_window.h"
#include "skin/base/window_record.h"
#include "skin/controls/push_button.h"
#include "skin/tests/text_contrast.h"

namespace kelvra::apptest {
namespace {

// The button's face is the most common lightness inside it (the caption covers the lesser part),
// the caption the pixel that differs most from it; their contrast ratio.
double FaceCaptionContrast(const WindowRecord& rec, SkinControl& b) {
  const int left = b.ControlLeft(), top = b.ControlTop();
  return testing_contrast::TextContrast(
      rec, RECT{left + 4, top + 4, left + b.ControlWidth() - 4, top + b.ControlHeight() - 4});
}

// Paints each look of every shown push button into the window's back buffer and checks its
// caption contrast; the button is left as it was.
void ExpectReadableButtons(SkinKit& kit, HWND hwnd, const std::vector<SkinPushButton*>& buttons,
                           const char* window) {
  const int32_t w = kit.FindWindowIndex(hwnd);
  ASSERT_GT(w, 0) << window;
  const WindowRecord* rec = kit.Window(w);
  ASSERT_TRUE(rec && rec->composeDc) << window;
  int checked = 0;
  for (SkinPushButton* b : buttons) {
    if (!b->IsControlCreated() || !b->ControlVisible()) continue;
    const int32_t c = kit.FindControlIndex(w, b->GetControlId());
    ASSERT_GT(c, 0);
    struct Look {
      const char* name;
      UINT message;
      bool disabled;
    } looks[] = {{"normal", WM_PAINT, false},
                 {"hover", WM_MOUSEMOVE, false},
                 {"pressed", WM_LBUTTONDOWN, false},
                 {"disabled", WM_PAINT, true}};
    for (const Look& look : looks) {
      b->disabled = look.disabled ? 1 : 0;
      b->lastMessage = 0;
      kit.SendToControl(w, c, hwnd, look.message, 0, 0, 0, true);
      EXPECT_GE(FaceCaptionContrast(*rec, *b), 4.5)
          << window << " " << U(b->PushButtonCaption()) << " " << look.name;
    }
    b->disabled = 0;
    b->lastMessage = 0;
    kit.SendToControl(w, c, hwnd, WM_PAINT, 0, 0, 1, true);
    ++checked;
  }
  EXPECT_GT(checked, 0) << window;
}

class Looks : public ProgramTest {};

TEST_F(Looks, PushButtonCaptionsReadOnTheirFacesInEveryLook) {
  logins.push_back([&](LoginWindow& win) {
    std::vector<SkinPushButton*> buttons;
    for (auto& b : win.Objects().buttons) buttons.push_back(b.get());
    ExpectReadableButtons(ModuleSkinKit(SkinModule::SystemWindows), win.Form().Hwnd(), buttons,
                          "login");
    SaveWindowShot(win.Form().Hwnd(), "looks_login.png");
    Choose(win, 0, 0);
    TypePassword(win, "915");
    win.RunLoginCommand(LoginCommand::kLogIn);
  });
  MainWindow main(*Globals().main);
  ASSERT_TRUE(main.Load());
  {
    std::vector<SkinPushButton*> buttons;
    for (auto& b : Globals().main->topButtons) buttons.push_back(b.get());
    ExpectReadableButtons(ModuleSkinKit(SkinModule::Main), main.Hwnd(), buttons, "main");
  }
  bool shown = false;
  usersStep = [&](UsersWindow& win) {
    shown = true;
    std::vector<SkinPushButton*> buttons;
    for (auto& b : win.Objects().buttons) buttons.push_back(b.get());
    ExpectReadableButtons(ModuleSkinKit(SkinModule::SystemWindows), win.Form().Hwnd(), buttons,
                          "operators");
    SaveWindowShot(win.Form().Hwnd(), "looks_operators.png");
  };
  main.OpenModule(MainModule::kUsers);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kelvra::apptest
