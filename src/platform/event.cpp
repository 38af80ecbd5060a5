/*
 * Implements the auto-reset event as a mutex-guarded flag and a condition variable; a successful
 * wait lowers the flag again.
 */
#include "platform/event.h"

#include <chrono>

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    signalled_ = true;
  }
  // Notified after the lock is released, so the woken waiter does not block on the mutex at once.
  signal_.notify_one();
}

void AutoResetEvent::Wait() {
  std::unique_lock<std::mutex> guard(mutex_);
  signal_.wait(guard, [this] { return signalled_; });
  signalled_ = false;
}

bool AutoResetEvent::WaitFor(int milliseconds) {
  std::unique_lock<std::mutex> guard(mutex_);
  if (!signal_.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return signalled_; })) return false;
  signalled_ = false;
  return true;
}
