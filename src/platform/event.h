// Auto-reset event: Set() leaves it signalled until one Wait() consumes it.
// A Set() before the Wait() is not lost, and several Sets before one Wait()
// count as one.
#pragma once
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
 public:
  void Set();
  // Blocks until signalled; clears the signal.
  void Wait();
  // Like Wait, but gives up after the time; true when the signal was taken.
  bool WaitFor(int milliseconds);

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  bool signalled_ = false;
};
