// The search of one move at a split point, open to tests.
#pragma once
#include "search/split_point.h"

// Searches the move (not yet made) on the thread's copy of the split node
// like a later move of the main search, with the window built on `alpha`,
// the split point's alpha as the caller read it. A result above that alpha
// and below beta is searched again with the split point's current alpha, so
// a move is never passed over because alpha rose meanwhile. The result is
// an upper bound when it is not above the current alpha.
i32 SearchSplitMove(SplitPoint& sp, cPosition& position, SearchStackEntry* stack, MoveCode move, i32 movesSearched,
                    i32 alpha, int thread);
