// Split points: handing the remaining moves of a node to idle threads, and
// the move loop every participant runs on its own copy of the node.
#include "search/split.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>

#include "board/engine_params.h"
#include "board/make_move.h"
#include "platform/fatal_error.h"
#include "search/alphabeta.h"
#include "search/node.h"
#include "search/order.h"
#include "search/pruning.h"
#include "search/thread_times.h"
#include "search/threads.h"

std::atomic<u64> openSplitPoints{0};

namespace {

std::atomic<u64> splitsMade{0};

// A thread's copy of a split node: entries 0..ply of the stack come from the
// owner, the entries above start clean, and the child move lists live in the
// stack's own buffer. One per thread and nesting level, reused from split to
// split, so that the copy and the search on it stay in the thread's caches
// (one copy per split point and thread spread them over 32 MB). A thread
// works at one split point per level at a time: at most one from its own
// loop and one inside each of its own split points.
struct alignas(64) SplitCopy {
  cPosition position;
  SearchStack stack;
};
constexpr int COPY_LEVELS = MAX_SPLIT_LEVELS + 1;
SplitCopy splitCopies[MAX_THREADS][COPY_LEVELS];

u64 OpenBit(const SplitPoint& sp) {
  const std::less<const SplitPoint*> before;
  if (before(&sp, splitPoints) || !before(&sp, splitPoints + SPLIT_POINT_COUNT)) return 0;   // a test's own record
  return u64{1} << (&sp - splitPoints);
}

void CloseToJoiners(const SplitPoint& sp) { openSplitPoints.fetch_and(~OpenBit(sp), std::memory_order_relaxed); }

// Whether the split point or one it works under was cut off or belongs to
// a stopped thread (what ThreadStopped tells its participants).
bool StoppedAbove(const SplitPoint& sp) {
  if (currentSearchState.load(std::memory_order_relaxed) == SEARCH_STOP) return true;
  for (const SplitPoint* p = &sp; p; p = p->parent)
    if (p->stop.load(std::memory_order_relaxed) || threadSlots[p->master].stop.load(std::memory_order_relaxed))
      return true;
  return false;
}

// Whether sp was opened, at any depth of nesting, inside the work for
// `outer`: it then ends before outer's helpers are all done.
bool NestedIn(const SplitPoint* sp, const SplitPoint* outer) {
  for (; sp; sp = sp->parent)
    if (sp == outer) return true;
  return false;
}

// A waiting owner may only help threads that work for its own topmost split
// point, so that it is free again when its own helpers finish (with two
// threads the other one always does).
bool CanHelp(int helper, int master, int cpus) {
  if (!threadSlots[helper].idle.load(std::memory_order_acquire)) return false;
  const int levels = splitPointCount[helper].load(std::memory_order_relaxed);
  if (levels == 0 || cpus == 2) return true;
  const SplitPoint& topmost = splitPoints[helper * MAX_SPLIT_LEVELS + levels - 1];
  return topmost.slaves[master].load(std::memory_order_relaxed);
}

// An entry above the split ply as a fresh search finds it.
void CleanEntry(SearchStackEntry& e, int ply) {
  e.pv[ply] = MOVE_NONE;
  e.currentMove = e.killer1 = e.killer2 = e.mateKiller = MOVE_NONE;
  e.staticEval = 0;
  e.evalDone = false;
  e.evalTerms = EvalInfo{};
  e.inCheck = e.evasionCount = 0;
  e.extension = 0;
  e.reduced = e.recapture = false;
}

// The position without the key history, and of the history only the plies
// the repetition test below the node can reach: those since the last capture
// or pawn move (a later reset of the clock only shortens that reach).
void CopyNodePosition(cPosition& to, const cPosition& from) {
  static_assert(std::is_trivially_copyable_v<cPosition> && std::is_standard_layout_v<cPosition>);
  constexpr std::size_t historyBegin = offsetof(cPosition, keyHistory);
  constexpr std::size_t historyEnd = historyBegin + sizeof(cPosition::keyHistory);
  auto* dst = reinterpret_cast<unsigned char*>(&to);
  const auto* src = reinterpret_cast<const unsigned char*>(&from);
  std::memcpy(dst, src, historyBegin);
  std::memcpy(dst + historyEnd, src + historyEnd, sizeof(cPosition) - historyEnd);
  const u32 ply = std::min<u32>(from.gamePly, KEY_HISTORY_SIZE);
  const u32 first = ply - std::min(ply, from.halfMoveClock);
  std::copy(from.keyHistory + first, from.keyHistory + ply, to.keyHistory + first);
}

// The copy of the node, made by each participant once it starts, from the
// owner's position and entries (untouched until the split point ends):
// - the position;
// - the root entry (its variation, for a line that follows it) and, of the
//   entries between, only the one below the node: the searches above the
//   node reach two plies down (a node's parent and grandparent: last move,
//   extensions, killers);
// - the node's own entry as it was at the split;
// - the entries above it clean, the child lists in the copy's own buffer.
//   Only the two above it need clearing: every node clears the killers two
//   plies below it and writes the rest of an entry before it is read.
void CopyNode(const SplitPoint& sp, SplitCopy& copy) {
  CopyNodePosition(copy.position, *sp.ownerPosition);
  SearchStackEntry* entries = copy.stack.entries;
  entries[0] = sp.masterStack[0];
  if (sp.ply >= 2) entries[sp.ply - 1] = sp.masterStack[sp.ply - 1];
  entries[sp.ply] = sp.nodeEntry;
  for (int ply = sp.ply + 1; ply <= sp.ply + 2 && ply < STACK_SIZE; ++ply) CleanEntry(entries[ply], ply);
  entries[sp.ply + 1].moves = copy.stack.moveBuffer;
  entries[sp.ply + 1].movesLimit = copy.stack.moveBuffer + MOVE_BUFFER_SIZE;
}

// The next move to search, with its count among the node's searched moves,
// or 0 when none is left (the split point then closes to joiners).
MoveCode TakeMove(SplitPoint& sp, i32& number) {
  const i32 next = sp.handedOut.fetch_add(1, std::memory_order_relaxed);
  if (next >= sp.handOutCount) {
    CloseToJoiners(sp);
    number = 0;
    return 0;
  }
  number = sp.handOut[next].number;
  return sp.handOut[next].move;
}

}  // namespace

