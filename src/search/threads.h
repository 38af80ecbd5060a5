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

// One bit per thread whose slot is idle, set and cleared with the flag: the
// split test at every deep node reads this one word instead of the slots,
// whose lines change at every split. A hint only: the flags decide.
extern std::atomic<u32> idleThreadBits;
// Sets the slot's idle flag and its bit.
void MarkIdle(int thread, bool idle);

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

// A word per thread, in a line of its own, raised whenever a stop may
// concern the thread's current work: by every cut-off at a split point, every
// stop of a thread, and by the thread itself when it enters a split point.
// The thread lowers it when its walk up the split chain finds nothing, so
// the check at every node reads one word of its own instead of the chain
// (whose records and slots other threads write at every split).
struct alignas(64) StopHint {
  std::atomic<bool> raised{true};
};
extern StopHint stopHints[MAX_THREADS];
// Raises every thread's hint: after a cut-off flag or a thread's stop flag
// was set (after it, so that a walk that misses the flag is followed by a
// raise).
void RaiseStopHints();
// The full test behind ThreadStopped: the search is stopped, the thread
// is, or a split point it works under (at any depth of nesting) was cut off
// or belongs to a stopped thread.
bool WorkStopped(int thread);
// Lowers the thread's hint, then walks; raises it again when stopped.
bool WalkStopHint(int thread);

// Whether the thread must abandon its current work.
inline bool ThreadStopped(int thread) {
  if (currentSearchState.load(std::memory_order_relaxed) == SEARCH_STOP) return true;
  return stopHints[thread].raised.load(std::memory_order_relaxed) && WalkStopHint(thread);
}
