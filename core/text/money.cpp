/*
 * Turns decimal text into whole cents and back with integer arithmetic only, so binary fractions
 * never enter. One route is tolerant: LeadingCents and ParseCents trim blanks and hand the text to
 * ReadCents, which accepts signs and exponents and rounds the third decimal; they differ in
 * whether leftover text is allowed. The other route, ReadTypedAmount, does its own scan, never
 * rounds, and classifies what it refuses so that TypedAmountMessage can word the reason.
 */
#include "core/text/money.h"

#include <cmath>
#include <cstdlib>

namespace kelvra {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Low enough that one more digit (value * 10 + 9) still fits in int64_t, so the limit can be
// tested after the multiplication.
constexpr int64_t kLimit = 90'000'000'000'000'000LL;  // cents; beyond it an amount reads 0

// Reads the amount at the start of s. Returns the bytes used (0: no amount).
size_t ReadCents(std::string_view s, int64_t* cents) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t wholeStart = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  std::string_view whole = s.substr(wholeStart, i - wholeStart);
  std::string_view frac;
  if (i < s.size() && s[i] == '.') {
    size_t fracStart = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    frac = s.substr(fracStart, i - fracStart);
  }
  if (whole.empty() && frac.empty()) return 0;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
    size_t expStart = j;
    long value = 0;
    while (j < s.size() && IsDigit(s[j])) {
      // Further exponent digits are consumed but no longer added, which keeps the value below
      // 1000000.
      if (value < 100000) value = value * 10 + (s[j] - '0');
      ++j;
    }
    // Without a digit after the "e" the exponent is not taken: "12e" uses two bytes and reads
    // 1200.
    if (j > expStart) {
      exponent = static_cast<int>(expNegative ? -value : value);
      i = j;
    }
  }
  // The digits as one decimal string with the point moved by the exponent: cents are the digits
  // up to two places after the point, the third place rounds.
  std::string digits(whole);
  digits.append(frac);
  // "1e3" has one whole digit and exponent 3, so the point stands after four digits; the missing
  // ones read as 0 through digitAt, giving 100000 cents.
  long pointAt = static_cast<long>(whole.size()) + exponent;  // digits before the point
  int64_t value = 0;
  bool overflow = false;
  auto digitAt = [&](long k) -> int {
    return (k >= 0 && k < static_cast<long>(digits.size())) ? digits[static_cast<size_t>(k)] - '0'
                                                            : 0;
  };
  size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero != std::string::npos) {
    // A first non-zero digit this far before the point means at least 1e17 yuan, past kLimit
    // without counting.
    if (pointAt - static_cast<long>(firstNonZero) > 17) {
      overflow = true;
    } else {
      for (long k = static_cast<long>(firstNonZero); k < pointAt + 2; ++k) {
        value = value * 10 + digitAt(k);
        if (value > kLimit) {
          overflow = true;
          break;
        }
      }
      // "2.005" has pointAt 1: the loop gathers 200 and digit 3 is a 5, so 201. The sign is
      // applied later, which makes halves round away from zero.
      if (!overflow && digitAt(pointAt + 2) >= 5) ++value;
    }
  }
  if (overflow) value = 0;
  *cents = negative ? -value : value;
  return i;
}

}  // namespace

int64_t LeadingCents(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  int64_t cents = 0;
  return ReadCents(text, &cents) ? cents : 0;
}

bool ParseCents(std::string_view text, int64_t* cents) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  int64_t value = 0;
  size_t used = ReadCents(text, &value);
  // Requiring every byte to be used rejects "12abc"; *cents is left untouched on failure.
  if (used == 0 || used != text.size()) return false;
  *cents = value;
  return true;
}

TypedAmount ReadTypedAmount(std::string_view text, int64_t* cents) {
  *cents = 0;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return TypedAmount::kEmpty;
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  std::string_view whole, frac;
  size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  whole = text.substr(start, i - start);
  if (i < text.size() && text[i] == '.') {
    start = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    frac = text.substr(start, i - start);
  }
  if (i != text.size() || (whole.empty() && frac.empty())) return TypedAmount::kNotPlain;
  // Extra zeros are harmless, so "1.500" passes and "1.505" does not.
  if (frac.size() > 2 && frac.substr(2).find_first_not_of('0') != std::string_view::npos)
    return TypedAmount::kTooPrecise;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // Leading zeros are gone by now, so the length measures size: twelve digits plus two decimals
  // reach exactly kMaxTypedCents.
  if (whole.size() > 12) return TypedAmount::kTooLarge;
  int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  // Missing decimals count as zeros: "12.5" goes 12, 125, 1250.
  for (size_t k = 0; k < 2; ++k) value = value * 10 + (k < frac.size() ? frac[k] - '0' : 0);
  *cents = negative ? -value : value;
  return TypedAmount::kAmount;
}

std::string TypedAmountMessage(TypedAmount result) {
  switch (result) {
    case TypedAmount::kNotPlain:
      return "金额只能由数字、一个小数点和开头的负号组成（不能有逗号、空格或全角数字）";
    case TypedAmount::kTooPrecise: return "金额最多两位小数";
    case TypedAmount::kTooLarge: return "金额超出范围：绝对值必须小于1000000000000元";
    case TypedAmount::kEmpty:
    case TypedAmount::kAmount: break;
  }
  return {};
}

std::string FormatCents(int64_t cents) {
  bool negative = cents < 0;
  // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive counterpart
  // does not fit in int64_t.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string out = std::to_string(magnitude / 100);
  out.push_back('.');
  unsigned rest = static_cast<unsigned>(magnitude % 100);
  out.push_back(static_cast<char>('0' + rest / 10));
  out.push_back(static_cast<char>('0' + rest % 10));
  if (negative && magnitude != 0) out.insert(out.begin(), '-');
  return out;
}

}  // namespace kelvra
