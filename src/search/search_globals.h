// Search state and the globals where the threads of one search and the
// command thread meet.
#pragma once
#include <atomic>

#include "board/types.h"
#include "search/score.h"

enum SearchState : int {
  SEARCH_IDLE = 0,
  SEARCH_RUNNING = 1,
  SEARCH_PONDERING = 2,
  SEARCH_PONDERHIT = 3,
  SEARCH_STOP = 4,
};

constexpr int MAX_THREADS = 8;

// Read by every searching thread at every node; written by the command thread.
extern std::atomic<SearchState> currentSearchState;

// What the current "go" allows (command thread only; pollInterval is also
// read by a thread waiting at its split point, between searches unchanged).
struct SearchLimits {
  bool infinite = false;            // no time-based stop
  bool infiniteRequested = false;   // "go infinite" itself: "ponderhit" then changes nothing
  u32 depth = 0;
  u32 nodes = 0;
  u32 moveTime = 0;
  u32 pollInterval = 20000;         // nodes of all threads between two polls
};
extern SearchLimits searchLimits;

// Where the current search stands and what it has found (command thread
// only, except iterationDepth, which workers read in the split test).
struct SearchProgress {
  std::atomic<i32> iterationDepth{1};
  MoveCode bestPv[64] = {};
  MoveCode bestMove = 0;
  MoveCode ponderMove = 0;
  MoveCode easyMove = 0;
  bool failLow = false;
  bool rootResearch = false;
  i32 mateIterations = 0;
  bool quitRequested = false;
  i64 lastInfoTime = 0;
  i32 pollCounter = 0;   // the command thread's nodes since its last poll
  i32 pollStride = 20000;   // its nodes between polls
};
extern SearchProgress searchProgress;

// Node counters, one cache line per thread; the node count of the search is
// their sum.
struct alignas(64) ThreadCounters {
  std::atomic<u64> nodes{0};
  u32 qsearchNodes = 0;   // quiescence nodes of the current passage (own thread only)
};
extern ThreadCounters threadCounters[MAX_THREADS];

inline void CountNode(int thread) {
  std::atomic<u64>& n = threadCounters[thread].nodes;
  n.store(n.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
u64 NodeCount();

// The search thread the calling thread is: set once by each worker; 0 for
// the command thread and any other thread.
extern thread_local int ownThreadIndex;
