// The squares sharing a diagonal or a straight line with each square, as
// 64-bit sets: the squares from which a bishop, rook or queen could reach
// it, before anything in between is looked at.
#pragma once
#include "board/square_sets.h"

namespace line_sets_detail {

constexpr std::array<std::array<SquareSet, 64>, 2> BuildLines() {
  std::array<std::array<SquareSet, 64>, 2> lines{};
  for (int s64 = 0; s64 < 64; ++s64)
    for (int r = 0; r < RAY_COUNT; ++r) {
      const int step = rayStep[r] < 0 ? -rayStep[r] : rayStep[r];
      lines[step == 15 || step == 17 ? 0 : 1][s64] |= rays[r][s64];
    }
  return lines;
}

}  // namespace line_sets_detail

// lineSets[0][s64]: the diagonals through s; lineSets[1][s64]: its rank and file.
inline constexpr auto lineSets = line_sets_detail::BuildLines();
