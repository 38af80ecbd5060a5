/*
 * Resets every entry to a value-initialised state with no moves, each list starting at the front
 * of the same buffer.
 */
#include "search/search_stack.h"

void ClearSearchStack(SearchStackEntry* stack, MoveEntry* buffer, MoveEntry* bufferEnd) {
  for (int ply = 0; ply < STACK_SIZE; ++ply) {
    SearchStackEntry& e = stack[ply];
    e = SearchStackEntry{};
    for (MoveCode& move : e.pv) move = MOVE_NONE;
    e.currentMove = e.killer1 = e.killer2 = e.mateKiller = MOVE_NONE;
    e.moves = buffer;
    e.movesLimit = bufferEnd;
  }
}
