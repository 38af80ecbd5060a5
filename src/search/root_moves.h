// The moves of the root, their scores and node counts, and the orders in
// which the iterations search them.
#pragma once
#include "search/score.h"
#include "search/search_stack.h"

constexpr int MAX_ROOT_MOVES = 512;

struct RootMove {
  MoveCode move;
  i32 quiescenceScore;   // negated quiescence score after the move, from when the list was built
  i32 score;             // last search's score when it raised the root bound, else -SCORE_INFINITE
  u32 bound;             // BOUND_EXACT when the last search raised the root bound, BOUND_UPPER when not
  u32 iteration;         // iteration of that last search; 0 before the first one
  MoveCode pv[STACK_SIZE];
  u64 nodesLast;
  u64 nodesTotal;
  u32 searchedIn;        // the iteration in which the move was last searched
};

struct RootMoveList {
  RootMove entries[MAX_ROOT_MOVES];
  int count;
  int current;   // 1-based number of the move being searched in this iteration
};
// The current search's list (command thread only).
extern RootMoveList rootMoves;

// The orders of the root list: strict, deterministic, generation order on ties.
enum class RootOrder { Quiescence, Nodes, Score };
// Whether a goes before b in that order.
bool RootMoveBefore(RootOrder order, const RootMove& a, const RootMove& b);
void SortRootMoves(RootMoveList& list, RootOrder order);
