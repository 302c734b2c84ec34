// The operators module (the system windows): the login window, the operators and rights window
// and the group tree editor. Its skinned objects belong to the system windows' toolkit and are
// made once before any window exists. The windows' shared state is in operators_state.h.
#pragma once
#include <windows.h>

#include <functional>

namespace kelvra {

struct LoginObjects;
struct UsersObjects;

// Makes the module's objects (idempotent) and destroys them again.
void ConstructOperatorsObjects();
void DestroyOperatorsObjects();
LoginObjects& OperatorsLoginObjects();
UsersObjects& OperatorsUsersObjects();

// The login window, modal; the system windows' login record holds what it found. `onceShown`
// runs as soon as the window is shown, or at the latest as it closes.
void RunLoginWindow(std::function<void()> onceShown = {});
// The login window while RunLoginWindow runs, else nullptr.
HWND LoginWindowHandle();
// The operators and rights window, modal with the owner.
void RunUsersWindow(HWND owner);

}  // namespace kelvra
