// Time budget and hard limit: the table of the clock rules, the guard that
// keeps both inside the clock, and saturation of absurd values.
#include <gtest/gtest.h>

#include "search/time_manager.h"

namespace {

struct TimeCase {
  u32 time, increment, movestogo;
  bool ponder;
  i64 budget, hardLimit;
};

TEST(TimeControl, BudgetAndHardLimitTable) {
  const TimeCase cases[] = {
      {60000, 0, 0, false, 1500, 7500},        // sudden death
      {60000, 1000, 0, false, 3000, 15000},    // with increment
      {60000, 0, 1, false, 30000, 30000},      // last move before the control
      {400, 0, 1, false, -100, -100},          // almost nothing left: stop at once
      {60000, 0, 40, false, 3000, 6000},       // divisor capped at 20
      {60000, 0, 40, true, 3750, 6000},        // pondering adds a quarter
      {60000, 0, 2, false, 20000, 20000},      // budget held to the hard limit
      {0, 0, 0, false, 0, 0},                  // bare "go"
      // Increment larger than the clock: never plan past what is left.
      {1000, 5000, 0, false, 900, 900},
      // Increment only: the increment arrives after the move.
      {0, 1000, 0, false, 0, 0},
      // Huge clocks saturate at 2^31-1 ms and stay in 64-bit arithmetic.
      {0xFFFFFFFFu, 0, 0, false, 0x7FFFFFFF / 40, 0x7FFFFFFF / 8},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0, false, 0x7FFFFFFFLL - (50 + 0x7FFFFFFF / 20),
       0x7FFFFFFFLL - (50 + 0x7FFFFFFF / 20)},
      {0xFFFFFFFFu, 0, 0xFFFFFFFFu, false, 4, 4},
  };
  for (const TimeCase& c : cases) {
    TimeLimits limits = ComputeTimeLimits(c.time, c.increment, c.movestogo, c.ponder);
    EXPECT_EQ(limits.hardLimit, c.hardLimit) << c.time << " " << c.increment << " " << c.movestogo;
    EXPECT_EQ(limits.budget, c.budget) << c.time << " " << c.increment << " " << c.movestogo;
  }
}

TEST(TimeControl, NeverPastTheClockAndBudgetWithinHardLimit) {
  const u32 times[] = {0, 1, 50, 99, 100, 500, 1000, 3000, 60000, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  const u32 increments[] = {0, 1, 100, 1000, 5000, 100000, 0xFFFFFFFFu};
  const u32 togo[] = {0, 1, 2, 3, 20, 40, 1000, 0xFFFFFFFFu};
  for (u32 t : times)
    for (u32 inc : increments)
      for (u32 m : togo)
        for (bool ponder : {false, true}) {
          TimeLimits limits = ComputeTimeLimits(t, inc, m, ponder);
          const i64 clock = t > 0x7FFFFFFFu ? 0x7FFFFFFF : t;
          EXPECT_LE(limits.hardLimit, clock) << t << " " << inc << " " << m;
          if (clock >= 1000) {
            EXPECT_LE(limits.hardLimit, clock - 50) << t << " " << inc << " " << m;
          }
          EXPECT_LE(limits.budget, limits.hardLimit) << t << " " << inc << " " << m;
        }
}

}  // namespace
