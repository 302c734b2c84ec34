#include "core/files/crc32.h"

#include <zlib.h>

#include <algorithm>

namespace kelvra {

uint32_t Crc32(const void* data, size_t n, uint32_t crc) {
  const Bytef* p = static_cast<const Bytef*>(data);
  while (n > 0) {  // zlib takes at most a uInt per call
    uInt part = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, p, part));
    p += part;
    n -= part;
  }
  return crc;
}

}  // namespace kelvra
