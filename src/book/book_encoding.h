// Shared by the encoder and the move decoder: the board frame of the side to
// move, as CTG books see it.
#pragma once
#include "board/position.h"

// Mirrored left to right when the side to move's king is on files a-d and no
// castling right is left at all.
bool BookMirrors(const cPosition& position);

// The square of frame coordinates (file, rank) on the real board: ranks
// counted from the side to move, files mirrored when the board is.
inline Square BookFrameSquare(int file, int rank, bool black, bool mirror) {
  Square s = rank * 16 + file;
  if (black) s ^= 0x70;
  if (mirror) s ^= 7;
  return s;
}

// The piece code seen from the side to move (its pieces white).
u8 BookFrameCode(u8 code, bool black);
