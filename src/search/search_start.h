// Starting one search: state cleared, limits set, iterative deepening run.
#pragma once
#include "board/types.h"
#include "search/time_manager.h"

// Clears the counters and the result; the search clock starts.
void ResetSearch();
// Runs the whole search of rootPosition in the calling thread under the
// limits; the result is in searchProgress (bestMove, ponderMove, and
// quitRequested when "quit" arrived meanwhile). searchMoves (ended by 0)
// limits the root moves when not empty.
void SearchWithLimits(const GoLimits& limits, const MoveCode* searchMoves);
