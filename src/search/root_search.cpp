/*
 * Runs a search from the root. RootSearch copies the root position and resets the history, the
 * thread stop flags and the stack. It builds the root list with a quiescence score per legal or
 * named move, clears the butterfly counters and deepens. Each Deepen iteration re-sorts the list,
 * searches each root move at most once, records its score, bound, line and nodes, and updates the
 * best line in searchProgress; AfterIteration then decides whether to go on. The first
 * MultiPvLines moves get a full window; later ones get a null window against rootBest and are
 * re-searched only when they beat it.
 */
#include "search/root_search.h"

#include <algorithm>

#include "board/engine_params.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/alphabeta.h"
#include "search/node.h"
#include "search/hash.h"
#include "search/order.h"
#include "search/poll.h"
#include "search/pruning.h"
#include "search/quiescence.h"
#include "search/root_moves.h"
#include "search/search_globals.h"
#include "search/search_output.h"
#include "search/threads.h"
#include "search/time_manager.h"
#include "tablebases/nalimov.h"

namespace {

// The command thread's position and stack: too large for the call stack and
// needed by one search at a time.
cPosition searchPosition;
SearchStack rootStack;

int MultiPvLines() { return std::max(engineParams.multiPvLines, 1); }

void CopyPv(MoveCode* target, MoveCode move, const MoveCode* rest) {
  target[0] = move;
  int i = 1;
  for (; i < STACK_SIZE && rest[i] != MOVE_NONE; ++i) target[i] = rest[i];
  // rest is a child's line indexed by ply, so its first move is rest[1]. The copy ends at
  // MOVE_NONE, which is also written when room is left.
  if (i < STACK_SIZE) target[i] = MOVE_NONE;
}

// Whether `move` is in the list.
bool Contains(const MoveEntry* begin, const MoveEntry* end, MoveCode move) {
  for (const MoveEntry* entry = begin; entry < end; ++entry)
    if (entry->move == move) return true;
  return false;
}

// Builds the root list from the generated moves or the "searchmoves" list.
void BuildRootList(cPosition& position, SearchStackEntry* stack, const MoveCode* searchMoves) {
  MoveEntry* begin = stack[0].moves;
  MoveEntry* end;
  if (position.checkerCount) {
    end = GenerateEvasions(position, begin);
    stack[0].evasionCount = static_cast<u32>(end - begin);
  } else {
    end = GenerateMoves(position, begin);
  }
  SetChildMoves(stack, 0, end);

  if (searchMoves && searchMoves[0] != MOVE_NULL) {
    // Named moves must be moves of this position (any generated move: the
    // make test decides), and each counts once.
    MoveEntry all[MAX_ROOT_MOVES];
    MoveEntry* allEnd = GenerateMoves(position, all);
    for (int i = 0; i < MAX_ROOT_MOVES && searchMoves[i] != MOVE_NULL; ++i) {
      const MoveCode move = searchMoves[i];
      if (!Contains(all, allEnd, move) && !Contains(begin, end, move)) continue;
      bool seen = false;
      // Duplicates are skipped by scanning the entries added so far.
      for (int k = 0; k < rootMoves.count && !seen; ++k) seen = rootMoves.entries[k].move == move;
      if (!seen) AddRootMove(position, stack, move, rootMoves);
    }
    // A list that names no legal move limits nothing.
    if (rootMoves.count > 0) return;
  }
  // This step relies on rootMoves being empty on entry, which RootSearch sets.
  for (MoveEntry* entry = begin; entry < end; ++entry) AddRootMove(position, stack, entry->move, rootMoves);
}

// Easy move of the first iteration: the best quiescence score by more than a pawn.
void ChooseEasyMove() {
  const RootMove& first = rootMoves.entries[0];
  // The move is easy when every other move's quiescence score is more than 256 below the first's.
  // With the first at 300, a move at 40 keeps it easy, while one at 50 cancels it (50 >= 44).
  searchProgress.easyMove = first.move;
  for (int i = 1; i < rootMoves.count; ++i)
    if (rootMoves.entries[i].quiescenceScore >= first.quiescenceScore - 256) searchProgress.easyMove = 0;
}

// The next root move of this iteration: the first in list order not yet
// searched in it (a MultiPV re-sort may have moved the others around).
int NextUnsearched(u32 iteration) {
  for (int i = 0; i < rootMoves.count; ++i)
    if (rootMoves.entries[i].searchedIn != iteration) return i;
  return -1;
}

void Deepen(cPosition& position, SearchStackEntry* stack) {
  SearchProgress& progress = searchProgress;
  i32 lastIterationScore = -SCORE_INFINITE;
  // Counts, per iteration, how often a move other than the first searched became the iteration's
  // best; AfterIteration reads it.
  u32 bestMoveChanges[MAX_PLY + 1] = {};

  for (;;) {
    const i32 it = progress.iterationDepth.load(std::memory_order_relaxed) + 1;
    progress.iterationDepth.store(it, std::memory_order_relaxed);
    progress.failLow = false;
    if (it <= MAX_PLY) bestMoveChanges[it] = 0;
    StartIteration(it);
    const i32 depth = ONE_PLY * it;
    i32 rootBest = -SCORE_INFINITE;
    NodeEntry(position, stack, 0, 0);
    i32 iterationBest = -SCORE_INFINITE;

    // bestPv[0], still from the previous iteration, leads in the quiescence and node orders.
    if (it == 2) SortRootMoves(rootMoves, RootOrder::Quiescence);
    else if (MultiPvLines() == 1 || rootMoves.count == 1) SortRootMoves(rootMoves, RootOrder::Nodes);
    else SortRootMoves(rootMoves, RootOrder::Score);
    rootMoves.current = 0;
    progress.bestPv[0] = rootMoves.entries[0].move;
    progress.bestPv[1] = MOVE_NONE;
    if (it == 2) ChooseEasyMove();

    for (int n = 0; n < rootMoves.count; ++n) {
      const int index = NextUnsearched(static_cast<u32>(it));
      if (index < 0) break;
      rootMoves.current = n + 1;
      RootMove* entry = &rootMoves.entries[index];
      entry->searchedIn = static_cast<u32>(it);
      const MoveCode move = entry->move;

      const u64 nodesBefore = NodeCount();
      stack[0].currentMove = move;
      stack[1].evalDone = false;
      MoveUndo undo;
      MakeMove(position, move, undo);
      const i32 ext = MoveExtension(position, stack[0], false);
      const i32 newDepth = depth - ONE_PLY + ext;
      progress.rootResearch = false;
      i32 s;
      if (rootMoves.current <= MultiPvLines()) {
        // Each of the first MultiPvLines moves gets its own full window, so rootBest restarts for
        // each.
        rootBest = -SCORE_INFINITE;
        s = -AlphaBetaSearch(position, stack, 1, -SCORE_INFINITE, SCORE_INFINITE, newDepth, rootMoves.current == 1, true,
                             0);
        // Example: if the last iteration scored 100, a score of 60 or lower marks a fail low, and
        // a new best above 80 clears it again.
        progress.failLow = s <= lastIterationScore - 40;
      } else {
        // The null window only asks whether the move beats rootBest.
        s = -AlphaBetaSearch(position, stack, 1, -rootBest - 1, -rootBest, newDepth, false, true, 0);
        if (s > rootBest && s < SCORE_INFINITE && currentSearchState != SEARCH_STOP) {
          progress.rootResearch = true;
          // The re-search uses rootBest as the lower bound to obtain a true score.
          s = -AlphaBetaSearch(position, stack, 1, -SCORE_INFINITE, -rootBest, newDepth, false, true, 0);
        }
      }
      UnmakeMove(position, move, undo);
      // Input is read between root moves only from iteration 5 on.
      if (it >= 5 && currentSearchState != SEARCH_STOP) PollInput();

      const u64 spent = NodeCount() - nodesBefore;
      entry->nodesLast = spent;
      entry->nodesTotal += spent;
      // A stopped move's partial score and line are discarded, but its nodes still count.
      if (currentSearchState == SEARCH_STOP) return;

      CopyPv(entry->pv, move, stack[1].pv);
      entry->iteration = static_cast<u32>(it);
      // A move that does not beat rootBest is kept as an upper bound with no score.
      if (s <= rootBest) {
        entry->score = -SCORE_INFINITE;
        entry->bound = BOUND_UPPER;
        continue;
      }
      entry->score = s;
      entry->bound = BOUND_EXACT;
      rootBest = s;
      if (s > iterationBest) {
        iterationBest = s;
        CopyPv(stack[0].pv, move, stack[1].pv);
        std::copy(stack[0].pv, stack[0].pv + STACK_SIZE, progress.bestPv);
        progress.bestMove = progress.bestPv[0];
        progress.ponderMove = progress.bestPv[1];
        if (s > lastIterationScore - 20) progress.failLow = false;
        // A change counts only when a move after the first searched one becomes best.
        if (rootMoves.current > 1 && it <= MAX_PLY) ++bestMoveChanges[it];
      }
      if (MultiPvLines() < 2) {
        PrintPv(progress.bestPv, static_cast<u32>(it), s, 1);
      } else {
        // With several lines the list is re-sorted after each move, which is why NextUnsearched
        // picks moves by searchedIn and not by position.
        SortRootMoves(rootMoves, RootOrder::Score);
        PrintMultiPv();
      }
    }

    switch (AfterIteration(iterationBest, bestMoveChanges)) {
      case IterationVerdict::Continue: break;
      case IterationVerdict::Stop: return;
      case IterationVerdict::StopAfterPonderLine: WaitForPonderLine(); return;
      case IterationVerdict::StopAfterSearchEnd: WaitForSearchEnd(); return;
    }
    lastIterationScore = iterationBest;
  }
}

}  // namespace

