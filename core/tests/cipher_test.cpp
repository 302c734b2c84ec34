/*
 * Checks password-based enciphering of byte strings and the storing of passwords as salted hashes.
 * Enciphered bytes carry their own round count, salt and nonce, so a key text is enough to read
 * them back, and a changed byte, a changed length or another key makes the read fail with an error
 * and no output. Keys derived for reading are kept and reused, so some tests repeat reads in a set
 * order to show that a kept key never answers for another key text. The hash tests cover fresh
 * salts, malformed texts and the base64url coding.
 */
#include "core/crypto/cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crypto/password_hash.h"

namespace kelvra {
namespace {

// Random bytes from the system: draws differ, a large draw is filled throughout, and two
// enciphered copies of one text get their own salt and nonce.
TEST(Cipher, RandomBytesAndFreshSaltAndNonce) {
  unsigned char a[16] = {}, b[16] = {};
  ASSERT_TRUE(RandomBytes(a, sizeof a));
  ASSERT_TRUE(RandomBytes(b, sizeof b));
  EXPECT_NE(std::string(reinterpret_cast<char*>(a), sizeof a),
            std::string(reinterpret_cast<char*>(b), sizeof b));
  // The buffer starts as zeros, so a stretch the call skipped would still be zero and show up in
  // the 4096-byte blocks below.
  std::vector<unsigned char> big(1 << 20, 0);
  ASSERT_TRUE(RandomBytes(big.data(), big.size()));
  // A zero-filled 4 KB stretch of a random megabyte would mean part of it was never written.
  for (size_t at = 0; at < big.size(); at += 4096) {
    bool allZero = true;
    for (size_t i = at; i < at + 4096; ++i) allZero = allZero && big[i] == 0;
    ASSERT_FALSE(allZero) << at;
  }
  std::string c1, c2, back;
  ASSERT_TRUE(EncryptBytes("data", "k", kMinCipherIterations, &c1));
  ASSERT_TRUE(EncryptBytes("data", "k", kMinCipherIterations, &c2));
  // magic, rounds, then 16 bytes of salt and 12 of nonce
  EXPECT_NE(c1.substr(8, 16), c2.substr(8, 16));
  // The nonce starts at 24, which is 8 bytes of magic and rounds plus 16 of salt.
  EXPECT_NE(c1.substr(24, 12), c2.substr(24, 12));
  ASSERT_TRUE(DecryptBytes(c1, "k", &back, nullptr));
  EXPECT_EQ(back, "data");
}

TEST(Cipher, RoundTripsAnyBytes) {
  const std::string samples[] = {"", "a", "工资管理", std::string("\0\x01\xFF", 3),
                                 std::string(5000, 'x')};
  for (const auto& plain : samples) {
    std::string c, back, error;
    ASSERT_TRUE(EncryptBytes(plain, "密钥key", &c));
    // The size grows by a fixed amount whatever the text, without padding: the empty sample comes
    // out as exactly kCipherOverhead bytes.
    EXPECT_EQ(c.size(), plain.size() + kCipherOverhead);
    EXPECT_TRUE(LooksEnciphered(c));
    ASSERT_TRUE(DecryptBytes(c, "密钥key", &back, &error)) << error;
    EXPECT_EQ(back, plain);
    EXPECT_TRUE(error.empty());
  }
  // The empty key is a key too.
  std::string c, back;
  ASSERT_TRUE(EncryptBytes("data", "", &c));
  EXPECT_TRUE(DecryptBytes(c, "", &back, nullptr));
  EXPECT_EQ(back, "data");
  // A key of one space is not trimmed to the empty key.
  EXPECT_FALSE(DecryptBytes(c, " ", &back, nullptr));
}

TEST(Cipher, SaltMakesEveryCipherDifferent) {
  std::string a, b;
  ASSERT_TRUE(EncryptBytes("same", "k", &a));
  ASSERT_TRUE(EncryptBytes("same", "k", &b));
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("same"), std::string::npos);
}

TEST(Cipher, WrongKeyOrAnyDamagedByteIsRefused) {
  const std::string plain = "[备份]\r\n时间=2024年3月5日\r\n";
  std::string c, out, error;
  ASSERT_TRUE(EncryptBytes(plain, "right", kMinCipherIterations, &c));
  EXPECT_FALSE(DecryptBytes(c, "wrong", &out, &error));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(error.empty());
  // Every single byte flipped anywhere (header, salt, nonce, data, tag) is detected.
  for (size_t i = 0; i < c.size(); ++i) {
    std::string bad = c;
    // XOR with 1 flips the lowest bit, so the byte is sure to differ from the original.
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    EXPECT_FALSE(DecryptBytes(bad, "right", &out, &error)) << "byte " << i;
    EXPECT_TRUE(out.empty());
  }
  // Cut short, grown, empty, plain text.
  const std::string shapes[] = {c.substr(0, c.size() - 1),       c + "x", "", "KVC1", plain,
                                c.substr(0, kCipherOverhead - 1)};
  // The last shape is one byte shorter than what an empty text enciphers to, so it cannot hold all
  // the fixed parts.
  for (const auto& s : shapes) {
    EXPECT_FALSE(DecryptBytes(s, "right", &out, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Cipher, KeysKeptForReadingAgainStayPerKeySaltAndRounds) {
  std::string c, out, error;
  ASSERT_TRUE(EncryptBytes("第一", "right", kMinCipherIterations, &c));
  // This successful read has to come first: it gives the cipher a derived key to keep, which the
  // two wrong keys below must not be able to use.
  ASSERT_TRUE(DecryptBytes(c, "right", &out, &error)) << error;
  // The kept key of "right" is not taken for another key text on the same bytes.
  EXPECT_FALSE(DecryptBytes(c, "wrong", &out, &error));
  EXPECT_FALSE(DecryptBytes(c, "", &out, &error));
  // The failed reads in between must not have spoiled or replaced what belongs to the right key.
  ASSERT_TRUE(DecryptBytes(c, "right", &out, &error)) << error;
  EXPECT_EQ(out, "第一");
  // More byte sets than keys are kept: the oldest is derived again.
  std::vector<std::string> many(40);
  for (size_t i = 0; i < many.size(); ++i) {
    // Three key texts, k0 to k2, are shared among 40 ciphers, each with its own salt, so the same
    // key text needs a different derived key every time.
    ASSERT_TRUE(EncryptBytes(std::to_string(i), "k" + std::to_string(i % 3), kMinCipherIterations,
                             &many[i]));
    ASSERT_TRUE(DecryptBytes(many[i], "k" + std::to_string(i % 3), &out, &error));
  }
  for (size_t i = 0; i < many.size(); ++i) {
    ASSERT_TRUE(DecryptBytes(many[i], "k" + std::to_string(i % 3), &out, &error)) << i;
    EXPECT_EQ(out, std::to_string(i));
    // The neighbouring key text is tried right after the correct one: for i = 2 the cipher was
    // made with k2 and k0 must fail, although k0 does open other ciphers in the list.
    EXPECT_FALSE(DecryptBytes(many[i], "k" + std::to_string((i + 1) % 3), &out, &error)) << i;
  }
  // This cipher was read before the 40 others, so its key is among the first to be pushed out;
  // reading it must still work.
  ASSERT_TRUE(DecryptBytes(c, "right", &out, &error)) << error;
  EXPECT_EQ(out, "第一");
}

TEST(Cipher, IterationCountIsBounded) {
  std::string c;
  // One step outside either limit is refused, and the output stays untouched.
  EXPECT_FALSE(EncryptBytes("x", "k", kMinCipherIterations - 1, &c));
  EXPECT_FALSE(EncryptBytes("x", "k", kMaxCipherIterations + 1, &c));
  EXPECT_TRUE(c.empty());
}

TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
  const std::string h = HashPassword("口令123", 2000);
  ASSERT_FALSE(h.empty());
  EXPECT_TRUE(IsPasswordHash(h));
  EXPECT_TRUE(VerifyPassword("口令123", h));
  EXPECT_FALSE(VerifyPassword("口令124", h));
  EXPECT_FALSE(VerifyPassword("", h));
  for (char bad : std::string("|!& \t")) EXPECT_EQ(h.find(bad), std::string::npos) << bad;
  EXPECT_NE(HashPassword("口令123", 2000), h);  // fresh salt each time
  const std::string e = HashPassword("", 2000);
  EXPECT_TRUE(VerifyPassword("", e));
  EXPECT_FALSE(VerifyPassword("x", e));
  // Without a round count the hash uses 100000. The 21 characters are the 14 of the scheme name
  // with its $ and the 7 of the count with its $.
  EXPECT_EQ(HashPassword("x").substr(0, 21), "pbkdf2-sha256$100000$");
}

TEST(PasswordHash, MalformedTextsNeverVerify) {
  const std::string h = HashPassword("pw", 2000);
  std::string tampered = h;
  // The replacement is always a different character of the same alphabet, so the text keeps its
  // length and layout. That is why it is tested apart from the malformed cases, and only for
  // failing to verify.
  tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
  // In the entries with 10 and 999999999 rounds the salt and hash have proper lengths (22
  // characters for 16 bytes, 43 for 32), so the round count alone must get them refused.
  const std::string cases[] = {
      "",
      "pw",
      "pbkdf2-sha256$",
      "pbkdf2-sha256$2000$$",
      "pbkdf2-sha256$10$AAAAAAAAAAAAAAAAAAAAAA$" + std::string(43, 'A'),
      "pbkdf2-sha256$x$a$b",
      h + "$",
      h.substr(0, h.size() - 1),
      "md5$2000$a$b",
      h + "=",
      "pbkdf2-sha256$999999999$AAAAAAAAAAAAAAAAAAAAAA$" + std::string(43, 'A')};
  for (const auto& c : cases) {
    EXPECT_FALSE(VerifyPassword("pw", c)) << c;
    EXPECT_FALSE(IsPasswordHash(c)) << c;
  }
  EXPECT_FALSE(VerifyPassword("pw", tampered));
}

TEST(PasswordHash, Base64UrlRoundTrip) {
  // Lengths 0 to 39 cover each remainder of a division by 3, where the last base64 group differs.
  // The byte values pass 127 at i = 4 (159) and wrap at i = 7 (270 becomes 14), so high bytes are
  // included.
  for (size_t n = 0; n < 40; ++n) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
    std::string back;
    ASSERT_TRUE(Base64UrlDecode(Base64UrlEncode(bytes), &back));
    EXPECT_EQ(back, bytes);
  }
  std::string out;
  // The plus sign belongs to the ordinary base64 alphabet; the URL form uses - and _ instead.
  EXPECT_FALSE(Base64UrlDecode("ab+c", &out));
  // One character carries 6 bits, too few for a byte.
  EXPECT_FALSE(Base64UrlDecode("A", &out));
  EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "abd"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "ab"));
}

}  // namespace
}  // namespace kelvra
