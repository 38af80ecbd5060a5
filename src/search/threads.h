// The search's hook into the worker threads: thread slots, the split test
// and the start-up/shutdown of the workers.
#pragma once
#include <atomic>

#include "board/position.h"
#include "search/search_globals.h"
#include "search/search_stack.h"

struct SplitPoint;

struct alignas(64) ThreadSlot {
  std::atomic<SplitPoint*> assignedSplit{nullptr};
  std::atomic<bool> stop{false};        // abandon the current work (a cut-off elsewhere, or quit)
  std::atomic<bool> running{false};
  std::atomic<bool> idle{false};
  std::atomic<bool> workAssigned{false};
  std::atomic<bool> currLineRequested{false};
};
extern ThreadSlot threadSlots[MAX_THREADS];

// Pawn tables for every thread, locks, events and the workers.
void InitThreads();
// Ends every worker; returns when all have left their loops.
void StopThreads();
// Wakes workers 1..7 at a search start (when Max CPUs is above 1).
void WakeWorkerThreads();
// Whether some other thread may help `thread` at a split point.
bool IdleWorkerExists(int thread);
// Shares the remaining moves of a node; true when the node was finished by
// the split point (alpha, beta, bestScore and the node's variation updated).
bool Split(cPosition& position, SearchStackEntry* stack, int ply, i32* alpha, i32* beta, bool pvNode, i32* bestScore,
           i32 depth, i32* movesSearched, MoveEntry* nextMove, MoveEntry* endMove, int thread);

inline bool ThreadStopped(int thread) {
  return currentSearchState.load(std::memory_order_relaxed) == SEARCH_STOP ||
         threadSlots[thread].stop.load(std::memory_order_relaxed);
}
