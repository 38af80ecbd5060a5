// Address ranges compared in unsigned arithmetic: in a 32-bit process that
// is large-address aware, two addresses can lie 2 GB or more apart, and
// their difference does not fit a signed 32-bit type.
#pragma once
#include <cstddef>
#include <cstdint>

// Whether [start, start + bytes) lies inside [blockStart, blockStart + blockBytes).
constexpr bool RangeWithin(std::uintptr_t start, std::size_t bytes, std::uintptr_t blockStart,
                           std::size_t blockBytes) {
  return start >= blockStart && start - blockStart <= blockBytes && bytes <= blockBytes - (start - blockStart);
}
