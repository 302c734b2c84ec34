/*
 * Fills a buffer with getrandom(), which may return fewer bytes than asked or be interrupted, so
 * it repeats until full or failing.
 */
#include <sys/random.h>

#include <cerrno>

#include "core/platform/random_native.h"

namespace kelvra::native {

bool SystemRandomBytes(void* buffer, size_t size) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t n = getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace kelvra::native