i32 SearchSplitMove(SplitPoint& sp, cPosition& position, SearchStackEntry* stack, MoveCode move, i32 movesSearched,
                    i32 alpha, int thread) {
  const int ply = sp.ply;
  const i32 beta = sp.beta;
  SearchStackEntry& e = stack[ply];

  e.currentMove = move;
  MoveUndo undo;
  MakeMove(position, move, undo);
  PrefetchNode(position);
  stack[ply + 1].evalDone = false;
  const i32 ext = MoveExtension(position, e, false);
  const i32 newDepth = sp.depth - ONE_PLY + ext;

  i32 s = alpha + 1;
  if (ext == 0 && movesSearched >= 4 && engineParams.lateMoveReduction != 2 && CanReduce(position, sp.pvNode, move)) {
    e.reduced = true;
    s = -AlphaBetaSearch(position, stack, ply + 1, -alpha - 1, -alpha, sp.depth - 2 * ONE_PLY, false, true, thread);
    e.reduced = false;
  }
  if (s > alpha) {
    s = -AlphaBetaSearch(position, stack, ply + 1, -alpha - 1, -alpha, newDepth, false, true, thread);
    if (s > alpha && s < beta) {
      const i32 current = sp.alpha.load(std::memory_order_relaxed);
      if (current < beta)
        s = -AlphaBetaSearch(position, stack, ply + 1, -beta, -current, newDepth, false, true, thread);
    }
  }
  UnmakeMove(position, move, undo);
  return s;
}

void PrepareHandOut(SplitPoint& sp, cPosition& position, MoveEntry* next, MoveEntry* end, i32 movesSearched) {
  sp.movesBefore = movesSearched;
  i32 count = 0;
  while (next < end && count < MAX_MOVES) {
    const MoveCode move = PickNextMove(next, end, movesSearched < 16);
    if (move == 0) break;
    if (IsLegalMove(position, move)) sp.handOut[count++] = {move, ++movesSearched};
  }
  sp.handOutCount = count;
  sp.handedOut.store(0, std::memory_order_relaxed);
}

i32 MovesSearched(const SplitPoint& sp) {
  const i32 taken = std::min(sp.handedOut.load(std::memory_order_relaxed), sp.handOutCount);
  return taken > 0 ? sp.handOut[taken - 1].number : sp.movesBefore;
}

u64 SplitCount() { return splitsMade.load(std::memory_order_relaxed); }

bool IdleWorkerExists(int master) {
  const int cpus = ActiveThreads();
  u32 candidates = idleThreadBits.load(std::memory_order_relaxed) & ~(u32{1} << master) & ((u32{1} << cpus) - 1);
  for (; candidates; candidates &= candidates - 1)
    if (CanHelp(std::countr_zero(candidates), master, cpus)) return true;
  return false;
}

