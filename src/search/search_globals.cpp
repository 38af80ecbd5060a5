/*
 * Holds the globals shared by a search's threads; NodeCount sums every thread's counter on each
 * call, with relaxed loads.
 */
#include "search/search_globals.h"

std::atomic<SearchState> currentSearchState{SEARCH_IDLE};

SearchLimits searchLimits;
SearchProgress searchProgress;

ThreadCounters threadCounters[MAX_THREADS];
thread_local int ownThreadIndex = 0;

u64 NodeCount() {
  u64 sum = 0;
  for (const ThreadCounters& counters : threadCounters) sum += counters.nodes.load(std::memory_order_relaxed);
  return sum;
}
