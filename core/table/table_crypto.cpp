#include "core/table/table_crypto.h"

#include <gcrypt.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/crypto/cipher.h"
#include "core/crypto/kept_keys.h"
#include "core/files/crc32.h"
#include "core/platform/random_native.h"

namespace kelvra {

namespace {
// The keys derived in this process, in memory only: a table opened again with the same password
// and salt takes its key from here instead of running the whole derivation once more. An entry
// is found by a hash of the salt, the rounds and the password, so the password is not kept.
// A table opened under a module is kept twice (by its password and by its stored password):
// room for the tables of every module.
KeptKeys<TableKeyMaterial>& DerivedKeys() {
  static auto* kept = new KeptKeys<TableKeyMaterial>(128);  // never freed: workers may use it
  return *kept;
}

// `kind` keeps the hashes of passwords and of aliases apart. Hashed in one call: opening a hash
// context makes the library poll its random sources, which costs more than the hash.
KeyLookup LookupHash(std::string_view password, const uint8_t* salt, uint32_t iterations,
                     uint8_t kind = 0) {
  KeyLookup out{};
  uint8_t head[1 + kTableSaltSize + 4];
  head[0] = kind;
  std::memcpy(head + 1, salt, kTableSaltSize);
  for (int i = 0; i < 4; ++i)
    head[1 + kTableSaltSize + i] = static_cast<uint8_t>(iterations >> (8 * i));
  gcry_buffer_t parts[2] = {};
  parts[0].size = parts[0].len = sizeof head;
  parts[0].data = head;
  parts[1].size = parts[1].len = password.size();
  parts[1].data = const_cast<char*>(password.data());
  if (gcry_md_hash_buffers(GCRY_MD_SHA256, 0, out.data(), parts, 2)) out.fill(0);
  return out;
}

// Opened cipher contexts given back by closed tables, their keys overwritten: opening a context
// makes the library poll its random sources, which on some systems costs more than the rest of
// a table open. Never freed (the process ends with them).
constexpr size_t kSpareCiphersKept = 8;
std::mutex spareCiphersLock;
std::vector<gcry_cipher_hd_t>* spareCiphers = new std::vector<gcry_cipher_hd_t>();
constexpr uint8_t kAliasHash = 1;

bool FindKept(const KeyLookup& lookup, TableKeyMaterial* out) {
  return DerivedKeys().Find(lookup, out);
}

void Keep(const KeyLookup& lookup, const TableKeyMaterial& key) { DerivedKeys().Keep(lookup, key); }
}  // namespace

bool FindTableKeyByAlias(std::string_view alias, const uint8_t* salt, uint32_t iterations,
                         TableKeyMaterial* out) {
  if (alias.empty() || !CryptoReady()) return false;
  return FindKept(LookupHash(alias, salt, iterations, kAliasHash), out);
}

void KeepTableKeyByAlias(std::string_view alias, const uint8_t* salt, uint32_t iterations,
                         const TableKeyMaterial& key) {
  if (alias.empty() || !CryptoReady()) return;
  Keep(LookupHash(alias, salt, iterations, kAliasHash), key);
}

bool DeriveTableKey(std::string_view password, const uint8_t* salt, uint32_t iterations,
                    TableKeyMaterial* out) {
  uint8_t both[64];
  // An empty passphrase is refused by the library; such tables are never enciphered.
  if (password.empty() || iterations == 0 || !CryptoReady()) return false;
  const KeyLookup lookup = LookupHash(password, salt, iterations);
  if (FindKept(lookup, out)) return true;
  gcry_error_t e =
      gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt,
                      kTableSaltSize, iterations, sizeof both, both);
  if (e) return false;
  std::memcpy(out->key, both, 32);
  // The verifier is a hash of the second half, so it reveals nothing of the key.
  gcry_md_hash_buffer(GCRY_MD_SHA256, out->verifier, both + 32, 32);
  std::memset(both, 0, sizeof both);
  Keep(lookup, *out);
  return true;
}

