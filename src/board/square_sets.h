// Sets of squares as 64-bit words (bit ToSquare64(s) for square s) and the
// constant tables of rays and leaper targets, built at compile time. The
// position keeps the occupied squares of each colour in this form, so that
// the first piece along a line is one bit scan instead of a walk.
#pragma once
#include <array>
#include <bit>

#include "board/types.h"

using SquareSet = u64;

constexpr SquareSet SquareBit(Square s) { return SquareSet{1} << ToSquare64(s); }
// The squares of the lowest and the highest bit of a set that is not empty.
inline Square LowestSquare(SquareSet set) { return FromSquare64(std::countr_zero(set)); }
inline Square HighestSquare(SquareSet set) { return FromSquare64(63 - std::countl_zero(set)); }

// The eight line steps, in the order of a queen's and king's white steps.
constexpr int RAY_COUNT = 8;
constexpr i32 rayStep[RAY_COUNT] = {17, 16, 15, 1, -1, -15, -16, -17};
constexpr int RayIndex(int step) {
  for (int r = 0; r < RAY_COUNT; ++r)
    if (rayStep[r] == step) return r;
  return -1;
}
// rayOfStep[step + 17]: RayIndex(step) for the line steps.
inline constexpr auto rayOfStep = [] {
  std::array<i8, 35> table{};
  for (int step = -17; step <= 17; ++step) table[step + 17] = static_cast<i8>(RayIndex(step));
  return table;
}();

namespace square_sets_detail {

constexpr std::array<std::array<SquareSet, 64>, RAY_COUNT> BuildRays() {
  std::array<std::array<SquareSet, 64>, RAY_COUNT> rays{};
  for (int r = 0; r < RAY_COUNT; ++r)
    for (int s64 = 0; s64 < 64; ++s64)
      for (Square t = FromSquare64(s64) + rayStep[r]; OnBoard(t); t += rayStep[r]) rays[r][s64] |= SquareBit(t);
  return rays;
}

template <int N>
constexpr std::array<SquareSet, 64> BuildLeaps(const i32 (&steps)[N]) {
  std::array<SquareSet, 64> sets{};
  for (int s64 = 0; s64 < 64; ++s64)
    for (i32 step : steps)
      if (OnBoard(FromSquare64(s64) + step)) sets[s64] |= SquareBit(FromSquare64(s64) + step);
  return sets;
}

constexpr i32 knightSteps[8] = {33, 31, 18, 14, -14, -18, -31, -33};
constexpr i32 whitePawnCaptureSteps[2] = {15, 17};
constexpr i32 blackPawnCaptureSteps[2] = {-15, -17};

}  // namespace square_sets_detail

// rays[r][s64]: the squares from s (exclusive) to the edge along rayStep[r].
inline constexpr auto rays = square_sets_detail::BuildRays();

namespace square_sets_detail {

template <int... R>
constexpr std::array<SquareSet, 64> BuildLines() {
  std::array<SquareSet, 64> sets{};
  for (int s64 = 0; s64 < 64; ++s64) sets[s64] = (rays[R][s64] | ...);
  return sets;
}

}  // namespace square_sets_detail

// The squares a bishop, a rook and a queen on s would reach on an empty board.
inline constexpr auto diagonalLines = square_sets_detail::BuildLines<0, 2, 5, 7>();
inline constexpr auto straightLines = square_sets_detail::BuildLines<1, 3, 4, 6>();
inline constexpr auto queenLines = square_sets_detail::BuildLines<0, 1, 2, 3, 4, 5, 6, 7>();
inline constexpr auto knightTargets = square_sets_detail::BuildLeaps(square_sets_detail::knightSteps);
inline constexpr auto kingTargets = square_sets_detail::BuildLeaps(rayStep);
// pawnTargets[c][s]: the squares a pawn of colour c on s attacks, indexed
// by the 0x88 square itself (pawns are walked in lists of 0x88 squares).
inline constexpr std::array<std::array<SquareSet, 128>, 2> pawnTargets = [] {
  std::array<std::array<SquareSet, 128>, 2> sets{};
  for (int s64 = 0; s64 < 64; ++s64) {
    sets[0][FromSquare64(s64)] = square_sets_detail::BuildLeaps(square_sets_detail::whitePawnCaptureSteps)[s64];
    sets[1][FromSquare64(s64)] = square_sets_detail::BuildLeaps(square_sets_detail::blackPawnCaptureSteps)[s64];
  }
  return sets;
}();

// The first occupied square from s along ray r, or -1 when the ray is empty
// up to the edge. Rays with a positive step run toward higher bits.
template <int R>
inline Square FirstOnRay(SquareSet occupied, int s64) {
  SquareSet hit = occupied & rays[R][s64];
  if (hit == 0) return -1;
  return rayStep[R] > 0 ? LowestSquare(hit) : HighestSquare(hit);
}
