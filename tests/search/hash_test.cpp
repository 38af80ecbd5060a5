// The transposition table: sizing, probe and store, replacement by age and
// depth, score saturation, clearing and the fill estimate.
#include <gtest/gtest.h>

#include "search/hash.h"

namespace {

constexpr i32 LOW = -30001, HIGH = 30001;

class HashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.Resize(4);
    table.Clear();
    table.NewSearch();
  }
  // Positions that share one bucket: equal low bits, different keys.
  cPosition& At(u64 key) {
    position.key = key;
    return position;
  }
  static u64 SameBucket(int n) { return 0x1234ull + (static_cast<u64>(n + 1) << 40); }

  bool Probe(u64 key, i32& alpha, i32& beta, i32 depth, MoveCode& move, bool& mate, bool& nullAllowed) {
    return table.Probe(At(key), alpha, beta, depth, move, mate, nullAllowed);
  }
  bool Present(u64 key) {
    i32 a = LOW, b = HIGH;
    MoveCode m;
    bool mate, null = true;
    return Probe(key, a, b, 0, m, mate, null);
  }

  cHash table;
  cPosition position{};
};

TEST(HashSize, BucketCountsPerMegabyte) {
  const struct {
    u32 megabytes, buckets;
  } cases[] = {{0, 512},     {4, 65536},     {32, 524288},     {64, 1048576}, {100, 1048576},
               {1000, 8388608}, {1024, 16777216}, {4096, 67108864}};
  for (auto c : cases) EXPECT_EQ(cHash::BucketCountFor(c.megabytes), c.buckets) << c.megabytes;
}

TEST_F(HashTest, StoreAndProbeBoundsTable) {
  const MoveCode move = MakeMoveCode(0x14, 0x34, PAWN);   // full code; the table keeps 17 bits
  struct Case {
    u32 bound;
    i32 stored, storedDepth;
    i32 alpha, beta, depth;
    i32 wantAlpha, wantBeta;
    bool wantNull;
  };
  const Case cases[] = {
      {BOUND_EXACT, 50, 120, -100, 100, 120, 50, 50, false},    // exact: always a cut-off
      {BOUND_EXACT, 500, 120, -100, 100, 60, 500, 100, true},   // exact above beta: alpha raised past beta
      {BOUND_LOWER, 200, 120, -100, 100, 120, 200, 100, true},  // lower bound >= beta: cut-off
      {BOUND_LOWER, 50, 120, -100, 100, 120, 50, 100, true},    // raises alpha only
      {BOUND_LOWER, -300, 120, -100, 100, 120, -100, 100, true},
      {BOUND_UPPER, -200, 120, -100, 100, 120, -100, -200, false},  // upper <= alpha: cut-off
      {BOUND_UPPER, 50, 120, -100, 100, 120, -100, 50, false},
      {BOUND_UPPER, 300, 120, -100, 100, 120, -100, 100, true},     // above beta: nothing
      // Too shallow: bounds untouched, the null move still forbidden by an upper bound below beta.
      {BOUND_UPPER, -200, 60, -100, 100, 120, -100, 100, false},
      {BOUND_EXACT, 50, 60, -100, 100, 120, -100, 100, false},
  };
  u64 key = 0x9876543210ull;
  for (const Case& c : cases) {
    key += 0x100000000ull;
    table.Store(At(key), c.stored, c.storedDepth, move, c.bound, true);
    i32 alpha = c.alpha, beta = c.beta;
    MoveCode got = 0;
    bool mate = false, nullAllowed = true;
    ASSERT_TRUE(Probe(key, alpha, beta, c.depth, got, mate, nullAllowed));
    EXPECT_EQ(alpha, c.wantAlpha) << c.bound << " " << c.stored;
    EXPECT_EQ(beta, c.wantBeta) << c.bound << " " << c.stored;
    EXPECT_EQ(nullAllowed, c.wantNull) << c.bound << " " << c.stored;
    EXPECT_EQ(got, move & HASH_MOVE_MASK);
    EXPECT_TRUE(mate);
  }
}

TEST_F(HashTest, MissLeavesEverythingAndClearsOutputs) {
  i32 alpha = -5, beta = 5;
  MoveCode move = 77;
  bool mate = true, nullAllowed = true;
  EXPECT_FALSE(Probe(42, alpha, beta, 0, move, mate, nullAllowed));
  EXPECT_EQ(alpha, -5);
  EXPECT_EQ(beta, 5);
  EXPECT_EQ(move, 0u);
  EXPECT_FALSE(mate);
  EXPECT_TRUE(nullAllowed);
}

