#include "eval/attack_maps.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "eval_fixture.h"

namespace {

using KingSafetyTest = EvalTest;

i32 AttackOn(const cPosition& position, Colour c) {
  const PawnHashEntry& entry = EvaluatePawns(position, 0);
  AttackMaps maps;
  BuildAttackMaps(position, maps);
  return KingAttack(position, c, KingShelter(position, c, position.KingSquare(c)), entry.fileFlags[c ^ 1], maps);
}

TEST_F(KingSafetyTest, ShelterValues) {
  struct Case {
    const char* fen;
    Colour c;
    Square k;
    i32 shelter;
  } cases[] = {
      {"6k1/8/8/8/8/8/5PPP/6K1 w - -", WHITE, 0x06, 12},
      {"6k1/8/8/8/8/6P1/5P1P/6K1 w - -", WHITE, 0x06, 4 + 4 + 2},
      {"6k1/5ppp/8/8/8/8/8/6K1 w - -", BLACK, 0x76, 12},
      {"6k1/8/8/8/8/5NB1/8/6K1 w - -", WHITE, 0x06, 0 + 1},    // second rank in front: knight 1/2, bishop 2/2
      {"6k1/8/8/8/8/8/5NB1/6K1 w - -", WHITE, 0x06, 1 + 2},
      {"6k1/8/8/8/8/8/5PPP/6K1 w - -", WHITE, 0x07, 4 + 4},     // h1: the square beyond the edge counts 0
      {"6k1/8/8/8/8/8/5ppp/6K1 w - -", WHITE, 0x06, 0},         // enemy pawns shelter nothing
  };
  for (const Case& test : cases)
    EXPECT_EQ(test.shelter, KingShelter(LoadFen(test.fen), test.c, test.k)) << test.fen;
}

TEST_F(KingSafetyTest, NoEnemyQueenNoDanger) {
  const cPosition position = LoadFen("1r4k1/8/8/8/2b5/5n2/5PPP/6K1 w - -");
  EXPECT_EQ(0, AttackOn(position, WHITE));
}

TEST_F(KingSafetyTest, HeavyPieceOnHalfOpenFileNextToKing) {
  // The queen hits the zone and touches h2 (undefended). The rook's f-file
  // ray is blocked by the knight, yet the half-open file next to the king
  // counts it: index 0 + 2 * 6 + 3 * 2 - 12 / 2 = 12, scale 13, npm 3584.
  EXPECT_EQ(-(3584 * 13 / 4096), AttackOn(LoadFen("k4r2/8/8/7q/5N2/8/5PPP/6K1 w - -"), WHITE));
  // On the b-file it is no attacker: index 0 + 2 * 2 + 6 - 6 = 4, scale 1.
  EXPECT_EQ(0, AttackOn(LoadFen("kr6/8/8/7q/5N2/8/5PPP/6K1 w - -"), WHITE));
}

TEST_F(KingSafetyTest, DangerIsBounded) {
  for (const cPosition& position : RandomPlayPositions(12, 80, 11)) {
    for (Colour c = WHITE; c <= BLACK; ++c) {
      const i32 npm = position.material[c ^ 1] - 256 * static_cast<i32>(position.pieceCount[c ^ 1][PAWN]);
      const i32 attack = AttackOn(position, c);
      EXPECT_LE(attack, 0);
      EXPECT_GE(attack, -(npm * 650 / 4096));
    }
  }
}

TEST_F(KingSafetyTest, SquareDefence) {
  const cPosition position = LoadFen("4k3/8/8/8/8/1r6/2P5/R3K3 w - -");
  EXPECT_TRUE(IsSquareDefended(position, 0x23, WHITE));    // d3 by the c2 pawn
  EXPECT_TRUE(IsSquareDefended(position, 0x21, WHITE));    // b3 by the pawn
  EXPECT_TRUE(IsSquareDefended(position, 0x60, WHITE));    // a7 by the rook up the file
  EXPECT_TRUE(IsSquareDefended(position, 0x04, WHITE));    // e1, reached along the rank
  EXPECT_FALSE(IsSquareDefended(position, 0x05, WHITE));   // f1 lies behind the king
  EXPECT_FALSE(IsSquareDefended(position, 0x15, WHITE));   // f2: the king does not count
  EXPECT_TRUE(IsSquareDefended(position, 0x01, BLACK));    // b1 by the rook down the file
  EXPECT_FALSE(IsSquareDefended(position, 0x02, BLACK));   // c1
}

}  // namespace
