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
// At a cut-off by a quiet move: a good count for it and a bad one for every
// quiet move tried before the last one in the node's list of tried moves. In
// one thread the last one is the cut-off move; after a split the helpers'
// moves are not in the list, which then ends with the owner's last move
// before the split.
void CountCutOff(const cPosition& position, MoveCode best, const MoveCode* tried, int triedCount);
