// The CTG move table: what each of the 256 move codes of a book names, in
// the frame of the side to move (its pieces moving up the board).
#pragma once
#include "board/types.h"

struct CtgMoveSpec {
  char piece;     // 'P' 'N' 'B' 'R' 'Q' 'K', 'O' for castling, 0 for no move
  u8 ordinal;     // the n-th such piece in encoding order (files a-h, ranks 1-8)
  i8 fileStep;    // castling: +2 king side, -2 queen side
  i8 rankStep;
};

extern const CtgMoveSpec ctgMoveTable[256];

constexpr u8 CTG_CASTLE_KING_SIDE = 0x6B;
constexpr u8 CTG_CASTLE_QUEEN_SIDE = 0xF6;

PieceType CtgPieceType(char letter);   // 0 for no piece
