// The evaluation cache: its memory and size.
#include "eval/eval_cache.h"

#include <algorithm>

#include "board/engine_params.h"
#include "platform/zeroed_memory.h"

namespace {

// A slot is 16 bytes, so 65536 slots make one megabyte.
constexpr u64 ENTRIES_PER_MB = 65536;
constexpr i32 MAX_CACHE_MB = 128;

u64 evalCacheCount = 0;
bool hugePagesAsked = false;

void FreeEvalCache() {
  FreeZeroed(evalCache, evalCacheCount * sizeof(EvalCacheSlot));
  evalCache = nullptr;
  evalCacheMask = 0;
  evalCacheCount = 0;
}

}  // namespace

EvalCacheSlot* evalCache = nullptr;
u64 evalCacheMask = 0;

// Rounds down to a power of two, never below one megabyte's worth, so that count - 1 is an index
// mask. For example, 100 MB asks for 6553600 entries and gets 4194304.
u64 EvalCacheEntriesFor(i32 megabytes) {
  const u64 wanted = static_cast<u64>(std::clamp(megabytes, 1, MAX_CACHE_MB)) * ENTRIES_PER_MB;
  u64 count = ENTRIES_PER_MB;
  while (count * 2 <= wanted) count *= 2;
  return count;
}

u64 EvalCacheEntries() { return evalCacheCount; }

void ResizeEvalCache() {
  if (!engineParams.staticEvalCache) {
    FreeEvalCache();
    return;
  }
  const u64 count = EvalCacheEntriesFor(engineParams.staticEvalCacheSize);
  if (count == evalCacheCount && evalCache != nullptr) {
    // Kept from an earlier search: its pages are worth making huge now.
    if (!hugePagesAsked) PreferHugePages(evalCache, count * sizeof(EvalCacheSlot));
    hugePagesAsked = true;
    return;
  }
  // The old table is freed first. If allocation fails, count and mask stay 0 from FreeEvalCache,
  // and probes and stores see a null table.
  FreeEvalCache();
  evalCache = static_cast<EvalCacheSlot*>(AllocateZeroed(count * sizeof(EvalCacheSlot)));
  if (evalCache != nullptr) {
    evalCacheCount = count;
    evalCacheMask = count - 1;
  }
  hugePagesAsked = false;
}