void AddRootMove(cPosition& position, SearchStackEntry* stack, MoveCode move, RootMoveList& list) {
  // A full list or a move that fails the make test is dropped without notice.
  if (list.count >= MAX_ROOT_MOVES || !IsLegalByMake(position, move)) return;
  RootMove& entry = list.entries[list.count];
  entry = RootMove{};
  entry.move = move;
  entry.bound = BOUND_UPPER;
  entry.pv[0] = MOVE_NONE;
  stack[0].currentMove = move;
  stack[1].evalDone = false;
  MoveUndo undo;
  MakeMove(position, move, undo);
  // The search uses a full window, no quiet checks and no table (checkPly 0), on thread 0; the
  // negated score is the move's value for the side at the root.
  const i32 q = Quiescence(position, stack, 1, -SCORE_INFINITE, SCORE_INFINITE, 0, false, 0, 0);
  entry.quiescenceScore = -q;
  entry.score = -SCORE_INFINITE;
  UnmakeMove(position, move, undo);
  ++list.count;
}

void RootSearch(const MoveCode* searchMoves) {
  WakeWorkerThreads();
  theHash.NewSearch();
  theNalimov.probeCount = 0;
  theNalimov.hitCount = 0;

  CopyPosition(searchPosition, rootPosition);
  ClearHistory();
  for (ThreadSlot& slot : threadSlots) slot.stop.store(false, std::memory_order_relaxed);
  SearchStackEntry* stack = rootStack.entries;
  ClearSearchStack(rootStack);
  stack[0].inCheck = searchPosition.checkerCount;
  rootMoves.count = 0;
  rootMoves.current = 0;

  BuildRootList(searchPosition, stack, searchMoves);
  stack[0].staticEval = Evaluate(searchPosition, stack[0].evalTerms, 0);
  stack[0].evalDone = true;
  ClearButterflyCounters();

  if (rootMoves.count == 0) {
    // Nothing to search: an untimed search still answers only on "stop".
    WaitForSearchEnd();
    return;
  }
  Deepen(searchPosition, stack);

  // A search stopped before any root move was finished answers the move
  // the first iteration would have searched first.
  if (searchProgress.bestMove == MOVE_NULL) {
    searchProgress.bestMove = rootMoves.entries[0].move;
    searchProgress.ponderMove = MOVE_NULL;
  }
}
