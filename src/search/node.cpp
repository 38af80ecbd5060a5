#include "search/node.h"

#include "search/search_output.h"
#include "search/time_manager.h"

namespace {

void CopyRow(MoveCode* row, const MoveCode* childRow, int ply, MoveCode move) {
  row[ply] = move;
  int i = ply + 1;
  for (; i < STACK_SIZE && childRow[i] != MOVE_NONE; ++i) row[i] = childRow[i];
  if (i < STACK_SIZE) row[i] = MOVE_NONE;
}

}  // namespace

void CommandThreadPoll() {
  if (currentSearchState.load(std::memory_order_relaxed) != SEARCH_STOP) PollInput();
  const i64 elapsed = ElapsedMs();
  PrintNodesInfo(elapsed);
  CheckLimitsInIteration(elapsed);
  searchProgress.pollCounter = 0;
}

void UpdatePv(SearchStackEntry* stack, int ply) {
  CopyRow(stack[ply].pv, stack[ply + 1].pv, ply, stack[ply].currentMove);
}

void UpdateSplitPv(SearchStackEntry* masterStack, SearchStackEntry* ownStack, int ply) {
  CopyRow(ownStack[ply].pv, ownStack[ply + 1].pv, ply, ownStack[ply].currentMove);
  CopyRow(masterStack[ply].pv, ownStack[ply + 1].pv, ply, ownStack[ply].currentMove);
}

i32 MoveGain(const cPosition& position, MoveCode move) {
  const Square from = MoveFrom(move), to = MoveTo(move);
  const Colour side = static_cast<Colour>(position.sideToMove);
  const int piece = MakePieceCode(side, MovePiece(move));
  const int victim = MoveCaptured(move) ? MakePieceCode(side ^ 1, MoveCaptured(move)) : 0;
  const PieceType promotion = MovePromotion(move);
  if (promotion == 0)
    return pieceValue[victim] + pieceSquareTable[victim][to] + pieceSquareTable[piece][to] -
           pieceSquareTable[piece][from];
  const int promoted = MakePieceCode(side, promotion);
  return pieceValue[victim] + pieceValue[promoted] - 256 + pieceSquareTable[victim][to] +
         pieceSquareTable[promoted][to] - pieceSquareTable[piece][from];
}
