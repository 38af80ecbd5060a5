// The move gain against what making the move does to the position's own
// material and piece-square sums.
#include <random>
#include <vector>

#include "board/make_move.h"
#include "search/node.h"
#include "search_fixture.h"
#include "uci/bench.h"

namespace {

using MoveGainTest = SearchTest;

i32 Balance(const cPosition& position, Colour side) {
  const Colour opp = side ^ 1;
  return position.material[side] + position.pieceSquareSum[side] - position.material[opp] -
         position.pieceSquareSum[opp];
}

TEST_F(MoveGainTest, EqualsTheChangeOfMaterialAndSquaresOnRandomGames) {
  std::mt19937 random(77);
  int captures = 0, promotions = 0, compared = 0;
  for (const BenchPosition& bench : benchPositions) {
    cPosition position = LoadFen(bench.fen);
    for (int ply = 0; ply < 60; ++ply) {
      const std::vector<MoveCode> moves = LegalMoves(position);
      if (moves.empty()) break;
      const Colour side = static_cast<Colour>(position.sideToMove);
      const i32 before = Balance(position, side);
      for (MoveCode move : moves) {
        // The gain counts an en-passant victim on the target square and no
        // castling rook: those two are left out of the comparison.
        if (MoveIsCastling(move) || MoveIsEnPassant(move)) continue;
        MoveUndo undo;
        MakeMove(position, move, undo);
        const i32 after = Balance(position, side);
        UnmakeMove(position, move, undo);
        ASSERT_EQ(MoveGain(position, move), after - before) << bench.fen << " ply " << ply << " " << MoveText(move);
        captures += MoveCaptured(move) != 0;
        promotions += MovePromotion(move) != 0;
        ++compared;
      }
      MoveUndo undo;
      MakeMove(position, moves[random() % moves.size()], undo);
    }
  }
  EXPECT_GT(captures, compared / 50);
  EXPECT_GT(promotions, 0);
}

}  // namespace
