// Making and unmaking moves and null moves, and finding the checkers.
#pragma once
#include "board/position.h"

// Everything unmake copies back instead of recomputing.
struct MoveUndo {
  u64 key;
  u64 pawnKey;
  i32 material[2];
  i32 pieceSquareSum[2];
  u32 epSquare;
  u32 halfMoveClock;
  u32 castlingLost;
  u32 checkerCount;
  u32 checkers[2];
  MoveCode lastMove;
};

void MakeMove(cPosition& position, MoveCode move, MoveUndo& undo);
void UnmakeMove(cPosition& position, MoveCode move, const MoveUndo& undo);
void MakeNullMove(cPosition& position, MoveUndo& undo);
void UnmakeNullMove(cPosition& position, const MoveUndo& undo);
u32 FindCheckers(const cPosition& position, u32 checkers[2]);
