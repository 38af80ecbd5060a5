// Turning one "go" into a search: limits, time budget, pondering.
#pragma once
#include "board/types.h"

// Runs the whole search in the calling thread; the result is in bestMove and
// ponderMove. Does not return when "quit" arrived during the search.
void StartSearch(bool infinite, u32 wtime, u32 btime, u32 winc, u32 binc, u32 movestogo, bool ponder, u32 depth,
                 u32 nodes, u32 movetime, const MoveCode* searchMoves);

// Clears the counters and the result; takes the start time.
void ResetSearch();
// "ponderhit" during a search.
void OnPonderHit();

struct TimeLimits {
  i64 budget;
  i64 hardLimit;
};
// Budget and hard limit for the side to move's clock, increment and
// movestogo (clock values as "go" gives them).
TimeLimits ComputeTimeLimits(u32 time, u32 increment, u32 movestogo, bool ponderAllowed);

struct GoLimits {
  bool infinite = false;
  u32 wtime = 0, btime = 0, winc = 0, binc = 0, movestogo = 0;
  bool ponder = false;
  u32 depth = 0, nodes = 0, movetime = 0;
};
// Steps after the options and the book: limits, state, iterative deepening.
// Leaves quitRequested for the caller.
void SearchWithLimits(const GoLimits& limits, const MoveCode* searchMoves);
