// Busy waiting that stays polite on a crowded machine: a few rounds of the
// CPU's pause hint, then the time slice is given away on every round, so that
// eight threads on two cores still let the working ones run.
#pragma once
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
inline void CpuPause() { _mm_pause(); }
#elif defined(__aarch64__)
inline void CpuPause() { asm volatile("yield"); }
#else
inline void CpuPause() {}
#endif

class SpinWait {
 public:
  static constexpr int PAUSE_ROUNDS = 64;

  // One round of waiting.
  void Pause() {
    if (rounds_ < PAUSE_ROUNDS) {
      for (int i = 0; i < 8; ++i) CpuPause();
    } else {
      std::this_thread::yield();
    }
    if (rounds_ < 0x7FFFFFFF) ++rounds_;
  }
  // Rounds waited since the last Reset.
  int Rounds() const { return rounds_; }
  void Reset() { rounds_ = 0; }

 private:
  int rounds_ = 0;
};
