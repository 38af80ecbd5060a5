// King shelter and king attack.
#pragma once
#include "board/position.h"

struct AttackMaps;

// Start-up step of the king-safety terms; their tables are now built at
// compile time, so nothing is left to do.
void InitKingSafety();

// [colour][board byte]: an own pawn 4, knight 1, bishop 2 on the rank in
// front of the king; on the rank after that half as much, rounded down.
inline constexpr i8 shelterNear[2][OFF_BOARD + 1] = {{0, 4, 1, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 2}};
inline constexpr i8 shelterFar[2][OFF_BOARD + 1] = {{0, 2, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1}};

// Own pawns and minor pieces in front of a king of colour c standing on k.
// Inline: the evaluation takes it for up to three king squares a side.
inline i32 KingShelter(const cPosition& position, Colour c, Square k) {
  const u8* board = position.board();
  const i8* near = shelterNear[c];
  const i8* far = shelterFar[c];
  const Square f1 = k + pawnPush[c], f2 = f1 + pawnPush[c];
  return near[board[f1 - 1]] + near[board[f1]] + near[board[f1 + 1]] + far[board[f2 - 1]] + far[board[f2]] +
         far[board[f2 + 1]];
}

// Danger to c's king (0 or negative), scaled by the attacker's piece material.
// openFiles: the attacker's files without its own pawns.
// maps: the attack information of the same position.
i32 KingAttack(const cPosition& position, Colour c, i32 shelter, u8 openFiles, const AttackMaps& maps);

// Whether a pawn, knight, bishop, rook or queen of colour c hits the 0x88
// index x (which may lie just off the board; then only an exact step counts).
bool IsSquareDefended(const cPosition& position, Square x, Colour c);
