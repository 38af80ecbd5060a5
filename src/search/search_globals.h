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

// Limits and times of the current search (command thread only).
extern bool infiniteSearch;      // no time-based stop
extern bool infiniteRequested;   // "go infinite" itself: "ponderhit" then changes nothing
extern i64 searchStartTime;
extern i64 timeBudget;
extern i64 extraTime;
extern i64 hardTimeLimit;
extern u32 depthLimit;
extern u32 nodeLimit;
extern u32 moveTimeLimit;
extern u32 pollInterval;
extern i32 pollCounter;          // the command thread's nodes since its last poll

// Results (command thread only).
extern std::atomic<i32> iterationDepth;   // workers read it in the split test
extern MoveCode bestPv[64];
extern MoveCode bestMove;
extern MoveCode ponderMove;
extern MoveCode easyMove;
extern bool failLow;
extern bool rootResearch;
extern i32 mateIterations;
extern bool quitRequested;
extern i64 lastInfoTime;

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
