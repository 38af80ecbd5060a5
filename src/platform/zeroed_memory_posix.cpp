#include "platform/zeroed_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

bool WantsHugePages(std::size_t bytes) { return bytes >= HUGE_PAGE; }

void* Map(std::size_t bytes) {
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

// Private anonymous pages dropped by the kernel read as zero afterwards.
void DropPages(char* start, std::size_t bytes) {
  if (::madvise(start, bytes, MADV_DONTNEED) != 0) std::memset(start, 0, bytes);
}

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (!WantsHugePages(bytes)) return Map(bytes);
  // Map one huge page more and trim both ends to a 2 MB boundary.
  const std::size_t padded = bytes + HUGE_PAGE;
  char* raw = static_cast<char*>(Map(padded));
  if (!raw) return nullptr;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(raw);
  char* aligned = raw + ((HUGE_PAGE - address % HUGE_PAGE) % HUGE_PAGE);
  if (aligned > raw) ::munmap(raw, static_cast<std::size_t>(aligned - raw));
  char* rawEnd = raw + padded;
  // The tail keeps whole small pages: munmap rounds the length up.
  const std::size_t page = 4096;
  char* tail = aligned + (bytes + page - 1) / page * page;
  if (rawEnd > tail) ::munmap(tail, static_cast<std::size_t>(rawEnd - tail));
  return aligned;
}

// Huge pages come later, when PreferHugePages asks for them.
void* AllocateZeroedLargePages(std::size_t bytes) { return AllocateZeroed(bytes); }

void PreferHugePages(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (memory && WantsHugePages(bytes)) ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
}

void FreeZeroed(void* memory, std::size_t bytes) {
  if (memory) ::munmap(memory, bytes == 0 ? 1 : bytes);
}

void ClearZeroed(void* memory, std::size_t bytes) {
  if (!memory || bytes == 0) return;
  // Pages in memory are zeroed where they are: dropping them would cost a
  // fault and a freshly zeroed page (2 MB for a huge one) at each first touch
  // of the next search, many times a plain clear. Pages not in memory are
  // zero already unless swapped out, so those are dropped.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::size_t WINDOW_PAGES = 4096;
  unsigned char resident[WINDOW_PAGES];
  char* const base = static_cast<char*>(memory);
  for (std::size_t offset = 0; offset < bytes; offset += WINDOW_PAGES * page) {
    const std::size_t length = std::min(bytes - offset, WINDOW_PAGES * page);
    char* const window = base + offset;
    if (::mincore(window, length, resident) != 0) {
      DropPages(window, length);
      continue;
    }
    const std::size_t pages = (length + page - 1) / page;
    for (std::size_t first = 0; first < pages;) {
      const bool inMemory = resident[first] & 1;
      std::size_t end = first + 1;
      while (end < pages && static_cast<bool>(resident[end] & 1) == inMemory) ++end;
      const std::size_t runBytes = std::min(end * page, length) - first * page;
      if (inMemory)
        std::memset(window + first * page, 0, runBytes);
      else
        DropPages(window + first * page, runBytes);
      first = end;
    }
  }
}