bool Split(cPosition& position, SearchStackEntry* stack, int ply, i32* alpha, i32* beta, bool pvNode, i32* bestScore,
           i32 depth, i32* movesSearched, MoveEntry* nextMove, MoveEntry* endMove, int master) {
  const int cpus = ActiveThreads();
  ThreadSlot& owner = threadSlots[master];
  int helpers[MAX_THREADS];
  int helperCount = 0;
  int level;
  SplitPoint* sp;
  // One move left is the owner's own.
  if (endMove - nextMove < 2) return false;
  // The owner's next record: only the owner opens it, and nobody works there
  // since it was last closed, so the order of its moves is fixed before the
  // lock is taken.
  level = splitPointCount[master].load(std::memory_order_relaxed);
  if (level >= MAX_SPLIT_LEVELS) return false;
  sp = &splitPoints[master * MAX_SPLIT_LEVELS + level];
  PrepareHandOut(*sp, position, nextMove, endMove, *movesSearched);
  if (sp->handOutCount < 2) return false;
  {
    CountedLockGuard guard(splitLock, master);
    // A stopped thread opens nothing: its helpers would start on a line
    // that is already abandoned.
    if (WorkStopped(master)) return false;
    // No more helpers than moves left beside the owner's next one: the others
    // stay free for other splits. Threads waiting at split points of their
    // own first: they may help only here and below, a free thread anywhere.
    const int wanted = sp->handOutCount - 1;
    int free[MAX_THREADS];
    int freeCount = 0;
    for (int i = 0; i < cpus; ++i) {
      if (i == master || !CanHelp(i, master, cpus)) continue;
      if (splitPointCount[i].load(std::memory_order_relaxed) > 0)
        helpers[helperCount++] = i;
      else
        free[freeCount++] = i;
    }
    helperCount = std::min(helperCount, wanted);
    for (int k = 0; k < freeCount && helperCount < wanted; ++k) helpers[helperCount++] = free[k];
    if (helperCount <= 0) return false;

    splitPointCount[master].store(level + 1, std::memory_order_relaxed);
    sp->masterStack = stack;
    sp->ownerPosition = &position;
    sp->parent = owner.activeSplit;
    sp->ply = ply;
    sp->depth = depth;
    sp->beta = *beta;
    sp->pvNode = pvNode;
    sp->master = master;
    sp->splitNs = NowNs();
    sp->stop.store(false, std::memory_order_relaxed);
    sp->alpha.store(*alpha, std::memory_order_relaxed);
    sp->bestScore = *bestScore;
    sp->aborted.store(false, std::memory_order_relaxed);
    for (std::atomic<bool>& slave : sp->slaves) slave.store(false, std::memory_order_relaxed);
    // Reserved: no longer idle, so no other split takes them.
    for (int k = 0; k < helperCount; ++k) {
      const int i = helpers[k];
      sp->slaves[i].store(true, std::memory_order_relaxed);
      MarkIdle(i, false);
      threadSlots[i].assignedSplit.store(sp, std::memory_order_relaxed);
    }
    // Kept before helpers write results into the owner's entry; written
    // under the lock for the threads that join later.
    sp->nodeEntry = stack[ply];
    owner.assignedSplit.store(sp, std::memory_order_relaxed);
    sp->workers.store(helperCount + 1, std::memory_order_relaxed);
    openSplitPoints.fetch_or(OpenBit(*sp), std::memory_order_relaxed);
  }
  splitsMade.fetch_add(1, std::memory_order_relaxed);

  // Handing over the work publishes the split point.
  for (int k = 0; k < helperCount; ++k) {
    threadSlots[helpers[k]].workAssigned.store(true, std::memory_order_seq_cst);
    WakeThread(helpers[k]);
  }
  owner.workAssigned.store(true, std::memory_order_relaxed);

  ThreadLoop(master, sp);

  {
    CountedLockGuard guard(splitLock, master);
    *alpha = sp->alpha.load(std::memory_order_relaxed);
    *beta = sp->beta;
    *bestScore = sp->bestScore;
    // A void result must not be stored or passed up as a score.
    *movesSearched = sp->aborted.load(std::memory_order_relaxed) ? 0 : MovesSearched(*sp);
    CloseToJoiners(*sp);
    splitPointCount[master].store(level, std::memory_order_relaxed);
  }
  return true;
}

