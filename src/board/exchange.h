// Static exchange evaluation.
#pragma once
#include "board/position.h"

// Value in 1/256 pawn for the side moving the piece on from to to.
i32 EvaluateExchange(const cPosition& position, Square from, Square to);
