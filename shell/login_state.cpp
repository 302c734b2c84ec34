/*
 * Keeps one login record per module in a static array indexed by the SkinModule value, which must
 * stay below kModuleCount.
 */
#include "shell/login_state.h"

namespace kelvra {

namespace {
constexpr int kModuleCount = 5;
LoginState& State(int module) {
  static LoginState states[kModuleCount];
  return states[module];
}
}  // namespace

LoginState& ModuleLoginState(SkinModule module) { return State(static_cast<int>(module)); }

void ResetModuleLoginStates() {
  for (int m = 0; m < kModuleCount; ++m) State(m) = LoginState{};
}

}  // namespace kelvra
