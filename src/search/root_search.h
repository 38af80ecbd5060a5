// Iterative deepening over the root moves.
#pragma once
#include "board/position.h"
#include "search/root_moves.h"
#include "search/search_stack.h"

// One search of rootPosition; the result is in searchProgress (bestMove,
// ponderMove). searchMoves (ended by 0) limits the root moves when not empty.
void RootSearch(const MoveCode* searchMoves);
// Appends a legal move, scored by a quiescence search after it.
void AddRootMove(cPosition& position, SearchStackEntry* stack, MoveCode move, RootMoveList& list);
