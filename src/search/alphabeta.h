// The main search below the root and the updates made when a move raises
// alpha or cuts off.
#pragma once
#include "board/position.h"
#include "search/search_stack.h"

i32 AlphaBetaSearch(cPosition& position, SearchStackEntry* stack, int ply, i32 alpha, i32 beta, i32 depth,
                    bool followPv, bool nullAllowed, int thread);

void UpdateKillersHistory(SearchStackEntry* stack, int ply, MoveCode move, Colour colour, i32 depth, i32 score);
void CountGoodMove(const cPosition& position, MoveCode move);
void CountBadMove(const cPosition& position, MoveCode move);
