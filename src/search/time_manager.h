// Every rule that ends a search or one of its iterations: the clock's
// budget and hard limit, nodes, move time, the ponder hit, the easy move,
// a single reply and a mate found.
#pragma once
#include "board/types.h"

// What a "go" asks for (clock values as the GUI gives them).
struct GoLimits {
  bool infinite = false;
  u32 wtime = 0, btime = 0, winc = 0, binc = 0, movestogo = 0;
  bool ponder = false;
  u32 depth = 0, nodes = 0, movetime = 0;
};

struct TimeLimits {
  i64 budget;
  i64 hardLimit;
};
// Budget and hard limit for the side to move's clock, increment and
// movestogo.
TimeLimits ComputeTimeLimits(u32 time, u32 increment, u32 movestogo, bool ponderAllowed);

// The time of the current search (command thread only).
struct SearchClock {
  i64 startTime = 0;
  i64 budget = 0;
  i64 hardLimit = 0;
  i64 extraTime = 0;   // granted for changes of the best move in the last iterations
};
extern SearchClock searchClock;

// The clock starts now, with no extra time.
void StartSearchClock();
i64 ElapsedMs();
// The limits of the search about to start, for `side` to move: the
// search limits, the budget and the hard limit.
void SetSearchLimits(const GoLimits& limits, Colour side);

// "ponderhit": the search goes on timed, or stops at once when what it
// pondered already meets a rule that would have ended it.
void OnPonderHit();

// At the start of an iteration.
void StartIteration(i32 iteration);
enum class IterationVerdict {
  Continue,
  Stop,
  StopAfterPonderLine,   // the answer waits for one more line while pondering
  StopAfterSearchEnd,    // the answer waits for "stop" (or "ponderhit")
};
// The rules after a finished iteration, in order. iterationBest is its best
// score, bestMoveChanges the changes of the best move by iteration.
IterationVerdict AfterIteration(i32 iterationBest, const u32* bestMoveChanges);
// The rules inside an iteration, at the command thread's polls: the hard
// limit and the budget, nodes and move time stop the search.
void CheckLimitsInIteration(i64 elapsed);
