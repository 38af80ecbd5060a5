/*
 * Keeps per-thread timing statistics for split points. RecordHandover adds the delay from a split
 * to the thread's first move there, and keeps the largest such delay. RecordIdleStretch adds an
 * idle stretch to one of four length buckets. ClearThreadTimes sets every counter of every thread
 * back to zero.
 */
#include "search/thread_times.h"

ThreadTimes threadTimes[MAX_THREADS];

void RecordHandover(int thread, u64 splitNs) {
  ThreadTimes& times = threadTimes[thread];
  const u64 now = NowNs();
  // A split time later than the clock reading counts as no delay, so the unsigned subtraction
  // cannot wrap.
  const u64 delay = now > splitNs ? now - splitNs : 0;
  AddTime(times.handoverNs, delay);
  AddTime(times.handovers, 1);
  if (delay > times.handoverMaxNs.load(std::memory_order_relaxed))
    times.handoverMaxNs.store(delay, std::memory_order_relaxed);
}

void RecordIdleStretch(int thread, u64 ns) {
  // Buckets are below 16 us, below 128 us, below 1 ms, or longer; 20000 ns goes to bucket 1.
  const int bucket = ns < 16000 ? 0 : ns < 128000 ? 1 : ns < 1000000 ? 2 : 3;
  AddTime(threadTimes[thread].idleByLengthNs[bucket], ns);
}

void ClearThreadTimes() {
  for (ThreadTimes& times : threadTimes) {
    times.waitNs.store(0, std::memory_order_relaxed);
    times.helpNs.store(0, std::memory_order_relaxed);
    times.handoverNs.store(0, std::memory_order_relaxed);
    times.handoverMaxNs.store(0, std::memory_order_relaxed);
    times.handovers.store(0, std::memory_order_relaxed);
    times.lockWaitNs.store(0, std::memory_order_relaxed);
    times.lockWaits.store(0, std::memory_order_relaxed);
    times.copyNs.store(0, std::memory_order_relaxed);
    times.lateJoins.store(0, std::memory_order_relaxed);
    for (std::atomic<u64>& stretch : times.idleByLengthNs) stretch.store(0, std::memory_order_relaxed);
  }
}
