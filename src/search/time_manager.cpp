/*
 * Turns a "go" command's clock into a planned budget and a hard limit in milliseconds, then
 * decides when the search ends. SetSearchLimits fills searchClock and searchLimits, and
 * StartSearchClock sets the start time that ElapsedMs measures from. Between iterations,
 * AfterIteration stops early for a forced or settled move, or when too much of the allotted time
 * is gone. During an iteration, CheckLimitsInIteration enforces the hard limit and any node or
 * movetime limit. OnPonderHit applies the same tests when pondering turns into a normal search.
 */
#include "search/time_manager.h"

#include <algorithm>

#include "board/engine_params.h"
#include "platform/clock.h"
#include "search/root_moves.h"
#include "search/search_globals.h"

SearchClock searchClock;

namespace {

constexpr i64 CLOCK_MAX = 0x7FFFFFFF;

// The u32 inputs are capped at 2^31-1, so later sums and products stay in range.
i64 Clamp31(u32 value) { return std::min<i64>(value, CLOCK_MAX); }

// Kept back from the clock for the time between our last check and the
// GUI's receipt of the move.
i64 SafetyMargin(i64 time) { return std::min(time, 50 + time / 20); }

i32 Iteration() { return searchProgress.iterationDepth.load(std::memory_order_relaxed); }

u64 FirstRootNodes() { return rootMoves.count > 0 ? rootMoves.entries[0].nodesTotal : 0; }

// From the fifth iteration on, an easy move that has taken nearly all the
// nodes for a while is played.
bool EasyMoveSettled(i64 elapsed) {
  // EasyMoveSettled reads the share of all nodes that went to the first root move.
  if (Iteration() < 5 || searchProgress.easyMove == 0) return false;
  const u64 nodes = NodeCount();
  const u64 firstNodes = FirstRootNodes();
  // With an 8000 ms budget, 90% of nodes on that move settles it after 500 ms; 99.5% settles it
  // after 250 ms.
  return (firstNodes > nodes * 85 / 100 && elapsed > searchClock.budget / 16) ||
         (firstNodes > nodes * 99 / 100 && elapsed > searchClock.budget / 32);
}

}  // namespace

// Example: with 60000 ms, a 1000 ms increment and no movestogo, budget is 2000 + 1000 = 3000 and
// hard is max(15000, 900) = 15000. The margin of 3050 leaves hard at 15000. Pondering raises the
// budget to 3750.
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
    // With 40 moves to go and 60000 ms, budget is 60000/20 = 3000 and hard is min(6000, 20000) =
    // 6000.
    budget = t / std::min<i64>(togo, 20);
    hard = std::min(4 * t / togo, t / 3);
  }
  // Never plan past the clock: the increment arrives only after the move.
  hard = std::min(hard, t - SafetyMargin(t));
  budget = std::min(budget, hard);
  if (ponderAllowed) budget = std::min(budget + budget / 4, hard);
  return {budget, hard};
}

void StartSearchClock() {
  searchClock.startTime = ClockMs();
  searchClock.extraTime = 0;
}

i64 ElapsedMs() { return ClockMs() - searchClock.startTime; }

void SetSearchLimits(const GoLimits& limits, Colour side) {
  const u32 time = side == WHITE ? limits.wtime : limits.btime;
  const u32 increment = side == WHITE ? limits.winc : limits.binc;
  bool infinite = limits.infinite;
  // A depth, node or movetime limit with no clock at all makes the search untimed, so the clock
  // rules below do not apply.
  if (time == 0 && increment == 0 && (limits.depth || limits.nodes || limits.movetime)) infinite = true;

  const TimeLimits budget = ComputeTimeLimits(time, increment, limits.movestogo, engineParams.ponderAllowed != 0);
  searchClock.budget = budget.budget;
  searchClock.hardLimit = budget.hardLimit;

  searchLimits.infinite = infinite;
  searchLimits.infiniteRequested = limits.infinite;
  searchLimits.depth = limits.depth;
  searchLimits.moveTime = limits.movetime;
  searchLimits.nodes = limits.nodes;
  // A node limit below 20000 shortens the poll interval to that limit, so the limit can be seen
  // soon after it is reached.
  searchLimits.pollInterval = limits.nodes ? std::min<u32>(limits.nodes, 20000) : 20000;
}

