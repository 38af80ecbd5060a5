// Shared set-up of the evaluation tests: board tables, king-safety tables,
// pawn tables and the option defaults as engine parameters; positions from
// FEN text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "common/load_fen.h"

// Board, side to move and castling rights of a position as FEN text; with
// flip, the colour-flipped twin (ranks mirrored, colours swapped).
std::string ToFen(const cPosition& position, bool flip = false);

// Positions reached by seeded random legal play from the start position and
// the bench positions.
std::vector<cPosition> RandomPlayPositions(int games, int pliesPerGame, unsigned seed);

class EvalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
};
