/*
 * Prepares and runs one search: ResetSearch clears progress, counters and the root list and starts
 * the clock; SearchWithLimits sets the limits for the side to move, the search state and the poll
 * stride, then runs iterative deepening in the calling thread.
 */
#include "search/search_start.h"

#include <algorithm>

#include "board/engine_params.h"
#include "board/position.h"
#include "search/poll.h"
#include "search/root_moves.h"
#include "search/root_search.h"
#include "search/search_globals.h"

void ResetSearch() {
  StartSearchClock();
  SearchProgress& progress = searchProgress;
  progress.iterationDepth.store(1, std::memory_order_relaxed);
  progress.easyMove = progress.bestMove = progress.ponderMove = 0;
  progress.failLow = false;
  progress.rootResearch = false;
  progress.mateIterations = 0;
  for (ThreadCounters& counters : threadCounters) {
    counters.nodes.store(0, std::memory_order_relaxed);
    // Counted on over the quiescence searches of all root moves, from 0 in
    // every search (not from where the last one left it).
    counters.qsearchNodes = 0;
  }
  progress.pollCounter = 0;
  progress.lastInfoTime = 0;
  progress.quitRequested = false;
  std::fill(progress.bestPv, progress.bestPv + 64, MOVE_NONE);
  rootMoves.count = 0;
  rootMoves.current = 0;
}

void SearchWithLimits(const GoLimits& limits, const MoveCode* searchMoves) {
  SetSearchLimits(limits, static_cast<Colour>(rootPosition.sideToMove));
  currentSearchState = limits.ponder ? SEARCH_PONDERING : SEARCH_RUNNING;
  // The poll interval spread over the threads: 20000 nodes with 4 CPUs polls every 5000 own nodes;
  // the max keeps a zero setting from dividing by zero.
  SetPollStride(static_cast<i32>(searchLimits.pollInterval) / std::max(engineParams.maxCpus, 1));
  RootSearch(searchMoves);
}
