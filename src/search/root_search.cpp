#include "search/root_search.h"

#include <algorithm>
#include <cstdlib>

#include "board/engine_params.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "search/alphabeta.h"
#include "search/hash.h"
#include "search/order.h"
#include "search/poll.h"
#include "search/pruning.h"
#include "search/quiescence.h"
#include "search/search_globals.h"
#include "search/search_output.h"
#include "search/threads.h"
#include "tablebases/nalimov.h"

RootMoveList rootMoves;

namespace {

// The command thread's position and stack: too large for the call stack and
// needed by one search at a time.
cPosition searchPosition;
SearchStack rootStack;

i64 Elapsed() { return ClockMs() - searchStartTime; }

int MultiPvLines() { return std::max(engineParams.multiPvLines, 1); }

void CopyPv(MoveCode* target, MoveCode move, const MoveCode* rest) {
  target[0] = move;
  int i = 1;
  for (; i < STACK_SIZE && rest[i] != MOVE_NONE; ++i) target[i] = rest[i];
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
      for (int k = 0; k < rootMoves.count && !seen; ++k) seen = rootMoves.entries[k].move == move;
      if (!seen) AddRootMove(position, stack, move, rootMoves);
    }
    // A list that names no legal move limits nothing.
    if (rootMoves.count > 0) return;
  }
  for (MoveEntry* entry = begin; entry < end; ++entry) AddRootMove(position, stack, entry->move, rootMoves);
}

// Easy move of the first iteration: the best quiescence score by more than a pawn.
void ChooseEasyMove() {
  const RootMove& first = rootMoves.entries[0];
  easyMove = first.move;
  for (int i = 1; i < rootMoves.count; ++i)
    if (rootMoves.entries[i].quiescenceScore >= first.quiescenceScore - 256) easyMove = 0;
}

// The next root move of this iteration: the first in list order not yet
// searched in it (a MultiPV re-sort may have moved the others around).
int NextUnsearched(u32 iteration) {
  for (int i = 0; i < rootMoves.count; ++i)
    if (rootMoves.entries[i].searchedIn != iteration) return i;
  return -1;
}

enum class IterationEnd { Continue, Return };

// The rules after an iteration, in order. "allowed" rules do not act on an
// untimed or pondering search.
IterationEnd EndOfIteration(i32 iterationBest, i32& lastIterationScore, const u32* bestMoveChanges) {
  const i32 it = iterationDepth.load(std::memory_order_relaxed);
  if (currentSearchState == SEARCH_STOP) return IterationEnd::Return;
  if (std::abs(iterationBest) >= MATE_ITERATION) ++mateIterations;
  const bool allowed = !infiniteSearch && currentSearchState != SEARCH_PONDERING;
  if (it >= 5 && rootMoves.count == 1 && allowed) return IterationEnd::Return;
  if (it >= 3 && mateIterations >= 2 && allowed) return IterationEnd::Return;

  const i64 elapsed = Elapsed();
  if (easyMove != bestPv[0]) easyMove = 0;
  if (it >= 5 && easyMove != 0) {
    const u64 nodes = NodeCount();
    const u64 firstNodes = rootMoves.entries[0].nodesTotal;
    if (firstNodes > nodes * 85 / 100 && elapsed > timeBudget / 16) {
      if (allowed) return IterationEnd::Return;
    } else if (firstNodes > nodes * 99 / 100 && elapsed > timeBudget / 32 && allowed) {
      return IterationEnd::Return;
    }
  }

  extraTime = 0;
  if (it >= 6 && it <= MAX_PLY)
    extraTime = (timeBudget / 6) * bestMoveChanges[it - 1] + (timeBudget / 3) * bestMoveChanges[it];
  if (elapsed > (timeBudget + extraTime) * 80 / 128 && allowed) return IterationEnd::Return;

  if (it >= MAX_PLY) {
    if (!infiniteSearch) {
      if (currentSearchState == SEARCH_PONDERING) WaitForPonderLine();
      return IterationEnd::Return;
    }
    // An untimed search cannot go deeper: it waits for "stop" or "quit"
    // when asked to run on, and ends otherwise.
    WaitForSearchEnd();
    return IterationEnd::Return;
  }
  lastIterationScore = iterationBest;
  if (depthLimit != 0 && static_cast<u32>(it) >= depthLimit) {
    // While pondering the answer waits for "ponderhit" (or "stop").
    if (currentSearchState == SEARCH_PONDERING) WaitForSearchEnd();
    return IterationEnd::Return;
  }
  if (currentSearchState == SEARCH_STOP) return IterationEnd::Return;
  return IterationEnd::Continue;
}

