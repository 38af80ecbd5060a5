// Memory for what registration keeps of compressed extents (block indexes
// and decode tables): carved from 2 MB chunks that ask for huge pages. A
// scan of hundreds of files fills megabytes of it at once; in 4 KB pages,
// their first touches took most of the scan's time.
#pragma once
#include <cstddef>

// At least bytes of memory, aligned to 64 bytes; null when out of memory.
void* AllocateIndexMemory(std::size_t bytes);
// Gives back memory from AllocateIndexMemory (null is ignored).
void FreeIndexMemory(void* memory);

// Deleter for std::unique_ptr of such memory.
struct IndexMemoryDeleter {
  void operator()(void* memory) const { FreeIndexMemory(memory); }
};
