#include "board/attacks.h"

#include <cstdlib>
#include <initializer_list>

#include "board/make_move.h"
#include "board/reach.h"

namespace {

// The squares from which a pawn of `colour` would attack `square`.
inline Square PawnAttackBase(Square square, Colour colour) { return square - pawnPush[colour]; }

}  // namespace

// Pawns are looked up on the two squares they would attack from, so the walk
// of the piece list stops where the pawns begin.
bool IsSquareAttacked(const cPosition& position, Square square, Colour colour) {
  const u8* board = position.board();
  const int pawn = colour * 8 + PAWN;
  const Square base = PawnAttackBase(square, colour);
  if (board[base - 1] == pawn || board[base + 1] == pawn) return true;
  const int pawnHead = ListHead(pawn);
  for (int n = position.next(ListHead(colour * 8 + KING)); n != pawnHead; n = position.next(n))
    if (n < 120 && PieceReaches(board, board[n], n, square)) return true;
  return false;
}

bool IsSquareAttackedAfter(const cPosition& position, Square square, Colour colour, Square gone1, Square gone2,
                           Square added) {
  const u8* board = position.board();
  const int pawn = colour * 8 + PAWN;
  const Square base = PawnAttackBase(square, colour);
  for (const Square s : {base - 1, base + 1})
    if (board[s] == pawn && s != gone1 && s != gone2) return true;
  const int pawnHead = ListHead(pawn);
  for (int n = position.next(ListHead(colour * 8 + KING)); n != pawnHead; n = position.next(n)) {
    if (n >= 120 || n == gone1 || n == gone2) continue;
    int code = board[n];
    const AttackEntry& entry = AttackInfo(n, square);
    if ((entry.kinds & attackBit[code]) == 0) continue;
    if (sliderKind[code] == 0) return true;
    Square t = n + entry.step;
    while (t != square && t != added && (t == gone1 || t == gone2 || board[t] == EMPTY_SQUARE)) t += entry.step;
    if (t == square) return true;
  }
  return false;
}

bool EnPassantKeepsKingSafe(const cPosition& position, MoveCode move) {
  Colour side = static_cast<Colour>(position.sideToMove);
  Square from = MoveFrom(move);
  Square to = MoveTo(move);
  Square captured = to - pawnPush[side];
  return !IsSquareAttackedAfter(position, position.KingSquare(side), side ^ 1, from, captured, to);
}

int FindPin(const cPosition& position, Square square) {
  Colour colour = ColourOf(position.at(square));
  return LineBehind(position, square, position.KingSquare(colour), colour ^ 1);
}

int FindDiscoveredCheck(const cPosition& position, Square square) {
  Colour colour = ColourOf(position.at(square));
  return LineBehind(position, square, position.KingSquare(colour ^ 1), colour);
}

bool GivesCheck(const cPosition& position, MoveCode move) {
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  Square enemyKing = position.KingSquare(side ^ 1);
  Square from = MoveFrom(move);
  Square to = MoveTo(move);
  // A promotion counts as the pawn here.
  int code = MovePiece(move) + 8 * side;
  const AttackEntry& toEntry = AttackInfo(to, enemyKing);
  if (toEntry.kinds & attackBit[code]) {
    if (sliderKind[code] == 0 || PathClear(board, to, enemyKing, toEntry.step)) return true;
  }
  const AttackEntry& fromEntry = AttackInfo(from, enemyKing);
  if ((fromEntry.kinds & QUEEN_BIT) && fromEntry.step != toEntry.step &&
      PathClear(board, from, enemyKing, fromEntry.step)) {
    Square q = FirstOccupied(board, from, -fromEntry.step);
    int behind = board[q];
    if (ColourOf(behind) == side && (AttackInfo(q, enemyKing).kinds & attackBit[behind])) return true;
  }
  return false;
}

bool IsLegal(const cPosition& position, MoveCode move) {
  // Evasions are generated legal.
  if (position.checkerCount != 0) return true;
  Colour side = static_cast<Colour>(position.sideToMove);
  Colour opp = side ^ 1;
  Square to = MoveTo(move);
  if (MovePiece(move) == KING) return !IsSquareAttacked(position, to, opp);
  const u8* board = position.board();
  Square from = MoveFrom(move);
  Square king = position.KingSquare(side);
  const AttackEntry& fromEntry = AttackInfo(from, king);
  if ((fromEntry.kinds & QUEEN_BIT) == 0) return true;
  int d = fromEntry.step;
  if (AttackInfo(to, king).step == d) return true;
  // Both pawns leave the king's rank at once.
  if (MoveIsEnPassant(move) && std::abs(d) == 1) return EnPassantKeepsKingSafe(position, move);
  if (!PathClear(board, from, king, d)) return true;
  Square q = FirstOccupied(board, from, -d);
  int code = board[q];
  return !(ColourOf(code) == opp && sliderKind[code] != 0 && (AttackInfo(q, king).kinds & attackBit[code]));
}

bool IsLegalByMake(cPosition& position, MoveCode move) {
  MoveUndo undo;
  MakeMove(position, move, undo);
  bool attacked = IsSquareAttacked(position, position.KingSquare(static_cast<Colour>(position.opponent)),
                                   static_cast<Colour>(position.sideToMove));
  UnmakeMove(position, move, undo);
  return !attacked;
}

bool IsInCheck(const cPosition& position) {
  u32 checkers[2];
  return FindCheckers(position, checkers) != 0;
}
