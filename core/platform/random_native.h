// What the cipher needs of each platform (random_posix.cpp, random_win.cpp).
#pragma once
#include <cstddef>

namespace kelvra::native {

// Fills `buffer` with `size` bytes from the operating system's cryptographic random generator;
// false when the system gives none.
bool SystemRandomBytes(void* buffer, size_t size);

}  // namespace kelvra::native
