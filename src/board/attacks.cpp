/*
 * Answers whether a square is attacked, whether a move gives check or keeps the mover's own king
 * safe, and finds pins and discovered checks. It reads the board array, the per-colour piece sets
 * and piece lists, and the attack table, whose entry for two squares gives the piece kinds that
 * could attack from one to the other and the step between them. GivesCheck and IsLegal in the
 * header settle most moves from two table entries and pass the rest to GivesCheckByLines and
 * IsLegalOnKingLine here. En-passant captures along the king's rank go to EnPassantKeepsKingSafe,
 * which tests the board with squares lifted instead of making the move. IsLegalByMake makes and
 * unmakes the move on the position it is given.
 */
#include "board/attacks.h"

#include <cstdlib>
#include <initializer_list>

#include "board/line_sets.h"
#include "board/make_move.h"
#include "board/reach.h"

namespace {

// The squares from which a pawn of `colour` would attack `square`.
inline Square PawnAttackBase(Square square, Colour colour) { return square - pawnPush[colour]; }

}  // namespace

// Pawns are looked up on the two squares they would attack from, the king
// in the attack table; knights and the sliders on a line to `square` come
// from the piece sets, and only those sliders walk their line.
bool IsSquareAttacked(const cPosition& position, Square square, Colour colour) {
  const u8* board = position.board();
  // Piece codes are type plus eight times colour, so base + PAWN is this colour's pawn.
  const int base = colour * 8;
  const Square pawns = PawnAttackBase(square, colour);
  // The two squares beside the push-back square are the diagonals a pawn of `colour` would capture
  // from.
  if (board[pawns - 1] == base + PAWN || board[pawns + 1] == base + PAWN) return true;
  const AttackEntry* toward = attackTable + 128 - square;   // toward[s] is AttackInfo(s, square)
  // The pawn and king tests need only the board and the table; the 64-square index below is taken
  // only once the square is known to be on the board.
  if (toward[position.KingSquare(colour)].kinds & attackBit[base + KING]) return true;
  if (!OnBoard(square)) return false;
  const u64* sets = position.pieceSets + base;
  const int s64 = ToSquare64(square);
  if (sets[KNIGHT] & knightTargets[s64]) return true;
  // Every bishop or queen on a diagonal and every rook or queen on a rank or file is a candidate
  // before blockers are looked at; the loop clears the lowest set bit each pass.
  SquareSet sliders = ((sets[BISHOP] | sets[QUEEN]) & lineSets[0][s64]) | ((sets[ROOK] | sets[QUEEN]) & lineSets[1][s64]);
  for (; sliders != 0; sliders &= sliders - 1) {
    const Square s = LowestSquare(sliders);
    // Only the squares between the slider and the target must be empty, stepping along the table's
    // direction.
    if (PathClear(board, s, square, toward[s].step)) return true;
  }
  return false;
}

// Works from the piece lists and the table instead of the piece sets, so that a piece on a lifted
// square neither attacks nor blocks, and a piece standing on `added` blocks.
bool IsSquareAttackedAfter(const cPosition& position, Square square, Colour colour, Square gone1, Square gone2,
                           Square added) {
  const u8* board = position.board();
  const int base = colour * 8;
  auto lifted = [&](Square s) { return s == gone1 || s == gone2; };
  const Square pawns = PawnAttackBase(square, colour);
  for (const Square s : {pawns - 1, pawns + 1})
    if (board[s] == base + PAWN && !lifted(s)) return true;
  const AttackEntry* toward = attackTable + 128 - square;
  const Square king = position.KingSquare(colour);
  if ((toward[king].kinds & attackBit[base + KING]) && !lifted(king)) return true;
  const u32 knight = attackBit[base + KNIGHT];
  // Squares are below 120, so a link of 120 or more ends the list walk.
  for (Square s = position.next(ListHead(base + KNIGHT)); s < 120; s = position.next(s))
    if ((toward[s].kinds & knight) && !lifted(s)) return true;
  // Walks every code from bishop to queen, which by this bound takes in the rook's code too.
  for (int code = base + BISHOP; code <= base + QUEEN; ++code) {
    const u32 bit = attackBit[code];
    for (Square s = position.next(ListHead(code)); s < 120; s = position.next(s)) {
      const AttackEntry entry = toward[s];
      if ((entry.kinds & bit) == 0 || lifted(s)) continue;
      Square t = s + entry.step;
      while (t != square && t != added && (lifted(t) || board[t] == EMPTY_SQUARE)) t += entry.step;
      if (t == square) return true;
    }
  }
  return false;
}

