// Leaf counts of the legal move tree, for the perft tool, its benchmark and
// the board tests.
#pragma once
#include "board/position.h"

// The engine's own legal moves: evasions in check, otherwise the generated
// moves that pass IsLegal (en passant by making it, since IsLegal misses a
// diagonal opened by the captured pawn). Returns the end of the list.
MoveEntry* GenerateLegalMoves(cPosition& position, MoveEntry* list);

// The number of leaves depth plies below position (depth 1 or more); the
// position is left as it was.
u64 Perft(cPosition& position, int depth);