void OnPonderHit() {
  if (searchLimits.infinite) {
    // Only "go infinite" itself keeps pondering; limits without a clock
    // (depth, nodes, movetime) apply from the ponder hit on.
    if (!searchLimits.infiniteRequested && currentSearchState == SEARCH_PONDERING) currentSearchState = SEARCH_PONDERHIT;
    return;
  }
  if (currentSearchState != SEARCH_PONDERING) return;
  const i64 elapsed = ElapsedMs();
  // At a ponder hit the search stops at once in these cases: one legal move after iteration two,
  // two mate iterations, a passed hard limit, a passed allotment unless the search is failing low
  // past the first root move, or a settled easy move.
  const bool stop = (Iteration() >= 2 && rootMoves.count == 1) || searchProgress.mateIterations >= 2 ||
                    elapsed > searchClock.hardLimit ||
                    (elapsed > searchClock.budget + searchClock.extraTime &&
                     (rootMoves.current == 1 || !searchProgress.failLow)) ||
                    EasyMoveSettled(elapsed);
  currentSearchState = stop ? SEARCH_STOP : SEARCH_PONDERHIT;
}

void StartIteration(i32 iteration) {
  // Best-move changes start adding extra time only from the sixth iteration on.
  if (iteration <= 5) searchClock.extraTime = 0;
}

IterationVerdict AfterIteration(i32 iterationBest, const u32* bestMoveChanges) {
  const i32 it = Iteration();
  if (currentSearchState == SEARCH_STOP) return IterationVerdict::Stop;
  if (iterationBest >= MATE_ITERATION || iterationBest <= -MATE_ITERATION) ++searchProgress.mateIterations;
  // These rules do not act on an untimed or pondering search.
  const bool allowed = !searchLimits.infinite && currentSearchState != SEARCH_PONDERING;
  if (it >= 5 && rootMoves.count == 1 && allowed) return IterationVerdict::Stop;
  if (it >= 3 && searchProgress.mateIterations >= 2 && allowed) return IterationVerdict::Stop;

  const i64 elapsed = ElapsedMs();
  // The easy move is dropped once the best line no longer starts with it.
  if (searchProgress.easyMove != searchProgress.bestPv[0]) searchProgress.easyMove = 0;
  if (allowed && EasyMoveSettled(elapsed)) return IterationVerdict::Stop;

  const i64 budget = searchClock.budget;
  searchClock.extraTime = 0;
  // Example: a 6000 ms budget with 1 change in the previous iteration and 2 in this one gives 1000
  // + 4000 = 5000 ms of extra time.
  if (it >= 6 && it <= MAX_PLY) searchClock.extraTime = (budget / 6) * bestMoveChanges[it - 1] + (budget / 3) * bestMoveChanges[it];
  // No new iteration starts once 80/128 of the allotted time is gone.
  if (elapsed > (budget + searchClock.extraTime) * 80 / 128 && allowed) return IterationVerdict::Stop;

  if (it >= MAX_PLY) {
    // An untimed search cannot go deeper: it waits for "stop" or "quit"
    // when asked to run on, and ends otherwise.
    if (searchLimits.infinite) return IterationVerdict::StopAfterSearchEnd;
    return currentSearchState == SEARCH_PONDERING ? IterationVerdict::StopAfterPonderLine : IterationVerdict::Stop;
  }
  if (searchLimits.depth != 0 && static_cast<u32>(it) >= searchLimits.depth) {
    // While pondering the answer waits for "ponderhit" (or "stop").
    return currentSearchState == SEARCH_PONDERING ? IterationVerdict::StopAfterSearchEnd : IterationVerdict::Stop;
  }
  if (currentSearchState == SEARCH_STOP) return IterationVerdict::Stop;
  return IterationVerdict::Continue;
}

void CheckLimitsInIteration(i64 elapsed) {
  if (Iteration() < 2 || currentSearchState == SEARCH_PONDERING) return;
  const i64 allotted = searchClock.budget + searchClock.extraTime;
  bool stop = false;
  if (!searchLimits.infinite) {
    // Stop past the hard limit. Also stop past the allotment while on the first root move, or past
    // six allotments unless the root is being searched again.
    stop = elapsed > searchClock.hardLimit || (rootMoves.current == 1 && elapsed > allotted) ||
           (!searchProgress.rootResearch && elapsed > 6 * allotted);
  }
  // The node and movetime limits apply even to an untimed search.
  if (searchLimits.nodes != 0 && NodeCount() >= searchLimits.nodes) stop = true;
  if (searchLimits.moveTime != 0 && elapsed >= static_cast<i64>(searchLimits.moveTime)) stop = true;
  if (stop) currentSearchState = SEARCH_STOP;
}
