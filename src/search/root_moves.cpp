/*
 * Holds the root move list and sorts it with a stable insertion sort over indices, in one of three
 * orders that the search picks per iteration.
 */
#include "search/root_moves.h"

#include <algorithm>

#include "search/search_globals.h"

RootMoveList rootMoves;

// The quiescence and node orders put the current best move (bestPv[0]) first. The score order
// ranks a move that is exact in a later iteration first, then by score, then by nodes.
bool RootMoveBefore(RootOrder order, const RootMove& a, const RootMove& b) {
  const MoveCode best = searchProgress.bestPv[0];
  switch (order) {
    case RootOrder::Quiescence:
      if (a.move == best) return b.move != best;
      if (b.move == best) return false;
      return a.quiescenceScore > b.quiescenceScore;
    case RootOrder::Nodes:
      if (a.move == best) return b.move != best;
      if (b.move == best) return false;
      return a.nodesLast > b.nodesLast;
    case RootOrder::Score:
      if (a.iteration > b.iteration && a.bound == BOUND_EXACT) return true;
      if (b.iteration > a.iteration && b.bound == BOUND_EXACT) return false;
      if (a.score != b.score) return a.score > b.score;
      return a.nodesLast > b.nodesLast;
  }
  return false;
}

void SortRootMoves(RootMoveList& list, RootOrder order) {
  // Stable insertion sort of indices: it needs no transitivity from the
  // order, so the result is always defined and repeatable.
  static u16 index[MAX_ROOT_MOVES];
  static RootMove sorted[MAX_ROOT_MOVES];
  const int count = list.count;
  for (int i = 0; i < count; ++i) {
    const u16 current = static_cast<u16>(i);
    int j = i;
    // The loop stops at the first entry that is not after the current one, so equal entries keep
    // their list order.
    while (j > 0 && RootMoveBefore(order, list.entries[current], list.entries[index[j - 1]])) {
      index[j] = index[j - 1];
      --j;
    }
    index[j] = current;
  }
  bool moved = false;
  for (int i = 0; i < count && !moved; ++i) moved = index[i] != i;
  // When the order is unchanged there is nothing to copy.
  if (!moved) return;
  for (int i = 0; i < count; ++i) sorted[i] = list.entries[index[i]];
  std::copy(sorted, sorted + count, list.entries);
}
