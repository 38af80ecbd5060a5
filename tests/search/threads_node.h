// A split node built by hand for the split-point tests: a position at a
// ply with its generated moves, and a split point over them.
#pragma once
#include <memory>
#include <string>

#include "board/movegen.h"
#include "search/split.h"
#include "search/split_point.h"
#include "search_fixture.h"

struct SplitNode {
  static constexpr int PLY = 1;
  cPosition position;
  std::unique_ptr<SearchStack> stack = std::make_unique<SearchStack>();
  std::unique_ptr<SplitPoint> sp = std::make_unique<SplitPoint>();
  int legalMoves = 0;

  // The node of `fen` at ply 1, shared with `thread` as its only worker,
  // window (alpha, beta), depth in 1/60 ply.
  SplitNode(const std::string& fen, i32 alpha, i32 beta, i32 depth, int thread) {
    position = LoadFen(fen);
    ClearSearchStack(*stack);
    SearchStackEntry* entries = stack->entries;
    entries[PLY].staticEval = Evaluate(position, entries[PLY].evalTerms, 0);
    entries[PLY].evalDone = true;
    entries[PLY].inCheck = position.checkerCount;
    MoveEntry* end = position.checkerCount ? GenerateEvasions(position, entries[PLY].moves)
                                           : GenerateMoves(position, entries[PLY].moves);
    SetChildMoves(entries, PLY, end);
    for (MoveEntry* m = entries[PLY].moves; m < end; ++m) m->sortKey = 0;
    legalMoves = static_cast<int>(LegalMoves(position).size());

    sp->masterStack = entries;
    sp->ply = PLY;
    sp->depth = depth;
    sp->beta = beta;
    sp->pvNode = beta - alpha > 1;
    sp->master = thread;
    sp->alpha = alpha;
    sp->bestScore = -SCORE_INFINITE;
    PrepareHandOut(*sp, position, entries[PLY].moves, end, 0);
    sp->workers = 1;
    sp->slaves[thread] = true;
    sp->ownerPosition = &position;
    sp->nodeEntry = entries[PLY];
  }
};
