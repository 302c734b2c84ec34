/*
 * Holds the shared counters behind the simulated crash and full disk: setters arm them, and each
 * check made while one is armed counts it down.
 */
#include "core/table/table_io_seams.h"

#include <cstdint>

#include "core/table/table_io.h"

namespace kelvra {
namespace {
uint64_t g_crash_countdown = 0;
bool g_skip_flush = false;
uint64_t g_fail_countdown = 0;
bool g_failing = false;
}  // namespace

namespace table_io_seams {

bool Refused() {
  if (g_failing) return true;
  if (g_fail_countdown == 0) return false;
  // With a countdown of 3, two calls pass and the third and later ones are refused.
  if (--g_fail_countdown == 0) g_failing = true;
  return g_failing;
}

size_t CrashCheck(size_t n) {
  if (g_crash_countdown == 0) return n;
  // The last counted write gets half its bytes: 9 gives 4.
  if (--g_crash_countdown == 0) return n / 2;
  return n;
}

bool SkipFlush() { return g_skip_flush; }

}  // namespace table_io_seams

void TableSetCrashCountdown(uint64_t n) { g_crash_countdown = n; }
void TableSetSkipFlushForTests(bool skip) { g_skip_flush = skip; }
void TableSetFailCountdown(uint64_t n) {
  g_fail_countdown = n;
  g_failing = false;
}

}  // namespace kelvra
