#include <windows.h>

// RtlGenRandom (advapi32, already loaded by every program) draws on the system's generator
// without loading a cryptography provider.
#include <ntsecapi.h>

#include "core/platform/random_native.h"

namespace kelvra::native {

bool SystemRandomBytes(void* buffer, size_t size) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ULONG n = size > 0x10000000u ? 0x10000000u : static_cast<ULONG>(size);
    if (!RtlGenRandom(p, n)) return false;
    p += n;
    size -= n;
  }
  return true;
}

}  // namespace kelvra::native
