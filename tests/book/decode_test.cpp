// Decoding CTG move codes into generated moves of rootPosition.
#include <map>

#include "book/book_test_util.h"
#include "book/move_table.h"

namespace ctgtest {
namespace {

TEST(BookDecode, MoveTableNamesTheKnownNumberOfMoves) {
  std::map<char, int> counts;
  for (const CtgMoveSpec& cell : ctgMoveTable) ++counts[cell.piece];
  EXPECT_EQ(counts['P'], 32);
  EXPECT_EQ(counts['N'], 16);
  EXPECT_EQ(counts['B'], 26);
  EXPECT_EQ(counts['R'], 28);
  EXPECT_EQ(counts['Q'], 54);
  EXPECT_EQ(counts['K'], 8);
  EXPECT_EQ(counts['O'], 2);
  EXPECT_EQ(counts[0], 90);
  EXPECT_EQ(ctgMoveTable[CTG_CASTLE_KING_SIDE].piece, 'O');
  EXPECT_EQ(ctgMoveTable[CTG_CASTLE_QUEEN_SIDE].piece, 'O');
}

const char* const kPositions[] = {
    START,
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
    "n3k3/1P6/8/8/8/8/5Kp1/7R w - - 0 1",
    "n3k3/1P6/8/8/8/8/5Kp1/7R b - - 0 1",
    "8/5k2/8/8/2P5/1K6/8/8 w - - 0 40",
    "3k4/8/8/8/1pP5/8/8/4K3 b - c3 0 50",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P1B2/2PBPN2/PP1N1PPP/R2QK2R w KQ - 4 8",
    "2kr3r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/3RK2R b - - 0 12",
};

// Every legal move the table can name comes back from its code as the
// generated move: promotions, castling, en passant, wrapping steps, both
// sides to move and mirrored boards.
TEST(BookDecode, EveryNamedLegalMoveRoundTrips) {
  int named = 0, promotions = 0, castlings = 0, enPassants = 0, wraps = 0;
  for (const char* fen : kPositions) {
    SetPosition(fen);
    const TextPosition text = TextPosition::FromFen(fen);
    for (MoveCode move : LegalMoves()) {
      if (MovePromotion(move) != NO_PIECE && MovePromotion(move) != QUEEN) continue;
      std::string uci = MoveText(move);
      const int code = text.MoveCodeOf(uci.substr(0, 4));
      if (code < 0) continue;
      ++named;
      EXPECT_EQ(theBook.DecodeMove(static_cast<u8>(code)), move) << fen << " " << uci << " code " << code;
      promotions += MovePromotion(move) == QUEEN;
      castlings += MoveIsCastling(move);
      enPassants += MoveIsEnPassant(move);
      // A step as written in the table that leaves the board and wraps back.
      const CtgMoveSpec& cell = ctgMoveTable[code];
      if (cell.piece != 'O') {
        const bool black = rootPosition.sideToMove == BLACK;
        int file = FileOf(MoveFrom(move)), rank = RankOf(MoveFrom(move));
        if (black) rank = 7 - rank;
        if (text.Mirrored()) file = 7 - file;
        wraps += file + cell.fileStep > 7 || file + cell.fileStep < 0 || rank + cell.rankStep > 7 ||
                 rank + cell.rankStep < 0;
      }
    }
  }
  EXPECT_GT(named, 200);
  EXPECT_GE(promotions, 3);
  EXPECT_GE(castlings, 4);
  EXPECT_GE(enPassants, 3);
  EXPECT_GE(wraps, 5);
}

// Any code at all gives 0 or a generated move of the side to move, and that
// move's own code names it again.
TEST(BookDecode, EveryCodeDecodesToNothingOrAConsistentMove) {
  for (const char* fen : kPositions) {
    SetPosition(fen);
    const TextPosition text = TextPosition::FromFen(fen);
    for (int code = 0; code < 256; ++code) {
      const MoveCode move = theBook.DecodeMove(static_cast<u8>(code));
      const CtgMoveSpec& cell = ctgMoveTable[code];
      if (cell.piece == 0) {
        EXPECT_EQ(move, 0u) << fen << " code " << code;
      }
      if (move == 0) continue;
      const u8 piece = rootPosition.at(MoveFrom(move));
      EXPECT_EQ(ColourOf(piece), static_cast<int>(rootPosition.sideToMove));
      EXPECT_EQ(MovePromotion(move) == NO_PIECE || MovePromotion(move) == QUEEN, true);
      const int again = text.MoveCodeOf(MoveText(move).substr(0, 4));
      ASSERT_GE(again, 0) << fen << " " << MoveText(move);
      EXPECT_EQ(theBook.DecodeMove(static_cast<u8>(again)), move);
    }
  }
}

TEST(BookDecode, KnownCodes) {
  struct Case {
    const char* fen;
    u8 code;
    const char* move;   // "0000" for none
  } cases[] = {
      // Black's second pawn counted from the a-file, within a file from rank 8: b7.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 0x04, "b7b6"},
      {START, 0x04, "b2b3"},
      {START, CTG_CASTLE_KING_SIDE, "0000"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", CTG_CASTLE_KING_SIDE, "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", CTG_CASTLE_QUEEN_SIDE, "e8c8"},
      // The king is not on e1: a moved king, and a Chess960 king on f1.
      {"r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1", CTG_CASTLE_KING_SIDE, "0000"},
      {"1r3kr1/8/8/8/8/8/8/1R3KR1 w GBgb - 0 1", CTG_CASTLE_KING_SIDE, "0000"},
      // A pawn step onto the last rank is the queen promotion.
      {"8/1P2k3/8/8/8/8/6K1/8 w - - 0 1", 0xEC, "b7b8q"},
      {"8/6k1/8/8/8/8/1p2K3/8 b - - 0 1", 0xEC, "b2b1q"},
      // Queen 2 one file to the left, written as seven to the right.
      {"4k3/8/8/8/8/8/4K3/Q4Q2 w - - 0 1", 0xF0, "f1e1"},
      // Mirrored (king on d2, no rights): f1 is the first queen, a1 the second.
      {"4k3/8/8/8/8/8/3K4/Q4Q2 w - - 0 1", 0xF0, "a1b1"},
      // Code that names no move, and a piece the board does not have.
      {START, 0x02, "0000"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0x05, "0000"},
  };
  for (const Case& c : cases) {
    SetPosition(c.fen);
    EXPECT_EQ(MoveText(theBook.DecodeMove(c.code)), c.move) << c.fen << " code " << int{c.code};
  }
}

}  // namespace
}  // namespace ctgtest
