// Static evaluation for the side to move, and the optional evaluation cache.
#pragma once
#include "board/position.h"

struct EvalInfo {
  i32 kingSafety[2];
  i32 passedPawns[2];
};

// Scores stay inside this bound (a multiple of 4), clear of mate scores.
constexpr i32 EVAL_LIMIT = 29000;

// Score in 1/256 pawn for the side to move, a multiple of 4; thread selects
// the pawn hash table (0..7).
i32 Evaluate(const cPosition& position, EvalInfo& info, int thread);

// The cache shared by all threads. Probe and store do nothing unless the
// cache is switched on and allocated.
bool ProbeEvalCache(const cPosition& position, i32& score, i32 kingSafety[2], i32 passedPawns[2]);
void StoreEvalCache(const cPosition& position, i32 score, const i32 kingSafety[2], const i32 passedPawns[2]);
// Starts loading the key's slot ahead of the probe.
void PrefetchEvalCache(u64 key);
// Follows engineParams at a search start: frees the cache when switched off,
// reallocates it when its size changes (keeping it otherwise). When memory
// runs out the cache stays off until the next call.
void ResizeEvalCache();
// Entries for a cache of the given megabytes; entries of the current cache.
u64 EvalCacheEntriesFor(i32 megabytes);
u64 EvalCacheEntries();
