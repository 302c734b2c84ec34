/*
 * Keeps one engine for the process, seeded from random_device at first use; drawing and reseeding
 * take the same mutex because both change the engine's state.
 */
#include "runtime/random.h"

#include <mutex>
#include <random>
#include <utility>

namespace kelvra::rt {
namespace {

std::mutex g_mutex;

std::mt19937& Engine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

int RandomInteger(int low, int high) {
  if (low > high) std::swap(low, high);
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::uniform_int_distribution<int>(low, high)(Engine());
}

void SeedRandom(uint32_t seed) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Engine().seed(seed);
}

}  // namespace kelvra::rt
