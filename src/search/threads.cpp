#include "search/threads.h"

#include <algorithm>
#include <thread>

#include "board/engine_params.h"
#include "eval/pawns.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/spin_wait.h"
#include "platform/thread.h"
#include "search/alphabeta.h"
#include "search/node.h"
#include "search/split.h"
#include "search/thread_times.h"

ThreadSlot threadSlots[MAX_THREADS];
StopHint stopHints[MAX_THREADS];
alignas(64) std::atomic<u32> idleThreadBits{0};
SplitPoint splitPoints[SPLIT_POINT_COUNT];
alignas(64) std::atomic<int> splitPointCount[MAX_THREADS];
// The split lock changes hands at every split and join: in a line of its
// own, so that threads reading the split point counts beside it in their
// split test do not miss on it each time.
alignas(64) Lock splitLock;
alignas(64) Lock outputLock;

namespace {

// The command thread waiting at its split point polls at least this often.
constexpr i64 WAIT_POLL_MS = 5;

// Read by every idle thread on every round of its wait: in a line of its
// own, away from globals the searching threads write.
alignas(64) std::atomic<int> activeThreads{1};
std::atomic<bool> threadsExit{false};
bool workersStarted = false;   // command thread only

// Never destroyed: a worker may still sleep on its event while the process
// ends, and a condition variable must not be destroyed under a waiter.
AutoResetEvent* const threadEvents = new AutoResetEvent[MAX_THREADS];
std::thread* const workerThreads = new std::thread[MAX_THREADS];

bool MustSleep(int thread) {
  return !threadsExit.load(std::memory_order_acquire) &&
         (currentSearchState.load(std::memory_order_acquire) == SEARCH_IDLE ||
          thread >= activeThreads.load(std::memory_order_acquire));
}

// The owner of waitFor leaves its wait only while nobody has picked it as a
// helper: under the split lock it stops being idle, so no split can take it
// afterwards. False when a split has just reserved it: that work comes first.
bool LeaveSplitWait(int thread) {
  CountedLockGuard guard(splitLock, thread);
  ThreadSlot& slot = threadSlots[thread];
  if (!slot.idle.load(std::memory_order_relaxed)) return false;
  MarkIdle(thread, false);
  return true;
}

// The command thread has no node of its own while it waits: it polls on
// the nodes of the others, and on the clock. It sums the node counters at
// most every NODE_LOOK_NS: each sum takes the counters' lines away from the
// threads that count a node into them at every node.
class WaitPoller {
 public:
  void Poll() {
    const u64 nowNs = NowNs();
    if (started_ && nowNs - lookNs_ < NODE_LOOK_NS) return;
    lookNs_ = nowNs;
    const u64 nodes = NodeCount();
    const i64 now = ClockMs();
    if (!started_) {
      started_ = true;
      nodes_ = nodes;
      time_ = now;
      return;
    }
    if (nodes - nodes_ < searchLimits.pollInterval && now - time_ < WAIT_POLL_MS) return;
    CommandThreadPoll();
    nodes_ = nodes;
    time_ = now;
  }

 private:
  static constexpr u64 NODE_LOOK_NS = 100000;
  bool started_ = false;
  u64 lookNs_ = 0;
  u64 nodes_ = 0;
  i64 time_ = 0;
};

}  // namespace

// The bit is set before the flag and cleared after it: a split that saw the
// flag up and takes the thread clears the bit after the thread set it, so
// no bit stays up for a busy thread (each would send every split test of
// the others to the split lock).
void MarkIdle(int thread, bool idle) {
  const u32 bit = u32{1} << thread;
  std::atomic<bool>& flag = threadSlots[thread].idle;
  if (idle) {
    idleThreadBits.fetch_or(bit, std::memory_order_relaxed);
    flag.store(true, std::memory_order_release);
  } else {
    flag.store(false, std::memory_order_relaxed);
    idleThreadBits.fetch_and(~bit, std::memory_order_relaxed);
  }
}

void RaiseStopHints() {
  for (StopHint& hint : stopHints) hint.raised.store(true, std::memory_order_seq_cst);
}

// Sequentially consistent loads: a flag set after them is followed by a
// raise that lands after the hint was lowered.
bool WorkStopped(int thread) {
  if (currentSearchState.load(std::memory_order_seq_cst) == SEARCH_STOP) return true;
  const ThreadSlot& slot = threadSlots[thread];
  if (slot.stop.load(std::memory_order_seq_cst)) return true;
  for (const SplitPoint* sp = slot.activeSplit; sp; sp = sp->parent)
    if (sp->stop.load(std::memory_order_seq_cst) || threadSlots[sp->master].stop.load(std::memory_order_seq_cst))
      return true;
  return false;
}

bool WalkStopHint(int thread) {
  std::atomic<bool>& raised = stopHints[thread].raised;
  raised.store(false, std::memory_order_seq_cst);
  if (!WorkStopped(thread)) return false;
  raised.store(true, std::memory_order_relaxed);
  return true;
}

int ActiveThreads() { return activeThreads.load(std::memory_order_relaxed); }

