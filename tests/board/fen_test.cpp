// The FEN reader: accepted fields, castling letters, the en-passant field,
// and hostile texts that must leave the previous position untouched.
#include <cstring>

#include "board_test_util.h"

namespace {

using namespace board_test;

struct CastlingFiles {
  int king, kingRook, queenRook;
  bool operator==(const CastlingFiles&) const = default;
};

CastlingFiles Files() { return {kingHomeFile, kingRookHomeFile, queenRookHomeFile}; }

TEST(Fen, StartPositionWithEitherCastlingNotation) {
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w AHah - 0 0", START_FEN}) {
    SetPosition(fen);
    EXPECT_EQ(rootPosition.castlingLost, 0u) << fen;
    EXPECT_EQ(Files(), (CastlingFiles{4, 7, 0})) << fen;
    EXPECT_EQ(rootPosition.epSquare, 0u);
    EXPECT_EQ(rootPosition.halfMoveClock, 0u);
    EXPECT_EQ(rootPosition.gamePly, 0u);
    EXPECT_EQ(rootPosition.lastMove, MOVE_NONE);
    EXPECT_EQ(rootPosition.sideToMove, 0u);
    EXPECT_EQ(rootPosition.opponent, 1u);
    ExpectConsistent(rootPosition, fen);
  }
}

TEST(Fen, CastlingFieldCases) {
  struct Case {
    const char* fen;
    u32 lost;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", 15},            // a letter given twice cancels itself
      {"r3k2r/8/8/8/8/8/8/R3K2R w -", 15},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 2 | 4},          // rights without their rook are dropped
      {"r3k2r/8/8/8/8/8/4K3/R6R w KQkq - 0 1", 1 | 2},       // the white king is not at home
      {"4k3/8/8/8/8/8/8/4K1NR w G - 0 1", 15},               // a knight is no rook
      {"4k3/8/8/8/8/8/8/4K2R w E - 0 1", 15},                // the king's own file
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq-xyz - 0 1", 0},       // other characters are passed over
  };
  for (const Case& c : cases) {
    SetPosition(c.fen);
    EXPECT_EQ(rootPosition.castlingLost, c.lost) << c.fen;
    ExpectConsistent(rootPosition, c.fen);
  }
}

TEST(Fen, KQLettersNameTheOutermostRooks) {
  SetPosition("1r2kr2/8/8/8/8/8/8/1R2KR2 w KQkq - 0 1");
  EXPECT_EQ(rootPosition.castlingLost, 0u);
  EXPECT_EQ(Files(), (CastlingFiles{4, 5, 1}));
  SetPosition("4k3/8/8/8/8/8/8/RR2K1RR w KQ - 0 1");
  EXPECT_EQ(Files(), (CastlingFiles{4, 7, 0}));
  SetPosition("4k3/8/8/8/8/8/8/1RK3R1 w KQ - 0 1");
  EXPECT_EQ(rootPosition.castlingLost, 12u);
  EXPECT_EQ(Files(), (CastlingFiles{2, 6, 1}));
}

TEST(Fen, FilesSharedByBothColoursKeepOnlyMatchingRights) {
  // White's king is on e1, Black's on f8: the files of the later letter win
  // and White's right, which they do not describe, is dropped.
  SetPosition("5k1r/8/8/8/8/8/8/4K2R w Hh - 0 1");
  EXPECT_EQ(rootPosition.castlingLost, 15u & ~4u);
  EXPECT_EQ(kingHomeFile, 5);
  for (MoveCode m : Generate(rootPosition, GenerateMoves)) {
    if (MoveIsCastling(m)) {
      EXPECT_EQ(rootPosition.at(MoveFrom(m)), WHITE_KING);
    }
  }
}

TEST(Fen, FieldsEndingEarly) {
  SetPosition("rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1");
  CastlingFiles before = Files();
  SetPosition("4k3/8/8/8/8/8/8/4K3 b");
  EXPECT_EQ(rootPosition.castlingLost, 15u);
  EXPECT_EQ(rootPosition.epSquare, 0u);
  EXPECT_EQ(rootPosition.halfMoveClock, 0u);
  EXPECT_EQ(rootPosition.sideToMove, 1u);
  EXPECT_EQ(Files(), before);   // no castling named: the files stay
  ExpectConsistent(rootPosition, "ends after the side");
}

