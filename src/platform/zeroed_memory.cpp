#include "platform/zeroed_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

bool WantsHugePages(std::size_t bytes) { return bytes >= HUGE_PAGE; }

void* Map(std::size_t bytes) {
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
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
  // Private anonymous pages dropped by the kernel read as zero afterwards.
  if (::madvise(memory, bytes, MADV_DONTNEED) != 0) std::memset(memory, 0, bytes);
}
