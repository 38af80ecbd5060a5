/*
 * Builds the standard algebraic text of one move in a given position. The piece letter comes
 * first, then any from-square disambiguation, found by generating every move and testing rival
 * moves for legality on a copy of the position. After that come the capture mark, the target
 * square and any promotion.
 */
#include "uci/san.h"

#include "board/movegen.h"

namespace {

// Indexed by the piece type value, with a blank at index 0.
const char PIECE_LETTERS[] = " PNBRQK";

char FileLetter(Square s) { return static_cast<char>('a' + FileOf(s)); }
char RankDigit(Square s) { return static_cast<char>('1' + RankOf(s)); }

}  // namespace

std::string FormatSan(const cPosition& position, MoveCode move) {
  // A king landing on file 6 (the g-file) is the short castle; any other castle is the long one.
  if (MoveIsCastling(move)) return FileOf(MoveTo(move)) == 6 ? "O-O" : "O-O-O";
  Square from = MoveFrom(move);
  Square to = MoveTo(move);
  PieceType piece = MovePiece(move);
  bool capture = MoveCaptured(move) != NO_PIECE || MoveIsEnPassant(move);
  std::string text;
  if (piece == PAWN) {
    if (capture) text += FileLetter(from);
  } else {
    text += PIECE_LETTERS[piece];
    // Name the from file, rank or both when another legal move of the same
    // kind of piece reaches the same square.
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateMoves(position, list);
    cPosition scratch = position;
    bool rival = false, sameFile = false, sameRank = false;
    for (MoveEntry* entry = list; entry != end; ++entry) {
      MoveCode other = entry->move;
      if (other == move || MoveIsCastling(other) || MovePiece(other) != piece || MoveTo(other) != to) continue;
      // The test runs on a scratch copy, so the caller's position is never changed.
      if (!IsLegalByMake(scratch, other)) continue;
      rival = true;
      sameFile |= FileOf(MoveFrom(other)) == FileOf(from);
      sameRank |= RankOf(MoveFrom(other)) == RankOf(from);
    }
    if (rival) {
      // Example: knights on b8 and f6 can both reach d7. Their files differ, so the file letter
      // alone gives "Nbd7". If they shared a file, the rank would be used; only when both file and
      // rank are shared are both written.
      if (!sameFile) {
        text += FileLetter(from);
      } else if (!sameRank) {
        text += RankDigit(from);
      } else {
        text += FileLetter(from);
        text += RankDigit(from);
      }
    }
  }
  if (capture) text += 'x';
  text += FileLetter(to);
  text += RankDigit(to);
  if (MovePromotion(move) != NO_PIECE) {
    text += '=';
    text += PIECE_LETTERS[MovePromotion(move)];
  }
  return text;
}
