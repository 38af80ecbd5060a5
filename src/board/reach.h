// Small line walks shared by the board code.
#pragma once
#include "board/position.h"

constexpr u8 QUEEN_BIT = 64;   // attackBit of a queen: set on every line
constexpr u8 ROOK_BIT = 32;

// Walks from `from` (exclusive) by `step` over empty squares; true when the
// walk arrives at `target`.
inline bool PathClear(const u8* board, Square from, Square target, int step) {
  Square t = from + step;
  while (t != target && board[t] == EMPTY_SQUARE) t += step;
  return t == target;
}

// Does a piece of `code` standing on `from` attack `target`?
inline bool PieceReaches(const u8* board, int code, Square from, Square target) {
  const AttackEntry& entry = AttackInfo(from, target);
  if ((entry.kinds & attackBit[code]) == 0) return false;
  return sliderKind[code] == 0 || PathClear(board, from, target, entry.step);
}

// The first non-empty byte walking from `from` (exclusive) by `step`.
inline Square FirstOccupied(const u8* board, Square from, int step) {
  Square t = from + step;
  while (board[t] == EMPTY_SQUARE) t += step;
  return t;
}

// The step from `s` toward `king` when the piece on `s` is the only thing
// between `king` and a slider of `sliderColour` on that line, else 0.
inline int LineBehind(const cPosition& position, Square s, Square king, Colour sliderColour) {
  const u8* board = position.board();
  const AttackEntry& entry = AttackInfo(s, king);
  if ((entry.kinds & QUEEN_BIT) == 0) return 0;
  int d = entry.step;
  if (!PathClear(board, s, king, d)) return 0;
  int code = board[FirstOccupied(board, s, -d)];
  if (ColourOf(code) != sliderColour) return 0;
  int type = TypeOf(code);
  if (type == QUEEN) return d;
  if (entry.kinds & ROOK_BIT) return type == ROOK ? d : 0;
  return type == BISHOP ? d : 0;
}

constexpr Square NO_SQUARE = -1000;   // never equal to a square a walk visits
