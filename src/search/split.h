// Split points: handing the remaining moves of a node to idle threads.
#pragma once
#include <atomic>

#include "search/split_point.h"

// One bit per split point (index thread x 8 + level) that may still have
// moves to hand out: idle threads watch this word to join a split point
// after it was opened. Set under the split lock when the split point opens;
// cleared when its list runs out, at a cut-off and when it closes.
extern std::atomic<u64> openSplitPoints;

// Searches the move (not yet made) on the thread's copy of the split node
// like a later move of the main search, with the window built on `alpha`,
// the split point's alpha as the caller read it. A result above that alpha
// and below beta is searched again with the split point's current alpha, so
// a move is never passed over because alpha rose meanwhile. The result is
// an upper bound when it is not above the current alpha.
i32 SearchSplitMove(SplitPoint& sp, cPosition& position, SearchStackEntry* stack, MoveCode move, i32 movesSearched,
                    i32 alpha, int thread);

// Fixes the order in which the split point hands out the moves from next to
// end, movesSearched of the node's moves having been searched before.
void PrepareHandOut(SplitPoint& sp, cPosition& position, MoveEntry* next, MoveEntry* end, i32 movesSearched);
// The node's searched moves: those before the split and those handed out.
i32 MovesSearched(const SplitPoint& sp);

// Whether some other thread may help `thread` at a split point.
bool IdleWorkerExists(int thread);
// Shares the remaining moves of a node; true when the node was finished by
// the split point (alpha, beta, bestScore and the node's variation updated).
// A split point voided by a stop leaves movesSearched 0.
bool Split(cPosition& position, SearchStackEntry* stack, int ply, i32* alpha, i32* beta, bool pvNode, i32* bestScore,
           i32 depth, i32* movesSearched, MoveEntry* nextMove, MoveEntry* endMove, int thread);
// An idle thread joins a split point opened earlier that still has moves to
// hand out, if the rules let it help its owner; it is then busy and counted
// among the split point's workers. None when there is no such split point.
SplitPoint* JoinSplitPoint(int thread);
// Split points opened since start-up (for tests and benchmarks).
u64 SplitCount();
// Searches moves of the split point until none is left, the window closes
// or the thread is stopped.
void SplitWorker(SplitPoint* sp, int thread);
