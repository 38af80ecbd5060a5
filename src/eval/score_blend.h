// The last arithmetic of an evaluation: the phase blend of the middle-game
// and endgame scores, and the final rounding and bound.
#pragma once
#include <algorithm>

#include "eval/evaluate.h"

constexpr i32 OPENING_NPM = 10240;   // piece material at and above which the middle-game score alone counts
constexpr i32 ENDGAME_NPM = 6656;    // at and below which the endgame score alone counts

constexpr i32 PhaseBlend(i32 middle, i32 end, i32 npm) {
  if (npm >= OPENING_NPM) return middle;
  if (npm <= ENDGAME_NPM) return end;
  constexpr i32 span = OPENING_NPM - ENDGAME_NPM;
  return (OPENING_NPM - npm) * end / span + (npm - ENDGAME_NPM) * middle / span;
}

// Two low bits cleared (negative scores move down), then held clear of mate scores.
constexpr i32 FinalScore(i32 raw) { return std::clamp(raw & -4, -EVAL_LIMIT, EVAL_LIMIT); }
