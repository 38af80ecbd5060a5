// The position record: copying, clearing and the from-scratch builders.
#include "board/position.h"

#include "board/square_sets.h"

// The position that the overloads without a position argument build and read.
cPosition rootPosition;

int kingHomeFile = 0;
int kingRookHomeFile = 0;
int queenRookHomeFile = 0;
u8 castlingLostFrom[128];
u8 castlingLostTo[128];

// Rights are bits: king side is 1 << 2c and queen side is 2 << 2c, so white has 1 and 2 and black
// has 4 and 8. Black's home rank starts at 112. With files 4, 7 and 0, castlingLostFrom[4] is 3
// and [116] is 12. castlingLostTo marks only rook squares, so taking a rook at home drops that
// right.
void SetCastlingGeometry(int kingFile, int kingRookFile, int queenRookFile) {
  kingHomeFile = kingFile;
  kingRookHomeFile = kingRookFile;
  queenRookHomeFile = queenRookFile;
  // Cleared first because the marks below are ORed in, so a second call with other files would
  // otherwise keep the old ones.
  for (u8& bits : castlingLostFrom) bits = 0;
  for (u8& bits : castlingLostTo) bits = 0;
  for (Colour c = WHITE; c <= BLACK; ++c) {
    const Square base = c * 112;
    const u8 kingSide = static_cast<u8>(1u << (2 * c)), queenSide = static_cast<u8>(2u << (2 * c));
    castlingLostFrom[base + kingFile] |= kingSide | queenSide;
    castlingLostFrom[base + kingRookFile] |= kingSide;
    castlingLostFrom[base + queenRookFile] |= queenSide;
    castlingLostTo[base + kingRookFile] |= kingSide;
    castlingLostTo[base + queenRookFile] |= queenSide;
  }
}

void CopyPosition(cPosition& destination, const cPosition& source) {
  // The record holds no pointers, so a plain copy is complete.
  if (&destination != &source) destination = source;
}

// Every byte, margins included, becomes OFF_BOARD so that walks stop at the edge, and then only
// the 64 real squares read EMPTY_SQUARE. The piece lists are left as they were.
void ClearBoard(cPosition& position) {
  for (int i = 0; i < 256; ++i) position.squares[i] = OFF_BOARD;
  position.occupied[WHITE] = position.occupied[BLACK] = 0;
  for (u64& set : position.pieceSets) set = 0;
  for (Square s = 0; s < 120; ++s)
    if (OnBoard(s)) position.board()[s] = EMPTY_SQUARE;
}

void ClearBoard() { ClearBoard(rootPosition); }

// Heads are chained from KING down to PAWN and then LIST_END. Each man is pushed right after its
// head, so a walk from a head meets that code's men, highest square first, and then the later
// heads, which are 128 or more.
void BuildPieceLists(cPosition& position) {
  PieceLink* links = position.pieceLinks;
  for (int colour = 0; colour < 2; ++colour) {
    int base = colour * 8;
    for (int t = KING; t >= KNIGHT; --t) {
      links[ListHead(base + t)].next = static_cast<u8>(ListHead(base + t - 1));
      links[ListHead(base + t - 1)].prev = static_cast<u8>(ListHead(base + t));
    }
    links[ListHead(base + PAWN)].next = LIST_END;
  }
  const u8* board = position.board();
  position.occupied[WHITE] = position.occupied[BLACK] = 0;
  for (u64& set : position.pieceSets) set = 0;
  for (Square s = 0; s < 120; ++s) {
    int code = board[s];
    if (code == EMPTY_SQUARE || code == OFF_BOARD) continue;
    position.occupied[ColourOf(code)] |= SquareBit(s);
    position.pieceSets[code] |= SquareBit(s);
    int head = ListHead(code);
    int first = links[head].next;
    links[s].next = static_cast<u8>(first);
    links[first].prev = static_cast<u8>(s);
    links[s].prev = static_cast<u8>(head);
    links[head].next = static_cast<u8>(s);
  }
}

// Bit r of pawnFiles(c)[f] marks a pawn of c on rank r of file f, so a white pawn on 0x14 sets bit
// 1 of file 4.
void BuildPawnFileMasks(cPosition& position) {
  for (auto& row : position.pawnFileMasks)
    for (u8& byte : row) byte = 0;
  const u8* board = position.board();
  for (Square s = 0; s < 120; ++s) {
    int code = board[s];
    if (code == WHITE_PAWN || code == BLACK_PAWN)
      position.pawnFiles(ColourOf(code))[s & 15] |= static_cast<u8>(1u << (s / 16));
  }
}

void BuildPawnFileMasks() { BuildPawnFileMasks(rootPosition); }

// Counting stops at the first node of 120 or more, the next head, so only men of that exact code
// are counted.
u32 CountPiecesOfKind(const cPosition& position, Colour colour, PieceType type) {
  u32 count = 0;
  for (int n = position.next(ListHead(colour * 8 + type)); n < 120; n = position.next(n)) ++count;
  return count;
}

u32 CountPiecesOfKind(Colour colour, PieceType type) { return CountPiecesOfKind(rootPosition, colour, type); }

// Slots outside PAWN to QUEEN, the king included, read 0.
void CountPieces(cPosition& position) {
  for (int colour = 0; colour < 2; ++colour)
    for (int t = 0; t < 8; ++t)
      position.pieceCount[colour][t] = (t >= PAWN && t <= QUEEN) ? CountPiecesOfKind(position, colour, t) : 0;
}

void CountPieces() { CountPieces(rootPosition); }

// Starting at the queen head leaves the king out; n < 120 skips the later heads on the way to
// LIST_END.
i32 ComputeMaterial(const cPosition& position, Colour colour) {
  i32 sum = 0;
  for (int n = position.next(ListHead(colour * 8 + QUEEN)); n != LIST_END; n = position.next(n))
    if (n < 120) sum += pieceValue[position.at(n)];
  return sum;
}

i32 ComputeMaterial(Colour colour) { return ComputeMaterial(rootPosition, colour); }

// Starting at the king head takes in every man of the colour, with the king scored from its own
// code's row.
i32 ComputePieceSquareSum(const cPosition& position, Colour colour) {
  i32 sum = 0;
  for (int n = position.next(ListHead(colour * 8 + KING)); n != LIST_END; n = position.next(n))
    if (n < 120) sum += pieceSquareTable[position.at(n)][n];
  return sum;
}
