// Eight threads probing at once through a cache far smaller than the tables,
// plain and compressed files mixed: every result must be the solver's. Run
// under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "common/effort.h"
#include "tablebases/block_cache.h"
#include "tablebases/support/three_man_tables.h"

namespace {

using tbtest::Extra;

constexpr int PROBES_PER_THREAD = UnlessSanitized(8000, 1000);

struct Sample {
  cPosition position;
  i32 score;
};

TEST(ThreadsProbeStress, EightThreadsThroughASmallCache) {
  // kqk plain, krk and kpk compressed.
  TempDir dir;
  for (const auto& [name, bytes] : tbtest::Solved().files) {
    // A name starting with "kqk" is written as it is; every other table is compressed and gets the
    // ".emd" suffix, so both reading paths are probed.
    if (name.rfind("kqk", 0) == 0) WriteFileBytes(dir.File(name), bytes);
    else WriteFileBytes(dir.File(name + ".emd"), tbtest::WriteCompressed(bytes).bytes);
  }
  ASSERT_EQ(theNalimov.SetPathAndCache(dir.path().c_str(), 1), 3);
  std::vector<u8> memory(12 * CACHE_ENTRY_BYTES);   // 12 blocks for the tables' 40
  InitBlockCache(memory.data(), memory.size());

  std::mt19937 random(42);
  std::vector<Sample> samples;
  const Extra extras[] = {Extra::Queen, Extra::Rook, Extra::Pawn};
  // Illegal positions are drawn again, so the loop stops only at 3000 legal samples; the fixed
  // seed makes the set repeatable.
  while (samples.size() < 3000) {
    const Extra extra = extras[random() % 3];
    const int wk = static_cast<int>(random() % 64), bk = static_cast<int>(random() % 64), x = static_cast<int>(random() % 64);
    const Colour stm = static_cast<Colour>(random() % 2);
    const tbtest::ThreeManTable& table = tbtest::Solved().Table(extra);
    if (!table.Legal(wk, bk, x, stm)) continue;
    // The expected score comes from the unflipped table, so the flipped form of a position must
    // probe to the same score.
    const bool flipped = random() % 2;
    samples.push_back({tbtest::ThreeManPosition(extra, wk, bk, x, stm, flipped),
                       tbtest::ExpectedScore(table.Value(wk, bk, x, stm), stm, 2)});
  }

  // Resetting here keeps the counters to the threaded probes alone.
  theNalimov.ResetCounters();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Captures by reference share samples and wrong; t is captured by value because the loop
    // variable changes.
    threads.emplace_back([&, t] {
      // Seeding with the thread index gives each thread its own repeatable sequence.
      std::mt19937 own(static_cast<u32>(t));
      for (int i = 0; i < PROBES_PER_THREAD; ++i) {
        const Sample& sample = samples[own() % samples.size()];
        i32 score = 0;
        if (!theNalimov.Probe(sample.position, score, 2) || score != sample.score) wrong.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // Every probe must count as a hit, for example 8 × 8000 = 64000.
  EXPECT_EQ(theNalimov.hitCount.load(), u64{8} * PROBES_PER_THREAD);
  EXPECT_EQ(theNalimov.probeCount.load(), u64{8} * PROBES_PER_THREAD);
  theNalimov.SetPathAndCache("", 1);
}

}  // namespace