void SplitWorker(SplitPoint* sp, int thread) {
  ThreadSlot& slot = threadSlots[thread];
  SplitPoint* const outer = slot.activeSplit;
  slot.activeSplit = sp;
  // A new chain: the first check walks it.
  stopHints[thread].raised.store(true, std::memory_order_relaxed);
  if (slot.splitNesting >= COPY_LEVELS) FatalError("split points nested too deep");
  SplitCopy& copy = splitCopies[thread][slot.splitNesting++];

  const u64 copyStart = NowNs();
  CopyNode(*sp, copy);
  AddTime(threadTimes[thread].copyNs, NowNs() - copyStart);
  cPosition& position = copy.position;
  SearchStackEntry* stack = copy.stack.entries;
  const int ply = sp->ply;
  const i32 beta = sp->beta;
  const Colour side = static_cast<Colour>(position.sideToMove);

  bool handedOver = thread == sp->master || slot.joinedLate;
  while (sp->alpha.load(std::memory_order_relaxed) < beta && !ThreadStopped(thread)) {
    i32 n;
    const MoveCode move = TakeMove(*sp, n);
    if (!handedOver) {
      RecordHandover(thread, sp->splitNs);
      handedOver = true;
    }
    if (move == 0) break;

    const i32 score = SearchSplitMove(*sp, position, stack, move, n, sp->alpha.load(std::memory_order_relaxed), thread);
    if (ThreadStopped(thread)) break;

    CountedLockGuard guard(sp->lock, thread);
    if (score > sp->bestScore && !ThreadStopped(thread)) {
      sp->bestScore = score;
      if (score > sp->alpha.load(std::memory_order_relaxed)) {
        sp->alpha.store(score, std::memory_order_relaxed);
        UpdateSplitPv(sp->masterStack, stack, ply);
        if (score >= beta) {
          UpdateKillersHistory(sp->masterStack, ply, move, side, sp->depth, score);
          sp->stop.store(true, std::memory_order_seq_cst);
          RaiseStopHints();
          CloseToJoiners(*sp);
        }
      }
    }
  }

  CountedLockGuard guard(sp->lock, thread);
  // Left because of a stop that is not this split point's own cut-off: the
  // moves are not all searched, so the node has no result.
  if (ThreadStopped(thread) && !sp->stop.load(std::memory_order_relaxed))
    sp->aborted.store(true, std::memory_order_relaxed);
  sp->slaves[thread].store(false, std::memory_order_relaxed);
  slot.activeSplit = outer;
  --slot.splitNesting;
  // The last touch of the record: once the owner sees 0 it may reuse it.
  sp->workers.fetch_sub(1, std::memory_order_acq_rel);
}

SplitPoint* JoinSplitPoint(int thread) {
  // Not its own split points: it already works for those, or waits at them.
  ThreadSlot& slot = threadSlots[thread];
  const u64 open = openSplitPoints.load(std::memory_order_relaxed) & ~(u64{0xFF} << (thread * MAX_SPLIT_LEVELS));
  // What made a split point unfit to join stays so while it is open: the
  // same open set is not looked at again, so idle threads do not keep
  // taking the split lock that splitting threads need.
  if (open == 0 || open == slot.refusedOpen) return nullptr;
  CountedLockGuard guard(splitLock, thread);
  // A split may have taken it meanwhile: that work comes first.
  if (!slot.idle.load(std::memory_order_relaxed) || slot.workAssigned.load(std::memory_order_relaxed)) return nullptr;
  const int cpus = ActiveThreads();
  const int levels = splitPointCount[thread].load(std::memory_order_relaxed);
  const SplitPoint* waitingAt = levels ? &splitPoints[thread * MAX_SPLIT_LEVELS + levels - 1] : nullptr;
  SplitPoint* best = nullptr;
  for (u64 bits = open; bits; bits &= bits - 1) {
    const int index = std::countr_zero(bits);
    const int master = index / MAX_SPLIT_LEVELS;
    if (master >= cpus || index % MAX_SPLIT_LEVELS >= splitPointCount[master].load(std::memory_order_relaxed)) continue;
    SplitPoint& sp = splitPoints[index];
    if (sp.workers.load(std::memory_order_relaxed) == 0 || sp.stop.load(std::memory_order_relaxed) ||
        sp.alpha.load(std::memory_order_relaxed) >= sp.beta || StoppedAbove(sp))
      continue;
    // A waiting owner helps only inside the work of its own helpers, so
    // that it is free again when they are done.
    if (waitingAt && !NestedIn(&sp, waitingAt)) continue;
    if (!best || sp.depth > best->depth) best = &sp;
  }
  if (!best) {
    slot.refusedOpen = open;
    return nullptr;
  }
  // Only while someone still works there: at 0 its owner may be closing it.
  int workers = best->workers.load(std::memory_order_relaxed);
  do {
    if (workers == 0) return nullptr;
  } while (!best->workers.compare_exchange_weak(workers, workers + 1, std::memory_order_acq_rel));
  best->slaves[thread].store(true, std::memory_order_relaxed);
  MarkIdle(thread, false);
  return best;
}
