// How much work a test may do. Sanitizer builds run several times slower,
// and so do builds without optimisation: their tests do less of the same.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SANITIZED_BUILD = true;
#else
inline constexpr bool SANITIZED_BUILD = false;
#endif

#ifdef NDEBUG
inline constexpr bool OPTIMISED_BUILD = true;
#else
inline constexpr bool OPTIMISED_BUILD = false;
#endif

// An optimised build without sanitizers: tests may use their full effort.
inline constexpr bool FULL_EFFORT = OPTIMISED_BUILD && !SANITIZED_BUILD;

// 32-bit x86 Linux builds run their tests under qemu-user here, several
// times slower than native: bulk work that proves nothing new about 32-bit
// arithmetic is cut there.
#if defined(__linux__) && defined(__i386__)
inline constexpr bool EMULATED_BUILD = true;
#else
inline constexpr bool EMULATED_BUILD = false;
#endif

// Picks the figure for this build.
template <typename T>
constexpr T ByEffort(T full, T reduced) {
  return FULL_EFFORT ? full : reduced;
}
template <typename T>
constexpr T UnlessSanitized(T plain, T sanitized) {
  return SANITIZED_BUILD ? sanitized : plain;
}
