// Small shared helpers: digit letters for file names and the personnel windows' skin choice.
#pragma once
#include <string>
#include <string_view>

namespace kelvra {

// Every byte of the text becomes one letter: digits 1..9 become a..i, every other byte
// (0, letters, signs, either byte of a two-byte character) becomes "j". "2023" -> "bjbc".
std::string DigitsToLetters(std::string_view text);

// The background picture chosen for the personnel windows: key "子窗" of section "皮肤" in
// `programFolder`\dycc.ini (a plain ini file), or `defaultValue` when the file, the section or
// the key is missing.
std::string ReadSkinChoice(std::string_view programFolder, std::string_view defaultValue);

}  // namespace kelvra
