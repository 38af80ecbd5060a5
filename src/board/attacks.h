// Attack, pin, check and legality tests.
#pragma once
#include "board/position.h"

bool IsSquareAttacked(const cPosition& position, Square square, Colour colour);
// Sees `colour` an attack on `square` with a few squares changed: pieces on
// `gone1`/`gone2` are lifted, `added` is occupied. Used to test king steps
// and en-passant captures without touching the position.
bool IsSquareAttackedAfter(const cPosition& position, Square square, Colour colour, Square gone1, Square gone2,
                           Square added);
// Leaves this en-passant capture the mover's king unattacked?
bool EnPassantKeepsKingSafe(const cPosition& position, MoveCode move);
int FindPin(const cPosition& position, Square square);
int FindDiscoveredCheck(const cPosition& position, Square square);
// The full tests behind GivesCheck and IsLegal, for the moves the attack
// table alone cannot settle.
bool GivesCheckByLines(const cPosition& position, MoveCode move);
bool IsLegalOnKingLine(const cPosition& position, MoveCode move);
bool IsLegalByMake(cPosition& position, MoveCode move);
bool IsInCheck(const cPosition& position);

// Most moves neither touch the enemy king's lines nor leave their own king's:
// those are answered here, inline, from two attack-table entries.
inline bool GivesCheck(const cPosition& position, MoveCode move) {
  const Colour side = static_cast<Colour>(position.sideToMove);
  const Square enemyKing = position.KingSquare(side ^ 1);
  // A promotion counts as the pawn here.
  const int code = MovePiece(move) + 8 * side;
  constexpr u32 lineKinds = 64;   // the queen's bit: the two squares share a line
  if ((AttackInfo(MoveTo(move), enemyKing).kinds & attackBit[code]) == 0 &&
      (AttackInfo(MoveFrom(move), enemyKing).kinds & lineKinds) == 0)
    return false;
  return GivesCheckByLines(position, move);
}

inline bool IsLegal(const cPosition& position, MoveCode move) {
  // Evasions are generated legal.
  if (position.checkerCount != 0) return true;
  const Colour side = static_cast<Colour>(position.sideToMove);
  if (MovePiece(move) == KING) return !IsSquareAttacked(position, MoveTo(move), side ^ 1);
  constexpr u32 lineKinds = 64;
  if ((AttackInfo(MoveFrom(move), position.KingSquare(side)).kinds & lineKinds) == 0) return true;
  return IsLegalOnKingLine(position, move);
}
