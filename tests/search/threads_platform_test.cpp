// The platform pieces the threads stand on: the auto-reset event is latched
// and coalescing, threads get their index by value, and spin waits let more
// threads than cores make progress.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/spin_wait.h"
#include "platform/thread.h"

namespace {

TEST(ThreadsPlatform, EventSetBeforeTheWaitIsNotLostAndTwoSetsCountAsOne) {
  AutoResetEvent event;
  event.Set();
  event.Set();
  event.Wait();                          // returns at once: the signal was kept
  EXPECT_FALSE(event.WaitFor(10));       // the second Set added nothing
  std::thread setter([&] { event.Set(); });
  event.Wait();                          // a Set from another thread wakes it
  setter.join();
  EXPECT_FALSE(event.WaitFor(0));        // and was consumed
}

std::atomic<int> seen[8];

void RecordIndex(int index) { seen[index].fetch_add(1); }

TEST(ThreadsPlatform, ThreadsGetTheirIndexByValue) {
  for (std::atomic<int>& count : seen) count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) threads.push_back(StartThread(RecordIndex, t));   // t changes at once
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(seen[t].load(), 1) << t;
}

// Eight threads pass a token round a ring, each spinning until it is its
// turn: this finishes only if the spinning ones let the holder run.
TEST(ThreadsPlatform, SpinningThreadsLetTheOthersRun) {
  constexpr int THREADS = 8, ROUNDS = 200;
  std::atomic<int> turn{0};
  std::vector<std::thread> ring;
  for (int t = 0; t < THREADS; ++t) {
    ring.emplace_back([&turn, t] {
      for (int round = 0; round < ROUNDS; ++round) {
        SpinWait spin;
        while (turn.load(std::memory_order_acquire) != round * THREADS + t) spin.Pause();
        turn.store(round * THREADS + t + 1, std::memory_order_release);
      }
    });
  }
  for (std::thread& thread : ring) thread.join();
  EXPECT_EQ(turn.load(), THREADS * ROUNDS);
}

}  // namespace
