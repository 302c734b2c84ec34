// Page encryption of password-protected tables: AES-256-GCM per page with a fresh nonce and a
// tag, the key derived from the password with PBKDF2-HMAC-SHA256 and a salt kept in the table
// header. The header keeps a verifier derived alongside the key, never the password.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelvra {

constexpr size_t kTableSaltSize = 16;
constexpr size_t kTableVerifierSize = 32;
constexpr size_t kTableNonceSize = 12;
constexpr size_t kTableTagSize = 16;
constexpr uint32_t kTableKdfIterations = 20000;

struct TableKeyMaterial {
  uint8_t key[32];
  uint8_t verifier[kTableVerifierSize];
};

// Derives the page key and the verifier from a password and a salt; false when the library fails.
// The result is kept in memory for the life of the process, so the same password and salt are
// derived once.
bool DeriveTableKey(std::string_view password, const uint8_t* salt, uint32_t iterations,
                    TableKeyMaterial* out);
// The same keys found by another name for their password: `alias` is a text that stands for one
// password (a stored password with the key text that deciphers it), hashed apart from the
// passwords themselves. Find gives false when the key is not kept; Keep keeps it for the process.
bool FindTableKeyByAlias(std::string_view alias, const uint8_t* salt, uint32_t iterations,
                         TableKeyMaterial* out);
void KeepTableKeyByAlias(std::string_view alias, const uint8_t* salt, uint32_t iterations,
                         const TableKeyMaterial& key);
// Fills a buffer with random bytes suitable for salts.
void TableRandomBytes(uint8_t* out, size_t n);
// The CRC-32 of a commit's log, the same value as Crc32 (core/files/crc32.h); a long log is
// checked by the crypto library, which is faster at it on most processors.
uint32_t TableLogCheck(const void* data, size_t n);
// Constant-time comparison.
bool TableEqualConstantTime(const uint8_t* a, const uint8_t* b, size_t n);

// One AES-256-GCM context, kept for the life of an open table.
class TablePageCipher {
 public:
  TablePageCipher();
  ~TablePageCipher();
  TablePageCipher(const TablePageCipher&) = delete;
  TablePageCipher& operator=(const TablePageCipher&) = delete;

  bool SetKey(const uint8_t key[32]);
  // out = nonce | ciphertext | tag; `out` holds plain_size + nonce + tag bytes.
  bool Seal(const uint8_t* plain, size_t plain_size, const uint8_t* aad, size_t aad_size,
            uint8_t* out);
  // Opens what Seal wrote; false when the tag does not match (tampered or wrong key).
  bool Open(const uint8_t* sealed, size_t plain_size, const uint8_t* aad, size_t aad_size,
            uint8_t* plain);

 private:
  void* handle_ = nullptr;
};

}  // namespace kelvra
