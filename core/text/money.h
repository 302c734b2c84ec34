// Money amounts as whole cents: exact sums at any size a payroll reaches, and the two-decimal
// texts the tables and the grid keep.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

// The amount at the start of a text (blanks skipped, sign, digits, point, digits, an exponent),
// in cents rounded half away from zero; 0 for an empty or non-numeric text, and for an amount
// beyond about ±9e16 cents. "12abc" reads 1200, "2.005" reads 201, "1e3" reads 100000.
int64_t LeadingCents(std::string_view text);
// True when the whole text (blanks around allowed) is one amount; its cents in *cents.
bool ParseCents(std::string_view text, int64_t* cents);
// What the payroll takes as a typed amount: an optional leading minus, digits and at most one
// point ("1200", "-50", "12.5", ".5"; blanks around are allowed), with no more than two decimals
// that are not zero and under a thousand billion yuan, so that every sum of a month stays exact
// in whole cents and in the voucher's number fields. "1,000", "１０００", "+5", "1e3" and
// "12abc" are not amounts.
enum class TypedAmount { kEmpty, kAmount, kNotPlain, kTooPrecise, kTooLarge };
inline constexpr int64_t kMaxTypedCents = 99'999'999'999'999;  // 999999999999.99 yuan
// Reads a typed amount; its cents in *cents when it is kAmount (0 when kEmpty).
TypedAmount ReadTypedAmount(std::string_view text, int64_t* cents);
// The message that refuses a typed amount ("" for kEmpty and kAmount).
std::string TypedAmountMessage(TypedAmount result);

// Cents as a text with two decimals: 123450 -> "1234.50", -5 -> "-0.05", 0 -> "0.00".
std::string FormatCents(int64_t cents);
// Cents as a number (for number fields of a table).
inline double CentsToNumber(int64_t cents) { return static_cast<double>(cents) / 100.0; }

}  // namespace kelvra
