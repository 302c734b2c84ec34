// Operator passwords are kept only as salted slow hashes.
//
// Form: "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt (16 bytes) and hash (32 bytes) in
// URL-safe base64 without padding. The text holds no "|", "!", "&" or blank, so it can stand in
// the "|" lists of the operator table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

constexpr uint32_t kPasswordHashIterations = 100000;

// A new hash of `password` with a fresh random salt; "" when the crypto library fails.
std::string HashPassword(std::string_view password, uint32_t iterations = kPasswordHashIterations);

// True when `password` gives `encoded`; the comparison takes constant time. A text that is no
// hash of this form never verifies.
bool VerifyPassword(std::string_view password, std::string_view encoded);

// True when `text` has the form above.
bool IsPasswordHash(std::string_view text);

// URL-safe base64 without padding, and back (false on a character outside the alphabet).
std::string Base64UrlEncode(std::string_view bytes);
bool Base64UrlDecode(std::string_view text, std::string* bytes);

}  // namespace kelvra
