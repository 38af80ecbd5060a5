#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval_fixture.h"

namespace {

using EndgameTest = EvalTest;

struct Case {
  const char* fen;
  i32 ending;          // RecogniseEndgame's class
  i32 recognised[2];   // its scale factors
  i32 scale[2];        // the factors Evaluate uses (recogniser and pawnless rule)
};

const Case cases[] = {
    {"4k3/8/8/8/8/8/8/R3K3 w - -", 1, {128, 0}, {128, 0}},              // K+R: mating material
    {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 1, {128, 0}, {128, 0}},            // K+B+B
    {"4k3/8/8/8/8/8/8/1N2KB2 w - -", 6, {128, 0}, {128, 0}},            // K+B+N
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - -", 0, {0, 0}, {0, 0}},               // K+N+N cannot force mate
    {"4k3/8/8/8/8/8/8/1N2K3 w - -", 0, {0, 0}, {0, 0}},                 // K+N
    {"4k3/8/8/8/8/8/8/2B1K3 b - -", 0, {0, 0}, {0, 0}},                 // K+B
    {"4k3/8/8/8/8/8/r7/4K3 b - -", 1, {0, 128}, {0, 128}},              // Black's K+R
    {"r3k3/8/8/8/8/8/8/R3K3 w - -", 0, {0, 0}, {0, 0}},                 // K+R against K+R
    {"r3k3/8/8/8/8/8/8/R3KB2 w - -", 0, {32, 0}, {32, 0}},              // K+R+B against K+R
    {"r3k3/8/8/8/8/8/8/RN2K3 w - -", 0, {8, 0}, {8, 0}},                // K+R+N against K+R
    {"r3k3/8/8/8/8/8/8/3QK3 w - -", 8, {128, 128}, {128, 128}},         // K+Q against K+R: rule skipped
    {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0, {128, 0}, {128, 128}},           // K+P: not consulted
    {"1k6/8/8/8/P7/8/8/2B1K3 w - -", 0, {0, 0}, {0, 0}},                // wrong bishop, king near the corner
    {"1k6/8/8/8/P7/8/8/3BK3 w - -", 0, {128, 0}, {128, 0}},             // right bishop
    {"7k/8/8/7P/7P/8/8/4K3 w - -", 0, {0, 0}, {0, 0}},                  // h-pawns, king in front
    {"8/8/8/7P/7P/8/6k1/4K3 w - -", 0, {128, 0}, {128, 0}},             // h-pawns, king behind
    {"4k3/8/8/8/8/8/4P3/R3K3 w - -", 1, {128, 0}, {128, 0}},            // rook and pawn against a bare king
    {"r3k3/8/8/8/8/8/8/4K3 w - -", 1, {0, 128}, {0, 128}},              // Black stronger by material
    {"4k3/8/8/8/8/8/8/R3K1r1 w - -", 0, {0, 0}, {0, 0}},                // equal rooks, White counts as stronger
    {"4k3/3r4/8/8/8/8/8/Q3K3 w - -", 8, {128, 128}, {128, 128}},
    {"4k3/8/8/8/8/8/8/RB2KB2 w - -", 1, {128, 0}, {128, 0}},
    {"3rk3/8/8/8/8/8/8/R1N1KB2 w - -", 0, {128, 128}, {128, 48}},       // two pieces up: only the weak side is capped
    {"3bk3/8/8/8/8/8/8/R3K3 w - -", 3, {128, 0}, {128, 0}},             // rook against bishop
    {"3nk3/8/8/8/8/8/8/R3K3 w - -", 4, {128, 0}, {128, 0}},             // rook against knight
    {"4k3/8/8/8/8/3p4/8/R3K3 w - -", 5, {128, 128}, {128, 128}},        // rook against pawn
    {"3rk3/8/8/8/8/8/4P3/R3K3 w - -", 7, {128, 128}, {128, 128}},       // rook and pawn against rook
};

TEST_F(EndgameTest, ClassesAndScaleFactors) {
  for (const Case& test : cases) {
    const cPosition position = LoadFen(test.fen);
    const PawnHashEntry& entry = EvaluatePawns(position, 0);
    i32 recognised[2] = {128, 128};
    EXPECT_EQ(test.ending, RecogniseEndgame(position, recognised, entry)) << test.fen;
    EXPECT_EQ(test.recognised[WHITE], recognised[WHITE]) << test.fen;
    EXPECT_EQ(test.recognised[BLACK], recognised[BLACK]) << test.fen;
    i32 scale[2] = {128, 128};
    ScaleFactors(position, entry, scale);
    EXPECT_EQ(test.scale[WHITE], scale[WHITE]) << test.fen;
    EXPECT_EQ(test.scale[BLACK], scale[BLACK]) << test.fen;
    EvalInfo info{};
    if (test.scale[WHITE] == 0 && test.scale[BLACK] == 0) {
      EXPECT_EQ(0, Evaluate(position, info, 0)) << test.fen;
    }
  }
}

TEST_F(EndgameTest, PawnlessRuleCapsAt48) {
  // K+B+B against K+N: the recogniser keeps 64 for the bishops and 0 for
  // the knight; the pawnless rule lowers 64 to 48 and leaves 0 alone.
  const cPosition position = LoadFen("3nk3/8/8/8/8/8/8/2B1KB2 w - -");
  i32 scale[2] = {128, 128};
  ScaleFactors(position, EvaluatePawns(position, 0), scale);
  EXPECT_EQ(48, scale[WHITE]);
  EXPECT_EQ(0, scale[BLACK]);
}

TEST_F(EndgameTest, PawnEnding) {
  EXPECT_TRUE(IsPawnEnding(LoadFen("4k3/8/8/8/8/8/8/4K3 w - -")));
  EXPECT_TRUE(IsPawnEnding(LoadFen("4k3/pp6/8/8/8/8/5P2/4K3 w - -")));
  EXPECT_FALSE(IsPawnEnding(LoadFen("4k3/pp6/8/8/8/8/5P2/4KN2 w - -")));
  EXPECT_FALSE(IsPawnEnding(LoadFen("4kb2/pp6/8/8/8/8/5P2/4K3 w - -")));
}

}  // namespace
