// GBK text helpers. Every scan walks the text character by character: a lead byte 0x81..0xFE
// takes the following byte with it, so ASCII bytes are only ever matched at character starts.
#include "core/text/text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace kelvra {
namespace {

// Length in bytes of the character that starts at `i`.
inline size_t CharLen(std::string_view text, size_t i) {
  // A lead byte at the very end counts as one byte, so scans still advance and never step past the
  // end.
  return (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

// Like FindText, but `start` must already be a character start.
size_t FindAligned(std::string_view text, std::string_view needle, size_t start) {
  // The size test also keeps the unsigned subtraction below from wrapping around.
  if (needle.empty() || needle.size() > text.size()) return std::string::npos;
  const size_t last = text.size() - needle.size();
  // Stepping by whole characters means a needle such as "A" cannot match the second byte of a
  // two-byte character.
  for (size_t i = start; i <= last; i += CharLen(text, i)) {
    if (text.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string::npos;
}

// Length of the blank character at `i`, or 0 when the character there is no blank.
size_t BlankLen(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return 1;
  // A1 A1 is the full-width space of GBK.
  if (c == 0xA1 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA1) return 2;
  return 0;
}

}  // namespace

// A `from` that falls inside a character moves up to the next character start; one past the end
// finds nothing.
size_t FindText(std::string_view text, std::string_view needle, size_t from) {
  size_t i = 0;
  while (i < from && i < text.size()) i += CharLen(text, i);
  return FindAligned(text, needle, i);
}

size_t FindLastText(std::string_view text, std::string_view needle) {
  size_t found = std::string::npos;
  // The search resumes one character after each hit, not after the whole needle, so overlapping
  // hits count: "aa" in "aaa" is found at 1.
  for (size_t at = FindAligned(text, needle, 0); at != std::string::npos;
       at = FindAligned(text, needle, at + CharLen(text, at))) {
    found = at;
  }
  return found;
}

// Empty parts in the middle are kept, but a separator at the end adds none: "a,,b," gives "a", "",
// "b". An empty separator gives the whole text as one part.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  size_t start = 0;
  while (start < text.size()) {
    const size_t at = FindAligned(text, separator, start);
    if (at == std::string::npos) {
      parts.emplace_back(text.substr(start));
      break;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  return parts;
}

// The pieces are views into `text`, so its storage must outlive them. There is always at least one
// piece, and a trailing separator yields an empty last one, unlike in SplitText.
std::vector<std::string_view> SplitAtByte(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      // Together with the loop's own increment this passes both bytes, so a separator value inside
      // a two-byte character does not split it.
      ++i;
      continue;
    }
    if (text[i] == separator) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

// Empty text gives no pieces here, where SplitAtByte gives one empty piece. The copies do not
// depend on `text`.
std::vector<std::string> SplitAtByteCopy(std::string_view text, char separator) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  for (std::string_view piece : SplitAtByte(text, separator)) out.emplace_back(piece);
  return out;
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
  if (suffix.empty()) return true;
  if (suffix.size() > text.size()) return false;
  const size_t at = text.size() - suffix.size();
  if (text.compare(at, suffix.size(), suffix) != 0) return false;
  // Equal bytes are not enough: the suffix could begin on the second byte of a character.
  // Character starts are only known by walking from the front, so the walk must land exactly on
  // `at`.
  size_t i = 0;
  while (i < at) i += CharLen(text, i);
  return i == at;
}

// Only ASCII letters are folded; two-byte characters must match exactly, since their second byte
// can look like a letter. Walking by the characters of `a` suffices because the texts have matched
// up to `i`.
bool SameTextIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t n = CharLen(a, i);
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
      if (x != y) return false;
    }
    i += n;
  }
  return true;
}

std::string JoinText(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

// The search continues after the replaced part and never looks at inserted text, so `to` may
// contain `from` without looping. Replacing "aa" by "b" in "aaa" gives "ba".
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  for (size_t at = FindAligned(text, from, 0); at != std::string::npos;
       at = FindAligned(text, from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string TrimLeftText(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = BlankLen(text, i);
    if (!n) break;
    i += n;
  }
  return std::string(text.substr(i));
}

// Scans from the front, because a byte seen from the back does not tell whether it starts a
// character or ends one.
std::string TrimRightText(std::string_view text) {
  size_t end = 0;  // end of the last character that is no blank
  for (size_t i = 0; i < text.size();) {
    const size_t blank = BlankLen(text, i);
    const size_t n = blank ? blank : CharLen(text, i);
    if (!blank) end = i + n;
    i += n;
  }
  return std::string(text.substr(0, end));
}

std::string TrimText(std::string_view text) { return TrimRightText(TrimLeftText(text)); }

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t blank = BlankLen(text, i);
    const size_t n = blank ? blank : CharLen(text, i);
    if (!blank) out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

size_t GbkCharCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += CharLen(text, i)) ++count;
  return count;
}

std::string GbkLeft(std::string_view text, size_t bytes) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = CharLen(text, i);
    // A character that would be cut in half is dropped: a limit of 3 on two two-byte characters
    // keeps 2 bytes.
    if (i + n > bytes) break;
    i += n;
  }
  return std::string(text.substr(0, i));
}

