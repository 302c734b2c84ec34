// The runtime's random source: whole numbers drawn uniformly from an inclusive range (the skin
// buttons' picture number, the demonstration data). Safe to call from any thread.
#pragma once
#include <cstdint>

namespace kelvra::rt {

// A whole number from low to high, both included; the bounds may come in either order.
int RandomInteger(int low, int high);
// Starts the source again from a seed, so that a run can be repeated (tests, demonstrations).
void SeedRandom(uint32_t seed);

}  // namespace kelvra::rt
