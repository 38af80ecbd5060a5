// Static evaluation for the side to move, and the optional evaluation cache.
#pragma once
#include "board/position.h"

struct EvalInfo {
  i32 kingSafety[2];
  i32 passedPawns[2];
};

// Score in 1/256 pawn for the side to move, a multiple of 4; thread selects
// the pawn hash table (0..7).
i32 Evaluate(const cPosition& position, EvalInfo& info, int thread);

bool ProbeEvalCache(const cPosition& position, i32& score, i32 kingSafety[2], i32 passedPawns[2]);
void StoreEvalCache(const cPosition& position, i32 score, const i32 kingSafety[2], const i32 passedPawns[2]);
void ResizeEvalCache();
