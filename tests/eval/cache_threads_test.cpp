// Several threads storing and probing one cache slot at once: a hit must
// always return the values stored for that very key, never a mix of two
// stores.
#include <atomic>
#include <thread>
#include <vector>

#include "board/engine_params.h"
#include "common/effort.h"
#include "eval/evaluate.h"
#include "eval_fixture.h"

namespace {

// Values derived from the key, so that any mix of two stores shows.
void ValuesOf(u64 key, i32& score, i32 kingSafety[2], i32 passed[2]) {
  const u32 k = static_cast<u32>(key >> 32);
  score = static_cast<i32>(k % 14000) * 4 - 28000;
  kingSafety[WHITE] = -static_cast<i32>(k % 1300);
  kingSafety[BLACK] = -static_cast<i32>((k >> 8) % 1300);
  passed[WHITE] = static_cast<i32>((k >> 4) % 3000);
  passed[BLACK] = static_cast<i32>((k >> 12) % 3000);
}

TEST(ThreadsEvalCache, TornEntriesReadAsMisses) {
  engineParams.staticEvalCache = 1;
  engineParams.staticEvalCacheSize = 1;
  ResizeEvalCache();
  constexpr int threads = 4;
  constexpr int rounds = ByEffort(400000, 40000);
  std::atomic<int> wrong{0}, hits{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([t, &wrong, &hits] {
      cPosition position{};
      for (int i = 0; i < rounds; ++i) {
        // Every key maps to slot 0x1234: only the upper half differs. A probe
        // asks for the key this thread stored just before, so hits occur
        // however the threads are scheduled.
        const int round = i - i % 2;
        const u64 upper = static_cast<u64>((round * 7 + t) % 64 + 1) * 0x9E3779B1u;
        position.key = (upper << 32) | 0x1234;
        i32 score, kingSafety[2], passed[2];
        if (i % 2 == 0) {
          ValuesOf(position.key, score, kingSafety, passed);
          StoreEvalCache(position, score, kingSafety, passed);
        } else if (ProbeEvalCache(position, score, kingSafety, passed)) {
          i32 s, k[2], p[2];
          ValuesOf(position.key, s, k, p);
          if (s != score || k[0] != kingSafety[0] || k[1] != kingSafety[1] || p[0] != passed[0] || p[1] != passed[1])
            wrong.fetch_add(1, std::memory_order_relaxed);
          hits.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(0, wrong.load());
  EXPECT_GT(hits.load(), 0);
  engineParams.staticEvalCache = 0;
  ResizeEvalCache();
}

}  // namespace
