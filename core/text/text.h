// GBK text helpers: splitting, searching, trimming, byte-wise substrings, numbers as text.
// Every search for an ASCII byte steps over two-byte GBK characters, so a separator such as
// "|" or "\" never matches the trail byte of a Chinese character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// True for a byte that starts a two-byte GBK character (0x81..0xFE).
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Position of `needle` in `text` at or after byte `from`, matching only at character starts;
// std::string::npos when absent. An empty needle is not found.
size_t FindText(std::string_view text, std::string_view needle, size_t from = 0);
// Last position of `needle` at a character start, or npos.
size_t FindLastText(std::string_view text, std::string_view needle);

// The pieces between separators in order. An empty text gives no piece; a separator at the very
// end gives no empty piece after it; empty pieces at the start and between two separators stay.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// The pieces between single-byte ASCII separators (never a trail byte), as views into `text`.
// Every piece stays: an empty text gives one empty piece, a separator at the end an empty last
// piece.
std::vector<std::string_view> SplitAtByte(std::string_view text, char separator);
// The same as owned texts, except that an empty text gives no piece.
std::vector<std::string> SplitAtByteCopy(std::string_view text, char separator);

// True when `text` ends with `suffix` starting at a character start.
bool EndsWithText(std::string_view text, std::string_view suffix);

// Equal texts with ASCII letters compared without regard to case; bytes of two-byte characters
// are compared exactly (their trail bytes may look like letters).
bool SameTextIgnoreCase(std::string_view a, std::string_view b);

// Joins with a separator.
std::string JoinText(const std::vector<std::string>& parts, std::string_view separator);

// Replaces every occurrence (character-aligned) of `from` by `to`.
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to);

// Blank trimming: ASCII spaces, tabs, CR/LF and the full-width space (A1 A1).
std::string TrimText(std::string_view text);
std::string TrimLeftText(std::string_view text);
std::string TrimRightText(std::string_view text);
// Removes every blank (as above) anywhere in the text.
std::string RemoveBlanks(std::string_view text);

// Number of characters (a two-byte GBK character counts once).
size_t GbkCharCount(std::string_view text);
// The first `bytes` bytes; when that would cut a two-byte character, the cut character is left out.
std::string GbkLeft(std::string_view text, size_t bytes);
// Bytes [start, start+count) by byte offsets (clamped), the runtime's plain byte substring.
std::string ByteMid(std::string_view text, size_t start, size_t count);
std::string ByteRight(std::string_view text, size_t count);

// Number to text the way the runtime shows numbers: integral values without a decimal point,
// others with up to 15 significant digits and no trailing zeros ("1.5", "-0.25", "100").
std::string NumberToText(double value);
// Text to number: leading blanks skipped, the longest numeric prefix read ("12abc" -> 12);
// "" and non-numbers read as 0.
double TextToNumber(std::string_view text);
int64_t TextToInteger(std::string_view text);

// Rounds half away from zero to `decimals` places (negative decimals round to tens, hundreds...).
double RoundTo(double value, int decimals);
// Fixed decimals, rounded half away from zero: FormatFixed(2.005, 2) == "2.01".
std::string FormatFixed(double value, int decimals);

// Random whole number in [low, high] inclusive (low > high are swapped).
int RandomInRange(int low, int high);

// Upper-case pinyin initial of the first character ("张" -> "Z"); an ASCII letter gives itself
// upper-cased; anything else gives "".
std::string PinyinInitial(std::string_view character);
// Pinyin initials of every character of a text (ASCII letters and digits kept).
std::string PinyinInitials(std::string_view text);

// Chinese capital amount of money, as on vouchers and claim forms ("壹佰贰拾叁元肆角伍分",
// "零元整" for 0).
std::string ChineseCapitalAmount(double amount);

}  // namespace kelvra
