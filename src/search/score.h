// The search's scores: 1/256 pawn, mates counted from the root in plies, a
// draw at zero; and the kinds of bound a searched score can be.
#pragma once
#include "board/types.h"

constexpr i32 SCORE_INFINITE = 30001;   // beyond every score: the bounds of an open window
constexpr i32 MATE_SCORE = 30000;
constexpr i32 DRAW_SCORE = 0;

// Scores from here outwards are mates: a search that finds one returns it
// at once, and the iteration's best counts as a mate found.
constexpr i32 MATE_FOUND = 29900;
constexpr i32 MATE_ITERATION = 29800;
// Scores from here outwards are printed as "score mate".
constexpr i32 MATE_SHOWN = 29700;

// Mating, or being mated, at the given ply from the root.
constexpr i32 MateIn(i32 ply) { return MATE_SCORE - ply; }
constexpr i32 MatedIn(i32 ply) { return ply - MATE_SCORE; }

constexpr u32 BOUND_LOWER = 1;
constexpr u32 BOUND_UPPER = 2;
constexpr u32 BOUND_EXACT = 3;
