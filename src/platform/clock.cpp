/*
 * Reads the steady clock in whole milliseconds, for measuring elapsed time.
 */
#include "platform/clock.h"

#include <chrono>

std::int64_t ClockMs() {
  using namespace std::chrono;
  // The steady clock's epoch is unspecified, so only differences between readings mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
