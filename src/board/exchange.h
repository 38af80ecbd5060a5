// Static exchange evaluation.
#pragma once
#include "board/position.h"

// Value in 1/256 pawn for the side moving the piece on from to to.
i32 EvaluateExchange(const cPosition& position, Square from, Square to);
// EvaluateExchange(position, from, to) >= threshold, found with fewer
// captures looked at: the sequence stops as soon as its outcome is settled
// either way, and the mover's side's attackers are collected only when the
// opponent's first recapture leaves the answer open.
bool ExchangeAtLeast(const cPosition& position, Square from, Square to, i32 threshold);
