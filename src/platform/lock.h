// A blocking lock for short critical sections shared by the search threads,
// and its scope guard.
#pragma once
#include <mutex>

class Lock {
 public:
  void Acquire() { mutex_.lock(); }
  bool TryAcquire() { return mutex_.try_lock(); }
  void Release() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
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
