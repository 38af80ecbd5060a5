// The evaluation cache shared by all threads without a lock.
//
// An entry is two 64-bit words, each read and written as one relaxed atomic
// access. The payload (score and the four EvalInfo values, 16 bits each) is
// folded with 48 bits of the key, and the second word carries a check over
// key and payload. Two words from different stores (a torn entry) therefore
// fail the check and read as a miss. Probe, store and prefetch are inline:
// they run at most nodes.
#pragma once
#include "board/position.h"
#include "platform/prefetch.h"
#include "platform/relaxed_atomic.h"

// Both words 0 is the empty slot: the cache is zeroed memory.
struct EvalCacheSlot {
  RelaxedAtomic<u64> folded;    // payload XOR key bits 0..47
  RelaxedAtomic<u64> checked;   // last value in bits 0..15, check in bits 16..63
};

// The table and its index mask (entries - 1): null and 0 while the cache is
// off or could not be allocated. Set only by ResizeEvalCache.
extern EvalCacheSlot* evalCache;
extern u64 evalCacheMask;

namespace eval_cache_detail {

constexpr u64 KEY_BITS = 0xFFFFFFFFFFFFull;   // the 48 key bits an entry compares

inline u64 Mix(u64 payload, u64 last) {
  u64 x = payload ^ (last * 0x9E3779B97F4A7C15ull);
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return x;
}

inline u64 Field(i32 value, int shift) { return static_cast<u64>(static_cast<u16>(value)) << shift; }
inline i32 Unfield(u64 word, int shift) { return static_cast<i16>(static_cast<u16>(word >> shift)); }

}  // namespace eval_cache_detail

// Probe and store do nothing unless the cache is switched on and allocated.
inline bool ProbeEvalCache(const cPosition& position, i32& score, i32 kingSafety[2], i32 passedPawns[2]) {
  using namespace eval_cache_detail;
  if (evalCache == nullptr) return false;
  const EvalCacheSlot& slot = evalCache[position.key & evalCacheMask];
  const u64 folded = slot.folded.load(std::memory_order_relaxed);
  const u64 checked = slot.checked.load(std::memory_order_relaxed);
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

inline void StoreEvalCache(const cPosition& position, i32 score, const i32 kingSafety[2], const i32 passedPawns[2]) {
  using namespace eval_cache_detail;
  if (evalCache == nullptr) return;
  EvalCacheSlot& slot = evalCache[position.key & evalCacheMask];
  const u64 key = position.key & KEY_BITS;
  const u64 payload = Field(score, 0) | Field(kingSafety[WHITE], 16) | Field(kingSafety[BLACK], 32) |
                      Field(passedPawns[WHITE], 48);
  const u64 last = Field(passedPawns[BLACK], 0);
  slot.folded.store(payload ^ key, std::memory_order_relaxed);
  slot.checked.store(last | (((key ^ Mix(payload, last)) & KEY_BITS) << 16), std::memory_order_relaxed);
}

// Starts loading the key's slot ahead of the probe.
inline void PrefetchEvalCache(u64 key) {
  if (evalCache != nullptr) PrefetchLine(&evalCache[key & evalCacheMask]);
}

// Follows engineParams at a search start: frees the cache when switched off,
// reallocates it when its size changes (keeping it otherwise). When memory
// runs out the cache stays off until the next call.
void ResizeEvalCache();
// Entries for a cache of the given megabytes; entries of the current cache.
u64 EvalCacheEntriesFor(i32 megabytes);
u64 EvalCacheEntries();
