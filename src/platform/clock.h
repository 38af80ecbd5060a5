// Monotonic millisecond clock for elapsed times.
#pragma once
#include <cstdint>

std::int64_t ClockMs();
