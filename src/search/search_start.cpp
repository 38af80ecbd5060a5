#include "search/search_start.h"

#include <algorithm>

#include "board/engine_params.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "book/book.h"
#include "engine.h"
#include "platform/clock.h"
#include "search/poll.h"
#include "search/root_search.h"
#include "search/search_globals.h"
#include "uci/options.h"

namespace {

constexpr i64 CLOCK_MAX = 0x7FFFFFFF;

i64 Clamp31(u32 value) { return std::min<i64>(value, CLOCK_MAX); }

// Kept back from the clock for the time between our last check and the
// GUI's receipt of the move.
i64 SafetyMargin(i64 time) { return std::min(time, 50 + time / 20); }

// A book move is answered only when it is a legal move of the root.
bool IsRootMove(MoveCode move) {
  MoveEntry list[MAX_ROOT_MOVES];
  MoveEntry* end = GenerateMoves(rootPosition, list);
  for (MoveEntry* entry = list; entry < end; ++entry) {
    if (entry->move != move) continue;
    cPosition scratch;
    CopyPosition(scratch, rootPosition);
    return IsLegalByMake(scratch, move);
  }
  return false;
}

u64 FirstRootNodes() { return rootMoves.count > 0 ? rootMoves.entries[0].nodesTotal : 0; }

}  // namespace

TimeLimits ComputeTimeLimits(u32 time, u32 increment, u32 movestogo, bool ponderAllowed) {
  const i64 t = Clamp31(time), inc = Clamp31(increment), togo = Clamp31(movestogo);
  i64 budget, hard;
  if (togo == 0) {
    if (inc != 0) {
      budget = t / 30 + inc;
      hard = std::max(t / 4, inc - 100);
    } else {
      budget = t / 40;
      hard = t / 8;
    }
  } else if (togo == 1) {
    budget = t / 2;
    hard = std::min(t / 2, t - 500);
  } else {
    budget = t / std::min<i64>(togo, 20);
    hard = std::min(4 * t / togo, t / 3);
  }
  // Never plan past the clock: the increment arrives only after the move.
  hard = std::min(hard, t - SafetyMargin(t));
  budget = std::min(budget, hard);
  if (ponderAllowed) budget = std::min(budget + budget / 4, hard);
  return {budget, hard};
}

void ResetSearch() {
  searchStartTime = ClockMs();
  iterationDepth.store(1, std::memory_order_relaxed);
  easyMove = bestMove = ponderMove = 0;
  failLow = false;
  rootResearch = false;
  mateIterations = 0;
  for (ThreadCounters& counters : threadCounters) {
    counters.nodes.store(0, std::memory_order_relaxed);
    counters.qsearchNodes = 0;
  }
  pollCounter = 0;
  lastInfoTime = 0;
  extraTime = 0;
  quitRequested = false;
  std::fill(bestPv, bestPv + 64, MOVE_NONE);
  rootMoves.count = 0;
  rootMoves.current = 0;
}

void SearchWithLimits(const GoLimits& limits, const MoveCode* searchMoves) {
  const Colour side = static_cast<Colour>(rootPosition.sideToMove);
  const u32 time = side == WHITE ? limits.wtime : limits.btime;
  const u32 increment = side == WHITE ? limits.winc : limits.binc;
  bool infinite = limits.infinite;
  if (time == 0 && increment == 0 && (limits.depth || limits.nodes || limits.movetime)) infinite = true;

  const TimeLimits budget = ComputeTimeLimits(time, increment, limits.movestogo, engineParams.ponderAllowed != 0);
  timeBudget = budget.budget;
  hardTimeLimit = budget.hardLimit;

  infiniteSearch = infinite;
  infiniteRequested = limits.infinite;
  depthLimit = limits.depth;
  moveTimeLimit = limits.movetime;
  nodeLimit = limits.nodes;
  currentSearchState = limits.ponder ? SEARCH_PONDERING : SEARCH_RUNNING;
  pollInterval = limits.nodes ? std::min<u32>(limits.nodes, 20000) : 20000;
  SetPollStride(static_cast<i32>(pollInterval) / std::max(engineParams.maxCpus, 1));

  RootSearch(searchMoves);
}

void StartSearch(bool infinite, u32 wtime, u32 btime, u32 winc, u32 binc, u32 movestogo, bool ponder, u32 depth,
                 u32 nodes, u32 movetime, const MoveCode* searchMoves) {
  ResetSearch();
  theOptions.ApplyOptions(static_cast<Colour>(rootPosition.sideToMove));

  // Not while pondering (a book answer would send "bestmove" before
  // "ponderhit") and not when the GUI restricts the root moves.
  const bool restricted = searchMoves != nullptr && searchMoves[0] != 0;
  if (!infinite && !ponder && !restricted && rootPosition.gamePly < 60 && engineParams.useBook) {
    const MoveCode move = theBook.GetBookMove();
    if (move != 0 && IsRootMove(move)) {
      bestMove = move;
      ponderMove = 0;
      return;
    }
  }

  GoLimits limits;
  limits.infinite = infinite;
  limits.wtime = wtime;
  limits.btime = btime;
  limits.winc = winc;
  limits.binc = binc;
  limits.movestogo = movestogo;
  limits.ponder = ponder;
  limits.depth = depth;
  limits.nodes = nodes;
  limits.movetime = movetime;
  SearchWithLimits(limits, searchMoves);
  if (quitRequested) QuitEngine();
}

void OnPonderHit() {
  if (infiniteSearch) {
    // Only "go infinite" itself keeps pondering; limits without a clock
    // (depth, nodes, movetime) apply from the ponder hit on.
    if (!infiniteRequested && currentSearchState == SEARCH_PONDERING) currentSearchState = SEARCH_PONDERHIT;
    return;
  }
  if (currentSearchState != SEARCH_PONDERING) return;
  const i64 elapsed = ClockMs() - searchStartTime;
  const i32 it = iterationDepth.load(std::memory_order_relaxed);
  const u64 nodes = NodeCount();
  bool stop = (it >= 2 && rootMoves.count == 1) || mateIterations >= 2 || elapsed > hardTimeLimit ||
              (elapsed > timeBudget + extraTime && (rootMoves.current == 1 || !failLow));
  if (!stop && it >= 5 && easyMove != 0) {
    stop = (elapsed > timeBudget / 16 && FirstRootNodes() > nodes * 85 / 100) ||
           (elapsed > timeBudget / 32 && FirstRootNodes() > nodes * 99 / 100);
  }
  currentSearchState = stop ? SEARCH_STOP : SEARCH_PONDERHIT;
}
