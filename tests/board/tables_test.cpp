// Board tables, square numbering, clearing and copying, and the key tables.
#include "board_test_util.h"

namespace {

using namespace board_test;

// Checks the conversion between 0x88 and 64-square numbering, chosen entries of the attack table,
// the king-distance, relative-rank, piece-square and population-count tables, and clearing and
// copying the board with its off-board border. It also checks that the Zobrist tables take fixed
// draws from the seeded random generator, and that the Mersenne generator, seeded from an array,
// gives known outputs.
TEST(Tables, SquareNumbering) {
  EXPECT_EQ(ToSquare64(0x00), 0);
  // 0x34 is rank 3, file 4, which maps to 3 * 8 + 4 = 28.
  EXPECT_EQ(ToSquare64(0x34), 28);
  EXPECT_EQ(ToSquare64(0x77), 63);
  for (int s64 = 0; s64 < 64; ++s64) EXPECT_EQ(ToSquare64(FromSquare64(s64)), s64);
}

TEST(Tables, AttackTableEntries) {
  InitBoardTables();
  // The table is indexed by square difference plus 128, so negative differences fit. The stored
  // step has the opposite sign to the difference: -17 gives 17, 33 gives -33, and -34 gives 17.
  const AttackEntry& diagonal = attackTable[-17 + 128];
  EXPECT_EQ(diagonal.kinds, 1 + 8 + 16 + 64);
  EXPECT_EQ(diagonal.step, 17);
  EXPECT_EQ(attackTable[33 + 128].kinds, 4);
  EXPECT_EQ(attackTable[33 + 128].step, -33);
  EXPECT_EQ(attackTable[0 + 128].kinds, 0);
  EXPECT_EQ(attackTable[0 + 128].step, 0);
  EXPECT_EQ(attackTable[-34 + 128].kinds, 16 + 64);
  EXPECT_EQ(attackTable[-34 + 128].step, 17);
  EXPECT_EQ(attackTable[-16 * 7 + 128].kinds, 32 + 64);   // rook and queen along a file
  EXPECT_EQ(attackTable[17 + 128].kinds, 2 + 8 + 16 + 64);   // the black pawn attacks downwards
}

TEST(Tables, DistancesRanksAndPieceSquareMirror) {
  InitBoardTables();
  // King distance is the larger of the rank and file gaps. For d1 (0x03) to c3 (0x22) the gaps are
  // 1 and 2, so the distance is 2.
  EXPECT_EQ(KingDistance(0x00, 0x77), 7);
  EXPECT_EQ(KingDistance(0x01, 0x10), 1);
  EXPECT_EQ(KingDistance(0x03, 0x22), 2);
  // 0x64 is on rank index 6, so it is relative rank 1 for Black and 6 for White.
  EXPECT_EQ(relativeRank[BLACK][0x64], 1);
  EXPECT_EQ(relativeRank[WHITE][0x64], 6);
  // Black's table mirrors White's by rank: b8 (0x71) for Black matches b1 (0x01) for White.
  EXPECT_EQ(pieceSquareTable[BLACK_KNIGHT][0x71], pieceSquareTable[WHITE_KNIGHT][0x01]);
  EXPECT_EQ(pieceSquareTable[BLACK_KNIGHT][0x71], -22);
  EXPECT_EQ(pieceSquareTable[15][0x17], 1);   // h2 of the endgame king row
  EXPECT_EQ(pieceSquareTable[15][0x10], 4);
  EXPECT_EQ(pieceSquareTable[WHITE_PAWN][0x34], 29);
  EXPECT_EQ(popCount[0xFF], 8);
  EXPECT_EQ(popCount[0x81], 2);
}

TEST(Tables, ClearBoardAndCopies) {
  SetPosition(START_FEN);
  cPosition copy;
  CopyPosition(copy, rootPosition);
  copy.board()[0x14] = EMPTY_SQUARE;
  EXPECT_EQ(rootPosition.at(0x14), WHITE_PAWN);
  for (Colour c : {WHITE, BLACK}) {
    // Index -1 and index 8 can be read and hold 0, so neighbour-file lookups on the a- and h-files
    // need no bounds test.
    EXPECT_EQ(copy.pawnFiles(c)[-1], 0);
    EXPECT_EQ(copy.pawnFiles(c)[8], 0);
    // The e-file entry holds one bit per rank with a pawn. White's e2 is rank 1 (0x02), and
    // Black's e7 is rank 6 (0x40).
    EXPECT_EQ(copy.pawnFiles(c)[4], c == WHITE ? 0x02 : 0x40);
  }
  ClearBoard();
  const u8* board = rootPosition.board();
  // The border reaches from index -64 up to 191, so offsets from any square stay inside the array.
  for (int s = -64; s < 0; ++s) EXPECT_EQ(board[s], OFF_BOARD);
  EXPECT_EQ(board[8], OFF_BOARD);
  EXPECT_EQ(board[120], OFF_BOARD);
  EXPECT_EQ(board[191], OFF_BOARD);
  for (int s64 = 0; s64 < 64; ++s64) EXPECT_EQ(board[FromSquare64(s64)], EMPTY_SQUARE);
}

TEST(Keys, DrawOrderOfTheFixedGenerator) {
  InitBoardTables();
  ResetRandomKeys();
  u64 first = NextRandomKey();
  // This skips draws 2 to 896, so the next call is draw 897.
  for (int i = 2; i < 897; ++i) NextRandomKey();
  u64 draw897 = NextRandomKey();
  // This skips draws 898 to 975, so the next call is draw 976.
  for (int i = 898; i < 976; ++i) NextRandomKey();
  u64 draw976 = NextRandomKey();
  EXPECT_EQ(first, zobristPiece[WHITE_PAWN][0]);
  EXPECT_EQ(draw897, zobristEnPassant[1]);
  EXPECT_EQ(draw976, zobristSide);
  EXPECT_EQ(zobristEnPassant[0], 0u);
  // Drawing again gives the same tables.
  u64 side = zobristSide, castling = zobristCastling[15];
  // Initialising again reseeds and redraws, so the tables come out the same.
  InitZobrist();
  EXPECT_EQ(zobristSide, side);
  EXPECT_EQ(zobristCastling[15], castling);
}

TEST(Keys, MersenneSeedingFollowsTheReference) {
  // The published reference output of init_by_array({0x123, 0x234, 0x345, 0x456}).
  static const u32 key[4] = {0x123, 0x234, 0x345, 0x456};
  MersenneSeedByArray(key, 4);
  EXPECT_EQ(MersenneNext32(), 1067595299u);
  EXPECT_EQ(MersenneNext32(), 955945823u);
  EXPECT_EQ(MersenneNext32(), 477289528u);
}

}  // namespace
