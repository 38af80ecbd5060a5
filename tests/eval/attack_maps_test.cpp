// The evaluation's attack maps against walks on the 0x88 board: every
// piece's attack set, the occupancy, and the squares each colour defends.
#include "eval/attack_maps.h"
#include "eval/king_safety.h"
#include "eval_fixture.h"

namespace {

using AttackMapsTest = EvalTest;

// Steps from s along each of the piece's directions until the edge or the
// first man, which is included.
u64 WalkedAttacks(const cPosition& position, Square s) {
  const int code = position.board()[s];
  const bool slider = TypeOf(code) != KNIGHT;
  u64 set = 0;
  for (const i32* d = pieceDirections[code]; *d != 0; ++d) {
    for (Square x = s + *d; OnBoard(x); x += *d) {
      set |= u64{1} << (8 * RankOf(x) + FileOf(x));
      if (!slider || position.board()[x] != EMPTY_SQUARE) break;
    }
  }
  return set;
}

TEST_F(AttackMapsTest, MatchBoardWalksOverRandomPlay) {
  long pieces = 0;
  for (const cPosition& position : RandomPlayPositions(36, 60, 5)) {
    AttackMaps maps;
    BuildAttackMaps(position, maps);
    for (Colour c = WHITE; c <= BLACK; ++c) {
      u64 men = 0, pawns = 0;
      for (Square s = 0; s < 120; ++s) {
        if (!OnBoard(s)) continue;
        const int code = position.board()[s];
        const u64 bit = u64{1} << (8 * RankOf(s) + FileOf(s));
        if (code != EMPTY_SQUARE && ColourOf(code) == c) men |= bit;
        if (code == c * 8 + PAWN) pawns |= bit;
        ASSERT_EQ(IsSquareDefended(position, s, c), (maps.attacked[c] & bit) != 0) << ToFen(position) << " " << s;
      }
      ASSERT_EQ(men, maps.pieces[c]) << ToFen(position);
      ASSERT_EQ(pawns, maps.pawns[c]) << ToFen(position);

      // Kind by kind, in piece-list order.
      int i = maps.first[c][KNIGHT];
      for (PieceType t = KNIGHT; t <= QUEEN; ++t) {
        ASSERT_EQ(i, maps.first[c][t]);
        for (Square s = position.next(ListHead(c * 8 + t)); s < 120; s = position.next(s), ++i, ++pieces) {
          ASSERT_EQ(s, maps.piece[c][i].square);
          ASSERT_EQ(t, maps.piece[c][i].type);
          ASSERT_EQ(WalkedAttacks(position, s), maps.piece[c][i].attacks) << ToFen(position) << " " << s;
        }
      }
      ASSERT_EQ(i, maps.first[c][KING]);
    }
  }
  EXPECT_GT(pieces, 10000);
}

TEST_F(AttackMapsTest, PopCounts) {
  for (const u64 x : {u64{0}, ~u64{0}, u64{0x8000000000000001}, u64{0xF0F0F0F0F0F0F0F0}, u64{0x123456789ABCDEF0}}) {
    int count = 0;
    for (int bit = 0; bit < 64; ++bit) count += (x >> bit) & 1;
    EXPECT_EQ(count, PopCount(x)) << x;
  }
}

}  // namespace