void TableRandomBytes(uint8_t* out, size_t n) {
  if (!native::SystemRandomBytes(out, n)) std::abort();  // a salt must never be predictable
}

uint32_t TableLogCheck(const void* data, size_t n) {
  // Below this the library's own set-up costs more than it saves.
  constexpr size_t kLibraryFrom = 256 * 1024;
  if (n >= kLibraryFrom && CryptoReady()) {
    uint8_t out[4];
    gcry_buffer_t part = {};
    part.size = part.len = n;
    part.data = const_cast<void*>(data);
    if (gcry_md_hash_buffers(GCRY_MD_CRC32, 0, out, &part, 1) == 0)
      return uint32_t(out[0]) << 24 | uint32_t(out[1]) << 16 | uint32_t(out[2]) << 8 | out[3];
  }
  return Crc32(data, n);
}

bool TableEqualConstantTime(const uint8_t* a, const uint8_t* b, size_t n) {
  uint8_t diff = 0;
  for (size_t i = 0; i < n; ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

TablePageCipher::TablePageCipher() {
  if (!CryptoReady()) return;  // no handle: every seal and open fails
  {
    std::lock_guard<std::mutex> hold(spareCiphersLock);
    if (!spareCiphers->empty()) {
      handle_ = spareCiphers->back();
      spareCiphers->pop_back();
      return;
    }
  }
  gcry_cipher_hd_t h = nullptr;
  if (gcry_cipher_open(&h, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0) == 0) handle_ = h;
}

TablePageCipher::~TablePageCipher() {
  if (!handle_) return;
  auto h = static_cast<gcry_cipher_hd_t>(handle_);
  static const uint8_t kNoKey[32] = {};
  const bool wiped = gcry_cipher_setkey(h, kNoKey, sizeof kNoKey) == 0 && gcry_cipher_reset(h) == 0;
  {
    std::lock_guard<std::mutex> hold(spareCiphersLock);
    if (wiped && spareCiphers->size() < kSpareCiphersKept) {
      spareCiphers->push_back(h);
      return;
    }
  }
  gcry_cipher_close(h);
}

bool TablePageCipher::SetKey(const uint8_t key[32]) {
  return handle_ && gcry_cipher_setkey(static_cast<gcry_cipher_hd_t>(handle_), key, 32) == 0;
}

bool TablePageCipher::Seal(const uint8_t* plain, size_t plain_size, const uint8_t* aad,
                           size_t aad_size, uint8_t* out) {
  if (!handle_) return false;
  auto h = static_cast<gcry_cipher_hd_t>(handle_);
  if (!native::SystemRandomBytes(out, kTableNonceSize)) return false;
  if (gcry_cipher_reset(h) || gcry_cipher_setiv(h, out, kTableNonceSize) ||
      gcry_cipher_authenticate(h, aad, aad_size) ||
      gcry_cipher_encrypt(h, out + kTableNonceSize, plain_size, plain, plain_size) ||
      gcry_cipher_gettag(h, out + kTableNonceSize + plain_size, kTableTagSize))
    return false;
  return true;
}

bool TablePageCipher::Open(const uint8_t* sealed, size_t plain_size, const uint8_t* aad,
                           size_t aad_size, uint8_t* plain) {
  if (!handle_) return false;
  auto h = static_cast<gcry_cipher_hd_t>(handle_);
  if (gcry_cipher_reset(h) || gcry_cipher_setiv(h, sealed, kTableNonceSize) ||
      gcry_cipher_authenticate(h, aad, aad_size) ||
      gcry_cipher_decrypt(h, plain, plain_size, sealed + kTableNonceSize, plain_size))
    return false;
  if (gcry_cipher_checktag(h, sealed + kTableNonceSize + plain_size, kTableTagSize) != 0) {
    std::memset(plain, 0, plain_size);
    return false;
  }
  return true;
}

}  // namespace kelvra