bool EnPassantKeepsKingSafe(const cPosition& position, MoveCode move) {
  Colour side = static_cast<Colour>(position.sideToMove);
  Square from = MoveFrom(move);
  Square to = MoveTo(move);
  // The captured pawn stands one push behind the landing square.
  Square captured = to - pawnPush[side];
  return !IsSquareAttackedAfter(position, position.KingSquare(side), side ^ 1, from, captured, to);
}

// Asks LineBehind about the line from this piece to its own king, for the other colour;
// FindDiscoveredCheck below asks about the enemy king, for the piece's own colour.
int FindPin(const cPosition& position, Square square) {
  Colour colour = ColourOf(position.at(square));
  return LineBehind(position, square, position.KingSquare(colour), colour ^ 1);
}

int FindDiscoveredCheck(const cPosition& position, Square square) {
  Colour colour = ColourOf(position.at(square));
  return LineBehind(position, square, position.KingSquare(colour ^ 1), colour);
}

bool GivesCheckByLines(const cPosition& position, MoveCode move) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  Square enemyKing = position.KingSquare(side ^ 1);
  Square from = MoveFrom(move);
  Square to = MoveTo(move);
  // A promotion counts as the pawn here.
  int code = MovePiece(move) + 8 * side;
  // The table entry holds this piece's bit when its kind could attack the enemy king from `to`.
  const AttackEntry& toEntry = AttackInfo(to, enemyKing);
  if (toEntry.kinds & attackBit[code]) {
    // A non-slider needs no path; a slider checks only if every square between `to` and the king
    // is empty.
    if (sliderKind[code] == 0 || PathClear(board, to, enemyKing, toEntry.step)) return true;
  }
  // A discovered check needs `from` on a line with the king, and a move that keeps to that line
  // toward or away from the king has the same step and stays a blocker.
  const AttackEntry& fromEntry = AttackInfo(from, enemyKing);
  if ((fromEntry.kinds & QUEEN_BIT) && fromEntry.step != toEntry.step &&
      PathClear(board, from, enemyKing, fromEntry.step)) {
    // Looks back from `from`, away from the king, for the first occupied square; a piece of the
    // mover's there whose kind attacks along this line gives the check.
    Square q = FirstOccupied(board, from, -fromEntry.step);
    int behind = board[q];
    if (ColourOf(behind) == side && (AttackInfo(q, enemyKing).kinds & attackBit[behind])) return true;
  }
  return false;
}

// Not in check, not a king move, and from shares a line with the king.
bool IsLegalOnKingLine(const cPosition& position, MoveCode move) {
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  Square to = MoveTo(move);
  const u8* board = position.board();
  Square from = MoveFrom(move);
  Square king = position.KingSquare(side);
  const AttackEntry& fromEntry = AttackInfo(from, king);
  // A piece not on a line with its king cannot uncover it.
  if ((fromEntry.kinds & QUEEN_BIT) == 0) return true;
  int d = fromEntry.step;
  // Landing on the same line toward the king keeps the line blocked.
  if (AttackInfo(to, king).step == d) return true;
  // Both pawns leave the king's rank at once.
  if (MoveIsEnPassant(move) && std::abs(d) == 1) return EnPassantKeepsKingSafe(position, move);
  // Another piece between `from` and the king still shields it.
  if (!PathClear(board, from, king, d)) return true;
  Square q = FirstOccupied(board, from, -d);
  int code = board[q];
  // Illegal only when the first piece behind `from` is an enemy slider whose kind attacks the king
  // along this line.
  return !(ColourOf(code) == opp && sliderKind[code] != 0 && (AttackInfo(q, king).kinds & attackBit[code]));
}

bool IsLegalByMake(cPosition& position, MoveCode move) {
  MoveUndo undo;
  MakeMove(position, move, undo);
  // After MakeMove the sides have swapped, so `opponent` is the mover and its king is tested
  // against the new side to move.
  bool attacked = IsSquareAttacked(position, position.KingSquare(static_cast<Colour>(position.opponent)),
                                   static_cast<Colour>(position.sideToMove));
  UnmakeMove(position, move, undo);
  return !attacked;
}

bool IsInCheck(const cPosition& position) {
  u32 checkers[2];
  // FindCheckers returns 0 straight away when the last move was a null move, so this then reports
  // no check without reading the board.
  return FindCheckers(position, checkers) != 0;
}
