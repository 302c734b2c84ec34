// The table store's test seams (crash and full-disk countdowns), shared by the platform files.
#pragma once
#include <cstddef>

namespace kelvra::table_io_seams {

// True when the simulated full disk refuses this call.
bool Refused();
// How many of `n` bytes a write may still put down before the simulated crash.
size_t CrashCheck(size_t n);
// True while the tests ask for flushes to be skipped.
bool SkipFlush();

}  // namespace kelvra::table_io_seams
