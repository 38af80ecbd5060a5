// The quiescence search: captures, and quiet checks near its start.
#pragma once
#include "board/position.h"
#include "search/search_stack.h"

// checkPly: the last ply at which quiet checks are searched (0: none, no table).
i32 Quiescence(cPosition& position, SearchStackEntry* stack, int ply, i32 alpha, i32 beta, i32 depth, bool followPv,
               int checkPly, int thread);
