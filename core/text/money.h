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
// Cents as a text with two decimals: 123450 -> "1234.50", -5 -> "-0.05", 0 -> "0.00".
std::string FormatCents(int64_t cents);
// Cents as a number (for number fields of a table).
inline double CentsToNumber(int64_t cents) { return static_cast<double>(cents) / 100.0; }

}  // namespace kelvra
