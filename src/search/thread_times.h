// Where the threads' time goes: waits at split points, time spent helping,
// the delay from a split to a helper taking its first move, and lock waits.
// Updated at splits and lock contention only, never per node.
#pragma once
#include <atomic>
#include <chrono>

#include "board/types.h"
#include "platform/lock.h"
#include "search/search_globals.h"

struct alignas(64) ThreadTimes {
  std::atomic<u64> waitNs{0};        // at its own split points with nothing to search
  std::atomic<u64> helpNs{0};        // a worker inside split points taken from its own loop
  std::atomic<u64> handoverNs{0};    // sum over splits: from the split to its first move taken here
  std::atomic<u64> handoverMaxNs{0};
  std::atomic<u64> handovers{0};
  std::atomic<u64> lockWaitNs{0};    // waiting for the split lock or a split point's lock
  std::atomic<u64> lockWaits{0};
  std::atomic<u64> copyNs{0};        // copying split nodes
  std::atomic<u64> lateJoins{0};     // split points joined after the split
  // Idle time (waits at own split points, and a worker's time between two
  // pieces of work in a search) by the length of each idle stretch: below
  // 16 us, below 128 us, below 1 ms, longer. Short stretches are the cost
  // of handing work over; long ones are phases with nothing to split.
  std::atomic<u64> idleByLengthNs[4] = {};
};
extern ThreadTimes threadTimes[MAX_THREADS];

inline u64 NowNs() {
  return static_cast<u64>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Adds to a counter of the own thread (a plain read-modify-write: one writer).
inline void AddTime(std::atomic<u64>& counter, u64 value) {
  counter.store(counter.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
}

void RecordHandover(int thread, u64 splitNs);
// Counts one idle stretch of the thread.
void RecordIdleStretch(int thread, u64 ns);
// Takes the lock, counting the time when it had to wait for it.
inline void AcquireCounted(Lock& lock, int thread) {
  if (lock.TryAcquire()) return;
  const u64 start = NowNs();
  lock.Acquire();
  ThreadTimes& times = threadTimes[thread];
  AddTime(times.lockWaitNs, NowNs() - start);
  AddTime(times.lockWaits, 1);
}

class CountedLockGuard {
 public:
  CountedLockGuard(Lock& lock, int thread) : lock_(lock) { AcquireCounted(lock_, thread); }
  ~CountedLockGuard() { lock_.Release(); }
  CountedLockGuard(const CountedLockGuard&) = delete;
  CountedLockGuard& operator=(const CountedLockGuard&) = delete;

 private:
  Lock& lock_;
};
void ClearThreadTimes();