void Deepen(cPosition& position, SearchStackEntry* stack) {
  i32 lastIterationScore = -SCORE_INFINITE;
  u32 bestMoveChanges[MAX_PLY + 1] = {};

  for (;;) {
    const i32 it = iterationDepth.load(std::memory_order_relaxed) + 1;
    iterationDepth.store(it, std::memory_order_relaxed);
    failLow = false;
    if (it <= MAX_PLY) bestMoveChanges[it] = 0;
    if (it <= 5) extraTime = 0;
    const i32 depth = ONE_PLY * it;
    i32 rootBest = -SCORE_INFINITE;
    NodeEntry(position, stack, 0, 0);
    i32 iterationBest = -SCORE_INFINITE;

    if (it == 2) SortRootMoves(rootMoves, RootOrder::Quiescence);
    else if (MultiPvLines() == 1 || rootMoves.count == 1) SortRootMoves(rootMoves, RootOrder::Nodes);
    else SortRootMoves(rootMoves, RootOrder::Score);
    rootMoves.current = 0;
    bestPv[0] = rootMoves.entries[0].move;
    bestPv[1] = MOVE_NONE;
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
      rootResearch = false;
      i32 s;
      if (rootMoves.current <= MultiPvLines()) {
        rootBest = -SCORE_INFINITE;
        s = -AlphaBetaSearch(position, stack, 1, -SCORE_INFINITE, SCORE_INFINITE, newDepth, rootMoves.current == 1, true,
                             0);
        failLow = s <= lastIterationScore - 40;
      } else {
        s = -AlphaBetaSearch(position, stack, 1, -rootBest - 1, -rootBest, newDepth, false, true, 0);
        if (s > rootBest && s < SCORE_INFINITE && currentSearchState != SEARCH_STOP) {
          rootResearch = true;
          s = -AlphaBetaSearch(position, stack, 1, -SCORE_INFINITE, -rootBest, newDepth, false, true, 0);
        }
      }
      UnmakeMove(position, move, undo);
      if (it >= 5 && currentSearchState != SEARCH_STOP) PollInput();

      const u64 spent = NodeCount() - nodesBefore;
      entry->nodesLast = spent;
      entry->nodesTotal += spent;
      if (currentSearchState == SEARCH_STOP) return;

      CopyPv(entry->pv, move, stack[1].pv);
      entry->iteration = static_cast<u32>(it);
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
        std::copy(stack[0].pv, stack[0].pv + STACK_SIZE, bestPv);
        bestMove = bestPv[0];
        ponderMove = bestPv[1];
        if (s > lastIterationScore - 20) failLow = false;
        if (rootMoves.current > 1 && it <= MAX_PLY) ++bestMoveChanges[it];
      }
      if (MultiPvLines() < 2) {
        PrintPv(bestPv, static_cast<u32>(it), s, 1);
      } else {
        SortRootMoves(rootMoves, RootOrder::Score);
        PrintMultiPv();
      }
    }

    if (EndOfIteration(iterationBest, lastIterationScore, bestMoveChanges) == IterationEnd::Return) return;
  }
}

}  // namespace

bool RootMoveBefore(RootOrder order, const RootMove& a, const RootMove& b) {
  switch (order) {
    case RootOrder::Quiescence:
      if (a.move == bestPv[0]) return b.move != bestPv[0];
      if (b.move == bestPv[0]) return false;
      return a.quiescenceScore > b.quiescenceScore;
    case RootOrder::Nodes:
      if (a.move == bestPv[0]) return b.move != bestPv[0];
      if (b.move == bestPv[0]) return false;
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
    while (j > 0 && RootMoveBefore(order, list.entries[current], list.entries[index[j - 1]])) {
      index[j] = index[j - 1];
      --j;
    }
    index[j] = current;
  }
  bool moved = false;
  for (int i = 0; i < count && !moved; ++i) moved = index[i] != i;
  if (!moved) return;
  for (int i = 0; i < count; ++i) sorted[i] = list.entries[index[i]];
  std::copy(sorted, sorted + count, list.entries);
}

void AddRootMove(cPosition& position, SearchStackEntry* stack, MoveCode move, RootMoveList& list) {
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
  threadCounters[0].qsearchNodes = 0;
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
  if (bestMove == MOVE_NULL) {
    bestMove = rootMoves.entries[0].move;
    ponderMove = MOVE_NULL;
  }
}

void InfoAndTimeCheck() {
  const i64 elapsed = Elapsed();
  if (elapsed < 1000) {
    lastInfoTime = 0;
  } else if (elapsed - lastInfoTime >= 1000) {
    const u64 nodes = NodeCount();
    LockGuard guard(outputLock);
    Print("info nodes %llu nps %llu time %llu hashfull %u tbhits %llu\n", static_cast<unsigned long long>(nodes),
          static_cast<unsigned long long>(nodes * 1000 / static_cast<u64>(elapsed)),
          static_cast<unsigned long long>(elapsed), theHash.HashFull(),
          static_cast<unsigned long long>(theNalimov.hitCount.load(std::memory_order_relaxed)));
    lastInfoTime = elapsed;
  }

  if (iterationDepth.load(std::memory_order_relaxed) < 2 || currentSearchState == SEARCH_PONDERING) return;
  const i64 allotted = timeBudget + extraTime;
  bool stop = false;
  if (!infiniteSearch) {
    stop = elapsed > hardTimeLimit || (rootMoves.current == 1 && elapsed > allotted) ||
           (!rootResearch && elapsed > 6 * allotted);
  }
  if (nodeLimit != 0 && NodeCount() >= nodeLimit) stop = true;
  if (moveTimeLimit != 0 && elapsed >= static_cast<i64>(moveTimeLimit)) stop = true;
  if (stop) currentSearchState = SEARCH_STOP;
}
