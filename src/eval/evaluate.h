// Static evaluation for the side to move, and the optional evaluation cache.
#pragma once
#include "board/position.h"
#include "eval/eval_cache.h"   // the cache shared by all threads, which holds EvalInfo values

struct EvalInfo {
  i32 kingSafety[2];
  i32 passedPawns[2];
};

// Scores stay inside this bound (a multiple of 4), clear of mate scores.
constexpr i32 EVAL_LIMIT = 29000;

// Score in 1/256 pawn for the side to move, a multiple of 4; thread selects
// the pawn hash table (0..7).
i32 Evaluate(const cPosition& position, EvalInfo& info, int thread);
