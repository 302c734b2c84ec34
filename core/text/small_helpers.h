// Small shared helpers: digit letters for file names.
#pragma once
#include <string>
#include <string_view>

namespace kelvra {

// Every byte of the text becomes one letter: digits 1..9 become a..i, every other byte
// (0, letters, signs, either byte of a two-byte character) becomes "j". "2023" -> "bjbc".
std::string DigitsToLetters(std::string_view text);

}  // namespace kelvra
