// The transposition table when the memory asked for cannot be had, as with
// Hash 1024 in a 32-bit address space: the largest table that fits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/effort.h"
#include "search/hash.h"

namespace {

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
