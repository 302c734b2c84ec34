/*
 * Makes and checks the salted hash text kept for operator passwords. HashPassword draws a salt,
 * derives the hash and joins prefix, rounds, salt and hash with "$"; VerifyPassword has Parse take
 * that text apart, derives again with the stored salt and rounds, and compares. Both go through
 * HashInput, so its prefix must stay unchanged or existing hashes stop verifying. The base64 pair
 * carries the binary parts as text.
 */
#include "core/crypto/password_hash.h"

#include <charconv>

#include "core/crypto/cipher.h"
#include "core/text/text.h"

namespace kelvra {
namespace {

constexpr std::string_view kPrefix = "pbkdf2-sha256$";
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;
constexpr uint32_t kMinIterations = 1000;
constexpr uint32_t kMaxIterations = 10000000;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The derivation input: a fixed prefix and the password, so the empty password works too.
std::string HashInput(std::string_view password) {
  std::string in = "kelvra-operator:";
  in.append(password);
  return in;
}

struct Parsed {
  uint32_t iterations = 0;
  std::string salt, hash;
};

bool Parse(std::string_view text, Parsed* p) {
  if (text.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view rest = text.substr(kPrefix.size());
  // A closing "$" is refused before the split, so the outcome does not depend on how SplitText
  // treats an empty last part.
  if (rest.empty() || rest.back() == '$') return false;
  const auto parts = SplitText(rest, "$");
  // Eight digits are enough for kMaxIterations, 10000000.
  if (parts.size() != 3 || parts[0].empty() || parts[0].size() > 8) return false;
  const auto r = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), p->iterations);
  if (r.ec != std::errc() || r.ptr != parts[0].data() + parts[0].size()) return false;
  if (p->iterations < kMinIterations || p->iterations > kMaxIterations) return false;
  // The decoded sizes are checked as well: ConstantTimeEqual needs both hashes equally long to
  // match.
  return Base64UrlDecode(parts[1], &p->salt) && p->salt.size() == kSaltSize &&
         Base64UrlDecode(parts[2], &p->hash) && p->hash.size() == kHashSize;
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    // Only the low `bits` bits of acc are still waiting; older ones may shift out at the top
    // unharmed. The byte 77 gives 19 ("T") with two bits left over, which are padded with zeros to
    // 16 ("Q"), so the text is "TQ".
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}

bool Base64UrlDecode(std::string_view text, std::string* bytes) {
  bytes->clear();
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '-')
      v = 62;
    else if (c == '_')
      v = 63;
    else
      return false;
    // Reverses the encoder: "TQ" makes 19 * 64 + 16 = 1232, the byte is 1232 >> 4 = 77 and the
    // four bits left are zero. "TR" leaves a set bit and is refused, so each byte string has one
    // accepted spelling.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes->push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // A single left-over character is no valid ending, nor are set bits after the last byte.
  return bits < 6 && (acc & ((1u << bits) - 1)) == 0;
}

std::string HashPassword(std::string_view password, uint32_t iterations) {
  // The same limits as in Parse, so a hash made here is not refused later for its rounds.
  if (iterations < kMinIterations || iterations > kMaxIterations) return std::string();
  std::string salt(kSaltSize, '\0'), hash(kHashSize, '\0');
  if (!RandomBytes(salt.data(), salt.size())) return std::string();
  if (!DerivePbkdf2Sha256(HashInput(password), salt, iterations, hash.data(), hash.size()))
    return std::string();
  return std::string(kPrefix) + std::to_string(iterations) + "$" + Base64UrlEncode(salt) + "$" +
         Base64UrlEncode(hash);
}

bool VerifyPassword(std::string_view password, std::string_view encoded) {
  Parsed p;
  if (!Parse(encoded, &p)) return false;
  std::string hash(kHashSize, '\0');
  // Using the stored rounds keeps older hashes valid when the default count changes.
  if (!DerivePbkdf2Sha256(HashInput(password), p.salt, p.iterations, hash.data(), hash.size()))
    return false;
  return ConstantTimeEqual(hash, p.hash);
}

bool IsPasswordHash(std::string_view text) {
  Parsed p;
  return Parse(text, &p);
}

}  // namespace kelvra
