#include "board/engine_params.h"
#include "eval/eval_terms.h"
#include "eval_fixture.h"

namespace {

using PieceTermsTest = EvalTest;

ColourTerms FirstPass(const cPosition& position, Colour c) {
  ColourTerms terms{};
  AttackMaps maps;
  BuildAttackMaps(position, maps);
  EvaluatePieces(position, c, EvaluatePawns(position, 0), maps, terms);
  return terms;
}

ColourTerms BothPasses(const cPosition& position, Colour c) {
  ColourTerms terms = FirstPass(position, c);
  EvaluatePieceBalance(position, c, EvaluatePawns(position, 0), terms);
  return terms;
}

TEST_F(PieceTermsTest, KnightOutposts) {
  struct Case {
    const char* fen;
    i32 value;
  } cases[] = {
      {"4k3/8/8/4N3/3P4/8/8/4K3 w - -", 25 + 6 + 12 + 25},   // supported, no enemy minor: 68
      {"4k3/8/8/4N3/8/8/8/4K3 w - -", 25 + 12},              // unsupported
      {"4k3/8/8/4N3/3P4/8/8/1n2K3 w - -", 25 + 6},           // an enemy knight can trade it off
      {"2b1k3/8/8/4N3/3P4/8/8/4K3 w - -", 25 + 6 + 12 + 25},  // c8 bishop is light, e5 is dark
      {"4kb2/8/8/4N3/3P4/8/8/4K3 w - -", 25 + 6},             // f8 bishop covers e5's colour
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
  };
  for (const Case& test : cases) {
    const cPosition position = LoadFen(test.fen);
    const Square e5 = 0x44;
    if (test.value == 0) {
      EXPECT_EQ(0, KnightOutpost(position, 0x10, WHITE));   // a2: not an outpost rank
      continue;
    }
    ASSERT_TRUE(IsOutpostSquare(position, e5, WHITE)) << test.fen;
    EXPECT_EQ(test.value, KnightOutpost(position, e5, WHITE)) << test.fen;
    const ColourTerms terms = FirstPass(position, WHITE);
    EXPECT_EQ(test.value, terms.pieceEnd[WHITE]) << test.fen;
  }
  // A black pawn on d6 or f6 could chase the knight away.
  EXPECT_FALSE(IsOutpostSquare(LoadFen("4k3/5p2/8/4N3/8/8/8/4K3 w - -"), 0x44, WHITE));
  EXPECT_TRUE(IsOutpostSquare(LoadFen("4k3/8/8/4N3/5p2/8/8/4K3 w - -"), 0x44, WHITE));
}

TEST_F(PieceTermsTest, RookOutposts) {
  // h5 from White's side: base 10; supported by g4: +2; no enemy minor and
  // an enemy rook: +2 and +5; without the enemy rook +5 and +10.
  EXPECT_EQ(10 + 2 + 2 + 5, RookOutpost(LoadFen("r3k3/8/8/7R/6P1/8/8/4K3 w - -"), 0x47, WHITE));
  EXPECT_EQ(10 + 2 + 5 + 10, RookOutpost(LoadFen("4k3/8/8/7R/6P1/8/8/4K3 w - -"), 0x47, WHITE));
  EXPECT_EQ(10 + 2, RookOutpost(LoadFen("4k1n1/8/8/7R/6P1/8/8/4K3 w - -"), 0x47, WHITE));
  // Black's rook on a4 is on its 5th rank: base 10, unsupported, no enemy pieces.
  EXPECT_EQ(10 + 5, RookOutpost(LoadFen("4k3/8/8/8/r7/8/8/4K3 b - -"), 0x30, BLACK));
}

TEST_F(PieceTermsTest, TrappedRook) {
  cPosition position = LoadFen("4k3/8/8/8/8/8/5PPP/6KR w - -");
  position.castlingLost = 15;
  ColourTerms terms = FirstPass(position, WHITE);
  EXPECT_EQ(-180, terms.pieceBoth[WHITE]);
  EXPECT_EQ(1, terms.undeveloped[WHITE]);
  position.castlingLost = 13;   // the queen-side right is left
  terms = FirstPass(position, WHITE);
  EXPECT_EQ(-90, terms.pieceBoth[WHITE]);
  // King on f1: the g-file between king and rook has no own pawn, so the
  // rook can get out.
  position = LoadFen("4k3/8/8/8/8/8/5P1P/5K1R w - -");
  EXPECT_EQ(0, FirstPass(position, WHITE).pieceBoth[WHITE]);
  // A rook on a file without own pawns earns 30 and is never trapped.
  position = LoadFen("4k3/8/8/8/8/8/5PP1/6KR w - -");
  EXPECT_EQ(30, FirstPass(position, WHITE).pieceBoth[WHITE]);
}

TEST_F(PieceTermsTest, StartPosition) {
  const cPosition position = LoadFen(START_FEN);
  for (Colour c = WHITE; c <= BLACK; ++c) {
    const ColourTerms terms = FirstPass(position, c);
    EXPECT_EQ(-90, terms.pieceBoth[c]);          // the h-rook, castling rights intact
    EXPECT_EQ(2 + 2 + 2 + 2 + 1, terms.undeveloped[c]);
    EXPECT_EQ(-80, terms.development[c]);
  }
}

TEST_F(PieceTermsTest, TrappedBishops) {
  struct Case {
    const char* fen;
    i32 pieceBoth;
  } cases[] = {
      {"4k3/B1p5/1p6/8/8/8/8/4K3 w - -", -300},    // boxed in by b6 and c7
      {"4k3/B2n4/1p6/8/8/8/8/4K3 w - -", -300},    // b6 and b8 both lose the bishop
      {"4k3/B7/1p6/8/8/8/8/4K3 w - -", 0},         // b6 can be taken
      {"4k3/8/B1p5/1p6/8/8/8/4K3 w - -", -120},    // a6 behind b5, which c6 protects
      {"4k3/8/B7/1p6/8/8/8/4K3 w - -", 0},
      {"4k3/8/8/8/8/1P6/b1P5/4K3 b - -", -300},    // Black's bishop on a2
  };
  for (const Case& test : cases) {
    const cPosition position = LoadFen(test.fen);
    const Colour c = static_cast<Colour>(position.sideToMove);
    EXPECT_EQ(test.pieceBoth, FirstPass(position, c).pieceBoth[c]) << test.fen;
  }
}

TEST_F(PieceTermsTest, Chess960CornerBishops) {
  const cPosition position = LoadFen("4k3/8/8/8/8/6P1/6P1/4K2B w - -");
  EXPECT_EQ(0, FirstPass(position, WHITE).pieceBoth[WHITE]);
  engineParams.chess960 = 1;
  EXPECT_EQ(-200, FirstPass(position, WHITE).pieceBoth[WHITE]);
  EXPECT_EQ(-100, FirstPass(LoadFen("4k3/8/8/8/8/5P2/6P1/4K2B w - -"), WHITE).pieceBoth[WHITE]);
  EXPECT_EQ(-50, FirstPass(LoadFen("4k3/8/8/8/8/8/6P1/4K2B w - -"), WHITE).pieceBoth[WHITE]);
}

TEST_F(PieceTermsTest, MobilityAndBalance) {
  // A cornered knight whose only squares hold own pawns: m = 0.
  ColourTerms terms = FirstPass(LoadFen("4k3/8/8/8/8/1P6/2P5/N3K3 w - -"), WHITE);
  EXPECT_EQ(-10, terms.middleMobility[WHITE]);
  EXPECT_EQ(-10, terms.endMobility[WHITE]);
  // Bishop pair, open centre, no enemy minor: 100 + 30 in both phases.
  terms = BothPasses(LoadFen("4k3/8/8/8/8/8/8/2B1KB2 w - -"), WHITE);
  EXPECT_EQ(130, terms.pieceMiddle[WHITE]);
  EXPECT_EQ(130, terms.pieceEnd[WHITE]);
  // A queen off its back rank pays 8 per undeveloped point (knights 2 + 2).
  terms = FirstPass(LoadFen("4k3/8/8/8/8/3Q4/8/1N2K1N1 w - -"), WHITE);
  EXPECT_EQ(-32, terms.pieceMiddle[WHITE]);
  // Two rooks on the 7th: 32 in the middle game, and in the endgame only
  // with the enemy king on its back rank. Rook imbalance: 32 * 2 * 5 + 16 * (2 - 4).
  terms = BothPasses(LoadFen("4k3/R6R/8/8/8/8/8/4K3 w - -"), WHITE);
  EXPECT_EQ(4, terms.seventhCount[WHITE]);
  EXPECT_EQ(110 + 320 - 32, terms.pieceMiddle[WHITE]);
  EXPECT_EQ(110 + 320 - 32, terms.pieceEnd[WHITE]);
  terms = BothPasses(LoadFen("8/R6R/4k3/8/8/8/8/4K3 w - -"), WHITE);
  EXPECT_EQ(320 - 32, terms.pieceEnd[WHITE]);
}

}  // namespace
