// An Ed25519 key pair made for a test, and detached signatures with it, as the help package's
// server would make them.
#pragma once
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <string>

#include "core/crypto/cipher.h"

namespace kelvra::testing {

// A key pair made for the test, and signatures with it.
struct TestKey {
  // Makes the pair, then takes the public point q out of it and writes it as hex.
  TestKey() {
    EXPECT_TRUE(CryptoReady());
    gcry_sexp_t params = nullptr;
    EXPECT_EQ(gcry_sexp_build(&params, nullptr, "(genkey (ecc (curve Ed25519) (flags eddsa)))"), 0);
    EXPECT_EQ(gcry_pk_genkey(&pair, params), 0);
    gcry_sexp_release(params);
    gcry_sexp_t pub = gcry_sexp_find_token(pair, "public-key", 0);
    gcry_sexp_t q = gcry_sexp_find_token(pub, "q", 0);
    size_t n = 0;
    // Points into q and does not own the bytes, so q is released only after the loop.
    const char* data = gcry_sexp_nth_data(q, 1, &n);
    static const char* kHex = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
      // High half first: byte 0xA7 becomes "a7".
      publicHex += kHex[(static_cast<unsigned char>(data[i]) >> 4) & 15];
      publicHex += kHex[static_cast<unsigned char>(data[i]) & 15];
    }
    gcry_sexp_release(q);
    gcry_sexp_release(pub);
  }
  ~TestKey() { gcry_sexp_release(pair); }
  // Returns the raw 64 bytes of an Ed25519 signature, r followed by s, with no S-expression around
  // them.
  std::string Sign(const std::string& bytes) const {
    gcry_sexp_t priv = gcry_sexp_find_token(pair, "private-key", 0);
    gcry_sexp_t data = nullptr, sig = nullptr;
    // %b takes an int length and then the pointer, so zero bytes in the message are kept.
    gcry_sexp_build(&data, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                    static_cast<int>(bytes.size()), bytes.data());
    EXPECT_EQ(gcry_pk_sign(&sig, data, priv), 0);
    std::string out;
    for (const char* part : {"r", "s"}) {
      gcry_sexp_t t = gcry_sexp_find_token(sig, part, 0);
      size_t n = 0;
      const char* d = gcry_sexp_nth_data(t, 1, &n);
      // Copies the bytes before t, which owns them, is released.
      out.append(d, n);
      gcry_sexp_release(t);
    }
    gcry_sexp_release(sig);
    gcry_sexp_release(data);
    gcry_sexp_release(priv);
    return out;
  }
  // Holds the public and the private half; the destructor releases it.
  gcry_sexp_t pair = nullptr;
  std::string publicHex;
};

}  // namespace kelvra::testing
