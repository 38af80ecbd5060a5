// Turning a CTG move code into a generated move of rootPosition.
#include "board/movegen.h"
#include "book/book.h"
#include "book/book_encoding.h"
#include "book/move_table.h"

MoveCode cBook::FindGeneratedMove(Square from, Square to) const {
  MoveEntry list[MAX_MOVES];
  const MoveEntry* end = GenerateMoves(rootPosition, list);
  for (const MoveEntry* e = list; e < end; ++e) {
    const MoveCode m = e->move;
    if (MoveFrom(m) == from && MoveTo(m) == to && (MovePromotion(m) == NO_PIECE || MovePromotion(m) == QUEEN))
      return m;
  }
  return 0;
}

MoveCode cBook::DecodeMove(u8 code) const {
  const cPosition& position = rootPosition;
  const bool black = position.sideToMove == BLACK;
  const CtgMoveSpec& cell = ctgMoveTable[code];

  if (cell.piece == 'O') {
    // Only a king castling from the e-file is known to the book.
    const Square base = black ? 112 : 0;
    return FindGeneratedMove(base + 4, base + (cell.fileStep > 0 ? 6 : 2));
  }
  const PieceType type = CtgPieceType(cell.piece);
  if (type == NO_PIECE) return 0;

  const bool mirror = BookMirrors(position);
  int seen = 0;
  for (int file = 0; file < 8; ++file) {
    for (int rank = 0; rank < 8; ++rank) {
      const u8 code8 = position.at(BookFrameSquare(file, rank, black, mirror));
      if (code8 == EMPTY_SQUARE || BookFrameCode(code8, black) != type) continue;
      if (++seen != cell.ordinal) continue;
      // Steps wrap around the board in the side to move's frame.
      const int toFile = (file + cell.fileStep + 8) % 8;
      const int toRank = (rank + cell.rankStep + 8) % 8;
      return FindGeneratedMove(BookFrameSquare(file, rank, black, mirror),
                               BookFrameSquare(toFile, toRank, black, mirror));
    }
  }
  return 0;
}
