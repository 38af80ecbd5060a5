#include "search/search_globals.h"

#include "search/search_stack.h"

std::atomic<SearchState> currentSearchState{SEARCH_IDLE};

bool infiniteSearch = false;
bool infiniteRequested = false;
i64 searchStartTime = 0;
i64 timeBudget = 0;
i64 extraTime = 0;
i64 hardTimeLimit = 0;
u32 depthLimit = 0;
u32 nodeLimit = 0;
u32 moveTimeLimit = 0;
u32 pollInterval = 20000;
i32 pollCounter = 0;

std::atomic<i32> iterationDepth{1};
MoveCode bestPv[64];
MoveCode bestMove = 0;
MoveCode ponderMove = 0;
MoveCode easyMove = 0;
bool failLow = false;
bool rootResearch = false;
i32 mateIterations = 0;
bool quitRequested = false;
i64 lastInfoTime = 0;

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