TEST(Fen, EnPassantField) {
  struct Case {
    const char* fen;
    u32 ep;
  };
  const Case cases[] = {
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 0x24},   // kept without a capturing pawn
      {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", 0},        // no pawn in front of it
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", 0},      // wrong rank for the side to move
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0x53},
      {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", 0},   // the square is occupied
      {"4k3/8/8/3pP3/8/8/8/4K3 w - e9 0 1", 0},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - x3 0 1", 0},
  };
  for (const Case& c : cases) {
    SetPosition(c.fen);
    EXPECT_EQ(rootPosition.epSquare, c.ep) << c.fen;
    ExpectConsistent(rootPosition, c.fen);
  }
}

TEST(Fen, HalfMoveClockWrapsAndMovesAreNotRead) {
  SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 37 12");
  EXPECT_EQ(rootPosition.halfMoveClock, 37u);
  SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 4294967297 1");
  EXPECT_EQ(rootPosition.halfMoveClock, 1u);
  SetPosition("4k3/8/8/8/8/8/8/4K3 w - - x 1");
  EXPECT_EQ(rootPosition.halfMoveClock, 0u);
  // "moves" and what follows are no FEN fields (its "e" is no castling letter).
  SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w moves e1g1");
  EXPECT_EQ(rootPosition.castlingLost, 15u);
  SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9 MOVES e1g1 e8g8");
  EXPECT_EQ(rootPosition.castlingLost, 0u);
  EXPECT_EQ(rootPosition.halfMoveClock, 5u);
}

TEST(Fen, CheckersOfThePositionSet) {
  SetPosition("4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1");
  EXPECT_EQ(rootPosition.checkerCount, 2u);
  SetPosition("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  EXPECT_EQ(rootPosition.checkerCount, 1u);
  EXPECT_EQ(rootPosition.checkers[0], 0u);   // a1
}

TEST(Fen, FifteenQueensFitTheMoveList) {
  SetPosition("knK1QQ2/ppQ4Q/Q4Q2/3Q4/1Q4Q1/4Q3/2Q4Q/Q3QQ2 w - - 0 1");
  std::vector<MoveCode> moves = Generate(rootPosition, GenerateMoves);
  EXPECT_GT(moves.size(), 240u);
  EXPECT_LT(moves.size(), static_cast<size_t>(MAX_MOVES));
}

// Bad texts: "Error FEN", false, and the previous position and castling
// files exactly as they were.
TEST(Fen, HostileTextsKeepThePreviousPosition) {
  std::string longRank(10000, '1');
  std::string longJunk(100000, '/');
  std::string longRankWithSide = longRank + " w";
  std::string highBytes = "\xff\xfe\x80 w";
  const char* const hostile[] = {
      "",
      "   ",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR moves e2e4",
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
      "rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbqkbnr/pppppppp/54/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w",
      "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w",
      "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w",
      "8/8/8/8/8/8/8/8 w",
      "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w",
      "4k3/8/8/8/QQQQQQQQ/QQQQQQQQ/8/4K3 b",
      "P3k3/8/8/8/8/8/8/4K3 w",
      "4k3/8/8/8/8/8/8/p3K3 w",
      "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
      "8/8/8/3kK3/8/8/8/8 w",
      longRank.c_str(),
      longRankWithSide.c_str(),
      longJunk.c_str(),
      highBytes.c_str(),
  };
  SetPosition("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9");
  MoveUndo undo;
  MakeMove(rootPosition, ParseMove("b2b3"), undo);   // some history to keep
  cPosition saved;
  CopyPosition(saved, rootPosition);
  CastlingFiles files = Files();
  for (const char* text : hostile) {
    bool accepted = true;
    std::string out = CaptureStdout([&] { accepted = SetFen(text); });
    EXPECT_FALSE(accepted) << text;
    EXPECT_EQ(out, "Error FEN\n") << text;
    EXPECT_EQ(Files(), files) << text;
    EXPECT_EQ(std::memcmp(rootPosition.pieceLinks, saved.pieceLinks, sizeof saved.pieceLinks), 0) << text;
    ExpectSameExceptListOrder(saved, rootPosition, text);
  }
  bool accepted = true;
  EXPECT_EQ(CaptureStdout([&] { accepted = SetFen(nullptr); }), "Error FEN\n");
  EXPECT_FALSE(accepted);
}

}  // namespace
