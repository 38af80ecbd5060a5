// A lock for the short critical sections shared by the search threads (a
// move taken at a split point, a split opened or closed, one output line),
// and its scope guard. Waiters spin on the CPU's pause hint and then give
// their time slice away, so a holder that was preempted runs again: a
// sleeping lock would add a wake-up to every contended hand-over.
#pragma once
#include <atomic>

#include "platform/spin_wait.h"

class Lock {
 public:
  void Acquire() {
    while (held_.exchange(true, std::memory_order_acquire)) {
      SpinWait spin;
      while (held_.load(std::memory_order_relaxed)) spin.Pause();
    }
  }
  bool TryAcquire() { return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire); }
  void Release() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

class LockGuard {
 public:
  explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~LockGuard() { lock_.Release(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lock& lock_;
};
