/*
 * Turns floating-point numbers into little-endian bytes and back by way of an integer of the same
 * width, and appends integers to byte strings through a small stack buffer.
 */
#include "core/files/byte_order.h"

#include <cstring>

namespace kelvra {

double LoadF64(const void* p) {
  uint64_t u = LoadU64(p);
  double d;
  // memcpy carries the bits over unchanged; reading through a cast pointer would break the
  // aliasing rules.
  std::memcpy(&d, &u, 8);
  return d;
}
void StoreF64(void* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  StoreU64(p, u);
}
float LoadF32(const void* p) {
  uint32_t u = LoadU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
void StoreF32(void* p, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  StoreU32(p, u);
}

namespace {
// The array reference lets the length be deduced, so AppendU16 of 0x1234 adds exactly two bytes,
// 0x34 then 0x12.
template <typename Bytes, size_t kSize>
void AppendBytes(Bytes* out, const char (&b)[kSize]) {
  out->insert(out->end(), b, b + kSize);
}
}  // namespace

void AppendU16(std::string* out, uint16_t v) {
  char b[2];
  StoreU16(b, v);
  AppendBytes(out, b);
}
void AppendU32(std::string* out, uint32_t v) {
  char b[4];
  StoreU32(b, v);
  AppendBytes(out, b);
}
void AppendU64(std::string* out, uint64_t v) {
  char b[8];
  StoreU64(b, v);
  AppendBytes(out, b);
}
void AppendU16(std::vector<uint8_t>* out, uint16_t v) {
  char b[2];
  StoreU16(b, v);
  AppendBytes(out, b);
}
void AppendU32(std::vector<uint8_t>* out, uint32_t v) {
  char b[4];
  StoreU32(b, v);
  AppendBytes(out, b);
}
void AppendU64(std::vector<uint8_t>* out, uint64_t v) {
  char b[8];
  StoreU64(b, v);
  AppendBytes(out, b);
}

}  // namespace kelvra
