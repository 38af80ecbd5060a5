// Coordinate move text: reading and writing, round trips over whole trees.
#include "board_test_util.h"
#include "common/effort.h"

namespace {

using namespace board_test;

constexpr int kDepth = ByEffort(2, 1);

struct TextCase {
  const char* fen;
  bool chess960Position;
};

const TextCase kCases[] = {
    {START_FEN, false},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", false},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
    {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", true},
    {"r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", true},
    {"1r2kr2/8/8/8/8/8/8/1R2KR2 w KQkq - 0 1", true},
    {"3k4/8/8/8/8/8/8/4RKR1 w G - 0 1", true},
};

// For every legal move m of every node: the text t of m reads back as m
// and FormatMove(ParseMove(t)) == t. The one exception is a Chess960
// castling written as the king's step while that step is also an ordinary
// king move: the text then names the ordinary move, which comes first.
TEST(MoveText, RoundTripsOverTrees) {
  long moves = 0;
  for (bool chess960 : {false, true}) {
    Chess960Text text960(chess960);
    for (const TextCase& c : kCases) {
      SetPosition(c.fen);
      WalkTree(rootPosition, kDepth, [&](cPosition& p) {
        MoveEntry list[MAX_MOVES];
        MoveEntry* end = GenerateLegalMoves(p, list);
        for (MoveEntry* e = list; e != end; ++e) {
          ++moves;
          std::string t = Text(e->move);
          MoveCode parsed = ParseMove(t.c_str());
          EXPECT_EQ(Text(parsed), t) << c.fen;
          bool ambiguous = !chess960 && c.chess960Position && MoveIsCastling(e->move) && parsed != 0 &&
                           !MoveIsCastling(parsed) && MovePiece(parsed) == KING;
          if (!ambiguous) {
            EXPECT_EQ(parsed, e->move) << c.fen << " " << t;
          }
        }
        return !::testing::Test::HasFailure();
      });
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(moves, 1000);
}

TEST(MoveText, PromotionNeedsItsLetter) {
  SetPosition("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(ParseMove("a7a8"), 0u);
  MoveCode upper = ParseMove("a7a8Q"), lower = ParseMove("a7a8q");
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(MovePromotion(lower), QUEEN);
  EXPECT_EQ(MovePromotion(ParseMove("a7a8n")), KNIGHT);
  EXPECT_EQ(ParseMove("a7a8x"), 0u);
}

TEST(MoveText, CastlingReadsAsKingStepOrAsKingTakesRook) {
  SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  MoveCode step = ParseMove("e1g1");
  EXPECT_TRUE(MoveIsCastling(step));
  EXPECT_EQ(ParseMove("e1h1"), step);
  EXPECT_EQ(ParseMove("e1a1"), ParseMove("e1c1"));
  {
    Chess960Text off(false);
    EXPECT_EQ(Text(step), "e1g1");
  }
  {
    Chess960Text on(true);
    EXPECT_EQ(Text(step), "e1h1");
    EXPECT_EQ(Text(ParseMove("e1c1")), "e1a1");
  }
}

TEST(MoveText, Chess960KingStepComesBeforeCastling) {
  SetPosition("1k6/8/8/8/8/8/8/RK6 w A - 0 1");
  MoveCode ordinary = ParseMove("b1c1");
  EXPECT_FALSE(MoveIsCastling(ordinary));
  EXPECT_EQ(MovePiece(ordinary), KING);
  MoveCode castling = ParseMove("b1a1");
  EXPECT_TRUE(MoveIsCastling(castling));
  EXPECT_EQ(MoveTo(castling), 0x02);
  EXPECT_EQ(MoveCaptured(castling), 0);
}

TEST(MoveText, FormatsSpecialWords) {
  EXPECT_EQ(Text(MOVE_NULL), "0000");
  EXPECT_EQ(Text(MOVE_NONE), "(none)");
  SetPosition("4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1");
  EXPECT_EQ(Text(ParseMove("b2a1q")), "b2a1q");
}

TEST(MoveText, BadTextsNameNoMove) {
  SetPosition(START_FEN);
  std::string longText(5000, 'e');
  for (const char* text : {"", "e", "e2", "e2e", "i2i4", "e0e4", "e2e9", "E2E4", "e2-e4", "e2e5", "0000",
                           "(none)", longText.c_str()}) {
    EXPECT_EQ(ParseMove(text), 0u) << text;
  }
  EXPECT_EQ(ParseMove(nullptr), 0u);
  // Characters after the fifth are not read; a blank there is no promotion.
  EXPECT_EQ(Text(ParseMove("e2e4 e7e5")), "e2e4");
  EXPECT_EQ(Text(ParseMove("g1f3xyz")), "g1f3");
}

TEST(MoveText, PseudoLegalMovesAreAccepted) {
  // The pinned knight's move leaves the king in check; the reader does not judge.
  SetPosition("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_NE(ParseMove("e2c3"), 0u);
}

}  // namespace
