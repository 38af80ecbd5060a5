// The transposition table when the memory asked for cannot be had, as with
// Hash 1024 in a 32-bit address space: the largest table that fits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/effort.h"
#include "platform/zeroed_memory.h"
#include "search/hash.h"

namespace {

// Memory that runs out above a budget, as an address space does.
struct Budget {
  static inline std::size_t limit = 0;
  static inline std::size_t held = 0;
  static void* Allocate(std::size_t bytes) {
    if (held + bytes > limit) return nullptr;
    void* memory = AllocateZeroed(bytes);
    if (memory) held += bytes;
    return memory;
  }
  static void Free(void* memory, std::size_t bytes) {
    if (!memory) return;
    FreeZeroed(memory, bytes);
    held -= bytes;
  }
};

// Budget in MB, the size first asked for, then the size asked next: the
// table that size gets.
struct BudgetCase {
  u64 budgetMb;
  u32 firstMb, nextMb, gotMb;
};

class HashBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(HashBudget, TheSizeAskedForIsTriedAgainOnceTheOldTableIsGone) {
  const BudgetCase c = GetParam();
  Budget::limit = c.budgetMb << 20;
  Budget::held = 0;
  {
    cHash table;
    table.UseMemory({Budget::Allocate, Budget::Free});
    ASSERT_TRUE(table.Resize(c.firstMb));
    EXPECT_EQ(table.Resize(c.nextMb), c.gotMb == c.nextMb);
    EXPECT_EQ(table.BucketCount(), c.gotMb == 0 ? 0u : cHash::BucketCountFor(c.gotMb));
    EXPECT_EQ(Budget::held, std::size_t{table.BucketCount()} * sizeof(HashBucket));
  }
  EXPECT_EQ(Budget::held, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HashBudget,
                         ::testing::Values(BudgetCase{70, 16, 64, 64},    // fits alone, not beside the old table
                                           BudgetCase{120, 16, 64, 64},   // fits beside it
                                           BudgetCase{40, 16, 64, 32},    // only half fits
                                           BudgetCase{20, 16, 64, 16},
                                           BudgetCase{40, 16, 4, 4}));

// Runs body in a child whose address space is capped at limitMb; the
// child's exit status (0 when every check held).
template <typename Body>
int InCappedChild(u64 limitMb, Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    rlimit limit{limitMb << 20, limitMb << 20};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(HashMemory, TooLargeASizeGivesTheLargestTableThatFits) {
  if (SANITIZED_BUILD) GTEST_SKIP() << "the sanitizers reserve more address space than the cap";
  const int status = InCappedChild(400, [] {
    cHash table;
    if (!table.Resize(128)) return 1;
    if (table.Resize(1024)) return 2;   // not the size asked for
    const u32 got = table.BucketCount();
    // 256 MB fits once the old table is gone; 512 MB does not.
    if (got != cHash::BucketCountFor(256)) return 3;
    cPosition position{};
    position.key = 0x123456789ull;
    table.Store(position, 7, 60, 0, BOUND_EXACT, false);
    // The same size asked for again keeps the table and what it holds.
    if (table.Resize(1024) || table.BucketCount() != got) return 4;
    i32 alpha = -30001, beta = 30001;
    MoveCode move;
    bool mate, nullAllowed;
    if (!table.Probe(position, alpha, beta, 60, move, mate, nullAllowed)) return 5;
    if (!table.Resize(4) || table.BucketCount() != cHash::BucketCountFor(4)) return 6;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
