// The shared little-endian readers and writers and the CRC-32 every file format relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/byte_order.h"
#include "core/files/crc32.h"

namespace kelvra {
namespace {

TEST(ByteOrder, NumbersAreStoredLowByteFirst) {
  std::string s;
  AppendU16(&s, 0x0102);
  AppendU32(&s, 0x03040506u);
  AppendU64(&s, 0x0708090A0B0C0D0Eull);
  // The length 14 is 2 + 4 + 8 bytes: each append adds to what is already there, so one comparison
  // covers all three widths and their order.
  EXPECT_EQ(s, std::string("\x02\x01\x06\x05\x04\x03\x0E\x0D\x0C\x0B\x0A\x09\x08\x07", 14));
  std::vector<uint8_t> v;
  AppendU16(&v, 0x0102);
  AppendU32(&v, 0x03040506u);
  AppendU64(&v, 0x0708090A0B0C0D0Eull);
  EXPECT_EQ(std::string(v.begin(), v.end()), s);

  // High bytes read back unsigned, without sign extension.
  const uint8_t high[8] = {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8};
  EXPECT_EQ(LoadU16(high), 0xFEFFu);
  EXPECT_EQ(LoadU32(high), 0xFCFDFEFFu);
  EXPECT_EQ(LoadU64(high), 0xF8F9FAFBFCFDFEFFull);
  uint8_t out[8];
  StoreU64(out, LoadU64(high));
  EXPECT_EQ(std::string(out, out + 8), std::string(high, high + 8));
}

TEST(ByteOrder, FloatingPointRoundTripsThroughItsBits) {
  uint8_t b[8];
  StoreF64(b, 1.0);
  // The explicit length is needed because the literal starts with NUL bytes and would otherwise
  // end up empty. 1.0 has the bits 0x3FF0000000000000, so its only nonzero bytes come last.
  EXPECT_EQ(std::string(b, b + 8), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
  StoreF64(b, -45292.25);
  EXPECT_EQ(LoadF64(b), -45292.25);
  // Just the first four bytes matter from here on; 1.5f has the bits 0x3FC00000.
  StoreF32(b, 1.5f);
  EXPECT_EQ(std::string(b, b + 4), std::string("\0\0\xC0\x3F", 4));
  EXPECT_EQ(LoadF32(b), 1.5f);
}

TEST(Crc32, KnownValuesAndPiecewiseUse) {
  EXPECT_EQ(Crc32("", 0), 0u);
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  std::string text = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(Crc32(text.data(), text.size()), 0x414FA339u);
  // Zero is the starting value, and each result is passed on to the next call. The 43 characters
  // make eight pieces of 5 and a last one of 3, which std::min keeps inside the text.
  uint32_t crc = 0;
  for (size_t i = 0; i < text.size(); i += 5)
    crc = Crc32(text.data() + i, std::min<size_t>(5, text.size() - i), crc);
  EXPECT_EQ(crc, 0x414FA339u);
}

}  // namespace
}  // namespace kelvra
