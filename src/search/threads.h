// Worker threads and split points: up to eight threads share the nodes of
// one search. Thread 0 is the command thread, 1..7 are workers started once.
#pragma once
#include <atomic>

#include "board/position.h"
#include "platform/lock.h"
#include "search/search_globals.h"
#include "search/search_stack.h"
#include "search/split_point.h"

struct alignas(64) ThreadSlot {
  std::atomic<SplitPoint*> assignedSplit{nullptr};
  std::atomic<bool> stop{false};        // abandon all work (quit); also stops the helpers of its split points
  std::atomic<bool> running{false};     // a worker inside its loop
  std::atomic<bool> idle{false};        // may be given work
  std::atomic<bool> workAssigned{false};
  std::atomic<bool> sleeping{false};    // a worker on its event (or about to wait there)
  // The split point whose moves the thread is searching now (none outside
  // split points); read and written by the thread itself only.
  SplitPoint* activeSplit = nullptr;
  // The thread joined its current split point after the split (own thread only).
  bool joinedLate = false;
  // Split points the thread works at now, nested in its own call chain
  // (own thread only): the level of its copy of the node.
  int splitNesting = 0;
  // The open split points it last found none to join among (own thread only).
  u64 refusedOpen = 0;
};
extern ThreadSlot threadSlots[MAX_THREADS];

extern SplitPoint splitPoints[SPLIT_POINT_COUNT];   // index thread x 8 + level
extern std::atomic<int> splitPointCount[MAX_THREADS];
extern Lock splitLock;    // creating, joining and taking down split points
extern Lock outputLock;   // the periodic info output

// Pawn tables for every thread, then the workers (asleep until a search).
// Starts the workers again after StopThreads.
void InitThreads();
// Ends every worker; returns when all have left their loops.
void StopThreads();
// At a search start: takes Max CPUs for this search and wakes the workers
// below it.
void WakeWorkerThreads();
// Threads taking part in the current search (Max CPUs as the threads read it).
int ActiveThreads();

// Wakes a worker that sleeps on its event, after work was handed to it
// (a worker that spins sees the work by itself).
void WakeThread(int thread);

void WorkerThreadMain(int index);
// The work loop: a worker's own loop (waitFor null) or an owner waiting at
// its split point, helping meanwhile; returns when waitFor has no workers.
void ThreadLoop(int thread, SplitPoint* waitFor);

// Whether the thread must abandon its current work: the search is stopped,
// or a split point it works under (at any depth of nesting) was cut off or
// belongs to a stopped thread.
inline bool ThreadStopped(int thread) {
  if (currentSearchState.load(std::memory_order_relaxed) == SEARCH_STOP) return true;
  const ThreadSlot& slot = threadSlots[thread];
  if (slot.stop.load(std::memory_order_relaxed)) return true;
  for (const SplitPoint* sp = slot.activeSplit; sp; sp = sp->parent)
    if (sp->stop.load(std::memory_order_relaxed) || threadSlots[sp->master].stop.load(std::memory_order_relaxed))
      return true;
  return false;
}
