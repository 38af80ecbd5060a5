// Make and unmake: every incremental field against a recomputation, and
// the exact restoration of the record.
#include "board_test_util.h"
#include "common/effort.h"

namespace {

using namespace board_test;

// Walks a tree from each of kWalkCases and checks every node against a full recomputation. At each
// node it makes and unmakes every pseudo-legal move, and the null move when not in check, and
// compares the result with a copy taken first. Targeted tests follow that pin down piece-list
// order after undo, castling in standard and Chess960 layouts, en-passant squares, castling
// rights, promotion with capture, and keys. Most tests work on rootPosition through SetPosition.
// Play leaves its move made with no way to unmake it, so it serves only to reach a position.
constexpr int kWalkDepth = ByEffort(3, 2);
constexpr long kMaxNodesPerCase = ByEffort(3000, 1500);

// ParseMove gives 0 for text it cannot read. The failure is recorded, but 0 is still returned to
// the caller.
MoveCode Move(const char* text) {
  MoveCode m = ParseMove(text);
  EXPECT_NE(m, 0u) << text;
  return m;
}

void Play(const char* text) {
  // The undo record is discarded, so the move stays made on rootPosition.
  MoveUndo undo;
  MakeMove(rootPosition, Move(text), undo);
}

struct WalkCase {
  const char* fen;
  bool chess960;
};

const WalkCase kWalkCases[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", false},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
    {"r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", true},
    {"1rk4r/8/8/8/8/8/8/rRK4R w HBhb - 0 1", true},
    {"3k4/8/8/8/8/8/8/4RKR1 w G - 0 1", true},
};

// At every node: the position agrees with its recomputation, and every
// pseudo-legal move (and the null move) is undone exactly.
TEST(MakeUnmake, EveryNodeConsistentAndRestored) {
  for (const WalkCase& c : kWalkCases) {
    SetPosition(c.fen);
    cPosition position;
    CopyPosition(position, rootPosition);
    long nodes = 0;
    // Returning false from the visitor ends the walk, either once the node cap is passed or once
    // any check has failed.
    WalkTree(position, kWalkDepth, [&](cPosition& p) {
      if (++nodes > kMaxNodesPerCase) return false;
      ExpectConsistent(p, c.fen);
      cPosition before;
      // This copy is the reference that each unmake must restore, apart from the order within
      // piece lists.
      CopyPosition(before, p);
      for (MoveCode m : Generate(p, GenerateMoves)) {
        MoveUndo undo;
        MakeMove(p, m, undo);
        // Making a move stores the old key at the old ply's slot of keyHistory.
        EXPECT_EQ(p.keyHistory[before.gamePly], before.key);
        // The cheaper IsConsistent runs first, and ExpectConsistent is called only to report which
        // field differs.
        if (!IsConsistent(p)) ExpectConsistent(p, std::string(c.fen) + " after " + Text(m));
        UnmakeMove(p, m, undo);
        if (!SameExceptListOrder(before, p) || !IsConsistent(p))
          ExpectSameExceptListOrder(before, p, std::string(c.fen) + " undo " + Text(m));
        // Stopping at the first failure keeps one broken move from flooding the output across the
        // whole tree.
        if (::testing::Test::HasFailure()) return false;
      }
      // The null move is tried only when the side to move is not in check.
      if (p.checkerCount == 0) {
        MoveUndo undo;
        MakeNullMove(p, undo);
        EXPECT_EQ(p.epSquare, 0u);
        EXPECT_EQ(p.lastMove, MOVE_NULL);
        ExpectConsistent(p, std::string(c.fen) + " after null move");
        UnmakeNullMove(p, undo);
        ExpectSameExceptListOrder(before, p, std::string(c.fen) + " undo null move");
      }
      return !::testing::Test::HasFailure();
    });
    // This ensures each case really walked more than a trivial tree before the node cap.
    EXPECT_GT(nodes, 50);
    // Later cases are not walked once one has failed.
    if (HasFailure()) return;
  }
}

TEST(MakeUnmake, CapturedPieceAndPromotedPawnComeBackFirst) {
  SetPosition("4k3/1P6/8/8/8/n3n3/8/R3K3 w - - 0 1");
  // Before the capture, the list reads e3 (0x24) then a3 (0x20). After Rxa3 is undone, the
  // restored a3 knight heads the list: {0x20, 0x24}.
  EXPECT_EQ(ListSquares(rootPosition, BLACK_KNIGHT), (std::vector<int>{0x24, 0x20}));
  cPosition& p = rootPosition;
  MoveCode capture = Move("a1a3");
  MoveUndo undo;
  MakeMove(p, capture, undo);
  UnmakeMove(p, capture, undo);
  EXPECT_EQ(ListSquares(p, BLACK_KNIGHT), (std::vector<int>{0x20, 0x24}));

  SetPosition("4k3/1P6/8/8/8/8/P7/4K3 w - - 0 1");
  // The list holds b7 (0x61) before a2 (0x10). After the b8 promotion and its undo, the pawn list
  // must read back in that same order.
  EXPECT_EQ(ListSquares(p, WHITE_PAWN), (std::vector<int>{0x61, 0x10}));
  MoveCode promotion = Move("b7b8q");
  MakeMove(p, promotion, undo);
  EXPECT_EQ(ListSquares(p, WHITE_QUEEN), (std::vector<int>{0x71}));
  UnmakeMove(p, promotion, undo);
  EXPECT_EQ(ListSquares(p, WHITE_PAWN), (std::vector<int>{0x61, 0x10}));
}

TEST(MakeUnmake, CastlingRebuildsListsInDescendingOrder) {
  SetPosition("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
  cPosition& p = rootPosition;
  MoveCode castle = Move("e1g1");
  MoveUndo undo;
  MakeMove(p, castle, undo);
  EXPECT_EQ(p.at(0x06), WHITE_KING);
  EXPECT_EQ(p.at(0x05), WHITE_ROOK);
  EXPECT_EQ(p.at(0x07), EMPTY_SQUARE);
  // After castling short, the rook list reads f1 (0x05) then a1 (0x00), in descending square
  // order.
  EXPECT_EQ(ListSquares(p, WHITE_ROOK), (std::vector<int>{0x05, 0x00}));
  UnmakeMove(p, castle, undo);
  for (int code : {WHITE_ROOK, WHITE_PAWN, BLACK_ROOK, BLACK_PAWN}) {
    std::vector<int> squares = ListSquares(p, code);
    // Walking the list backwards and finding it ascending means the list itself runs in descending
    // square order.
    EXPECT_TRUE(std::is_sorted(squares.rbegin(), squares.rend())) << code;
  }
  ExpectConsistent(p, "after castling undone");
}

TEST(MakeUnmake, DoubleStepSetsEnPassantOnlyBesideAnEnemyPawn) {
  SetPosition("4k3/8/8/8/3p4/8/4P1P1/4K3 w - - 0 1");
  MoveUndo undo;
  MoveCode quiet = Move("g2g4");
  MakeMove(rootPosition, quiet, undo);
  // g4 has no black pawn beside it (the black pawn is on d4), so no en-passant square is set.
  EXPECT_EQ(rootPosition.epSquare, 0u);
  UnmakeMove(rootPosition, quiet, undo);
  MakeMove(rootPosition, Move("e2e4"), undo);
  // e4 lands next to the d4 pawn, so e3 (0x24) becomes the en-passant square.
  EXPECT_EQ(rootPosition.epSquare, 0x24u);
  ExpectConsistent(rootPosition, "after e2e4");
}

TEST(MakeUnmake, CastlingRightsFollowSquares) {
  SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  MoveUndo undo;
  MoveCode takeRook = Move("h1h8");
  MakeMove(rootPosition, takeRook, undo);
  // Rxh8 loses White's h1 right and Black's h8 right, giving bits 1 and 4.
  EXPECT_EQ(rootPosition.castlingLost, 1u | 4u);
  UnmakeMove(rootPosition, takeRook, undo);
  MoveCode kingStep = Move("e1d1");
  MakeMove(rootPosition, kingStep, undo);
  // A king step loses both of White's rights, giving bits 1 and 2. The position is back at the
  // start because the capture was undone.
  EXPECT_EQ(rootPosition.castlingLost, 1u | 2u);
  ExpectConsistent(rootPosition, "after Kd1");
}

TEST(MakeUnmake, Chess960CastlingWithOverlappingSquares) {
  // King f1, rook g1: the king lands on the rook's square.
  SetPosition("4k3/8/8/8/8/8/8/5KR1 w G - 0 1");
  cPosition before;
  CopyPosition(before, rootPosition);
  MoveCode castle = Move("f1g1");
  ASSERT_TRUE(MoveIsCastling(castle));
  // The king's target is its own rook's square, yet castling must not record that rook as
  // captured.
  EXPECT_EQ(MoveCaptured(castle), 0);
  MoveUndo undo;
  MakeMove(rootPosition, castle, undo);
  EXPECT_EQ(rootPosition.at(0x06), WHITE_KING);
  EXPECT_EQ(rootPosition.at(0x05), WHITE_ROOK);
  ExpectConsistent(rootPosition, "after f1g1 castling");
  UnmakeMove(rootPosition, castle, undo);
  ExpectSameExceptListOrder(before, rootPosition, "undo f1g1 castling");

  // King already on g1: only the rook moves.
  SetPosition("4k3/8/8/8/8/8/8/6KR w H - 0 1");
  castle = Move("g1h1");
  ASSERT_TRUE(MoveIsCastling(castle));
  // The king's start and target are both g1, because only the rook moves.
  EXPECT_EQ(MoveFrom(castle), MoveTo(castle));
  MakeMove(rootPosition, castle, undo);
  EXPECT_EQ(rootPosition.at(0x06), WHITE_KING);
  EXPECT_EQ(rootPosition.at(0x05), WHITE_ROOK);
  EXPECT_EQ(rootPosition.at(0x07), EMPTY_SQUARE);
  ExpectConsistent(rootPosition, "after g1h1 castling");
}

TEST(MakeUnmake, NullMovePassesTheTurn) {
  SetPosition("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3");
  cPosition before;
  CopyPosition(before, rootPosition);
  MoveUndo undo;
  MakeNullMove(rootPosition, undo);
  // Black had the move, so after the null move White (0) is to move.
  EXPECT_EQ(rootPosition.sideToMove, 0u);
  EXPECT_EQ(rootPosition.epSquare, 0u);
  EXPECT_EQ(rootPosition.lastMove, MOVE_NULL);
  // The key changes only by the side key and the key of the cleared e3 en-passant square, indexed
  // in 64-square numbering.
  EXPECT_EQ(rootPosition.key, before.key ^ zobristSide ^ zobristEnPassant[ToSquare64(0x24)]);
  u32 checkers[2] = {7, 7};
  EXPECT_EQ(FindCheckers(rootPosition, checkers), 0u);
  // With no checkers, the count is 0 and the array is not written.
  EXPECT_EQ(checkers[0], 7u);   // left unchanged
  UnmakeNullMove(rootPosition, undo);
  ExpectSameExceptListOrder(before, rootPosition, "undo null move");
}

TEST(MakeUnmake, PromotionWithCapture) {
  SetPosition("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  cPosition& p = rootPosition;
  MoveUndo undo;
  MakeMove(p, Move("a7b8n"), undo);
  EXPECT_EQ(p.pieceCount[WHITE][PAWN], 0u);
  EXPECT_EQ(p.pieceCount[WHITE][KNIGHT], 1u);
  EXPECT_EQ(p.pieceCount[BLACK][ROOK], 0u);
  EXPECT_EQ(p.material[WHITE], 768);
  EXPECT_EQ(p.material[BLACK], 0);
  // Neither the a-file, which the pawn left, nor the b-file, where it promoted, holds a white pawn
  // any more.
  EXPECT_EQ(p.pawnFiles(WHITE)[0], 0);
  EXPECT_EQ(p.pawnFiles(WHITE)[1], 0);
  ExpectConsistent(p, "after a7b8n");
}

TEST(MakeUnmake, KeysDoNotDependOnTheRoad) {
  SetPosition(START_FEN);
  // Three moves from the start must give the same key and pawn key as the FEN of the position they
  // reach.
  for (const char* m : {"e2e4", "e7e5", "g1f3"}) Play(m);
  u64 byMoves = rootPosition.key;
  u64 pawnsByMoves = rootPosition.pawnKey;
  SetPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
  EXPECT_EQ(rootPosition.key, byMoves);
  EXPECT_EQ(rootPosition.pawnKey, pawnsByMoves);
  u64 blackToMove = rootPosition.key;
  SetPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 1 2");
  // The same placement with the other side to move differs by exactly the side key.
  EXPECT_EQ(rootPosition.key ^ blackToMove, zobristSide);
  EXPECT_EQ(rootPosition.pawnKey, pawnsByMoves);

  // A double step beside an enemy pawn keys the en-passant square, as the
  // FEN reader does.
  SetPosition("4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1");
  // f4 stands beside e4, so the double step sets e3, and the key must equal that of the FEN that
  // names e3.
  Play("e2e4");
  u64 afterStep = rootPosition.key;
  SetPosition("4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1");
  EXPECT_EQ(rootPosition.key, afterStep);
}

TEST(MakeUnmake, KeyHistoryNeverWrittenPastItsEnd) {
#if !defined(NDEBUG)
  GTEST_SKIP() << "the bound is asserted in debug builds";
#else
  SetPosition(START_FEN);
  cPosition& p = rootPosition;
  // Starting at the history size, make and null make both reach the bound. In release builds the
  // history must not be written past its end.
  p.gamePly = KEY_HISTORY_SIZE;
  MoveUndo undo;
  MoveCode m = Move("e2e4");
  MakeMove(p, m, undo);
  UnmakeMove(p, m, undo);
  MakeNullMove(p, undo);
  UnmakeNullMove(p, undo);
  // The ply is reset before the consistency check.
  p.gamePly = 0;
  ExpectConsistent(p, "after plies past the history");
#endif
}

}  // namespace