TEST_F(HashTest, SameKeyOverwritesInPlaceAndKeepsTheMoveWhenNoneGiven) {
  const MoveCode move = MakeMoveCode(0x01, 0x22, KNIGHT);
  table.Store(At(7), 100, 600, move, BOUND_LOWER, false);
  table.Store(At(7), -20, 60, MOVE_NONE, BOUND_UPPER, false);   // shallower, no move
  HashRecord bucket[4];
  table.ReadBucket(7, bucket);
  EXPECT_EQ(bucket[0].key, 7u);
  EXPECT_EQ(bucket[0].score, -20);
  EXPECT_EQ(bucket[0].depth, 60);
  EXPECT_EQ(bucket[0].bound, BOUND_UPPER);
  EXPECT_EQ(bucket[0].move, move & HASH_MOVE_MASK);
  EXPECT_EQ(bucket[1].key, 0u);
  EXPECT_EQ(table.StoreCount(), 1u);   // an overwrite is not a new store
}

TEST_F(HashTest, ReplacementPrefersOldEntriesThenTheShallowest) {
  // Four entries of this search: the fifth position replaces the shallowest
  // (the earlier slot on a tie).
  const i32 depths[] = {300, 120, 240, 120};
  for (int i = 0; i < 4; ++i) table.Store(At(SameBucket(i)), 0, depths[i], 0, BOUND_EXACT, false);
  table.Store(At(SameBucket(4)), 0, 600, 0, BOUND_EXACT, false);
  EXPECT_FALSE(Present(SameBucket(1)));
  EXPECT_TRUE(Present(SameBucket(3)));
  EXPECT_TRUE(Present(SameBucket(4)));

  // After a new search starts, an old entry goes first whatever its depth.
  table.NewSearch();
  table.Store(At(SameBucket(0)), 0, 60, 0, BOUND_EXACT, false);   // refreshes entry 0 to the new age
  table.Store(At(SameBucket(5)), 0, 60, 0, BOUND_EXACT, false);
  EXPECT_TRUE(Present(SameBucket(0)));
  EXPECT_TRUE(Present(SameBucket(4)) && Present(SameBucket(2)) && Present(SameBucket(5)));
  HashRecord bucket[4];
  table.ReadBucket(SameBucket(0), bucket);
  int current = 0;
  for (const HashRecord& r : bucket) current += r.age == table.Age();
  EXPECT_EQ(current, 2);
  // Among the old ones the shallowest went: entry 3 (120) before 2 (240) and 4 (600).
  EXPECT_FALSE(Present(SameBucket(3)));
}

TEST_F(HashTest, ScoresAndDepthsSaturateAndMateScoresComeBackUnchanged) {
  table.Store(At(1), 29999, 60, 0, BOUND_EXACT, false);
  table.Store(At(2), -29998, 60, 0, BOUND_EXACT, false);
  table.Store(At(3), 100000, 40000, 0, BOUND_EXACT, false);
  table.Store(At(4), -100000, -40000, 0, BOUND_EXACT, false);
  HashRecord r[4];
  table.ReadBucket(1, r);
  EXPECT_EQ(r[0].score, 29999);
  table.ReadBucket(2, r);
  EXPECT_EQ(r[0].score, -29998);
  table.ReadBucket(3, r);
  EXPECT_EQ(r[0].score, 32767);
  EXPECT_EQ(r[0].depth, 32767);
  table.ReadBucket(4, r);
  EXPECT_EQ(r[0].score, -32768);
  EXPECT_EQ(r[0].depth, -32768);
}

TEST_F(HashTest, ResizeKeepsOrEmptiesAndClearEmpties) {
  table.Store(At(99), 5, 60, 0, BOUND_EXACT, false);
  ASSERT_TRUE(table.Resize(5));   // same bucket count as 4 MB
  EXPECT_TRUE(Present(99));
  ASSERT_TRUE(table.Resize(8));
  EXPECT_EQ(table.BucketCount(), 131072u);
  EXPECT_FALSE(Present(99));
  table.Store(At(99), 5, 60, 0, BOUND_EXACT, false);
  table.Clear();
  EXPECT_FALSE(Present(99));
  EXPECT_EQ(table.StoreCount(), 0u);
}

TEST_F(HashTest, FullnessGrowsFromZero) {
  EXPECT_EQ(table.HashFull(), 0u);
  const u32 slots = 4 * table.BucketCount();
  for (u32 i = 0; i < slots / 2; ++i) table.Store(At(0x100000000ull * (i + 1) + i * 7919u), 0, 60, 0, BOUND_EXACT, false);
  // 1 - e^-0.5 of the slots for n/2 stores at random.
  EXPECT_NEAR(table.HashFull(), 393, 1);
  table.NewSearch();
  EXPECT_EQ(table.HashFull(), 0u);
}

TEST_F(HashTest, EmptyTableIsHarmless) {
  cHash empty;
  i32 alpha = 0, beta = 1;
  MoveCode move;
  bool mate, nullAllowed = true;
  empty.Store(At(5), 1, 1, 0, BOUND_EXACT, false);
  EXPECT_FALSE(empty.Probe(At(5), alpha, beta, 0, move, mate, nullAllowed));
  EXPECT_EQ(empty.HashFull(), 0u);
}

}  // namespace
