// The cipher service: a byte set enciphered with a text key.
//
// Authenticated encryption (AES-256-GCM, libgcrypt). The 256-bit key is derived from the text key
// by PBKDF2-HMAC-SHA256 with a random salt; the salt, the iteration count and the nonce are kept
// in front of the ciphertext, which ends with the 16-byte tag:
//
//   "KVC1" | iterations (u32 LE) | salt (16) | nonce (12) | ciphertext | tag (16)
//
// The header is authenticated with the data, so a wrong key or any changed byte is refused: a
// deciphered byte set is never garbage taken as data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

// Starts libgcrypt once for the process (no secure memory); false when the library is unusable.
// Every user of libgcrypt calls it first.
bool CryptoReady();

// Iterations of the key derivation used by EncryptBytes; DecryptBytes reads the count stored
// with the ciphertext and accepts counts from kMinCipherIterations to kMaxCipherIterations.
constexpr uint32_t kCipherIterations = 20000;
constexpr uint32_t kMinCipherIterations = 1000;
constexpr uint32_t kMaxCipherIterations = 1000000;
// Bytes the envelope adds to the plain bytes.
constexpr size_t kCipherOverhead = 4 + 4 + 16 + 12 + 16;

// Enciphers `plain` with `key`. False only when the crypto library fails (out is then empty).
bool EncryptBytes(std::string_view plain, std::string_view key, std::string* out);
// Same, with a given iteration count (tests and tools).
bool EncryptBytes(std::string_view plain, std::string_view key, uint32_t iterations,
                  std::string* out);

// Deciphers what EncryptBytes made. A wrong key, a damaged or cut byte set or one that was never
// enciphered gives false, an empty `out` and a clear reason in `error` (which may be null).
bool DecryptBytes(std::string_view cipher, std::string_view key, std::string* out,
                  std::string* error);

// True when `data` begins like an enciphered byte set (magic and a plausible size).
bool LooksEnciphered(std::string_view data);

// Cryptographically strong random bytes, from the operating system's generator. False when the
// system gives none.
bool RandomBytes(void* buffer, size_t size);

// PBKDF2-HMAC-SHA256 of `password` and `salt` into `size` bytes. The library takes no empty
// password: callers put a fixed prefix in front of theirs.
bool DerivePbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                        void* out, size_t size);

// Compares in time that depends only on the sizes.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// Overwrites a text that held a secret before it is dropped.
void WipeText(std::string* text);

}  // namespace kelvra
