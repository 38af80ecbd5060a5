// The positions of the "bench" command, each with the move it should find;
// the benchmarks and tests use them as a fixed sample of middle games and
// endings.
#pragma once

struct BenchPosition {
  const char* fen;
  const char* expected;   // coordinate text in the first rows, SAN after
};

constexpr int BENCH_POSITION_COUNT = 35;
extern const BenchPosition benchPositions[BENCH_POSITION_COUNT];
