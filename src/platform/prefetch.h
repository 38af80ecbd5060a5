// Starting the load of a cache line ahead of its use.
#pragma once

// An asm statement, not __builtin_prefetch: GCC takes a function made only of
// loads and built-in prefetches for a pure one and drops calls to it, so a
// small inline helper around the built-in vanished from the callers.
inline void PrefetchLine(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address);
#endif
}
