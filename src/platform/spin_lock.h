// Busy-waiting lock for sections of a few pointer moves (the tablebase block
// cache). The lock word is 0 when free and 1 when held. Waiting threads pause
// the core and then give up their time slice, so a holder that was preempted
// gets to run again.
#pragma once
#include <atomic>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORNA_CPU_PAUSE() _mm_pause()
#elif defined(__aarch64__)
#define VORNA_CPU_PAUSE() asm volatile("yield")
#else
#define VORNA_CPU_PAUSE() ((void)0)
#endif

inline void SpinAcquire(std::atomic<int>& word) {
  while (word.exchange(1, std::memory_order_acquire) != 0) {
    for (int spin = 0; spin < 64 && word.load(std::memory_order_relaxed) != 0; ++spin) VORNA_CPU_PAUSE();
    if (word.load(std::memory_order_relaxed) != 0) std::this_thread::yield();
  }
}

inline void SpinRelease(std::atomic<int>& word) { word.store(0, std::memory_order_release); }

class SpinLock {
 public:
  void Lock() { SpinAcquire(word_); }
  void Unlock() { SpinRelease(word_); }
  // Only while no thread can hold it (between searches).
  void Reset() { word_.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<int> word_{0};
};

// Scope guard for a lock word.
class SpinGuard {
 public:
  explicit SpinGuard(std::atomic<int>& word) : word_(word) { SpinAcquire(word_); }
  ~SpinGuard() { SpinRelease(word_); }
  SpinGuard(const SpinGuard&) = delete;
  SpinGuard& operator=(const SpinGuard&) = delete;

 private:
  std::atomic<int>& word_;
};
