/*
 * Runs the command thread's periodic poll and builds principal variations: each ply's row is its
 * own move followed by the child's row, written into the thread's stack and, at a split point,
 * also the owner's.
 */
#include "search/node.h"

#include "search/search_output.h"
#include "search/time_manager.h"

namespace {

// Copies the child's row until its MOVE_NONE or STACK_SIZE, then terminates when room remains.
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
  // Restarts the count NodeEntry compares with PollStride.
  searchProgress.pollCounter = 0;
}

void UpdatePv(SearchStackEntry* stack, int ply) {
  CopyRow(stack[ply].pv, stack[ply + 1].pv, ply, stack[ply].currentMove);
}

void UpdateSplitPv(SearchStackEntry* masterStack, SearchStackEntry* ownStack, int ply) {
  CopyRow(ownStack[ply].pv, ownStack[ply + 1].pv, ply, ownStack[ply].currentMove);
  CopyRow(masterStack[ply].pv, ownStack[ply + 1].pv, ply, ownStack[ply].currentMove);
}