// Counts raw bytes and may cut a character in two. A count running past the end is shortened by
// substr, while a start past the end would make it throw, hence the check.
std::string ByteMid(std::string_view text, size_t start, size_t count) {
  if (start >= text.size()) return std::string();
  return std::string(text.substr(start, count));
}

std::string ByteRight(std::string_view text, size_t count) {
  if (count >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - count));
}

std::string NumberToText(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0) return "0";  // also -0
  char buf[64];
  std::to_chars_result r;
  // Whole numbers below 1e15 print all their digits. Others keep 15 significant digits, which
  // hides binary noise: 0.1 + 0.2 prints "0.3".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
  } else {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  }
  return std::string(buf, r.ptr);
}

double TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = BlankLen(text, i);
    if (!n) break;
    i += n;
  }
  bool negative = false;
  // The sign is read by hand because from_chars takes no "+". A second sign then fails the digit
  // test, so "+-5" reads 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  auto digit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  // Only digits or a point followed by a digit start a number ("inf", "nan" are no numbers).
  if (!(digit(i) || (i < text.size() && text[i] == '.' && digit(i + 1)))) return 0;
  double value = 0;
  const char* first = text.data() + i;
  // Reading stops at the first character that does not fit, so "12abc" gives 12 and "1e3" gives
  // 1000.
  auto r = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: read the mantissa sign only.
    value = 0;
  } else if (r.ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

int64_t TextToInteger(std::string_view text) {
  const double v = std::trunc(TextToNumber(text));
  // Converting a double outside the int64_t range is undefined, so values near the limits are
  // pinned before the cast.
  if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

namespace {

// Rounds the shortest decimal form of `value` half away from zero to `decimals` places.
// Returns the kept digits (no leading zeros, "0" for zero) and whether the result is negative;
// the result equals digits x 10^-decimals. Working on the decimal form makes 2.005 round to
// 2.01, as a user reading "2.005" expects, where binary rounding would give 2.00.
void RoundDecimal(double value, int decimals, std::string* digits, bool* negative) {
  *negative = std::signbit(value);
  char buf[64];
  // Without a precision argument to_chars writes the shortest digits that read back as the same
  // double, so 2.005 comes out as "2.005e+00". The value must be finite, since an "e" is expected
  // below.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view s(buf, r.ptr - buf);
  const size_t e = s.find('e');
  std::string d = "0";  // a leading zero takes the carry of a round-up
  for (size_t k = 0; k < e; ++k)
    if (s[k] != '.') d.push_back(s[k]);
  int exponent = 0;
  // from_chars accepts "-" but not "+", so a plus is skipped.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  exponent += 1;  // for the leading zero: digit k stands for 10^(exponent - k)
  // For 2.005 and 2 decimals, d is "02005", the exponent is 1 and keep is 3: "0200" is kept, the
  // next digit 5 rounds it to "0201", and the result is "201".
  const long keep = static_cast<long>(exponent) + decimals;  // index of the last kept digit
  std::string kept;
  if (keep < 0) {
    // The value is below a tenth of the last kept place, so it cannot round up.
    kept = "0";
  } else if (static_cast<size_t>(keep) + 1 >= d.size()) {
    kept = d;
    // Fewer digits than wanted: 1.5 at 2 decimals has d "015" and is padded to "0150", hence
    // "150".
    kept.append(static_cast<size_t>(keep) + 1 - d.size(), '0');
  } else {
    kept = d.substr(0, static_cast<size_t>(keep) + 1);
    if (d[static_cast<size_t>(keep) + 1] >= '5') {
      // Carries through nines: 9.995 at 2 decimals keeps "0999", which becomes "1000". The leading
      // zero ensures the carry has somewhere to stop.
      size_t k = kept.size();
      while (k > 0) {
        --k;
        if (kept[k] == '9') {
          kept[k] = '0';
        } else {
          ++kept[k];
          break;
        }
      }
    }
  }
  const size_t nz = kept.find_first_not_of('0');
  kept = nz == std::string::npos ? "0" : kept.substr(nz);
  // A small negative such as -0.001 at 2 decimals must not come out as minus zero.
  if (kept == "0") *negative = false;
  *digits = kept;
}

}  // namespace

double RoundTo(double value, int decimals) {
  // RoundDecimal cannot take infinities or NaN, so they are returned unchanged.
  if (!std::isfinite(value) || value == 0) return value;
  if (decimals > 300) decimals = 300;
  if (decimals < -300) decimals = -300;
  std::string digits;
  bool negative = false;
  RoundDecimal(value, decimals, &digits, &negative);
  // Parsing "201e-2" gives the double nearest to 2.01 without the error of a division. Negative
  // decimals round to tens and hundreds: 1234 at -2 becomes "12e2".
  std::string text = digits + "e" + std::to_string(-decimals);
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  return negative ? -out : out;
}

std::string FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  if (!std::isfinite(value)) value = 0;
  std::string digits = "0";
  bool negative = false;
  if (value != 0) RoundDecimal(value, decimals, &digits, &negative);
  // Pads so that at least one digit stands before the point: "5" at 2 decimals becomes "005" and
  // prints as 0.05.
  if (digits.size() <= static_cast<size_t>(decimals))
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  std::string out = negative ? "-" : "";
  out.append(digits, 0, digits.size() - decimals);
  if (decimals > 0) {
    out.push_back('.');
    out.append(digits, digits.size() - decimals, std::string::npos);
  }
  return out;
}

int RandomInRange(int low, int high) {
  if (low > high) std::swap(low, high);
  // Each thread seeds its own engine on first use, so calls need no lock. Both bounds can be
  // drawn.
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(low, high)(engine);
}

std::string PinyinInitial(std::string_view character) {
  if (character.empty()) return std::string();
  const unsigned char c = static_cast<unsigned char>(character[0]);
  if (c < 0x80) {
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c));
    return std::string();
  }
  if (character.size() < 2) return std::string();
  // The first level of GB2312 (B0A1..D7F9) is ordered by pinyin: each letter begins at one code.
  // The second level is ordered by radical and has no initial here.
  static const struct {
    // Entries must stay in ascending code order, because the lookup keeps the last one not above
    // the code: B0C4 gives A, B0C5 gives B.
    unsigned code;
    char letter;
  } kStarts[] = {{0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'},
                 {0xB7A2, 'F'}, {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'},
                 {0xC0AC, 'L'}, {0xC2E8, 'M'}, {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'},
                 {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'}, {0xCBFA, 'T'}, {0xCDDA, 'W'},
                 {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'}};
  const unsigned code = c * 256u + static_cast<unsigned char>(character[1]);
  if (code < 0xB0A1 || code > 0xD7F9) return std::string();
  char letter = 'A';
  for (const auto& s : kStarts) {
    if (code >= s.code) letter = s.letter;
  }
  return std::string(1, letter);
}

// Digits are copied here because PinyinInitial returns nothing for them. Characters without an
// initial simply drop out, so the result can be shorter than the character count.
std::string PinyinInitials(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLen(text, i);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
      out.push_back(static_cast<char>(c));
    } else {
      out += PinyinInitial(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string ChineseCapitalAmount(double amount) {
  static const char* const kDigits[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
  static const char* const kUnits[] = {"", "拾", "佰", "仟"};
  static const char* const kGroups[] = {"", "万", "亿", "万亿"};
  if (!std::isfinite(amount)) amount = 0;
  // Whole cents, rounded half away from zero on the decimal form.
  std::string digits;
  bool negative = false;
  RoundDecimal(amount, 2, &digits, &negative);
  // Eighteen digits of cents leave at most sixteen for whole yuan, which is what four groups of
  // four digits can hold.
  if (digits.size() > 18) return std::string();  // beyond what any amount of money can be
  uint64_t cents = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), cents);
  const uint64_t whole = cents / 100;
  const int jiao = static_cast<int>(cents / 10 % 10);
  const int fen = static_cast<int>(cents % 10);

  std::string out;
  if (negative) out = "负";
  // Returns before the sign is used, so zero reads the same whatever the input's sign was.
  if (cents == 0) return "零元整";
  if (whole > 0) {
    // Groups of four digits from the top; zeros between non-zero digits read as one "零".
    uint64_t groups[4] = {whole % 10000, whole / 10000 % 10000, whole / 100000000 % 10000,
                          whole / 1000000000000ULL};
    std::string text;
    bool zeroPending = false;
    for (int g = 3; g >= 0; --g) {
      const uint64_t v = groups[g];
      if (v == 0) {
        if (!text.empty()) zeroPending = true;
        continue;
      }
      // A group below 1000 has a zero in its top place, and skipped empty groups set zeroPending;
      // either way one "零" is written. 100001 reads "壹拾万零壹", and 100000001 reads "壹亿零壹".
      if (!text.empty() && (zeroPending || v < 1000)) text += "零";
      zeroPending = false;
      bool innerZero = false;
      bool started = false;
      for (int u = 3; u >= 0; --u) {
        uint64_t p = 1;
        for (int k = 0; k < u; ++k) p *= 10;
        const int d = static_cast<int>(v / p % 10);
        if (d == 0) {
          // Zeros are only noted here and written when a later digit follows, so 1001 reads "壹仟零壹"
          // while 1200 ends at "贰佰".
          if (started) innerZero = true;
          continue;
        }
        if (innerZero) text += "零";
        innerZero = false;
        started = true;
        text += kDigits[d];
        text += kUnits[u];
      }
      text += kGroups[g];
    }
    out += text;
    out += "元";
  }
  if (jiao == 0 && fen == 0) {
    out += "整";
  } else {
    if (jiao > 0) {
      out += kDigits[jiao];
      out += "角";
    } else if (whole > 0) {
      // Marks the skipped jiao place after whole yuan: 12.05 reads "壹拾贰元零伍分". Below one yuan
      // nothing precedes it, so 0.05 is just "伍分".
      out += "零";
    }
    if (fen > 0) {
      out += kDigits[fen];
      out += "分";
    }
  }
  return out;
}

}  // namespace kelvra
