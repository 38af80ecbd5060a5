#include "tablebases/index_memory.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/prefault.h"
#include "platform/zeroed_memory.h"

namespace {

constexpr std::size_t CHUNK = std::size_t{2} << 20;   // one huge page, aligned to its size
constexpr std::size_t LARGEST_CARVED = CHUNK / 4;      // larger requests are allocated on their own
constexpr std::size_t ALIGNMENT = 64;

// A chunk is released when nothing carved from it is in use, unless new
// requests are carved from it; its space is reused only once all of it is free.
struct Chunk {
  char* base;
  std::size_t used;
  std::size_t live;   // carved pieces not yet freed
};

struct Arena {
  std::mutex mutex;
  std::vector<Chunk> chunks;   // the last one serves new requests
};

// Never destroyed: extents may be freed at any point of the program's end.
Arena& TheArena() {
  static Arena* arena = new Arena;
  return *arena;
}

// A piece allocated on its own: its pages mapped in one call rather than by
// a fault at the first touch of each 4 KB (it is written in full at once).
void* AllocateAlone(std::size_t bytes) {
  void* memory = ::operator new(bytes, std::align_val_t{ALIGNMENT}, std::nothrow);
  PrefaultForWriting(memory, bytes);
  return memory;
}

// The sanitizers see overruns only in memory of their own allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool CARVE = false;
#else
constexpr bool CARVE = true;
#endif

}  // namespace

void* AllocateIndexMemory(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (!CARVE || bytes > LARGEST_CARVED) return AllocateAlone(bytes);
  bytes = (bytes + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
  Arena& arena = TheArena();
  std::lock_guard<std::mutex> lock(arena.mutex);
  if (arena.chunks.empty() || arena.chunks.back().used + bytes > CHUNK) {
    char* base = static_cast<char*>(AllocateZeroed(CHUNK));
    if (!base) return AllocateAlone(bytes);
    PreferHugePages(base, CHUNK);
    PrefaultForWriting(base, CHUNK);   // without huge pages, in one call rather than a fault per 4 KB
    arena.chunks.push_back({base, 0, 0});
  }
  Chunk& chunk = arena.chunks.back();
  void* memory = chunk.base + chunk.used;
  chunk.used += bytes;
  ++chunk.live;
  return memory;
}

void FreeIndexMemory(void* memory) {
  if (!memory) return;
  if (CARVE) {
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(memory) & ~std::uintptr_t{CHUNK - 1};
    Arena& arena = TheArena();
    std::lock_guard<std::mutex> lock(arena.mutex);
    for (std::size_t i = 0; i < arena.chunks.size(); ++i) {
      Chunk& chunk = arena.chunks[i];
      if (reinterpret_cast<std::uintptr_t>(chunk.base) != base) continue;
      if (--chunk.live > 0) return;
      if (i + 1 == arena.chunks.size()) {
        chunk.used = 0;   // still serving requests: start it over
      } else {
        FreeZeroed(chunk.base, CHUNK);
        arena.chunks.erase(arena.chunks.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }
  ::operator delete(memory, std::align_val_t{ALIGNMENT});
}
