// The main search below the root, the bookkeeping at every node and the
// updates made when a move raises alpha or cuts off.
#pragma once
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "search/hash.h"
#include "search/search_stack.h"

i32 AlphaBetaSearch(cPosition& position, SearchStackEntry* stack, int ply, i32 alpha, i32 beta, i32 depth,
                    bool followPv, bool nullAllowed, int thread);

// Counts the node, lets the command thread poll, resets the ply's record.
void NodeEntry(const cPosition& position, SearchStackEntry* stack, int ply, int thread);
// The command thread's periodic work: input poll, info line, time checks.
void CommandThreadPoll();

void UpdatePv(SearchStackEntry* stack, int ply);
void UpdateSplitPv(SearchStackEntry* masterStack, SearchStackEntry* ownStack, int ply);
void UpdateKillersHistory(SearchStackEntry* stack, int ply, MoveCode move, Colour colour, i32 depth, i32 score);
void CountGoodMove(const cPosition& position, MoveCode move);
void CountBadMove(const cPosition& position, MoveCode move);

// Right after a move or a null move: the table bucket and the evaluation
// cache slot of the new position start loading while the node gets going.
inline void PrefetchNode(const cPosition& position) {
  theHash.Prefetch(position.key);
  PrefetchEvalCache(position.key);
}

// Legality of a generated move. En-passant captures are made and tested,
// since the cheap test misses a diagonal opened by the captured pawn.
inline bool IsLegalMove(cPosition& position, MoveCode move) {
  if (MoveIsEnPassant(move) && position.checkerCount == 0) return IsLegalByMake(position, move);
  return IsLegal(position, move);
}
