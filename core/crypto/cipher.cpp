#include "core/crypto/cipher.h"

#include <gcrypt.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/crypto/kept_keys.h"
#include "core/files/byte_order.h"
#include "core/platform/random_native.h"

namespace kelvra {
namespace {

constexpr char kMagic[4] = {'K', 'V', 'C', '1'};
constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kHeaderSize = 4 + 4 + kSaltSize + kNonceSize;

// The derivation input: a fixed prefix and the text key, so the empty key is a key as well.
std::string KeyInput(std::string_view key) {
  std::string in = "kelvra-cipher:";
  in.append(key);
  return in;
}

// The keys DecryptBytes derived in this process, in memory only: a file read again and again
// (a setting read once per value) derives its key once. An entry is found by a hash of the
// salt, the rounds and the key text, so the key text is not kept.
using ReadKey = std::array<unsigned char, kKeySize>;
KeptKeys<ReadKey>& ReadKeys() {
  static auto* kept = new KeptKeys<ReadKey>(32);  // never freed: workers may read at the end
  return *kept;
}

KeyLookup ReadKeyLookup(const std::string& input, std::string_view salt, uint32_t iterations) {
  KeyLookup out{};
  unsigned char rounds[4];
  for (int i = 0; i < 4; ++i) rounds[i] = static_cast<unsigned char>(iterations >> (8 * i));
  gcry_buffer_t parts[3] = {};
  parts[0].size = parts[0].len = salt.size();
  parts[0].data = const_cast<char*>(salt.data());
  parts[1].size = parts[1].len = sizeof rounds;
  parts[1].data = rounds;
  parts[2].size = parts[2].len = input.size();
  parts[2].data = const_cast<char*>(input.data());
  if (gcry_md_hash_buffers(GCRY_MD_SHA256, 0, out.data(), parts, 3)) out.fill(0);
  return out;
}

// The key of an enciphered byte set, from memory when derived before in this process.
bool ReadKeyFor(std::string_view key, std::string_view salt, uint32_t iterations,
                unsigned char* out) {
  if (!CryptoReady()) return false;
  std::string input = KeyInput(key);
  const KeyLookup lookup = ReadKeyLookup(input, salt, iterations);
  ReadKey kept{};
  if (ReadKeys().Find(lookup, &kept)) {
    std::memcpy(out, kept.data(), kKeySize);
    kept.fill(0);
    WipeText(&input);
    return true;
  }
  const bool ok = DerivePbkdf2Sha256(input, salt, iterations, out, kKeySize);
  WipeText(&input);
  if (!ok) return false;
  std::memcpy(kept.data(), out, kKeySize);
  ReadKeys().Keep(lookup, kept);
  kept.fill(0);
  return true;
}

// One AES-256-GCM pass over `in` into `out` (same size). Encrypting computes `tag`; decrypting
// checks it. The header is the additional authenticated data.
bool RunGcm(bool encrypt, const unsigned char* key, std::string_view header, const char* nonce,
            const char* in, size_t size, char* out, char* tag) {
  gcry_cipher_hd_t hd = nullptr;
  if (gcry_cipher_open(&hd, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0)) return false;
  bool ok = !gcry_cipher_setkey(hd, key, kKeySize) && !gcry_cipher_setiv(hd, nonce, kNonceSize) &&
            !gcry_cipher_authenticate(hd, header.data(), header.size());
  if (ok) {
    gcry_cipher_final(hd);
    if (size == 0) {
      // Nothing to process; the tag still covers the header.
    } else if (encrypt) {
      ok = !gcry_cipher_encrypt(hd, out, size, in, size);
    } else {
      ok = !gcry_cipher_decrypt(hd, out, size, in, size);
    }
  }
  if (ok) {
    ok =
        encrypt ? !gcry_cipher_gettag(hd, tag, kTagSize) : !gcry_cipher_checktag(hd, tag, kTagSize);
  }
  gcry_cipher_close(hd);
  return ok;
}

}  // namespace

bool CryptoReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      if (!gcry_check_version(GCRYPT_VERSION)) return;
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    ready = true;
  });
  return ready;
}

// Strong random bytes come from the system's generator: libgcrypt's own pool would first gather
// its entropy for a long while (and lock its pool meanwhile, stalling every cipher and hash it
// opens on any thread).
bool RandomBytes(void* buffer, size_t size) { return native::SystemRandomBytes(buffer, size); }

bool DerivePbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations,
                        void* out, size_t size) {
  if (!CryptoReady() || iterations == 0 || salt.empty() || password.empty()) return false;
  return gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256,
                         salt.data(), salt.size(), iterations, size, out) == 0;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diff == 0;
}

void WipeText(std::string* text) {
  if (!text) return;
  volatile char* p = text->data();
  for (size_t i = 0; i < text->size(); ++i) p[i] = 0;
  text->clear();
}

bool EncryptBytes(std::string_view plain, std::string_view key, std::string* out) {
  return EncryptBytes(plain, key, kCipherIterations, out);
}

bool EncryptBytes(std::string_view plain, std::string_view key, uint32_t iterations,
                  std::string* out) {
  out->clear();
  if (iterations < kMinCipherIterations || iterations > kMaxCipherIterations) return false;
  std::string result(kHeaderSize + plain.size() + kTagSize, '\0');
  char* p = result.data();
  std::memcpy(p, kMagic, 4);
  StoreU32(p + 4, iterations);
  if (!RandomBytes(p + 8, kSaltSize + kNonceSize)) return false;
  unsigned char k[kKeySize];
  if (!DerivePbkdf2Sha256(KeyInput(key), std::string_view(p + 8, kSaltSize), iterations, k,
                          kKeySize))
    return false;
  const bool ok = RunGcm(true, k, std::string_view(p, kHeaderSize), p + 8 + kSaltSize, plain.data(),
                         plain.size(), p + kHeaderSize, p + kHeaderSize + plain.size());
  std::memset(k, 0, sizeof k);
  if (!ok) return false;
  *out = std::move(result);
  return true;
}

bool LooksEnciphered(std::string_view data) {
  return data.size() >= kCipherOverhead && std::memcmp(data.data(), kMagic, 4) == 0;
}

bool DecryptBytes(std::string_view cipher, std::string_view key, std::string* out,
                  std::string* error) {
  out->clear();
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (cipher.size() < kCipherOverhead) return fail("密文不完整：长度不足");
  if (std::memcmp(cipher.data(), kMagic, 4) != 0) return fail("不是本系统加密的数据");
  const uint32_t iterations = LoadU32(cipher.data() + 4);
  if (iterations < kMinCipherIterations || iterations > kMaxCipherIterations)
    return fail("密文头已损坏");
  const size_t size = cipher.size() - kCipherOverhead;
  unsigned char k[kKeySize];
  if (!ReadKeyFor(key, cipher.substr(8, kSaltSize), iterations, k)) return fail("加密库不可用");
  std::string plain(size, '\0');
  std::string tag(cipher.substr(kHeaderSize + size, kTagSize));
  const bool ok = RunGcm(false, k, cipher.substr(0, kHeaderSize), cipher.data() + 8 + kSaltSize,
                         cipher.data() + kHeaderSize, size, plain.data(), tag.data());
  std::memset(k, 0, sizeof k);
  if (!ok) {
    WipeText(&plain);
    return fail("密码错误或数据已损坏");
  }
  *out = std::move(plain);
  if (error) error->clear();
  return true;
}

}  // namespace kelvra
