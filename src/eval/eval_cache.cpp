// The evaluation cache shared by all search threads without a lock.
//
// An entry is two 64-bit words, each read and written as one relaxed atomic
// access. The payload (score and the four EvalInfo values, 16 bits each) is
// folded with 48 bits of the key, and the second word carries a check over
// key and payload. Two words from different stores (a torn entry) therefore
// fail the check and read as a miss.
#include <algorithm>
#include <atomic>
#include <cstddef>

#include "board/engine_params.h"
#include "eval/evaluate.h"
#include "platform/relaxed_atomic.h"
#include "platform/zeroed_memory.h"

namespace {

// Both words 0 is the empty slot: the cache is zeroed memory.
struct EvalCacheSlot {
  RelaxedAtomic<u64> folded;    // payload XOR key bits 0..47
  RelaxedAtomic<u64> checked;   // last value in bits 0..15, check in bits 16..63
};

constexpr u64 KEY_BITS = 0xFFFFFFFFFFFFull;   // the 48 key bits an entry compares
constexpr u64 ENTRIES_PER_MB = 65536;
constexpr i32 MAX_CACHE_MB = 128;

EvalCacheSlot* evalCache = nullptr;
u64 evalCacheCount = 0;
bool hugePagesAsked = false;

u64 Mix(u64 payload, u64 last) {
  u64 x = payload ^ (last * 0x9E3779B97F4A7C15ull);
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return x;
}

inline u64 Field(i32 value, int shift) { return static_cast<u64>(static_cast<u16>(value)) << shift; }
inline i32 Unfield(u64 word, int shift) { return static_cast<i16>(static_cast<u16>(word >> shift)); }

inline EvalCacheSlot* SlotOf(u64 key) {
  return evalCache == nullptr ? nullptr : &evalCache[key & (evalCacheCount - 1)];
}

void FreeEvalCache() {
  FreeZeroed(evalCache, evalCacheCount * sizeof(EvalCacheSlot));
  evalCache = nullptr;
  evalCacheCount = 0;
}

}  // namespace

bool ProbeEvalCache(const cPosition& position, i32& score, i32 kingSafety[2], i32 passedPawns[2]) {
  EvalCacheSlot* slot = SlotOf(position.key);
  if (slot == nullptr) return false;
  const u64 folded = slot->folded.load(std::memory_order_relaxed);
  const u64 checked = slot->checked.load(std::memory_order_relaxed);
  if (folded == 0 && checked == 0) return false;
  const u64 key = position.key & KEY_BITS;
  const u64 payload = folded ^ key;
  const u64 last = checked & 0xFFFF;
  if ((checked >> 16) != ((key ^ Mix(payload, last)) & KEY_BITS)) return false;
  score = Unfield(payload, 0);
  kingSafety[WHITE] = Unfield(payload, 16);
  kingSafety[BLACK] = Unfield(payload, 32);
  passedPawns[WHITE] = Unfield(payload, 48);
  passedPawns[BLACK] = Unfield(last, 0);
  return true;
}

void StoreEvalCache(const cPosition& position, i32 score, const i32 kingSafety[2], const i32 passedPawns[2]) {
  EvalCacheSlot* slot = SlotOf(position.key);
  if (slot == nullptr) return;
  const u64 key = position.key & KEY_BITS;
  const u64 payload = Field(score, 0) | Field(kingSafety[WHITE], 16) | Field(kingSafety[BLACK], 32) |
                      Field(passedPawns[WHITE], 48);
  const u64 last = Field(passedPawns[BLACK], 0);
  slot->folded.store(payload ^ key, std::memory_order_relaxed);
  slot->checked.store(last | (((key ^ Mix(payload, last)) & KEY_BITS) << 16), std::memory_order_relaxed);
}

void PrefetchEvalCache(u64 key) {
  if (evalCache != nullptr) __builtin_prefetch(&evalCache[key & (evalCacheCount - 1)]);
}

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
  FreeEvalCache();
  evalCache = static_cast<EvalCacheSlot*>(AllocateZeroed(count * sizeof(EvalCacheSlot)));
  if (evalCache != nullptr) evalCacheCount = count;
  hugePagesAsked = false;
}
