#include "platform/prefault.h"

#include <sys/mman.h>

#include <cstdint>

void PrefaultForWriting(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Only pages wholly inside: the rest of a page may belong to other memory.
  constexpr std::uintptr_t PAGE = 4096;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t first = (start + PAGE - 1) & ~(PAGE - 1);
  const std::uintptr_t end = (start + bytes) & ~(PAGE - 1);
  if (memory && end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}
