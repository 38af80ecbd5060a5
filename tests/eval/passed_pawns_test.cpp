#include "eval/eval_terms.h"
#include "eval_fixture.h"

namespace {

using PassedPawnsTest = EvalTest;

ColourTerms PassedTerms(const cPosition& position, bool finish) {
  ColourTerms terms{};
  terms.unstoppableMoves[WHITE] = terms.unstoppableMoves[BLACK] = NO_UNSTOPPABLE_MOVES;
  const PawnHashEntry& entry = EvaluatePawns(position, 0);
  AttackMaps maps;
  BuildAttackMaps(position, maps);
  EvaluatePassedPawns(position, WHITE, entry, maps, terms);
  EvaluatePassedPawns(position, BLACK, entry, maps, terms);
  if (finish) FinishPassedPawns(terms);
  return terms;
}

TEST_F(PassedPawnsTest, WorkedValues) {
  struct Case {
    const char* fen;
    bool finish;
    i32 white;
    i32 black;
  } cases[] = {
      // e7 with a free, safe step: 256 + 200 to move, 256 + 100 not to move.
      {"k7/4P3/8/8/8/8/8/4K3 w - -", false, 256 + 200, 0},
      {"k7/4P3/8/8/8/8/8/4K3 b - -", false, 256 + 100, 0},
      // ...and unstoppable in one move: (20 - 1) * 64 more.
      {"k7/4P3/8/8/8/8/8/4K3 w - -", true, 256 + 200 + 19 * 64, 0},
      // e5 needs 3 moves and the king on a1 cannot catch it: 17 * 64.
      {"8/8/8/4P3/8/8/8/k3K3 w - -", true, 100 + 17 * 64, 0},
      // Both sides unstoppable: no bonus to either.
      {"7K/8/8/4P3/8/8/p7/7k w - -", true, 100, 256 + 100},
      // Blocked by a knight: half of 100; on the a-file against a lone
      // knight raised by half.
      {"7k/8/4n3/4P3/8/8/8/K7 w - -", false, 50, 0},
      {"7k/8/n7/P7/8/8/8/4K3 w - -", false, 50 + 25, 0},
      // e5 and d5 side by side: +b each; d5 counts the pawn beside it only,
      // not c4 protecting it as well. c4 stands alone: 60.
      {"7k/8/8/3PP3/2P5/8/8/K7 w - -", false, 200 + 200 + 60, 0},
      // d5 protected by c4 and e4: +b twice.
      {"7k/8/8/3P4/2P1P3/8/8/K7 w - -", false, 300 + 60 + 60, 0},
      // ...but only b / 2 each when a bishop stands beside d5 on c5.
      {"7k/8/8/2bP4/2P1P3/8/8/K7 w - -", false, 100 + 50 + 100 + 30 + 60, 0},   // c4 blocked: 30
      // Enemy king in front, on an adjacent file: -b/4. Own rook behind: +b/4.
      {"8/3k4/8/4P3/8/8/8/K7 w - -", false, 100 - 25, 0},
      {"7k/8/8/4P3/8/8/8/K3R3 w - -", false, 100 + 25, 0},
      {"7k/8/8/4P3/8/8/8/K3r3 w - -", false, 100 - 25, 0},
  };
  for (const Case& test : cases) {
    const ColourTerms terms = PassedTerms(LoadFen(test.fen), test.finish);
    EXPECT_EQ(test.white, terms.passed[WHITE]) << test.fen;
    EXPECT_EQ(test.black, terms.passed[BLACK]) << test.fen;
  }
}

TEST_F(PassedPawnsTest, KingProximity) {
  // A lone passed pawn on e4: the white king on e3 stands one rank behind
  // it (25), the black king on e6 two ranks in front (35); each counted
  // twice, then three quarters kept.
  const cPosition position = LoadFen("8/8/4k3/8/4P3/4K3/8/8 w - -");
  ColourTerms terms = PassedTerms(position, false);
  EXPECT_EQ(2 * 25, terms.kingProximity[WHITE]);
  EXPECT_EQ(2 * 35, terms.kingProximity[BLACK]);
  FinishPassedPawns(terms);
  EXPECT_EQ(50 - 12, terms.kingProximity[WHITE]);
  EXPECT_EQ(70 - 17, terms.kingProximity[BLACK]);
  // All pawns, halved: the same offsets once each.
  ColourTerms all{};
  AllPawnsKingProximity(position, all);
  EXPECT_EQ(25 / 2, all.kingProximity[WHITE]);
  EXPECT_EQ(35 / 2, all.kingProximity[BLACK]);
}

}  // namespace
