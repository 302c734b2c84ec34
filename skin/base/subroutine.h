// Bound handler routines: a window hook or a control event handler is a callable that receives
// up to ten integer values (the leading ones that it needs) and answers a 32-bit value.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace kelvra {

using SubroutineArgs = std::array<intptr_t, 10>;
using SkinSubroutine = std::function<int32_t(const SubroutineArgs&)>;

// Calls the routine with the values in order (values left out are 0); 0 without a call when no
// routine is bound.
int32_t CallSubroutine(const SkinSubroutine& routine, std::initializer_list<intptr_t> values = {});

}  // namespace kelvra
