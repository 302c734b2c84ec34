// Little-endian numbers in byte buffers. Every file the system writes (tables, memos, indexes,
// logs, archives, card sheets, enciphered files, icons) keeps its numbers this way, whatever the
// byte order of the machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kelvra {

inline uint16_t LoadU16(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}
inline uint32_t LoadU32(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline uint64_t LoadU64(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return uint64_t(LoadU32(b)) | uint64_t(LoadU32(b + 4)) << 32;
}
inline void StoreU16(void* p, uint16_t v) {
  uint8_t* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
inline void StoreU32(void* p, uint32_t v) {
  uint8_t* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
  b[2] = uint8_t(v >> 16);
  b[3] = uint8_t(v >> 24);
}
inline void StoreU64(void* p, uint64_t v) {
  StoreU32(p, uint32_t(v));
  StoreU32(static_cast<uint8_t*>(p) + 4, uint32_t(v >> 32));
}

// IEEE numbers, stored as the little-endian bytes of their bit patterns.
double LoadF64(const void* p);
void StoreF64(void* p, double v);
float LoadF32(const void* p);
void StoreF32(void* p, float v);

// Appends the little-endian bytes of a number to a byte string.
void AppendU16(std::string* out, uint16_t v);
void AppendU32(std::string* out, uint32_t v);
void AppendU64(std::string* out, uint64_t v);
void AppendU16(std::vector<uint8_t>* out, uint16_t v);
void AppendU32(std::vector<uint8_t>* out, uint32_t v);
void AppendU64(std::vector<uint8_t>* out, uint64_t v);

}  // namespace kelvra
