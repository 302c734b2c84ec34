/*
 * Packs a value list into the fixed ten-slot array that a bound routine takes, dropping values
 * beyond the tenth.
 */
#include "skin/base/subroutine.h"

namespace kelvra {

int32_t CallSubroutine(const SkinSubroutine& routine, std::initializer_list<intptr_t> values) {
  if (!routine) return 0;
  SubroutineArgs args{};
  size_t i = 0;
  for (intptr_t v : values) {
    if (i >= args.size()) break;
    args[i++] = v;
  }
  return routine(args);
}

}  // namespace kelvra