void InitThreads() {
  if (workersStarted) return;
  threadsExit.store(false, std::memory_order_relaxed);
  for (int t = 0; t < MAX_THREADS; ++t) splitPointCount[t].store(0, std::memory_order_relaxed);
  for (int t = 1; t < MAX_THREADS; ++t) {
    ThreadSlot& slot = threadSlots[t];
    slot.stop.store(false, std::memory_order_relaxed);
    slot.workAssigned.store(false, std::memory_order_relaxed);
    MarkIdle(t, true);
    slot.running.store(false, std::memory_order_relaxed);
  }
  for (int t = 1; t < MAX_THREADS; ++t) {
    workerThreads[t] = StartThread(WorkerThreadMain, t);
    SpinWait spin;
    while (!threadSlots[t].running.load(std::memory_order_acquire)) spin.Pause();
  }
  workersStarted = true;
}

void StopThreads() {
  if (!workersStarted) return;
  activeThreads.store(MAX_THREADS, std::memory_order_release);
  for (ThreadSlot& slot : threadSlots) slot.stop.store(true, std::memory_order_seq_cst);
  RaiseStopHints();
  threadsExit.store(true, std::memory_order_release);
  for (int t = 1; t < MAX_THREADS; ++t) threadEvents[t].Set();
  for (int t = 1; t < MAX_THREADS; ++t) {
    SpinWait spin;
    while (threadSlots[t].running.load(std::memory_order_acquire)) spin.Pause();
    workerThreads[t].join();
    // Nobody may hand work to a thread that has ended.
    MarkIdle(t, false);
  }
  workersStarted = false;
}

void WakeWorkerThreads() {
  const int cpus = std::clamp(engineParams.maxCpus, 1, MAX_THREADS);
  activeThreads.store(cpus, std::memory_order_release);
  for (int t = 1; t < cpus; ++t) threadEvents[t].Set();
}

void WakeThread(int thread) {
  if (threadSlots[thread].sleeping.load(std::memory_order_seq_cst)) threadEvents[thread].Set();
}

void WorkerThreadMain(int index) {
  ownThreadIndex = index;
  ThreadLoop(index, nullptr);
}

void ThreadLoop(int thread, SplitPoint* waitFor) {
  ThreadSlot& slot = threadSlots[thread];
  const bool worker = waitFor == nullptr;
  if (worker) slot.running.store(true, std::memory_order_release);
  SpinWait spin;
  WaitPoller poller;
  ThreadTimes& times = threadTimes[thread];
  u64 waitStart = worker ? 0 : NowNs();
  // Its own split points, which decide where it may join, change only
  // between waits.
  slot.refusedOpen = 0;
  // Searches at a split point, the time counted as waiting before it (an
  // owner) or helping (a worker), then goes back to idling.
  auto work = [&](SplitPoint* sp) {
    const u64 start = NowNs();
    if (!worker) AddTime(times.waitNs, start - waitStart);
    if (waitStart != 0) RecordIdleStretch(thread, start - waitStart);
    SplitWorker(sp, thread);
    waitStart = NowNs();
    if (worker) AddTime(times.helpNs, waitStart - start);
    MarkIdle(thread, true);
    slot.refusedOpen = 0;
    spin.Reset();
  };

  for (;;) {
    if (worker) {
      // The exit flag counts only here: an owner waiting at its split point
      // has a node to finish.
      if (threadsExit.load(std::memory_order_acquire)) {
        slot.running.store(false, std::memory_order_release);
        return;
      }
      // Between searches, and above Max CPUs, a worker sleeps; during a
      // search it spins, so that it takes up work within microseconds of a
      // split. The flag tells a split that hands it work to wake it.
      if (MustSleep(thread) && !slot.workAssigned.load(std::memory_order_acquire)) {
        // Asleep is not idle in a search: the stretch ends here and a new
        // one starts at the wake-up.
        if (waitStart != 0) RecordIdleStretch(thread, NowNs() - waitStart);
        while (MustSleep(thread) && !slot.workAssigned.load(std::memory_order_acquire)) {
          slot.sleeping.store(true, std::memory_order_seq_cst);
          if (MustSleep(thread) && !slot.workAssigned.load(std::memory_order_seq_cst)) threadEvents[thread].Wait();
          slot.sleeping.store(false, std::memory_order_relaxed);
        }
        waitStart = NowNs();
      }
    }

    if (slot.workAssigned.load(std::memory_order_acquire)) {
      slot.workAssigned.store(false, std::memory_order_relaxed);
      work(slot.assignedSplit.load(std::memory_order_relaxed));
      continue;
    }

    if (!worker) {
      if (waitFor->workers.load(std::memory_order_acquire) == 0 && LeaveSplitWait(thread)) {
        const u64 waited = NowNs() - waitStart;
        AddTime(times.waitNs, waited);
        RecordIdleStretch(thread, waited);
        return;
      }
      if (thread == 0) poller.Poll();
    }

    if (SplitPoint* joined = JoinSplitPoint(thread)) {
      AddTime(times.lateJoins, 1);
      slot.joinedLate = true;
      work(joined);
      slot.joinedLate = false;
      continue;
    }
    spin.Pause();
  }
}
