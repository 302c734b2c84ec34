/*
 * Maps text to lowercase letters byte by byte, so the result keeps the input's length.
 */
#include "core/text/small_helpers.h"

namespace kelvra {

std::string DigitsToLetters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    out.push_back(c >= '1' && c <= '9' ? static_cast<char>('a' + (c - '1')) : 'j');
  return out;
}

}  // namespace kelvra
