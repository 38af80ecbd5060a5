#include "search/search_globals.h"

#include "search/search_stack.h"

std::atomic<SearchState> currentSearchState{SEARCH_IDLE};

SearchLimits searchLimits;
SearchProgress searchProgress;

ThreadCounters threadCounters[MAX_THREADS];

u64 NodeCount() {
  u64 sum = 0;
  for (const ThreadCounters& counters : threadCounters) sum += counters.nodes.load(std::memory_order_relaxed);
  return sum;
}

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
