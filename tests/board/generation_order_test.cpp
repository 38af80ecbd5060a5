// The exact order in which each generator writes its moves, and the edge
// cases of the generators and check tests.
#include "board_test_util.h"

namespace {

using namespace board_test;
using Strings = std::vector<std::string>;

// Reloads the shared rootPosition from the FEN and returns the moves as texts in written order, so
// each comparison checks order as well as content.
Strings GenerateTexts(const char* fen, MoveEntry* (*generator)(const cPosition&, MoveEntry*)) {
  SetPosition(fen);
  return Texts(Generate(rootPosition, generator));
}

// Knights first, g1 before b1, then pawns from the h-file, each single step before its double.
TEST(GenerationOrder, StartPositionKnightsThenPawnsFromTheHFile) {
  EXPECT_EQ(GenerateTexts(START_FEN, GenerateMoves),
            (Strings{"g1h3", "g1f3", "b1c3", "b1a3", "h2h3", "h2h4", "g2g3", "g2g4", "f2f3", "f2f4",
                     "e2e3", "e2e4", "d2d3", "d2d4", "c2c3", "c2c4", "b2b3", "b2b4", "a2a3", "a2a4"}));
}

// Black's knights reverse White's target order, f6 before h6, while the pawns still start on the
// h-file.
TEST(GenerationOrder, BlackStepsAreTheWhiteStepsNegated) {
  EXPECT_EQ(GenerateTexts("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", GenerateMoves),
            (Strings{"g8f6", "g8h6", "b8a6", "b8c6", "h7h6", "h7h5", "g7g6", "g7g5", "f7f6", "f7f5",
                     "e7e6", "e7e5", "d7d6", "d7d5", "c7c6", "c7c5", "b7b6", "b7b5", "a7a6", "a7a5"}));
}

// King moves precede the pawn; the push precedes the captures, a8 before c8, each promoting queen,
// rook, bishop, knight. Captures keep only the queen promotions, the push included.
TEST(GenerationOrder, PromotionsQueenFirstBeforeCaptures) {
  const char* fen = "r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
  EXPECT_EQ(GenerateTexts(fen, GenerateMoves),
            (Strings{"e1f2", "e1e2", "e1d2", "e1f1", "e1d1", "b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r",
                     "b7a8b", "b7a8n", "b7c8q", "b7c8r", "b7c8b", "b7c8n"}));
  EXPECT_EQ(GenerateTexts(fen, GenerateCaptures), (Strings{"b7b8q", "b7a8q", "b7c8q"}));
}

TEST(GenerationOrder, EnPassantThenCastlingKingSideFirst) {
  Strings moves = GenerateTexts("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1", GenerateMoves);
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(Strings(moves.end() - 3, moves.end()), (Strings{"e5d6", "e1g1", "e1c1"}));
}

// One capture per kind, pawn through king, with en passant last.
TEST(GenerationOrder, CapturesByKindPawnsKnightsBishopsRooksQueensKingEnPassant) {
  EXPECT_EQ(GenerateTexts("7k/3q4/p4n2/1B1pP1p1/3r4/5N2/6Pn/R2Q2K1 w - d6 0 1", GenerateCaptures),
            (Strings{"e5f6", "f3g5", "f3d4", "f3h2", "b5d7", "b5a6", "a1a6", "d1d4", "g1h2", "e5d6"}));
}

// Rook e8 checks e1: king steps first, then queen, rook, bishop, knight and pawn, each taking or
// blocking.
TEST(GenerationOrder, EvasionsKingFirstThenPiecesInListOrder) {
  EXPECT_EQ(GenerateTexts("1k2r3/5P2/8/8/Q7/2B3N1/3P3R/4K3 w - - 0 1", GenerateEvasions),
            (Strings{"e1f2", "e1f1", "e1d1", "a4e8", "a4e4", "h2e2", "c3e5", "g3e4", "g3e2", "f7e8q", "f7e8r",
                     "f7e8b", "f7e8n"}));
}

// Each knight move uncovers the bishop's h5-e8 diagonal; the rook and the pawn check directly.
TEST(GenerationOrder, QuietChecksDirectAndDiscovered) {
  EXPECT_EQ(GenerateTexts("4k3/8/3P2N1/7B/8/8/R7/6K1 w - - 0 1", GenerateQuietChecks),
            (Strings{"a2a8", "a2e2", "g6h8", "g6f8", "g6e7", "g6e5", "g6h4", "g6f4", "d6d7"}));
}

TEST(GeneratorEdges, NoCastlingInCheck) {
  SetPosition("r3k2r/8/8/8/8/8/4q3/R3K2R w KQkq - 0 1");
  for (MoveCode m : Generate(rootPosition, GenerateMoves)) EXPECT_FALSE(MoveIsCastling(m)) << Text(m);
}

// The non-empty assert keeps the loop below from passing vacuously.
TEST(GeneratorEdges, DoubleCheckOnlyKingMoves) {
  SetPosition("4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1");
  ASSERT_EQ(rootPosition.checkerCount, 2u);
  std::vector<MoveCode> evasions = Generate(rootPosition, GenerateEvasions);
  ASSERT_FALSE(evasions.empty());
  for (MoveCode m : evasions) EXPECT_EQ(MovePiece(m), KING) << Text(m);
}

// With the king lifted, f1 stays on the rook's rank; only e2 leaves the line.
TEST(GeneratorEdges, KingCannotRetreatAlongTheCheckingLine) {
  SetPosition("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
  Strings evasions = Texts(Generate(rootPosition, GenerateEvasions));
  EXPECT_EQ(std::count(evasions.begin(), evasions.end(), "e1f1"), 0);
  EXPECT_EQ(std::count(evasions.begin(), evasions.end(), "e1e2"), 1);
}

// Castling queen side leaves the king on c1 with b1 emptied, open to the black rook on a1.
TEST(GeneratorEdges, Chess960NoQueenSideCastlingPastAnEnemyRookInTheCorner) {
  SetPosition("1rk4r/8/8/8/8/8/8/rRK4R w HBhb - 0 1");
  int kingSide = 0, queenSide = 0;
  for (MoveCode m : Generate(rootPosition, GenerateMoves)) {
    if (!MoveIsCastling(m)) continue;
    (FileOf(MoveTo(m)) == 6 ? kingSide : queenSide) += 1;
  }
  EXPECT_EQ(kingSide, 1);
  EXPECT_EQ(queenSide, 0);
}

// A pawn on e8 would not attack a8, yet the new queen checks along the rank.
TEST(GeneratorEdges, GivesCheckTreatsAPromotionAsThePawn) {
  SetPosition("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
  MoveCode promotion = ParseMove("e7e8q");
  ASSERT_NE(promotion, 0u);
  EXPECT_FALSE(GivesCheck(rootPosition, promotion));
  MoveUndo undo;
  MakeMove(rootPosition, promotion, undo);
  EXPECT_EQ(rootPosition.checkerCount, 1u);
}

// Both pawns leave the fifth rank, exposing a5 to the rook on h5.
TEST(GeneratorEdges, EnPassantAlongTheKingsRankIsRejected) {
  SetPosition("8/8/8/K3Pp1r/8/8/8/7k w - f6 0 1");
  MoveCode ep = ParseMove("e5f6");
  ASSERT_TRUE(MoveIsEnPassant(ep));
  EXPECT_FALSE(IsLegal(rootPosition, ep));
  EXPECT_FALSE(IsLegalByMake(rootPosition, ep));
}

// Removing e5 opens the h8-a1 diagonal to a1; IsLegal accepts the move and only IsLegalByMake sees
// the check.
TEST(GeneratorEdges, EnPassantOpeningADiagonalIsOnlyCaughtByMaking) {
  SetPosition("7b/8/8/3Pp3/8/8/8/K6k w - e6 0 1");
  MoveCode ep = ParseMove("d5e6");
  ASSERT_TRUE(MoveIsEnPassant(ep));
  EXPECT_TRUE(IsLegal(rootPosition, ep));
  EXPECT_FALSE(IsLegalByMake(rootPosition, ep));
}

}  // namespace
