// The CRC-32 of zip archives and PNG images (zlib's), also the check value of the table store's
// log and index files and of card sheets.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelvra {

// The CRC-32 of `n` bytes, continuing from `crc` (0 to start); any length, in one call or in
// pieces.
uint32_t Crc32(const void* data, size_t n, uint32_t crc = 0);

}  // namespace kelvra
