// What every node of the search does, and what the main search, the
// quiescence search and the split points share.
#pragma once
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "search/hash.h"
#include "search/poll.h"
#include "search/search_globals.h"
#include "search/search_stack.h"

// The command thread's periodic work: input poll, info line, time checks.
void CommandThreadPoll();

// Counts the node, lets the command thread poll, resets the ply's record.
inline void NodeEntry(const cPosition& position, SearchStackEntry* stack, int ply, int thread) {
  CountNode(thread);
  if (thread == 0 && ++searchProgress.pollCounter >= PollStride()) CommandThreadPoll();

  SearchStackEntry& e = stack[ply];
  e.recapture = false;
  e.currentMove = MOVE_NONE;
  e.pv[ply] = MOVE_NONE;
  if (!e.evalDone) e.evalTerms = EvalInfo{};
  e.reduced = false;
  stack[ply + 1].pv[ply + 1] = MOVE_NONE;
  SearchStackEntry& grandchild = stack[ply + 2];
  grandchild.killer1 = grandchild.killer2 = grandchild.mateKiller = MOVE_NONE;
  e.inCheck = position.checkerCount;
}

// The ply's variation: its current move, then the child's variation.
void UpdatePv(SearchStackEntry* stack, int ply);
// The same at a split point, into the helper's own stack and the owner's.
void UpdateSplitPv(SearchStackEntry* masterStack, SearchStackEntry* ownStack, int ply);

// Material and piece-square change of a move for the side to move (the
// captured man counted on the target square, the castling rook not at all).
// Inline and without branches: asked for most moves of the nodes near the
// leaves. Codes 0 and 8 have no value and no square terms, so a quiet move's
// "victim" needs no test, and a promotion differs only in the man arriving.
inline i32 MoveGain(const cPosition& position, MoveCode move) {
  const Square from = MoveFrom(move), to = MoveTo(move);
  const int side = static_cast<int>(position.sideToMove) * 8;
  const int piece = side + MovePiece(move);
  const int victim = (side ^ 8) + MoveCaptured(move);
  const PieceType promotion = MovePromotion(move);
  const int arriving = promotion ? side + promotion : piece;
  return pieceValue[victim] + pieceSquareTable[victim][to] + pieceValue[arriving] - pieceValue[piece] +
         pieceSquareTable[arriving][to] - pieceSquareTable[piece][from];
}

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
